/*
 * Reads a section file's records in chunks and decodes each one into a point with its local time,
 * position, altitude and push flag. For every point after the first it derives the gap's seconds,
 * distance, speed and heading from the previous point and adds them into the statistics. Each
 * point also becomes one text row appended to rowText, with its end offset kept in rowEnd. The
 * header is checked first, then the record file is opened past it. The form without a zone takes
 * the current zone and passes it on.
 */
#include "report/ReportTrack.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <system_error>

#include "common/Format.h"
#include "common/Geodesy.h"
#include "common/Settings.h"
#include "convert/ConvertCommon.h"
#include "device/LogRecordFile.h"
#include "device/TesRecord.h"
#include "sections/TrackSection.h"

namespace fs = std::filesystem;

namespace {

// Records read per chunk, so a large section needs no second copy of the whole file.
constexpr size_t kChunkRecords = 4096;

// Prints the date with its full year: '-' between date parts, then 'T', then clockSeparator
// between clock parts. With '-' this is the report stamp; with ':' it is the shown start and end
// text.
std::string TimeText(const CalendarTime& t, char clockSeparator) {
  char buf[kDateTimeRoom];
  return std::string(buf, PutDateTime(buf, WithFullYear(t), '-', 'T', clockSeparator));
}

}  // namespace

ReportTrackResult ReadReportTrack(const fs::path& path, unsigned pointCount, ReportTrack& track,
                                  ReportTrackStats& stats) {
  return ReadReportTrack(path, pointCount, CurrentZone(), track, stats);
}

ReportTrackResult ReadReportTrack(const fs::path& path, unsigned pointCount, const RunZone& zone, ReportTrack& track,
                                  ReportTrackStats& stats) {
  // Cleared first so that every early return leaves the track empty.
  track.points.clear();
  track.rowText.clear();
  track.rowEnd.clear();

  TrackFileHeader header;
  switch (ReadTrackFileHeader(path, header)) {
    case TrackFileHeaderRead::OpenFailed:
      return REPORT_TRACK_ERR_OPEN;
    case TrackFileHeaderRead::ReadFailed:
      return REPORT_TRACK_ERR_HEADER;
    case TrackFileHeaderRead::Ok:
      break;
  }
  LogRecordFile file;
  if (file.Open(path.string(), kTrackFileHeaderSize) != LogRecordFile::Opened::Ok) return REPORT_TRACK_ERR_OPEN;
  if (file.Size() < kTrackFileHeaderSize) return REPORT_TRACK_ERR_HEADER;
  // A point count the file cannot hold is refused before anything is sized by it.
  if (file.Records() < pointCount) return REPORT_TRACK_ERR_SHORT;

  stats.zoneText = zone.suffix;

  track.points.reserve(pointCount);
  track.rowEnd.reserve(pointCount);
  track.rowText.reserve(static_cast<size_t>(pointCount) * 64);

  unsigned char chunk[kChunkRecords * kTesRecordSize];
  unsigned done = 0;
  while (done < pointCount) {
    const size_t want = std::min<size_t>(kChunkRecords, pointCount - done);
    // A short read drops every point read so far, keeping the empty-on-failure rule.
    if (file.ReadRecords(chunk, want) != static_cast<long>(want)) {
      track.points.clear();
      track.rowText.clear();
      track.rowEnd.clear();
      return REPORT_TRACK_ERR_SHORT;
    }
    for (size_t k = 0; k < want; ++k, ++done) {
      const TesRecord r = ReadTesRecord(chunk + k * kTesRecordSize);
      ReportPoint p;
      p.local = DecodeTesTime(r.time, zone.hours);
      const CalendarTime& t = p.local;
      // Coordinates come in units of 1e-7 degree: 251234567 becomes 25.1234567.
      p.latitude = r.latitude * 1e-7;
      p.longitude = r.longitude * 1e-7;
      p.altitude = r.altitude;
      p.push = (r.flags & TES_FLAG_PUSH) != 0;

      // The first point seeds the statistics; its own seconds, distance, speed and heading stay 0.
      if (done == 0) {
        stats.totalSeconds = stats.stoppedSeconds = stats.movingSeconds = 0;
        stats.distanceKm = stats.maxSpeedKmh = 0.0;
        stats.reportStamp = TimeText(t, '-');
        stats.startText = TimeText(t, ':');
        stats.endText = stats.startText;
        stats.maxAltitude = stats.minAltitude = r.altitude;
      } else {
        const ReportPoint& q = track.points.back();
        const CalendarTime& u = q.local;
        // Stored years are minus 2000, so 2000 is added back for the calendar arithmetic.
        p.seconds = SecondsBetween(t.year + 2000, t.month, t.day, t.hour, t.minute, t.second, u.year + 2000, u.month,
                                   u.day, u.hour, u.minute, u.second);
        p.distanceKm = DistanceKm(q.latitude, q.longitude, p.latitude, p.longitude);
        p.speedKmh = SpeedKmh(q.latitude, q.longitude, p.latitude, p.longitude, static_cast<unsigned>(p.seconds));
        p.heading = BearingDeg(q.latitude, q.longitude, p.latitude, p.longitude);
        stats.totalSeconds += p.seconds;
        // A gap whose speed is 0 or less counts as stopped time.
        if (p.speedKmh > 0)
          stats.movingSeconds += p.seconds;
        else
          stats.stoppedSeconds += p.seconds;
        stats.distanceKm += p.distanceKm;
        // An else-if is enough: a value that raises the maximum cannot also fall below the
        // minimum.
        if (r.altitude > stats.maxAltitude)
          stats.maxAltitude = r.altitude;
        else if (r.altitude < stats.minAltitude)
          stats.minAltitude = r.altitude;
        if (p.speedKmh > stats.maxSpeedKmh) stats.maxSpeedKmh = p.speedKmh;
        // With a single point this branch never runs, and endText keeps the start text.
        if (done == pointCount - 1) stats.endText = TimeText(t, ':');
      }
      // The year is printed with two digits because local years are stored minus 2000.
      AppendFormat(track.rowText, "%.7f,%.7f,%d,%02d,%02d,%02d,%02d,%02d,%02d,%d,%d,%.2f,%.2f,%d", p.latitude,
                   p.longitude, p.altitude, t.year, t.month, t.day, t.hour, t.minute, t.second, p.heading, p.seconds,
                   p.distanceKm, p.speedKmh, p.push ? 1 : 0);
      // The end is taken after the append, so Row(i) spans from the previous row's end to this
      // one.
      track.rowEnd.push_back(track.rowText.size());
      track.points.push_back(p);
    }
  }
  return REPORT_TRACK_OK;
}
