/*
 * Tests the NMEA and CSV writers by building LOG files from synthetic walks, converting them, and
 * reading the output back with independent readers: a local sentence parser that checks framing
 * and checksums, gpsbabel for RMC positions and UTC times, and Python's csv module. Expected
 * speeds, distances and bearings come from FlatKm and Bearing, which restate the program's
 * flat-earth distance and initial-bearing rules. Each section (a run of rows from a new-track
 * flag) becomes its own file, named from its first point: NMEA names use UTC and CSV names local
 * time. Further tests cover same-second name clashes, failed writes on /dev/full, a missing output
 * folder and independence from the C locale.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <clocale>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include "common/Format.h"
#include "common/Settings.h"
#include "convert/ConvertTypes.h"
#include "convert/Dispatcher.h"
#include "convert/FormatsFixture.h"
#include "convert/LogLoader.h"
#include "convert/NmeaCsvWriter.h"
#include "convert/TrackRows.h"
#include "support/TestSupport.h"

namespace {

namespace fs = std::filesystem;
using krvtest::ReadFile;
using krvtest::Rec;
using krvtest::RunTool;
using krvtest::SplitLines;

constexpr double kPi = 3.141592653589793;

// The distance of the program's outputs, from its definition: a flat-earth vector in arc
// minutes (east shrunk by the cosine of the mean latitude, with the factor 0.0174532925), one
// arc minute being 1.852 km.
double FlatKm(double lat1, double lon1, double lat2, double lon2) {
  // Example: 1/60 degree of latitude gives north = 1 arc minute, which is 1.852 km.
  const double north = (lat2 - lat1) * 60;
  const double east = std::cos((lat1 + lat2) * 0.5 * 0.0174532925) * (lon2 - lon1) * 60;
  return std::sqrt(north * north + east * east) * 1.852;
}

// Initial great-circle bearing in whole degrees, rounded half up (360 kept).
int Bearing(double lat1, double lon1, double lat2, double lon2) {
  const double p1 = lat1 * kPi / 180, p2 = lat2 * kPi / 180, dl = (lon2 - lon1) * kPi / 180;
  double b = std::atan2(std::sin(dl) * std::cos(p2),
                        std::cos(p1) * std::sin(p2) - std::sin(p1) * std::cos(p2) * std::cos(dl)) *
             180 / kPi;
  if (b < 0) b += 360;
  // floor(b + 0.5) rounds half up, so 89.5 becomes 90.
  return static_cast<int>(std::floor(b + 0.5));
}

// A walk of `n` points from (lat, lon), `step` degrees north and east per point, `interval` s.
std::vector<TesRecord> Walk(int year, int month, int day, int hour, int minute, int second, double lat, double lon,
                            double dLat, double dLon, int n, int interval, uint16_t firstFlags = TES_FLAG_NEW_TRACK) {
  std::vector<TesRecord> out;
  // Seconds from midnight of `day`; dividing by 86400 moves later points to the next day, so
  // 23:59:40 plus 11 steps of 5 s ends at 00:00:35 of the next day.
  int64_t t = hour * 3600 + minute * 60 + second;
  for (int i = 0; i < n; ++i, t += interval) {  // may run past midnight, never past a month end
    out.push_back(Rec(year, month, day + static_cast<int>(t / 86400), static_cast<int>(t / 3600 % 24),
                      static_cast<int>(t / 60 % 60), static_cast<int>(t % 60), lat + i * dLat, lon + i * dLon, 10 + i,
                      i == 0 ? firstFlags : 0));
  }
  return out;
}

void Append(std::vector<TesRecord>& to, const std::vector<TesRecord>& more) {
  to.insert(to.end(), more.begin(), more.end());
}

// NMEA sentences of a file, each checked for its frame: "$", body, "*", two hex digits.
struct Sentence {
  std::string body;  // between '$' and '*'
  std::vector<std::string> fields;
};

// Splits a file into CR LF lines and checks each line's frame and checksum with EXPECT, so one bad
// line is reported without stopping the parse of the rest.
std::vector<Sentence> ReadSentences(const std::string& text) {
  std::vector<Sentence> out;
  EXPECT_TRUE(text.size() >= 2 && text.substr(text.size() - 2) == "\r\n") << "ends with CR LF";
  for (const std::string& line : SplitLines(text)) {
    EXPECT_EQ(line.find_first_of("\r\n"), std::string::npos) << "lines end in CR LF only";
    const size_t star = line.find('*');
    // The star must sit three characters from the end, leaving exactly two checksum digits.
    EXPECT_TRUE(line.size() > 4 && line[0] == '$' && star == line.size() - 3) << line;
    // A line without '$' or '*' is already reported above and is skipped, so the fields of the
    // other lines can still be checked.
    if (star == std::string::npos || line.empty() || line[0] != '$') continue;
    Sentence s;
    s.body = line.substr(1, star - 1);
    unsigned sum = 0;
    // The checksum is the XOR of every byte between '$' and '*', printed as two uppercase hex
    // digits.
    for (char c : s.body) sum ^= static_cast<unsigned char>(c);
    char hex[3];
    std::snprintf(hex, sizeof hex, "%02X", sum);
    EXPECT_EQ(line.substr(star + 1), hex) << "checksum of " << line;
    size_t from = 0;
    for (;;) {
      const size_t comma = s.body.find(',', from);
      // Empty fields are kept, and the last field runs to the end of the body: "A,,B" gives "A",
      // "" and "B".
      s.fields.push_back(s.body.substr(from, comma - from));
      if (comma == std::string::npos) break;
      from = comma + 1;
    }
    out.push_back(std::move(s));
  }
  return out;
}

// One gpsbabel unicsv row: position in degrees, speed in metres per second, course in degrees, and
// date and time as text.
struct GpsbabelPoint {
  double lat = 0, lon = 0, speedMps = 0, course = 0;
  std::string date, time;
};

// The positions and times of the RMC sentences as gpsbabel reads them. Only the RMC lines are
// fed: gpsbabel pairs an RMC with the GGA after it and would shift the times.
std::vector<GpsbabelPoint> ReadRmcWithGpsbabel(const std::string& nmea) {
  std::string rmc;
  for (const std::string& line : SplitLines(nmea))
    if (line.rfind("$GPRMC,", 0) == 0) rmc += line + "\r\n";
  const krvtest::ToolResult r =
      RunTool({"gpsbabel", "-t", "-i", "nmea", "-f", "-", "-o", "unicsv,utc=0", "-F", "-"}, rmc);
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.err.find("checksum"), std::string::npos) << r.err;
  std::vector<GpsbabelPoint> out;
  std::vector<std::string> lines = SplitLines(r.out, "\n");
  for (std::string& l : lines)
    if (!l.empty() && l.back() == '\r') l.pop_back();
  if (lines.empty()) return out;
  EXPECT_EQ(lines[0], "No,Latitude,Longitude,Speed,Course,Date,Time");
  for (size_t i = 1; i < lines.size(); ++i) {
    std::vector<std::string> f;
    size_t from = 0;
    for (;;) {
      const size_t c = lines[i].find(',', from);
      f.push_back(lines[i].substr(from, c - from));
      if (c == std::string::npos) break;
      from = c + 1;
    }
    if (f.size() != 7) {
      ADD_FAILURE() << lines[i];
      continue;
    }
    // Columns 1 to 6 of the seven; column 0, the row number, is not kept.
    out.push_back({ParseDouble(f[1]), ParseDouble(f[2]), ParseDouble(f[3]), ParseDouble(f[4]), f[5], f[6]});
  }
  return out;
}

// Rows of a CSV file as Python's csv module reads them.
std::vector<std::vector<std::string>> ReadCsvWithPython(const fs::path& file) {
  // strict=True makes the reader raise on malformed quoting, which turns into a nonzero exit code;
  // fields are joined with the 0x1f unit separator so commas inside a field survive.
  const char* script =
      "import csv, sys\n"
      "with open(sys.argv[1], newline='', encoding='ascii') as f:\n"
      "    for row in csv.reader(f, strict=True):\n"
      "        print('\\x1f'.join(row))\n";
  const krvtest::ToolResult r = RunTool({"/usr/bin/python3", "-c", script, file.string()});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  std::vector<std::vector<std::string>> rows;
  for (const std::string& line : SplitLines(r.out, "\n")) {
    std::vector<std::string> f;
    size_t from = 0;
    for (;;) {
      const size_t c = line.find('\x1f', from);
      f.push_back(line.substr(from, c - from));
      if (c == std::string::npos) break;
      from = c + 1;
    }
    rows.push_back(std::move(f));
  }
  return rows;
}

class NmeaCsvTest : public krvtest::CoreTest {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    // Zone 0 makes local and UTC times equal unless a test chooses another zone.
    ChooseZone("0");  // not the computer's zone, unless a test chooses another
  }
  std::string Log(const std::vector<TesRecord>& records, const std::string& name = "t.TES") {
    // The LOG goes into a subfolder, so prefix listings of tmp see only outputs.
    const fs::path p = tmp / "log";
    fs::create_directories(p);
    krvtest::WriteLog(p / name, records);
    // The global point count is set to match the rows just written.
    g_nLogPoints = static_cast<int>(records.size());
    return (p / name).string();
  }
  void ChooseZone(const char* text) {
    g_bZoneChosen = true;
    g_strZoneText = text;
  }
  std::vector<std::string> Outputs(const std::string& prefix) const { return krvtest::ListFiles(tmp.path(), prefix); }
};

// Four sections, one per quarter of the globe.
std::vector<TesRecord> FourHemispheres() {
  std::vector<TesRecord> recs;
  // The first section crosses midnight, so its times wrap from 23:59:55 to 00:00:00 and its last
  // rows carry the next day.
  Append(recs, Walk(2013, 3, 25, 23, 59, 40, 25.0330, 121.5654, 0.00031, 0.00017, 12, 5));  // N E, crosses midnight
  Append(recs, Walk(2013, 3, 26, 2, 0, 0, -33.8688, 151.2093, -0.0002, 0.0004, 12, 3));     // S E
  Append(recs, Walk(2013, 3, 26, 4, 0, 0, -34.6037, -58.3816, 0.00025, -0.0003, 12, 1));    // S W
  Append(recs, Walk(2013, 3, 26, 6, 30, 0, 40.7128, -74.0060, -0.0001, -0.00045, 12, 7));   // N W
  return recs;
}

TEST_F(NmeaCsvTest, NmeaIsReadBackByGpsbabelWithUtcTimesAndPositions) {
  if (!krvtest::HaveTool("gpsbabel")) GTEST_SKIP() << "gpsbabel missing";
  const std::vector<TesRecord> recs = FourHemispheres();
  // The +8 zone is chosen, yet NMEA names and times must stay in UTC.
  ChooseZone("+8");
  ASSERT_EQ(krvtest::ConvertNow(FMT_NMEA, Log(recs), 0), CONV_OK);
  const std::vector<std::string> files = Outputs("NMEA_");
  // One file per section, named from its first point in UTC.
  ASSERT_EQ(files, (std::vector<std::string>{"NMEA_20130325235940.nmea", "NMEA_20130326020000.nmea",
                                             "NMEA_20130326040000.nmea", "NMEA_20130326063000.nmea"}));
  size_t next = 0;
  for (const std::string& name : files) {
    const std::string text = ReadFile(tmp / name);
    const std::vector<Sentence> sentences = ReadSentences(text);
    // 12 points, each giving an RMC, a GGA and a VTG sentence in that order.
    ASSERT_EQ(sentences.size(), 36u) << name;
    for (size_t i = 0; i < sentences.size(); ++i)
      EXPECT_EQ(sentences[i].fields[0], i % 3 == 0 ? "GPRMC" : i % 3 == 1 ? "GPGGA" : "GPVTG") << name << " " << i;
    const std::vector<GpsbabelPoint> points = ReadRmcWithGpsbabel(text);
    // Only the RMC lines are given to gpsbabel, so there is one point per row.
    ASSERT_EQ(points.size(), 12u) << name;
    for (size_t i = 0; i < points.size(); ++i, ++next) {
      const TesRecord& r = recs[next];
      const CalendarTime t = UnpackTesTime(r.time);
      EXPECT_NEAR(points[i].lat, r.latitude * 1e-7, 1.5e-6) << name << " " << i;
      EXPECT_NEAR(points[i].lon, r.longitude * 1e-7, 1.5e-6) << name << " " << i;
      // UnpackTesTime gives the year as an offset from 2000.
      EXPECT_EQ(points[i].date, Format("%04d/%02d/%02d", 2000 + t.year, t.month, t.day)) << name << " " << i;
      EXPECT_EQ(points[i].time, Format("%02d:%02d:%02d", t.hour, t.minute, t.second)) << name << " " << i;
      if (i == 0) {
        EXPECT_EQ(points[i].speedMps, 0) << "a section starts at rest";
        EXPECT_EQ(points[i].course, 0);
        continue;
      }
      const TesRecord& p = recs[next - 1];
      const CalendarTime pt = UnpackTesTime(p.time);
      const int seconds =
          (t.hour * 3600 + t.minute * 60 + t.second - (pt.hour * 3600 + pt.minute * 60 + pt.second) + 86400) % 86400;
      const double km = FlatKm(p.latitude * 1e-7, p.longitude * 1e-7, r.latitude * 1e-7, r.longitude * 1e-7);
      EXPECT_NEAR(points[i].speedMps, km * 1000 / seconds, 0.01) << name << " " << i;
      EXPECT_EQ(points[i].course, Bearing(p.latitude * 1e-7, p.longitude * 1e-7, r.latitude * 1e-7, r.longitude * 1e-7))
          << name << " " << i;
    }
  }
  EXPECT_EQ(next, recs.size());
  // NMEA is written in UTC, yet afterwards the +8 zone must be restored.
  EXPECT_DOUBLE_EQ(g_dZoneHours, 8) << "the user's zone is back after the UTC format";
  EXPECT_EQ(g_strZoneSuffix, "+08:00");
}

TEST_F(NmeaCsvTest, MinuteFractionIsTheExactTruncationOfTheRecordValue) {
  // 25.0330 deg is 25 deg 1.98 min exactly; binary floating point would truncate it to 1.979999.
  std::vector<TesRecord> recs = {Rec(2013, 3, 25, 0, 20, 30, 25.0330, 121.5654, 0, TES_FLAG_NEW_TRACK),
                                 Rec(2013, 3, 25, 0, 20, 35, -0.0000001, -179.9999999, 0)};
  ASSERT_EQ(krvtest::ConvertNow(FMT_NMEA, Log(recs), 0), CONV_OK);
  const std::vector<Sentence> s = ReadSentences(ReadFile(tmp / "NMEA_20130325002030.nmea"));
  ASSERT_EQ(s.size(), 6u);
  // 121.5654 deg: 0.5654 * 60 = 33.924 min, giving 12133.924000.
  EXPECT_EQ(s[0].fields[3], "2501.980000");
  EXPECT_EQ(s[0].fields[5], "12133.924000");
  // -0.0000001 deg is 0.000006 min south; -179.9999999 deg is 179 deg and 0.9999999 * 60 =
  // 59.999994 min west.
  EXPECT_EQ(s[3].fields[3], "0000.000006");
  EXPECT_EQ(s[3].fields[4], "S");
  EXPECT_EQ(s[3].fields[5], "17959.999994");
  EXPECT_EQ(s[3].fields[6], "W");
}

TEST_F(NmeaCsvTest, NmeaSentenceFields) {
  // Two points one arc minute apart on a meridian, one minute apart: 1.852 km/min = 60 knots.
  std::vector<TesRecord> recs = {Rec(2013, 3, 25, 10, 20, 30, -33.8688, 151.2093, 25, TES_FLAG_NEW_TRACK),
                                 Rec(2013, 3, 25, 10, 21, 30, -33.8688 + 1.0 / 60, 151.2093, -7),
                                 Rec(2013, 3, 25, 10, 21, 30, -33.8688 + 2.0 / 60, 151.2093, 0),
                                 Rec(2013, 3, 25, 10, 21, 31, 5.25, -78.5, 8000)};
  g_bImperial = true;  // NMEA is metric whatever the unit setting
  ASSERT_EQ(krvtest::ConvertNow(FMT_NMEA, Log(recs), 0), CONV_OK);
  const std::vector<Sentence> s = ReadSentences(ReadFile(tmp / "NMEA_20130325102030.nmea"));
  ASSERT_EQ(s.size(), 12u);
  // RMC: UTC time, status A, latitude ddmm.mmmmmm with hemisphere, longitude dddmm.mmmmmm with
  // hemisphere, speed in knots, course, date as ddmmyy; the first point reads 0 speed and 0
  // course.
  EXPECT_EQ(s[0].body, "GPRMC,102030,A,3352.128000,S,15112.558000,E,0.00,0,250313,,,A");
  // GGA: fix quality 1 and altitude in metres with one decimal.
  EXPECT_EQ(s[1].body, "GPGGA,102030,3352.128000,S,15112.558000,E,1,,,25.0,M,,M,,");
  // VTG: true course, speed in knots and in km/h, mode A.
  EXPECT_EQ(s[2].body, "GPVTG,0,T,,M,0.00,N,0.00,K,A");
  EXPECT_EQ(s[3].fields[7], "60.00");
  EXPECT_EQ(s[3].fields[8], "0") << "due north";
  EXPECT_EQ(s[4].fields[9], "-7.0");
  // 60 knots is 60 * 1.852 = 111.12 km/h.
  EXPECT_EQ(s[5].body, "GPVTG,0,T,,M,60.00,N,111.12,K,A");
  // Same second: the speed is the distance itself, 1.852 km, i.e. 1 "knot".
  EXPECT_EQ(s[8].body, "GPVTG,0,T,,M,1.00,N,1.85,K,A");
  // 5.25 deg north is 5 deg 15 min; 78.5 deg west is 78 deg 30 min, its degrees padded to three
  // digits.
  EXPECT_EQ(s[9].fields[3], "0515.000000");
  EXPECT_EQ(s[9].fields[4], "N");
  EXPECT_EQ(s[9].fields[5], "07830.000000");
  EXPECT_EQ(s[9].fields[6], "W");
  EXPECT_EQ(s[10].fields[9], "8000.0");
}

TEST_F(NmeaCsvTest, CsvIsReadByACsvReaderWithFlatEarthDistances) {
  const std::vector<TesRecord> recs = FourHemispheres();
  // A half-hour zone checks that local CSV names shift by fractional hours.
  ChooseZone("-3.5");
  ASSERT_EQ(krvtest::ConvertNow(FMT_CSV, Log(recs), 0), CONV_OK);
  const std::vector<std::string> files = Outputs("CSV_");
  // Named in local time: 23:59:40 UTC is 20:29:40 at -3:30.
  ASSERT_EQ(files, (std::vector<std::string>{"CSV_20130325202940.csv", "CSV_20130325223000.csv",
                                             "CSV_20130326003000.csv", "CSV_20130326030000.csv"}));
  size_t next = 0;
  for (const std::string& name : files) {
    const auto rows = ReadCsvWithPython(tmp / name);
    // One header row and 12 point rows per section.
    ASSERT_EQ(rows.size(), 13u) << name;
    EXPECT_EQ(rows[0], (std::vector<std::string>{"Order", "Latitude", "Longitude", "Elevation", "Date Created",
                                                 "Distance from Start", "Distance from Last", "Bearing", "Speed"}));
    double fromStart = 0;
    for (size_t i = 1; i < rows.size(); ++i, ++next) {
      const auto& f = rows[i];
      ASSERT_EQ(f.size(), 9u) << name << " " << i;
      const TesRecord& r = recs[next];
      EXPECT_EQ(f[0], std::to_string(i));
      EXPECT_EQ(f[1], Format("%.7f", r.latitude * 1e-7));
      EXPECT_EQ(f[2], Format("%.7f", r.longitude * 1e-7));
      EXPECT_EQ(f[3], Format("%.2f", static_cast<double>(r.altitude)));
      if (i == 1) {
        // The first row of a section reads 0.000 km from start and from last, bearing 0.00 and
        // speed 0.00.
        EXPECT_EQ(f[5] + f[6] + f[7] + f[8], "0.0000.0000.000.00") << "a section starts from 0";
        continue;
      }
      const TesRecord& p = recs[next - 1];
      const double km = FlatKm(p.latitude * 1e-7, p.longitude * 1e-7, r.latitude * 1e-7, r.longitude * 1e-7);
      fromStart += km;
      // Distances carry three decimals, so the half-unit tolerance is 0.0005 km; speed carries
      // two, hence 0.005.
      EXPECT_NEAR(ParseDouble(f[6]), km, 0.0005 + 1e-9) << name << " " << i;
      EXPECT_NEAR(ParseDouble(f[5]), fromStart, 0.0005 + 1e-9) << name << " " << i;
      EXPECT_EQ(f[7],
                Format("%d.00", Bearing(p.latitude * 1e-7, p.longitude * 1e-7, r.latitude * 1e-7, r.longitude * 1e-7)));
      const CalendarTime t = UnpackTesTime(r.time), pt = UnpackTesTime(p.time);
      const int seconds =
          (t.hour * 3600 + t.minute * 60 + t.second - (pt.hour * 3600 + pt.minute * 60 + pt.second) + 86400) % 86400;
      // Speed in km/h is the step distance over the interval in hours.
      EXPECT_NEAR(ParseDouble(f[8]), km * 3600 / seconds, 0.005 + 1e-9) << name << " " << i;
    }
  }
  // Local date and 12-hour clock of the first and of a post-midnight row.
  const auto first = ReadCsvWithPython(tmp / files[0]);
  // 23:59:40 UTC at -3:30 is 20:29:40 on 03/25, shown as 08:29:40 PM.
  EXPECT_EQ(first[1][4], "03/25/2013 08:29:40 PM");
  const auto third = ReadCsvWithPython(tmp / files[2]);
  // The third section starts at 04:00 UTC, 00:30 local, and the midnight hour is written as 00 AM,
  // not 12.
  EXPECT_EQ(third[1][4], "03/26/2013 00:30:00 AM");
}

TEST_F(NmeaCsvTest, CsvClockTwelveHours) {
  const struct {
    int h, m, s;
    const char* text;
  } cases[] = {{0, 5, 0, "00:05:00 AM"},    {11, 59, 59, "11:59:59 AM"}, {12, 0, 0, "12:00:00 PM"},
               {12, 59, 59, "12:59:59 PM"}, {13, 0, 0, "01:00:00 PM"},   {23, 59, 59, "11:59:59 PM"}};
  std::vector<TesRecord> recs;
  // No row carries a new-track flag, so all six land in one file; each row moves 0.001 deg north.
  for (const auto& c : cases) recs.push_back(Rec(2013, 3, 25, c.h, c.m, c.s, 25.0 + recs.size() * 0.001, 121));
  ASSERT_EQ(krvtest::ConvertNow(FMT_CSV, Log(recs), 0), CONV_OK);
  const auto files = Outputs("CSV_");
  ASSERT_EQ(files.size(), 1u);
  const auto rows = ReadCsvWithPython(tmp / files[0]);
  ASSERT_EQ(rows.size(), 1 + std::size(cases));
  for (size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(rows[i + 1][4], std::string("03/25/2013 ") + cases[i].text);
  // 12:59:59 -> 13:00:00 is one second, at its real speed.
  const double km = FlatKm(25.003, 121, 25.004, 121);
  // Row 5 is 13:00:00, one second after 12:59:59, so its speed is the step distance times 3600.
  EXPECT_NEAR(ParseDouble(rows[5][8]), km * 3600, 0.005);
}

TEST_F(NmeaCsvTest, CsvImperialUnits) {
  // 1 km north: 1 / 1.852 arc minutes.
  const double dLat = 1.0 / 1.852 / 60;
  std::vector<TesRecord> recs = {Rec(2013, 3, 25, 10, 0, 0, 10, 20, 100, TES_FLAG_NEW_TRACK),
                                 Rec(2013, 3, 25, 11, 0, 0, 10 + dLat, 20, 100),
                                 Rec(2013, 3, 25, 11, 0, 0, 10 + 2 * dLat, 20, -1)};
  g_bImperial = true;
  ASSERT_EQ(krvtest::ConvertNow(FMT_CSV, Log(recs), 0), CONV_OK);
  const auto files = Outputs("CSV_");
  ASSERT_EQ(files.size(), 1u);
  const auto rows = ReadCsvWithPython(tmp / files[0]);
  ASSERT_EQ(rows.size(), 4u);
  // 100 m shows as 328.08 ft, and one step of 1 km as 0.621 mi.
  EXPECT_EQ(rows[1][3], "328.08");
  EXPECT_EQ(rows[2][6], "0.621");
  EXPECT_EQ(rows[2][5], "0.621");
  EXPECT_EQ(rows[2][8], "0.62") << "1 km in an hour, in miles per hour";
  // -1 m is -3.28 ft; after two 1 km steps the distance from start is 1.243 mi.
  EXPECT_EQ(rows[3][3], "-3.28");
  EXPECT_EQ(rows[3][5], "1.243");
  EXPECT_EQ(rows[3][8], "0.62") << "same second: the distance itself, in miles";
}

TEST_F(NmeaCsvTest, SectionsStartingInTheSameSecondGetTheirOwnFiles) {
  std::vector<TesRecord> recs;
  // Three sections all start at 10:20:30 with 3, 4 and 5 points; a fourth starts at 11:00:00.
  for (int s = 0; s < 3; ++s) Append(recs, Walk(2013, 3, 25, 10, 20, 30, 25 + s, 121, 0.001, 0, 3 + s, 1));
  Append(recs, Walk(2013, 3, 25, 11, 0, 0, 25, 121, 0.001, 0, 2, 1));
  const std::string log = Log(recs);
  for (int type : {FMT_NMEA, FMT_CSV}) {
    const std::string prefix = type == FMT_NMEA ? "NMEA_" : "CSV_";
    const std::string ext = type == FMT_NMEA ? ".nmea" : ".csv";
    for (int run = 0; run < 2; ++run) {  // a second run replaces the files of the first
      ASSERT_EQ(krvtest::ConvertNow(type, log, 0), CONV_OK);
      const std::string stem = prefix + "20130325102030";
      // Clashing names get _2 and _3 in section order, and the second run lists the same four
      // names, not new suffixes.
      EXPECT_EQ(Outputs(prefix), (std::vector<std::string>{stem + ext, stem + "_2" + ext, stem + "_3" + ext,
                                                           prefix + "20130325110000" + ext}))
          << run;
      // The sections keep their own points: 3, 4 and 5 (plus the CSV header).
      const size_t perPoint = type == FMT_NMEA ? 3 : 1, head = type == FMT_NMEA ? 0 : 1;
      EXPECT_EQ(SplitLines(ReadFile(tmp / (stem + ext))).size(), head + 3 * perPoint);
      EXPECT_EQ(SplitLines(ReadFile(tmp / (stem + "_2" + ext))).size(), head + 4 * perPoint);
      EXPECT_EQ(SplitLines(ReadFile(tmp / (stem + "_3" + ext))).size(), head + 5 * perPoint);
    }
  }
}

TEST_F(NmeaCsvTest, FailedWritesAreReportedAndFreeTheRows) {
  if (access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no /dev/full";
  std::vector<TesRecord> recs = Walk(2013, 3, 25, 10, 0, 0, 25, 121, 0.0001, 0.0001, 5, 1);
  Append(recs, Walk(2013, 3, 25, 12, 0, 0, 25, 121, 0.0001, 0.0001, 5, 1));
  const std::string log = Log(recs);
  const struct {
    int type;
    const char* second;
  } cases[] = {{FMT_NMEA, "NMEA_20130325120000.nmea"}, {FMT_CSV, "CSV_20130325120000.csv"}};
  for (const auto& c : cases) {
    // The second section's file lies on a full device.
    fs::create_symlink("/dev/full", tmp / c.second);
    EXPECT_EQ(krvtest::ConvertNow(c.type, log, 0), CONV_ERR_OPEN_TARGET) << c.second;
    // The message the result code maps to.
    EXPECT_STREQ(ConvertResultMessage(CONV_ERR_OPEN_TARGET), "Open target file fail, please try again!");
    fs::remove(tmp / c.second);
  }
  // The writers themselves free the rows on a failure, whoever called them.
  fs::remove(tmp / "NMEA_20130325100000.nmea");
  // Now the first section's file is on the full device.
  fs::create_symlink("/dev/full", tmp / "NMEA_20130325100000.nmea");
  // The writer is called without the dispatcher here, so the UTC zone the NMEA names use is set by
  // hand.
  g_dZoneHours = 0;
  const ConvertRequest request = ConvertRequestFromSettings(FMT_NMEA, log, 0);
  LoadedTrack loaded = LoadTrack(request, false);
  ASSERT_EQ(loaded.result, CONV_OK);
  EXPECT_EQ(WriteNmea(request, loaded.rows), CONV_ERR_OPEN_TARGET);
  // The writer empties the loaded rows on its failure path too.
  EXPECT_TRUE(loaded.rows.rows.empty());
}

TEST_F(NmeaCsvTest, LongOutputOnAFullDeviceFailsMidWay) {
  if (access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no /dev/full";
  // 20000 points, one second apart, form a single section, so each format writes one long file.
  const std::vector<TesRecord> recs = Walk(2013, 3, 25, 0, 0, 0, 25, 121, 0.00001, 0.00001, 20000, 1);
  const std::string log = Log(recs);
  fs::create_symlink("/dev/full", tmp / "NMEA_20130325000000.nmea");
  // Both outputs are links to /dev/full, where opening succeeds and writes fail.
  fs::create_symlink("/dev/full", tmp / "CSV_20130325000000.csv");
  EXPECT_EQ(krvtest::ConvertNow(FMT_NMEA, log, 0), CONV_ERR_OPEN_TARGET);
  EXPECT_EQ(krvtest::ConvertNow(FMT_CSV, log, 0), CONV_ERR_OPEN_TARGET);
}

TEST_F(NmeaCsvTest, MissingOutputFolderIsAnOpenTargetError) {
  const std::string log = Log(Walk(2013, 3, 25, 10, 0, 0, 25, 121, 0.0001, 0, 3, 1));
  // The folder does not exist; neither writer may create it.
  g_strOutputDir = (tmp / "no-such-folder").string() + "/";
  for (int type : {FMT_NMEA, FMT_CSV}) {
    EXPECT_EQ(krvtest::ConvertNow(type, log, 0), CONV_ERR_OPEN_TARGET) << type;
  }
  EXPECT_FALSE(fs::exists(tmp / "no-such-folder"));
}

// Output bytes do not depend on the C library's locale.
TEST_F(NmeaCsvTest, SameBytesUnderCAndACommaDecimalLocale) {
  std::vector<TesRecord> recs = FourHemispheres();
  const std::string log = Log(recs);
  // A fractional zone and imperial units bring more decimals into names and fields.
  ChooseZone("+5.75");
  g_bImperial = true;
  const char* old = std::setlocale(LC_ALL, nullptr);
  const std::string saved = old ? old : "C";
  std::vector<std::string> bytes[2];
  for (int pass = 0; pass < 2; ++pass) {
    // de_DE.UTF-8 uses a comma as decimal separator, so locale-dependent number formatting would
    // change the bytes.
    if (!std::setlocale(LC_ALL, pass == 0 ? "C" : "de_DE.UTF-8")) {
      // The saved locale is restored before skipping, so later tests still run under it.
      std::setlocale(LC_ALL, saved.c_str());
      GTEST_SKIP() << "de_DE.UTF-8 not installed";
    }
    // A fresh output folder for each pass, so each listing holds only that pass's files.
    fs::remove_all(tmp / "out");
    fs::create_directories(tmp / "out");
    g_strOutputDir = (tmp / "out").string() + "/";
    EXPECT_EQ(krvtest::ConvertNow(FMT_NMEA, log, 0), CONV_OK);
    EXPECT_EQ(krvtest::ConvertNow(FMT_CSV, log, 0), CONV_OK);
    for (const std::string& f : krvtest::ListFiles(tmp / "out"))
      bytes[pass].push_back(f + "\n" + ReadFile(tmp / "out" / f));
  }
  std::setlocale(LC_ALL, saved.c_str());
  // Four NMEA and four CSV files, one per section.
  ASSERT_EQ(bytes[0].size(), 8u);
  EXPECT_EQ(bytes[0], bytes[1]);
}

}  // namespace
