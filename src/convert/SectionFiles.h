// The loop shared by the writers that write one file per track section (OziExplorer, UTM, TWD67):
// each section's file is named from its first row through OutputNameClaims, so two sections
// that start in the same second never overwrite each other.
#pragma once

#include <string>

#include "convert/ConvertCommon.h"
#include "convert/ConvertRequest.h"
#include "convert/ConvertTypes.h"
#include "convert/TrackRows.h"
#include "platform/OutputFile.h"

// head(text, sectionNumber) appends a section file's first lines (with "\n" ends, made CR LF),
// point(text, row) one row's lines, already with CR LF ends: they go to the file as they are. Releases the rows on
// every return; CONV_ERR_OPEN_TARGET when a file does not open or a write fails (files of earlier sections stay).
template <typename HeadFn, typename PointFn>
ConvertResult WriteSectionFiles(const ConvertRequest& q, TrackRowSet& set, const std::string& prefix, const char* ext,
                                HeadFn head, PointFn point) {
  const TrackRowSetRelease release{set};
  OutputNameClaims names;
  OutputFile out;
  std::string text;
  int section = 0;
  for (const TrackRow& row : set.rows) {
    if (row.newTrack || !out.IsOpen()) {
      if (out.IsOpen()) {
        out.WriteBytes(text.data(), text.size());
        if (!out.Close()) return CONV_ERR_OPEN_TARGET;
      }
      text.clear();
      if (!out.Open(q.outputDir + names.Claim(prefix + row.Stamp() + ext), OutputFile::Text))
        return CONV_ERR_OPEN_TARGET;
      head(text, ++section);
      out.Write(text);
      text.clear();
    }
    point(text, row);
    if (text.size() >= 64 * 1024) {
      out.WriteBytes(text.data(), text.size());
      text.clear();
      if (out.Failed()) return CONV_ERR_OPEN_TARGET;
    }
  }
  if (out.IsOpen()) {
    out.WriteBytes(text.data(), text.size());
    if (!out.Close()) return CONV_ERR_OPEN_TARGET;
  }
  return CONV_OK;
}
