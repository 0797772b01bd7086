#include "demo/DemoTracks.h"

#include <cmath>
#include <cstdio>

#include "common/Time.h"

namespace {
// Small deterministic generator (xorshift), so tracks do not depend on the C++ library.
struct Rng {
  unsigned state;
  double Next() {  // 0..1
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return (state & 0xFFFFFF) / double(0x1000000);
  }
  double Signed() { return Next() * 2 - 1; }
};

void AddSeconds(CalendarTime& t, long seconds) {
  long total = t.hour * 3600L + t.minute * 60L + t.second + seconds;
  while (total >= 86400) {
    total -= 86400;
    if (++t.day > DaysInMonth(t.year, t.month)) {
      t.day = 1;
      if (++t.month > 12) {
        t.month = 1;
        ++t.year;
      }
    }
  }
  t.hour = static_cast<int>(total / 3600);
  t.minute = static_cast<int>(total / 60 % 60);
  t.second = static_cast<int>(total % 60);
}
}  // namespace

std::vector<TesRecord> MakeDemoTrack(const DemoTrackSpec& s) {
  std::vector<TesRecord> out;
  out.reserve(static_cast<size_t>(s.points));
  Rng rng{s.seed ? s.seed : 1u};
  CalendarTime t{s.year, s.month, s.day, s.hour, s.minute, s.second};
  double lat = s.lat, lon = s.lon, alt = s.startAltM, heading = s.headingDeg;
  const double pi = 3.141592653589793;
  for (int i = 0; i < s.points; ++i) {
    TesRecord r;
    bool newSection = i == 0;
    if (i > 0 && s.sectionEvery > 0 && i % s.sectionEvery == 0) {
      // A stop: the logger slept and the motion sensor woke it 20 to 40 minutes later.
      AddSeconds(t, 1200 + static_cast<long>(rng.Next() * 1200));
      newSection = true;
    } else if (i > 0) {
      AddSeconds(t, s.intervalSec);
    }
    if (newSection) r.flags |= TES_FLAG_NEW_TRACK;
    if (newSection && i > 0) r.flags |= TES_FLAG_SHAKE_ON;
    if (s.pushEvery > 0 && i > 0 && i % s.pushEvery == 0) r.flags |= TES_FLAG_PUSH;
    r.time = PackTesTime(t.year - 2000, t.month, t.day, t.hour, t.minute, t.second);
    r.latitude = static_cast<int32_t>(std::lround(lat * 1e7));
    r.longitude = static_cast<int32_t>(std::lround(lon * 1e7));
    r.altitude = static_cast<int16_t>(std::lround(alt));
    out.push_back(r);
    // Move on: speed varies by +-30 %, the heading wanders and sometimes turns.
    heading += rng.Signed() * 12 + (rng.Next() < 0.02 ? rng.Signed() * 90 : 0);
    const double dist = s.speedMps * s.intervalSec * (1 + rng.Signed() * 0.3);
    const double h = heading * pi / 180;
    lat += dist * std::cos(h) / 111320.0;
    lon += dist * std::sin(h) / (111320.0 * std::cos(lat * pi / 180));
    if (lat > 89) lat = 89;
    if (lat < -89) lat = -89;
    if (lon > 180) lon -= 360;
    if (lon < -180) lon += 360;
    alt += s.climbMPerPoint + rng.Signed() * 1.5;
    if (alt < -50) alt = -50;
    if (alt > 8000) alt = 8000;
  }
  return out;
}

std::vector<DemoTrackSpec> DemoTrackSet(int longTrackPoints) {
  std::vector<DemoTrackSpec> set = {
      // A morning walk up a hill east of Taipei, 5 s interval, push points at viewpoints.
      {"walk", 2013, 3, 25, 0, 20, 30, 25.0330, 121.5654, 1200, 5, 1.3, 40, 20, 0.3, 0, 150, 11},
      // An afternoon drive along the coast: three sections with stops, 1 s interval.
      {"drive", 2013, 3, 25, 6, 5, 0, 25.1276, 121.7392, 2400, 1, 18, 130, 10, 0.01, 800, 500, 23},
      // Next day: a bike ride crossing midnight UTC (morning local time).
      {"ride", 2013, 3, 26, 23, 40, 0, 24.1477, 120.6736, 1500, 2, 6, 270, 80, 0.05, 0, 400, 37},
      // A walk in Berlin on another day (west of the date line of Taiwan users' zone).
      {"city", 2013, 4, 2, 9, 0, 0, 52.5163, 13.3777, 900, 3, 1.4, 90, 34, 0.0, 450, 300, 41},
  };
  if (longTrackPoints > 0)
    set.push_back(
        {"long", 2013, 5, 1, 0, 0, 0, 23.9739, 120.9820, longTrackPoints, 1, 4, 10, 200, 0.002, 200000, 5000, 53});
  return set;
}

std::string LogFileBytes(const std::vector<TesRecord>& records) {
  std::string bytes(records.size() * kTesRecordSize, '\0');
  for (size_t i = 0; i < records.size(); ++i)
    WriteTesRecord(records[i], reinterpret_cast<unsigned char*>(bytes.data()) + i * kTesRecordSize);
  return bytes;
}

bool WriteLogFile(const std::string& path, const std::vector<TesRecord>& records) {
  const std::string bytes = LogFileBytes(records);
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  ok = (std::fclose(f) == 0) && ok;
  return ok;
}
