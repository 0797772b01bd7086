// Writes the fixture LOG of the browser tests and converts it to a Google Maps and a Virtual Earth
// page, with the map script and icon addresses the test server gives.
//   krv_make_pages OUTDIR [--script-url URL] [--ve-url URL] [--icon-base URL] [--language N]
//                         [--device NAME]
// Tracks of the fixture (zone +8): 0: 5000 points with speeds from 0 to 150 km/h, a turning
// course, push points at positions 50 and 3000 and a shake-on stop at 100; 1: 12 points, push at
// 5, shake-on at 8; 2: 40 points, push at 10. Four push points in all.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "common/Settings.h"
#include "common/Time.h"
#include "common/UiText.h"
#include "convert/ConvertCommon.h"
#include "convert/Dispatcher.h"
#include "device/TesRecord.h"

namespace {

struct Clock {
  int year = 2013, month = 3, day = 25, hour = 2, minute = 0, second = 0;
  void Add(int seconds) {
    second += seconds;
    minute += second / 60;
    second %= 60;
    hour += minute / 60;
    minute %= 60;
    day += hour / 24;
    hour %= 24;
    while (day > DaysInMonth(year, month)) {
      day -= DaysInMonth(year, month);
      if (++month > 12) {
        month = 1;
        ++year;
      }
    }
  }
};

struct Walker {
  Clock clock;
  double lat = 25.0339640, lon = 121.5644680;
  double heading = 0;
  std::vector<TesRecord> records;

  void Point(uint16_t flags, int alt) {
    TesRecord r;
    r.flags = flags;
    r.time = PackTesTime(clock.year - 2000, clock.month, clock.day, clock.hour, clock.minute, clock.second);
    r.latitude = static_cast<int32_t>(std::lround(lat * 1e7));
    r.longitude = static_cast<int32_t>(std::lround(lon * 1e7));
    r.altitude = static_cast<int16_t>(alt);
    records.push_back(r);
  }
  // Moves `metres` along the heading in `seconds`.
  void Move(double metres, int seconds) {
    const double rad = heading * 3.141592653589793 / 180.0;
    lat += metres * std::cos(rad) / 111320.0;
    lon += metres * std::sin(rad) / (111320.0 * std::cos(lat * 3.141592653589793 / 180.0));
    clock.Add(seconds);
  }
};

std::vector<TesRecord> FixtureLog() {
  Walker w;
  // Track 0: speed climbs from 0 to 150 km/h and back, heading turns 7 degrees per point.
  for (int i = 1; i <= 5000; ++i) {
    uint16_t flags = i == 1 ? TES_FLAG_NEW_TRACK : 0;
    if (i == 50 || i == 3000) flags |= TES_FLAG_PUSH;
    if (i == 100) {
      flags |= TES_FLAG_SHAKE_ON;
      w.clock.Add(7200);
    }
    w.Point(flags, 10 + i % 50);
    const double kmh = (i % 300) < 150 ? (i % 300) : 300 - (i % 300);
    w.heading = std::fmod(w.heading + 7.0, 360.0);
    w.Move(kmh / 3.6 * 5, 5);
  }
  // Track 1: a short walk elsewhere.
  w.lat = 22.6273000;
  w.lon = 120.3014000;
  w.clock.Add(3600);
  w.heading = 45;
  for (int i = 1; i <= 12; ++i) {
    uint16_t flags = i == 1 ? TES_FLAG_NEW_TRACK : 0;
    if (i == 5) flags |= TES_FLAG_PUSH;
    if (i == 8) {
      flags |= TES_FLAG_SHAKE_ON;
      w.clock.Add(600);
    }
    w.Point(flags, 5);
    w.Move(20, 10);
  }
  // Track 2: a loop, shown first when the page opens.
  w.lat = 24.4367000;
  w.lon = 118.3186000;
  w.clock.Add(3600);
  for (int i = 1; i <= 40; ++i) {
    uint16_t flags = i == 1 ? TES_FLAG_NEW_TRACK : 0;
    if (i == 10) flags |= TES_FLAG_PUSH;
    w.Point(flags, -3);
    w.heading = std::fmod(i * 9.0, 360.0);
    w.Move(60, 5);
  }
  return w.records;
}

bool WriteRecords(const std::string& path, const std::vector<TesRecord>& records) {
  std::vector<unsigned char> bytes(records.size() * kTesRecordSize);
  for (size_t i = 0; i < records.size(); ++i) WriteTesRecord(records[i], bytes.data() + i * kTesRecordSize);
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return std::fclose(f) == 0 && ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr,
                 "usage: %s OUTDIR [--script-url URL] [--ve-url URL] [--icon-base URL] [--language N] "
                 "[--device NAME] [--settings-file NAME]\n",
                 argv[0]);
    return 2;
  }
  ResetGlobals();
  const std::string out = argv[1];
  g_strOutputDir = out + "/";
  g_strGoogleMapsScriptUrl = "https://maps.googleapis.com/maps/api/js";
  int language = 0;
  for (int i = 2; i + 1 < argc; i += 2) {
    const std::string key = argv[i], value = argv[i + 1];
    if (key == "--script-url")
      g_strGoogleMapsScriptUrl = value;
    else if (key == "--ve-url")
      g_strVirtualEarthScriptUrl = value;
    else if (key == "--icon-base")
      g_strIconBaseUrl = value;
    else if (key == "--language")
      language = std::atoi(value.c_str());
    else if (key == "--device")
      g_strDeviceName = value;
    else if (key == "--settings-file")
      g_strSettingsFileName = value;
  }
  LoadMainTexts(language);
  g_bZoneChosen = true;
  g_strZoneText = "+8";
  const std::string log = out + "/fixture.TES";
  if (!WriteRecords(log, FixtureLog())) {
    std::fprintf(stderr, "cannot write %s\n", log.c_str());
    return 1;
  }
  RefreshZoneOffset();
  for (int type : {FMT_GOOGLE_MAPS, FMT_VIRTUAL_EARTH}) {
    const auto r = static_cast<ConvertResult>(ConvertLog(ConvertRequestFromSettings(type, log, 0)).result);
    if (r != CONV_OK) {
      std::fprintf(stderr, "conversion %d failed: %s\n", type, ConvertResultMessage(r));
      return 1;
    }
  }
  return 0;
}
