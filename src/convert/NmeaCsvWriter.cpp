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
// Per-point motion relative to the previous point of the same section.
struct Motion {
  int course = 0;
  double kmh = 0;
  unsigned seconds = 0;
};

Motion MotionBetween(const TrackRow& prev, const TrackRow& row) {
  Motion m;
  m.course = BearingDeg(prev.lat, prev.lon, row.lat, row.lon);
  m.seconds = static_cast<unsigned>(SecondsBetweenRows(row, prev));
  m.kmh = SpeedKmh(prev.lat, prev.lon, row.lat, row.lon, m.seconds);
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
}  // namespace

ConvertResult WriteNmea(const std::string&) {
  return ForEachSection("NMEA_", ".nmea", [](OutputFile&) {},
                        [](std::string& line, const TrackRow& r, const TrackRow*, const Motion& m) {
                          const NmeaPosition la = SplitPosition(r.lat, 'N', 'S');
                          const NmeaPosition lo = SplitPosition(r.lon, 'E', 'W');
                          const double knots = m.kmh / 1.852;
                          AppendFormat(line,
                                       "$GPRMC,%02d%02d%02d,A,%02d%02d.%06d,%c,%03d%02d.%06d,%c,%.2f,%d,%02d%02d%02d,,,A*",
                                       r.hour, r.minute, r.second, la.deg, la.min, la.frac, la.hemi, lo.deg, lo.min,
                                       lo.frac, lo.hemi, knots, m.course, r.day, r.month, r.year);
                          AppendSentence(line, 0);
                          size_t start = line.size();
                          AppendFormat(line, "$GPGGA,%02d%02d%02d,%02d%02d.%06d,%c,%03d%02d.%06d,%c,1,,,%.1f,M,,M,,*",
                                       r.hour, r.minute, r.second, la.deg, la.min, la.frac, la.hemi, lo.deg, lo.min,
                                       lo.frac, lo.hemi, static_cast<double>(r.alt));
                          AppendSentence(line, start);
                          start = line.size();
                          AppendFormat(line, "$GPVTG,%d,T,,M,%.2f,N,%.2f,K,A*", m.course, knots, knots * 1.852);
                          AppendSentence(line, start);
                        });
}

ConvertResult WriteCsv(const std::string&) {
  const double altFactor = g_bImperial ? kFeetPerMetre : 1.0;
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
          fromLast = DistanceKm(r.lat, r.lon, prev->lat, prev->lon) / divisor;
          fromStart += fromLast;
          bearing = m.course;
          speed = m.kmh / divisor;
        }
        ++order;
        const int hour12 = r.hour > 12 ? r.hour - 12 : r.hour;
        AppendFormat(line, "%d,%.7f,%.7f,%.2f,%02d/%02d/%02d %02d:%02d:%02d %s,%.3f,%.3f,%.2f,%.2f\n", order, r.lat,
                     r.lon, r.alt * altFactor, r.month, r.day, r.FullYear(), hour12, r.minute, r.second,
                     r.hour >= 12 ? "PM" : "AM", fromStart, fromLast, static_cast<double>(bearing), speed);
      });
}
