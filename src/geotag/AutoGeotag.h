// Automatic geotagging: a photo's EXIF date-time, read as local time in the device's zone, is
// looked up in the LOG sections; the two track points around it give the position by linear
// interpolation in time, which is then written into the photo (PhotoExif.h).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "geotag/PhotoExif.h"
#include "geotag/PhotoRow.h"
#include "sections/TrackSection.h"

// y0 at x0, y1 at x1, the straight line through both in between (Lagrange form).
double InterpolateLinear(double x0, double y0, double x1, double y1, double x);

struct TrackFix {
  double latitude = 0, longitude = 0;  // signed degrees
  double altitudeMetres = 0;
};

// Finds the position of a time in the sections: the first section (in list order) whose start
// and end enclose it and in which two consecutive points enclose it. A section's points are
// decoded once and kept while the same section file is asked again under the same zone.
class TrackMatcher {
 public:
  // False when no section holds the time or a section file cannot be read.
  bool Find(const std::vector<LogSection>& sections, const std::string& workDir, int32_t time, TrackFix& fix);
  void Clear() { m_file.clear(); }

 private:
  struct Point {
    int32_t time;
    double latitude, longitude, altitude;
  };
  bool Load(const LogSection& section, const std::string& workDir);
  std::string m_file;  // cached section file ("" = none)
  double m_zone = 0;
  bool m_complete = false;  // every point the section names was read
  std::vector<Point> m_points;
};

// The track position at the photo's time (zone refreshed first); false when the photo has no
// usable time or no section holds it.
bool FindPhotoFix(const PhotoRow& row, const std::vector<LogSection>& sections, const std::string& workDir,
                  TrackMatcher& matcher, TrackFix& fix);

enum class AutoTagResult { NotTagged, Tagged, Failed };

// Geotags one photo row from the sections: NotTagged when the photo has no usable time or no
// section holds it (the photo and row unchanged), Failed when writing the photo failed (both
// unchanged but the row's tagFailure, which says why), Tagged when the photo holds the position
// and the row shows it. With syncFolder false the caller makes the folder durable afterwards
// (SyncFolderOf), once for many photos.
AutoTagResult GeotagPhotoFromLog(PhotoRow& row, const std::vector<LogSection>& sections, const std::string& workDir,
                                 bool backup, TrackMatcher& matcher, bool syncFolder = true);

// One photo to be written with a position (signed degrees, metres).
struct GpsWriteJob {
  std::string path;
  TrackFix fix;
  bool backup = false;
  GpsWriteResult result = GpsWriteResult::ReadFailed;
};
// Writes every job's photo, several at a time: each photo is still written whole beside itself,
// flushed and renamed on its own, so the flushes overlap instead of queueing. Each folder is made
// durable once at the end. Results go into the jobs. Threads the system will not start are done
// without: the jobs go to those that started and the calling thread.
void WriteGpsToPhotos(std::vector<GpsWriteJob>& jobs, int threads = 4);

// Test seam: when set and it returns true, the next tagging thread fails to start as when the
// system's limits are reached. The installed program leaves it null; its setter is built into the
// test programs only (AutoGeotagTestSeam.cpp).
using PhotoThreadStartFault = bool (*)();
extern PhotoThreadStartFault g_photoThreadStartFault;
void SetPhotoThreadStartFaultForTest(PhotoThreadStartFault fault);
