#include "convert/NmeaCsvWriter.h"

#include <cmath>
#include <cstdint>
#include <cstring>

#include "common/Format.h"
#include "common/Geodesy.h"
#include "common/Time.h"
#include "common/Units.h"
#include "convert/ConvertCommon.h"
#include "convert/TrackRows.h"
#include "platform/OutputFile.h"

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

constexpr size_t kPiece = 64 * 1024;

// Runs `point` for every row, opening one file per track section (lines end in CR LF as the
// writers build them); false when a file does not open or a write fails.
template <typename StartFn, typename PointFn>
ConvertResult ForEachSection(const ConvertRequest& q, TrackRowSet& set, const char* prefix, const char* ext,
                             StartFn start, PointFn point) {
  const TrackRowSetRelease release{set};
  OutputNameClaims names;
  OutputFile out;
  const TrackRow* prev = nullptr;
  std::string line;
  line.reserve(kPiece + 4096);
  for (const TrackRow& row : set.rows) {
    Motion motion;
    if (row.newTrack || !out.IsOpen()) {
      if (out.IsOpen()) {
        out.Write(line);
        if (!out.Close()) return CONV_ERR_OPEN_TARGET;
      }
      line.clear();
      const std::string name = names.Claim(prefix + row.Stamp() + ext);
      // The lines end in CR LF already: written as they stand, with no second pass over them.
      if (!out.Open(q.outputDir + name, OutputFile::Binary)) return CONV_ERR_OPEN_TARGET;
      start(out);
      prev = nullptr;
    }
    if (prev) motion = MotionBetween(*prev, row);
    point(line, row, prev, motion);
    // Lines go out in pieces of about 64 KiB, not one by one.
    if (line.size() >= kPiece) {
      out.Write(line);
      line.clear();
      if (out.Failed()) return CONV_ERR_OPEN_TARGET;
    }
    prev = &row;
  }
  if (out.IsOpen()) out.Write(line);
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

// "%02d%02d%02d" of the row's time.
char* PutHms(char* p, const TrackRow& r) {
  p = PutInt(p, r.hour, 2);
  p = PutInt(p, r.minute, 2);
  return PutInt(p, r.second, 2);
}

// "%02d%02d.%06d,%c" (latitude) or "%03d%02d.%06d,%c" (longitude).
char* PutNmeaPosition(char* p, const NmeaPosition& pos, int degreeDigits) {
  p = PutInt(p, pos.deg, degreeDigits);
  p = PutInt(p, pos.min, 2);
  *p++ = '.';
  p = PutInt(p, pos.frac, 6);
  *p++ = ',';
  *p++ = pos.hemi;
  return p;
}

// The checksum of the sentence from `start` ('$') to the '*' just written, and the line end.
char* PutChecksumAndEnd(char* p, const char* start) {
  // Eight bytes a step: the XOR of the words, folded, is the XOR of their bytes.
  const char* c = start + 1;
  const char* const end = p - 1;
  uint64_t words = 0;
  for (; end - c >= 8; c += 8) {
    uint64_t w;
    std::memcpy(&w, c, 8);
    words ^= w;
  }
  words ^= words >> 32;
  words ^= words >> 16;
  words ^= words >> 8;
  auto sum = static_cast<unsigned char>(words);
  for (; c < end; ++c) sum ^= static_cast<unsigned char>(*c);
  static constexpr char kHex[] = "0123456789ABCDEF";
  *p++ = kHex[sum >> 4];
  *p++ = kHex[sum & 15];
  *p++ = '\r';
  *p++ = '\n';
  return p;
}
}  // namespace

ConvertResult WriteNmea(const ConvertRequest& q, TrackRowSet& set) {
  return ForEachSection(
      q, set, "NMEA_", ".nmea", [](OutputFile&) {},
      [](std::string& line, const TrackRow& r, const TrackRow*, const Motion& m) {
        const NmeaPosition la = SplitPosition(r.lat, 'N', 'S');
        const NmeaPosition lo = SplitPosition(r.lon, 'E', 'W');
        const double knots = m.kmh / 1.852;
        // Three sentences: integers and positions are short; three fixed numbers
        // of at most 330 bytes each.
        char buffer[1536];
        char* p = buffer;
        // $GPRMC,hhmmss,A,lat,lon,knots,course,ddmmyy,,,A*cs
        const char* start = p;
        p = PutText(p, "$GPRMC,");
        p = PutHms(p, r);
        p = PutText(p, ",A,");
        p = PutNmeaPosition(p, la, 2);
        *p++ = ',';
        p = PutNmeaPosition(p, lo, 3);
        *p++ = ',';
        p = PutFixed(p, knots, 2);
        *p++ = ',';
        p = PutInt(p, m.course);
        *p++ = ',';
        p = PutInt(p, r.day, 2);
        p = PutInt(p, r.month, 2);
        p = PutInt(p, r.year, 2);
        p = PutText(p, ",,,A*");
        p = PutChecksumAndEnd(p, start);
        // $GPGGA,hhmmss,lat,lon,1,,,alt.0,M,,M,,*cs (a whole altitude: "%.1f" is ".0")
        start = p;
        p = PutText(p, "$GPGGA,");
        p = PutHms(p, r);
        *p++ = ',';
        p = PutNmeaPosition(p, la, 2);
        *p++ = ',';
        p = PutNmeaPosition(p, lo, 3);
        p = PutText(p, ",1,,,");
        p = PutInt(p, r.alt);
        p = PutText(p, ".0,M,,M,,*");
        p = PutChecksumAndEnd(p, start);
        // $GPVTG,course,T,,M,knots,N,kmh,K,A*cs
        start = p;
        p = PutText(p, "$GPVTG,");
        p = PutInt(p, m.course);
        p = PutText(p, ",T,,M,");
        p = PutFixed(p, knots, 2);
        p = PutText(p, ",N,");
        p = PutFixed(p, knots * 1.852, 2);
        p = PutText(p, ",K,A*");
        p = PutChecksumAndEnd(p, start);
        line.append(buffer, static_cast<size_t>(p - buffer));
      });
}

ConvertResult WriteCsv(const ConvertRequest& q, TrackRowSet& set) {
  const bool imperial = q.imperial;
  const double altFactor = imperial ? kFeetPerMetre : 1.0;
  const double divisor = imperial ? kKmPerMile : 1.0;
  int order = 0;
  double fromStart = 0;
  return ForEachSection(
      q, set, "CSV_", ".csv",
      [&](OutputFile& out) {
        out.Write(
            "Order,Latitude,Longitude,Elevation,Date Created,Distance from Start,Distance from Last,Bearing,Speed\r\n");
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
        char time[kDateTimeRoom];
        line.append(time, PutTwelveHourDateTime(time, WithFullYear(r.Calendar())));
        line += ',';
        AppendFixed(line, fromStart, 3);
        line += ',';
        AppendFixed(line, fromLast, 3);
        line += ',';
        AppendInt(line, bearing);
        line += ".00,";
        AppendFixed(line, speed, 2);
        line += "\r\n";
      });
}
