/*
 * Turns a photo's taken time into a track position and writes it into the photo. FindPhotoFix
 * refreshes the zone, converts the photo's EXIF time and asks a TrackMatcher. The matcher decodes
 * the enclosing LOG section's points into a cached list and interpolates between the two points
 * around the time. GeotagPhotoFromLog writes that fix into one photo and updates its row only on
 * success. WriteGpsToPhotos writes prepared jobs on several threads that share an atomic job
 * index, then makes each folder that received a tagged photo durable once.
 */
#include "geotag/AutoGeotag.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <system_error>
#include <thread>
#include <unordered_set>

#include "common/Geodesy.h"
#include "common/Settings.h"
#include "convert/ConvertCommon.h"
#include "device/LogRecordFile.h"
#include "geotag/PhotoExif.h"
#include "geotag/PhotoItems.h"
#include "platform/AtomicFile.h"

namespace fs = std::filesystem;

PhotoThreadStartFault g_photoThreadStartFault = nullptr;

double InterpolateLinear(double x0, double y0, double x1, double y1, double x) {
  // The endpoints come back exactly, and when x0 equals x1 the division is never reached for that
  // same time. Example: (0,10) and (10,20) at 5 give 10*(-5)/(-10) + 20*5/10 = 5 + 10 = 15.
  if (x == x0) return y0;
  if (x == x1) return y1;
  return y0 * (x - x1) / (x0 - x1) + y1 * (x - x0) / (x1 - x0);
}

bool TrackMatcher::Load(const LogSection& section, const std::string& workDir) {
  // A changed g_dZoneHours forces a reload just as a different file does. The clearing below comes
  // first, so a load that fails leaves nothing cached and the next call reads again.
  if (!m_file.empty() && m_file == section.fileName && m_zone == g_dZoneHours) return true;
  m_file.clear();
  m_points.clear();
  m_complete = false;
  LogRecordFile in;
  if (in.Open(workDir + section.fileName, kTrackFileHeaderSize) != LogRecordFile::Opened::Ok) return false;
  unsigned char header[kTrackFileHeaderSize];
  if (!in.ReadHead(header, sizeof header)) return false;
  const int32_t n = section.pointCount;
  if (n < 1 || n > 10 * kMaxTefSectionPoints) return false;
  std::vector<unsigned char> bytes(static_cast<size_t>(n) * kTesRecordSize);
  const long read = in.ReadRecords(bytes.data(), static_cast<size_t>(n));
  if (read <= 0) return false;
  const size_t got = static_cast<size_t>(read);
  m_points.reserve(got);
  for (size_t i = 0; i < got; ++i) {
    const TesRecord r = ReadTesRecord(bytes.data() + i * kTesRecordSize);
    // The first point is the section's start.
    const int32_t time = i > 0 ? MakeLocalTimeValue(WithFullYear(DecodeTesTime(r.time))) : section.startTime;
    m_points.push_back({time, r.latitude / 1e7, r.longitude / 1e7, static_cast<double>(r.altitude)});
  }
  // A short read keeps the points that did arrive but marks the section incomplete, which ends
  // Find's search after this section.
  m_complete = got == static_cast<size_t>(n);
  m_file = section.fileName;
  m_zone = g_dZoneHours;
  return true;
}

bool TrackMatcher::Find(const std::vector<LogSection>& sections, const std::string& workDir, int32_t t, TrackFix& fix) {
  if (t < 0) return false;
  for (const LogSection& section : sections) {
    if (t < section.startTime || t > section.endTime) continue;
    if (!Load(section, workDir)) return false;
    // Consecutive points are paired. A time inside the section's range that no pair encloses moves
    // on to the next section only when this one was read whole.
    for (size_t i = 1; i < m_points.size(); ++i) {
      const Point& a = m_points[i - 1];
      const Point& b = m_points[i];
      if (a.time <= t && t <= b.time) {
        fix.latitude = InterpolateLinear(a.time, a.latitude, b.time, b.latitude, t);
        // Across 180 degrees the photo lies on the short way between the two points.
        fix.longitude =
            WrapLongitude(InterpolateLinear(a.time, a.longitude, b.time, UnwrapLongitude(a.longitude, b.longitude), t));
        fix.altitudeMetres = InterpolateLinear(a.time, a.altitude, b.time, b.altitude, t);
        return true;
      }
    }
    if (!m_complete) return false;  // a record could not be read: the search ends
  }
  return false;
}

bool FindPhotoFix(const PhotoRow& row, const std::vector<LogSection>& sections, const std::string& workDir,
                  TrackMatcher& matcher, TrackFix& fix) {
  if (sections.empty()) return false;
  RefreshZoneOffset();
  int32_t t = 0;
  if (!PhotoTimeValue(row.takenTime, t)) return false;
  return matcher.Find(sections, workDir, t, fix);
}

AutoTagResult GeotagPhotoFromLog(PhotoRow& row, const std::vector<LogSection>& sections, const std::string& workDir,
                                 bool backup, TrackMatcher& matcher, bool syncFolder) {
  TrackFix fix;
  if (!FindPhotoFix(row, sections, workDir, matcher, fix)) return AutoTagResult::NotTagged;
  const GpsWriteResult written =
      WriteGpsToPhoto(row.Path(), fix.latitude, fix.longitude, fix.altitudeMetres, backup, syncFolder);
  if (written != GpsWriteResult::Ok) {
    row.tagFailure = written;
    return AutoTagResult::Failed;
  }
  row.SetGpsFix(fix.latitude, fix.longitude, fix.altitudeMetres);
  return AutoTagResult::Tagged;
}

void WriteGpsToPhotos(std::vector<GpsWriteJob>& jobs, int threads) {
  if (jobs.empty()) return;
  PrepareExifThreads();
  std::atomic<size_t> next{0};
  const auto work = [&jobs, &next] {
    // Each worker claims the next index from the atomic counter, so every job is written by
    // exactly one thread; the counter running past the end does no harm.
    for (size_t i; (i = next++) < jobs.size();) {
      GpsWriteJob& j = jobs[i];
      j.result = WriteGpsToPhoto(j.path, j.fix.latitude, j.fix.longitude, j.fix.altitudeMetres, j.backup, false);
    }
  };
  // The calling thread counts as one worker. 10 jobs at 4 threads start 3 more threads, 2 jobs
  // start 1, and threads 0 starts none.
  const int n = static_cast<int>(std::min<size_t>(jobs.size(), static_cast<size_t>(std::max(threads, 1))));
  std::vector<std::thread> pool;
  pool.reserve(static_cast<size_t>(n > 1 ? n - 1 : 0));
  // Where the system starts fewer threads than asked (or none), the ones that started and this
  // one share the jobs: a throw here would leave joinable threads behind.
  for (int k = 1; k < n; ++k) {
    try {
      if (g_photoThreadStartFault && g_photoThreadStartFault())
        throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
      pool.emplace_back(work);
    } catch (const std::system_error&) {
      break;
    }
  }
  work();
  for (std::thread& t : pool) t.join();
  // Results are read only after every join. Each folder holding at least one Ok photo is synced
  // once, since the writes above passed syncFolder false.
  std::unordered_set<std::string> folders;
  for (const GpsWriteJob& j : jobs)
    if (j.result == GpsWriteResult::Ok && folders.insert(fs::path(j.path).parent_path().string()).second)
      SyncFolderOf(j.path);
}
