#include "convert/NmeaCsvWriter.h"

#include <cmath>

#include "common/Format.h"
#include "common/Geodesy.h"
#include "common/OutputFile.h"
#include "common/Settings.h"
#include "common/Time.h"
#include "convert/ConvertCommon.h"
#include "convert/TrackRows.h"

namespace {
// Appends the checksum of a sentence that holds a '*' ("%02X" of the XOR after the '$');
// false when it holds none.
bool AppendChecksum(std::string& out, std::string_view sentence) {
  const size_t star = sentence.find('*');
  if (star == std::string_view::npos) return false;
  unsigned char sum = 0;
  for (size_t i = 1; i < star; ++i) sum ^= static_cast<unsigned char>(sentence[i]);
  const char* hex = "0123456789ABCDEF";
  out.push_back(hex[sum >> 4]);
  out.push_back(hex[sum & 15]);
  return true;
}
}  // namespace

std::string NmeaChecksum(std::string_view sentence) {
  std::string sum;
  AppendChecksum(sum, sentence);
  return sum;
}

namespace {
// Per-point motion relative to the previous point of the same section; the distance is worked
// out once and gives the speed too.
struct Motion {
  int course = 0;
  double km = 0;
  double kmh = 0;
  unsigned seconds = 0;
};

Motion MotionBetween(const TrackRow& prev, const TrackRow& row) {
  Motion m;
  m.course = BearingDeg(prev.lat, prev.lon, row.lat, row.lon);
  m.seconds = static_cast<unsigned>(SecondsBetweenRows(row, prev));
  m.km = DistanceKm(prev.lat, prev.lon, row.lat, row.lon);
  // As SpeedKmh: 0 for no distance, the distance itself for no time.
  m.kmh = m.km == 0 ? 0 : m.seconds == 0 ? m.km : m.km * (3600.0 / m.seconds);
  return m;
}

// Runs `point` for every row, opening one file per track section; false when a file does not
// open or a write fails.
template <typename StartFn, typename PointFn>
ConvertResult ForEachSection(const char* prefix, const char* ext, StartFn start, PointFn point) {
  TrackRowsRelease release;
  OutputNameClaims names;
  OutputFile out;
  const TrackRow* prev = nullptr;
  std::string line;
  for (const TrackRow& row : g_trackRows) {
    Motion motion;
    if (row.newTrack || !out.IsOpen()) {
      if (out.IsOpen() && !out.Close()) return CONV_ERR_OPEN_TARGET;
      const std::string name = names.Claim(prefix + row.Stamp() + ext);
      if (!out.Open(g_strOutputDir + name, OutputFile::Text)) return CONV_ERR_OPEN_TARGET;
      start(out);
      prev = nullptr;
    }
    if (prev) motion = MotionBetween(*prev, row);
    line.clear();
    point(line, row, prev, motion);
    out.Write(line);
    if (out.Failed()) return CONV_ERR_OPEN_TARGET;
    prev = &row;
  }
  if (out.IsOpen() && !out.Close()) return CONV_ERR_OPEN_TARGET;
  return CONV_OK;
}

struct NmeaPosition {
  int deg = 0, min = 0, frac = 0;
  char hemi = 'N';
};

// Degrees, whole minutes and millionths of a minute, truncated. Worked in the record's integer
// 1e-7 degrees, where a minute is exactly 6e6 millionths, so 25.0330 gives 01.980000 and not the
// 01.979999 that binary floating point would truncate to.
NmeaPosition SplitPosition(double value, char positive, char negative) {
  NmeaPosition p;
  p.hemi = value < 0 ? negative : positive;
  const long long units = std::llround(std::fabs(value) * 1e7);
  p.deg = static_cast<int>(units / 10000000);
  const long long millionths = (units % 10000000) * 6;
  p.min = static_cast<int>(millionths / 1000000);
  p.frac = static_cast<int>(millionths % 1000000);
  return p;
}

void AppendSentence(std::string& line, size_t start) {
  AppendChecksum(line, std::string_view(line).substr(start));
  line += '\n';
}

// "%02d%02d%02d" of the row's time.
void AppendHms(std::string& line, const TrackRow& r) {
  AppendInt(line, r.hour, 2);
  AppendInt(line, r.minute, 2);
  AppendInt(line, r.second, 2);
}

// "%02d%02d.%06d,%c" (latitude) or "%03d%02d.%06d,%c" (longitude).
void AppendNmeaPosition(std::string& line, const NmeaPosition& p, int degreeDigits) {
  AppendInt(line, p.deg, degreeDigits);
  AppendInt(line, p.min, 2);
  line += '.';
  AppendInt(line, p.frac, 6);
  line += ',';
  line += p.hemi;
}
}  // namespace

