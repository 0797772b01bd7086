/*
 * Writes every row of the set into one PaPaGO text file named from the first row's stamp, building
 * lines in a string that is flushed at about 64 KiB. An empty set gives CONV_ERR_LOG_DATA before
 * any file is opened.
 */
#include "convert/PapagoWriter.h"

#include "common/Format.h"
#include "convert/TrackRows.h"
#include "platform/OutputFile.h"

ConvertResult WritePapagoTxt(const ConvertRequest& q, TrackRowSet& set) {
  // The release guard frees the rows on every return, the empty case included.
  const TrackRowSetRelease release{set};
  const std::vector<TrackRow>& rows = set.rows;
  if (rows.empty()) return CONV_ERR_LOG_DATA;
  OutputFile out;
  if (!out.Open(q.outputDir + "PPG_" + rows.front().Stamp() + ".txt", OutputFile::Text)) return CONV_ERR_OPEN_TARGET;
  std::string text = "Datum,WGS84,WGS84,0,0,0,0,0\n";
  for (const TrackRow& r : rows) {
    // "TP,D,%.7f, %.7f, %04d/%02d/%02d,%02d:%02d:%02d,%d\n"
    text += "TP,D,";
    AppendFixed(text, r.lat, 7);
    text += ", ";
    AppendFixed(text, r.lon, 7);
    text += ", ";
    r.AppendDateTime(text, '/', ',');
    text += r.newTrack ? ",1\n" : ",0\n";
    if (text.size() >= 64 * 1024) {
      out.Write(text);
      text.clear();
    }
  }
  out.Write(text);
  return out.Close() ? CONV_OK : CONV_ERR_OPEN_TARGET;
}
