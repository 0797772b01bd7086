// The report's reader of one track section file: point rows (14-field text lines and their
// numbers) and the track statistics. Rows live in one text buffer and one point array, reserved
// once, since a section can hold hundreds of thousands of points.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "common/Time.h"
#include "convert/ConvertCommon.h"

enum ReportTrackResult : int {
  REPORT_TRACK_OK = 0,
  REPORT_TRACK_ERR_OPEN = 1,    // the file cannot be opened
  REPORT_TRACK_ERR_HEADER = 2,  // the 512-byte header cannot be read
  REPORT_TRACK_ERR_SHORT = 3    // fewer records follow the header than the point count
};

struct ReportTrackStats {
  // 64 bits: a damaged section can jump years between points, many times over.
  int64_t totalSeconds = 0;
  int64_t stoppedSeconds = 0;  // gaps whose speed is not above 0
  int64_t movingSeconds = 0;
  double distanceKm = 0.0;  // sum of the unrounded gap distances
  double maxSpeedKmh = 0.0;
  std::string startText;  // "%04d-%02d-%02dT%02d:%02d:%02d", local
  std::string endText;
  int16_t maxAltitude = 0;
  int16_t minAltitude = 0;
  std::string zoneText;     // g_strZoneSuffix in force at the read
  std::string reportStamp;  // "%04d-%02d-%02dT%02d-%02d-%02d" of the first point
};

struct ReportPoint {
  double latitude = 0.0;
  double longitude = 0.0;
  int altitude = 0;
  CalendarTime local;  // year - 2000
  int heading = 0;     // from the previous point; 0 on the first
  int seconds = 0;     // since the previous point, never negative
  double distanceKm = 0.0;
  double speedKmh = 0.0;
  bool push = false;
};

struct ReportTrack {
  std::vector<ReportPoint> points;
  // "%.7f,%.7f,%d,%02d,%02d,%02d,%02d,%02d,%02d,%d,%d,%.2f,%.2f,%d" per point, back to back.
  std::string rowText;
  std::vector<size_t> rowEnd;  // end offset of each row in rowText
  size_t RowCount() const { return rowEnd.size(); }
  std::string_view Row(size_t i) const {
    const size_t begin = i == 0 ? 0 : rowEnd[i - 1];
    return std::string_view(rowText).substr(begin, rowEnd[i] - begin);
  }
};

// Reads pointCount records of a section file (.tef/.tap) into track and stats, times local in
// `zone`; reads no global. The point count is checked against the file's size before anything
// is allocated; on a failure track is left empty. The form without a zone refreshes the zone
// first (the user-interface thread's).
ReportTrackResult ReadReportTrack(const std::filesystem::path& path, unsigned pointCount, const RunZone& zone,
                                  ReportTrack& track, ReportTrackStats& stats);
ReportTrackResult ReadReportTrack(const std::filesystem::path& path, unsigned pointCount, ReportTrack& track,
                                  ReportTrackStats& stats);
