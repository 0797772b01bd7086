// GPX file -> favourite-track file: the first segment of the first track, thinned by the window's
// distance filter. The GPX file is outside input, so every fault ends in a result code. It is read
// as a stream and decided as far as the track file needs (the segment's end, or its 4810th kept
// point), so a file of any size costs the memory of the points kept; a file that fails is parsed
// to its end, so that every fault in it is seen. After a whole track the next 64 MiB are parsed
// only to count the file's points, and the rest is only scanned for a NUL, as far as one could
// still mean binary content (about half of a code-page file, all of a UTF-16 one).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

inline constexpr size_t kGpxImportMaxPoints = 4810;
inline constexpr const char* kGpxTempFileName = "GPX2MFT.MFT";  // in the output folder

enum class GpxImportResult {
  Ok,
  OpenFailed,   // the file cannot be opened or read
  BinaryData,   // the text ends early at a NUL character
  ParseFailed,  // not well-formed or no element
  NoGpx,        // no root element "gpx" or "GPX"
  NoTrk,
  NoTrkseg,
  NoTrackPoint,  // no trkpt at all, or none inside the coordinate range
};

struct GpxImportOutcome {
  GpxImportResult result = GpxImportResult::Ok;
  std::string trackFile;  // header and points, ready to be written as kGpxTempFileName
  size_t pointCount = 0;
  std::string name;  // UTF-8, before the code-page conversion
  // The track points of the file (of every segment of every track; a lower bound unless
  // filePointsWhole, when the file was too large or damaged after the track to count them all)
  // and why those that the track does not hold are left out.
  size_t filePoints = 0;
  bool filePointsWhole = true;
  size_t beyondLimit = 0;    // of the segment taken, after its 4810th kept point
  size_t otherSegments = 0;  // in the other segments and tracks
  size_t filtered = 0;       // closer to the last kept point than the distance filter
  size_t outOfRange = 0;     // latitude or longitude out of range
};

// The file's bytes in order: at most `size` into `buffer`; returns how many, 0 at the end of the
// file, -1 when it cannot be read.
using GpxByteSource = std::function<long(char* buffer, size_t size)>;

// `fileBytes`: the file's length (the rule on binary content compares the text with it).
// `filterIndex`: the filter combo's index (outside 0..10 means 0), the threshold being index x
// 10 m. `listedTracks`: rows of the list, for the default name.
GpxImportOutcome BuildMftFromGpx(const GpxByteSource& source, uint64_t fileBytes, int filterIndex, size_t listedTracks);
// The same over bytes in memory, and over the file at `path` (OpenFailed when it cannot be opened
// as a regular file or read).
GpxImportOutcome BuildMftFromGpx(std::string_view bytes, int filterIndex, size_t listedTracks);
GpxImportOutcome BuildMftFromGpxFile(const std::string& path, int filterIndex, size_t listedTracks);

// After a successful install: how many of the file's points the track holds and why the others
// are left out, when the device's limit, the other segments or positions out of range cost points
// ("" when none did, or only the distance filter). Counts of a file not counted whole are "at
// least". Caption "NOTE", information icon.
std::string GpxImportLossMessage(const GpxImportOutcome& outcome);
// The message of a failure ("" for Ok); caption "ERROR" with the error icon, except
// NoTrackPoint: caption "NOTE" with the warning icon.
std::string GpxImportMessage(GpxImportResult r);
inline constexpr const char* kGpxOpenFailedText = "unable to open file!";         // "ERROR"
inline constexpr const char* kGpxTempFailedText = "Creat Temp_MFT file failed.";  // "ERROR"