ConvertResult WriteNmea(const std::string&) {
  return ForEachSection("NMEA_", ".nmea", [](OutputFile&) {},
                        [](std::string& line, const TrackRow& r, const TrackRow*, const Motion& m) {
                          const NmeaPosition la = SplitPosition(r.lat, 'N', 'S');
                          const NmeaPosition lo = SplitPosition(r.lon, 'E', 'W');
                          const double knots = m.kmh / 1.852;
                          // $GPRMC,hhmmss,A,lat,lon,knots,course,ddmmyy,,,A*cs
                          line += "$GPRMC,";
                          AppendHms(line, r);
                          line += ",A,";
                          AppendNmeaPosition(line, la, 2);
                          line += ',';
                          AppendNmeaPosition(line, lo, 3);
                          line += ',';
                          AppendFixed(line, knots, 2);
                          line += ',';
                          AppendInt(line, m.course);
                          line += ',';
                          AppendInt(line, r.day, 2);
                          AppendInt(line, r.month, 2);
                          AppendInt(line, r.year, 2);
                          line += ",,,A*";
                          AppendSentence(line, 0);
                          // $GPGGA,hhmmss,lat,lon,1,,,alt.0,M,,M,,*cs (a whole altitude: "%.1f" is ".0")
                          size_t start = line.size();
                          line += "$GPGGA,";
                          AppendHms(line, r);
                          line += ',';
                          AppendNmeaPosition(line, la, 2);
                          line += ',';
                          AppendNmeaPosition(line, lo, 3);
                          line += ",1,,,";
                          AppendInt(line, r.alt);
                          line += ".0,M,,M,,*";
                          AppendSentence(line, start);
                          // $GPVTG,course,T,,M,knots,N,kmh,K,A*cs
                          start = line.size();
                          line += "$GPVTG,";
                          AppendInt(line, m.course);
                          line += ",T,,M,";
                          AppendFixed(line, knots, 2);
                          line += ",N,";
                          AppendFixed(line, knots * 1.852, 2);
                          line += ",K,A*";
                          AppendSentence(line, start);
                        });
}

ConvertResult WriteCsv(const std::string&) {
  const bool imperial = g_bImperial;
  const double altFactor = imperial ? kFeetPerMetre : 1.0;
  const double divisor = g_bImperial ? kKmPerMile : 1.0;
  int order = 0;
  double fromStart = 0;
  return ForEachSection(
      "CSV_", ".csv",
      [&](OutputFile& out) {
        out.Write("Order,Latitude,Longitude,Elevation,Date Created,Distance from Start,Distance from Last,Bearing,Speed\n");
        order = 0;
        fromStart = 0;
      },
      [&](std::string& line, const TrackRow& r, const TrackRow* prev, const Motion& m) {
        double fromLast = 0, speed = 0;
        int bearing = 0;
        if (prev) {
          fromLast = m.km / divisor;
          fromStart += fromLast;
          bearing = m.course;
          speed = m.kmh / divisor;
        }
        ++order;
        const int hour12 = r.hour > 12 ? r.hour - 12 : r.hour;
        // "%d,%.7f,%.7f,%.2f,%02d/%02d/%02d %02d:%02d:%02d %s,%.3f,%.3f,%.2f,%.2f"
        AppendInt(line, order);
        line += ',';
        AppendFixed(line, r.lat, 7);
        line += ',';
        AppendFixed(line, r.lon, 7);
        line += ',';
        if (imperial) {
          AppendFixed(line, r.alt * altFactor, 2);
        } else {
          AppendInt(line, r.alt);  // a whole number of metres: "%.2f" adds ".00"
          line += ".00";
        }
        line += ',';
        AppendInt(line, r.month, 2);
        line += '/';
        AppendInt(line, r.day, 2);
        line += '/';
        AppendInt(line, r.FullYear(), 2);
        line += ' ';
        AppendInt(line, hour12, 2);
        line += ':';
        AppendInt(line, r.minute, 2);
        line += ':';
        AppendInt(line, r.second, 2);
        line += r.hour >= 12 ? " PM," : " AM,";
        AppendFixed(line, fromStart, 3);
        line += ',';
        AppendFixed(line, fromLast, 3);
        line += ',';
        AppendInt(line, bearing);
        line += ".00,";
        AppendFixed(line, speed, 2);
        line += '\n';
      });
}
