// GPX file -> favourite-track file: the first segment of the first track, thinned by the window's
// distance filter. The GPX file is outside input, so every fault ends in a result code; the point
// list is bounded by what the track file may hold, not by the file's size.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

inline constexpr size_t kGpxImportMaxPoints = 4810;
inline constexpr const char* kGpxTempFileName = "GPX2MFT.MFT";  // in the output folder

enum class GpxImportResult {
  Ok,
  BinaryData,    // the text ends early at a NUL character
  ParseFailed,   // not well-formed or no element
  NoGpx,         // no root element "gpx" or "GPX"
  NoTrk,
  NoTrkseg,
  NoTrackPoint,  // no trkpt at all, or none inside the coordinate range
};

struct GpxImportOutcome {
  GpxImportResult result = GpxImportResult::Ok;
  std::string trackFile;  // header and points, ready to be written as kGpxTempFileName
  size_t pointCount = 0;
  std::string name;  // UTF-8, before the code-page conversion
};

// `bytes`: the whole file. `filterIndex`: the filter combo's index (outside 0..10 means 0), the
// threshold being index x 10 m. `listedTracks`: rows of the list, for the default name.
GpxImportOutcome BuildMftFromGpx(std::string_view bytes, int filterIndex, size_t listedTracks);

// The message of a failure ("" for Ok); caption "ERROR" with the error icon, except
// NoTrackPoint: caption "NOTE" with the warning icon.
std::string GpxImportMessage(GpxImportResult r);
inline constexpr const char* kGpxOpenFailedText = "unable to open file!";         // "ERROR"
inline constexpr const char* kGpxTempFailedText = "Creat Temp_MFT file failed.";  // "ERROR"
