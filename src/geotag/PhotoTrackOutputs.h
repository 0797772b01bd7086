// The "Photo-Track Map" outputs: one LOG section's track with the window's photos and links, as a
// Google Earth package PTGE_<stamp>.kmz or as a map page PTGM_<stamp>.html with its data file,
// photo count file, photo copies and zip archive. Core only, like the photo map outputs: the
// window reads the section and the options into a request and shows the outcome.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "convert/ConvertCommon.h"
#include "convert/TrackRows.h"
#include "geotag/PhotoOutputs.h"
#include "sections/TrackSection.h"

// Rows of the section under way (twelve fields, local time), filled by ReadTefTrackRows.
extern std::vector<TrackRow> g_photoTrackRows;

enum TefReadResult : int {
  TEF_READ_OK = 0,
  TEF_READ_OPEN_FAILED = 1,
  TEF_READ_HEADER_FAILED = 2,
  TEF_READ_RECORD_FAILED = 3,  // also: the file holds fewer records than pointCount
};
// Reads pointCount records of a section file into g_photoTrackRows after RefreshZoneOffset. The
// count is checked against the file's size before the rows are sized by it.
int ReadTefTrackRows(const std::string& path, int pointCount);

// Holds g_photoTrackRows for one command and frees them on every return.
struct PhotoTrackRowsRelease {
  PhotoTrackRowsRelease() = default;
  PhotoTrackRowsRelease(const PhotoTrackRowsRelease&) = delete;
  PhotoTrackRowsRelease& operator=(const PhotoTrackRowsRelease&) = delete;
  ~PhotoTrackRowsRelease();
};

struct PhotoTrackRequest : PhotoOutputRequest {
  LogSection section;           // the selected section; its file lies in workDir
  bool photoTimeFilter = true;  // "Photo Time Filter"
  bool track3d = false;         // "3D Track" (the KMZ's altitude mode)
  int red = 0, green = 255, blue = 0, opacity = 255;
  int lineWidth = 5;        // outside 1..10 counts as 5
  std::string userIconUrl;  // "URL ICON:"
  // The zone the section's times are read in, taken by the window on its thread (CurrentZone): the
  // command then reads and writes no global and may run on a worker. Unset, the zone is refreshed
  // and the rows go through g_photoTrackRows (the user-interface thread only).
  std::optional<RunZone> zone;
};

// Asked before anything is read when both lists are empty; only Yes goes on.
inline constexpr char kTrackOnlyQuestion[] =
    "No Photo in seletc photo window or URL in the List.\nIt will convert Track Map only.\n Continue?";

// The whole command after the question: reads the section, writes the package of the request's
// kind, releases the rows.
PhotoOutputOutcome MakePhotoTrackMap(const PhotoTrackRequest& request, const StatusFn& status);

// The photos that take part, in list order: geotagged and, with the filter, timed within the
// section (both ends included).
std::vector<const PhotoItem*> PhotoTrackPhotos(const PhotoTrackRequest& request);
std::vector<const PhotoItem*> PhotoTrackUrls(const PhotoTrackRequest& request);

// The two packages over g_photoTrackRows (used by MakePhotoTrackMap; the KMZ one writes one
// archive per track of the rows).
PhotoOutputOutcome WritePhotoTrackPage(const PhotoTrackRequest& request);
PhotoOutputOutcome WritePhotoTrackKmz(const PhotoTrackRequest& request);
// The same over the rows given, their times followed by `zoneSuffix`.
PhotoOutputOutcome WritePhotoTrackPage(const PhotoTrackRequest& request, const std::vector<TrackRow>& rows,
                                       const std::string& zoneSuffix);
PhotoOutputOutcome WritePhotoTrackKmz(const PhotoTrackRequest& request, const std::vector<TrackRow>& rows,
                                      const std::string& zoneSuffix);

// The progress text MakePhotoTrackMap gives once the section is read, for a window that shows it
// before the command runs on a worker; and what the command says when its step could not run.
std::string PhotoTrackMapStatus(const PhotoTrackRequest& request);
PhotoOutputOutcome PhotoTrackMapNotRun(const PhotoTrackRequest& request);
