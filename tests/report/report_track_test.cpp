/*
 * Tests how ReadReportTrack turns a section file of packed records into text rows and statistics:
 * the row fields, the gap between two points, 64-bit time sums, one-point sections, damaged files
 * and files longer than one read chunk. Each test writes records with SectionFileBytes, then reads
 * them into the fixture's shared track and stats. The zone is fixed at +8, so every local time is
 * the record's time plus eight hours.
 */
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "common/Format.h"
#include "common/Geodesy.h"
#include "common/Settings.h"
#include "report/ReportTrack.h"
#include "sections/TrackSection.h"
#include "support/TestSupport.h"

namespace {

using krvtest::Rec;

std::string SectionBytes(const std::vector<TesRecord>& records) {
  return krvtest::SectionFileBytes(records);
}

// Splits a row at each comma with no quoting; the list starts with one empty field, so an empty
// row still yields one field.
std::vector<std::string> Fields(std::string_view row) {
  std::vector<std::string> out(1);
  for (char c : row) {
    if (c == ',')
      out.emplace_back();
    else
      out.back() += c;
  }
  return out;
}

class ReportTrackTest : public krvtest::CoreTest {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    g_bZoneChosen = true;  // the device zone, so the machine's zone never enters
    g_strZoneText = "+8";
  }
  // UINT_MAX means "as many as were written"; an explicit count lets a test ask for more or fewer
  // records than the file holds.
  ReportTrackResult Read(const std::vector<TesRecord>& records, unsigned count = UINT_MAX) {
    krvtest::WriteFile(file, SectionBytes(records));
    return ReadReportTrack(file, count == UINT_MAX ? static_cast<unsigned>(records.size()) : count, track, stats);
  }
  std::filesystem::path file = tmp / "20130325_182030.tef";
  ReportTrack track;
  ReportTrackStats stats;
};

TEST_F(ReportTrackTest, RowsAndStatisticsOfASection) {
  // 0.01 degree of latitude is 0.6 arc minutes = 1.1112 km.
  const std::vector<TesRecord> recs = {
      Rec(2013, 3, 25, 10, 20, 30, 0.0, 0.0, 5, TES_FLAG_PUSH | TES_FLAG_NEW_TRACK),
      Rec(2013, 3, 25, 10, 21, 30, 0.01, 0.0, -12),  // north, 60 s
      Rec(2013, 3, 25, 10, 22, 0, 0.01, 0.0, 20),    // standing, 30 s
      Rec(2013, 3, 25, 10, 21, 0, 0.01, 0.01, 7),    // east, 60 s back in time
      Rec(2013, 3, 25, 10, 21, 0, 0.0, 0.01, 7),     // south in 0 s
  };
  // Each of the 14 fields runs: latitude and longitude to 7 decimals, altitude, two-digit year,
  // month, day, hour, minute, second, bearing, gap seconds, km, km/h, and the push flag.
  for (bool imperial : {false, true}) {  // rows and statistics stay metric
    SCOPED_TRACE(imperial);
    g_bImperial = imperial;
    ASSERT_EQ(Read(recs), REPORT_TRACK_OK);
    ASSERT_EQ(track.RowCount(), 5u);
    EXPECT_EQ(track.Row(0), "0.0000000,0.0000000,5,13,03,25,18,20,30,0,0,0.00,0.00,1");
    EXPECT_EQ(track.Row(1), "0.0100000,0.0000000,-12,13,03,25,18,21,30,0,60,1.11,66.67,0");
    EXPECT_EQ(track.Row(2), "0.0100000,0.0000000,20,13,03,25,18,22,00,0,30,0.00,0.00,0");
    EXPECT_EQ(track.Row(3), "0.0100000,0.0100000,7,13,03,25,18,21,00,90,60,1.11,66.67,0");
    // A gap of 0 seconds carries the distance as its speed and counts as moving.
    EXPECT_EQ(track.Row(4), "0.0000000,0.0100000,7,13,03,25,18,21,00,180,0,1.11,1.11,0");
    // 60 + 30 + 60 + 0 = 150 seconds in all; only the 30 s standing leg counts as stopped, so 120
    // s are moving even though one gap went back in time.
    EXPECT_EQ(stats.totalSeconds, 150);
    EXPECT_EQ(stats.movingSeconds, 120);
    EXPECT_EQ(stats.stoppedSeconds, 30);
    EXPECT_NEAR(stats.distanceKm, 3 * 1.1112, 1e-6);  // three moving legs
    // 1.1112 km in 60 s gives 66.672 km/h; the statistic keeps the unrounded value, while the row
    // prints 66.67.
    EXPECT_NEAR(stats.maxSpeedKmh, 66.672, 1e-6);
    EXPECT_EQ(stats.maxAltitude, 20);
    EXPECT_EQ(stats.minAltitude, -12);
    // Records hold 10:20:30 and show 18:20:30 at +8; the end is the last row's time, not the
    // latest time.
    EXPECT_EQ(stats.startText, "2013-03-25T18:20:30");
    EXPECT_EQ(stats.endText, "2013-03-25T18:21:00");
    EXPECT_EQ(stats.reportStamp, "2013-03-25T18-20-30");
    EXPECT_EQ(stats.zoneText, "+08:00");
    EXPECT_TRUE(track.points[0].push);
    EXPECT_EQ(track.points[1].altitude, -12);
  }
}

TEST_F(ReportTrackTest, GapsOfTwoPoints) {
  struct Case {
    const char* name;
    double lat0, lon0, lat1, lon1;
    int h0, m0, s0, day1, h1, m1, s1;
    const char* fields9to12;
    int moving, stopped;
  };
  // In "south", 1.1112 km in 36 s is 111.12 km/h; "earlier time" uses the size of the gap, 120 s,
  // giving 33.336 rounded to 33.34; "over midnight" spans 20 s across the day change.
  const Case cases[] = {
      {"north", 0, 0, 0.01, 0, 10, 0, 0, 25, 10, 1, 0, "0,60,1.11,66.67", 60, 0},
      {"east in an hour", 0, 0, 0, 0.01, 10, 0, 0, 25, 11, 0, 0, "90,3600,1.11,1.11", 3600, 0},
      {"south", 0.01, 0, 0, 0, 10, 0, 0, 25, 10, 0, 36, "180,36,1.11,111.12", 36, 0},
      {"west", 0, 0.01, 0, 0, 10, 0, 0, 25, 10, 0, 36, "270,36,1.11,111.12", 36, 0},
      {"just west of north rounds to 360", 0, 0, 0.01, -0.00008, 10, 0, 0, 25, 10, 1, 0, "360,60,1.11,66.67", 60, 0},
      {"standing", 45, 7, 45, 7, 10, 0, 0, 25, 10, 0, 10, "0,10,0.00,0.00", 0, 10},
      {"earlier time", 0, 0, 0.01, 0, 10, 2, 0, 25, 10, 0, 0, "0,120,1.11,33.34", 120, 0},
      {"over midnight", 0, 0, 0.01, 0, 23, 59, 50, 26, 0, 0, 10, "0,20,1.11,200.02", 20, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(Read({Rec(2013, 3, 25, c.h0, c.m0, c.s0, c.lat0, c.lon0),
                    Rec(2013, 3, c.day1, c.h1, c.m1, c.s1, c.lat1, c.lon1)}),
              REPORT_TRACK_OK);
    const std::vector<std::string> f = Fields(track.Row(1));
    ASSERT_EQ(f.size(), 14u);
    EXPECT_EQ(f[9] + "," + f[10] + "," + f[11] + "," + f[12], c.fields9to12);
    EXPECT_EQ(stats.movingSeconds, c.moving);
    EXPECT_EQ(stats.stoppedSeconds, c.stopped);
    EXPECT_EQ(stats.totalSeconds, c.moving + c.stopped);
    // With one leg, the total distance equals that point's own distance before the row rounds it
    // to 2 decimals.
    EXPECT_DOUBLE_EQ(stats.distanceKm, track.points[1].distanceKm);  // unrounded
  }
}

TEST_F(ReportTrackTest, TimeSumsOfJumpsOfYearsDoNotOverflow) {
  // Each jump is close to the largest gap an int holds; three of them overflow 32 bits.
  const std::vector<TesRecord> recs = {
      Rec(2000, 1, 1, 0, 0, 0, 0.0, 0.0), Rec(2063, 1, 1, 0, 0, 0, 0.01, 0.0), Rec(2000, 1, 1, 0, 0, 0, 0.02, 0.0),
      Rec(2063, 1, 1, 0, 0, 0, 0.02, 0.0),  // standing
  };
  ASSERT_EQ(Read(recs), REPORT_TRACK_OK);
  // 63 years is about 1.99e9 seconds, below INT_MAX of about 2.15e9, but three such gaps come to
  // about 6e9, so the sums must be 64-bit.
  const int64_t jump = track.points[1].seconds;
  ASSERT_GT(jump, 1'900'000'000);
  EXPECT_EQ(stats.totalSeconds, 3 * jump);
  EXPECT_EQ(stats.movingSeconds, 2 * jump);
  EXPECT_EQ(stats.stoppedSeconds, jump);
}

TEST_F(ReportTrackTest, OnePointSection) {
  // Stale values here must all be reset by the read, not added to.
  stats.totalSeconds = 99;  // left over from an earlier window
  stats.maxSpeedKmh = 5;
  ASSERT_EQ(Read({Rec(2020, 12, 31, 20, 0, 0, -33.5, -70.25, -3)}), REPORT_TRACK_OK);
  ASSERT_EQ(track.RowCount(), 1u);
  // 20:00 UTC + 8 h carries into the next year.
  EXPECT_EQ(track.Row(0), "-33.5000000,-70.2500000,-3,21,01,01,04,00,00,0,0,0.00,0.00,0");
  EXPECT_EQ(stats.totalSeconds, 0);
  EXPECT_EQ(stats.movingSeconds, 0);
  EXPECT_EQ(stats.stoppedSeconds, 0);
  EXPECT_EQ(stats.distanceKm, 0.0);
  EXPECT_EQ(stats.maxSpeedKmh, 0.0);
  EXPECT_EQ(stats.startText, "2021-01-01T04:00:00");
  EXPECT_EQ(stats.endText, stats.startText);
  EXPECT_EQ(stats.maxAltitude, -3);
  EXPECT_EQ(stats.minAltitude, -3);
}

TEST_F(ReportTrackTest, DamagedFiles) {
  const std::vector<TesRecord> three = {Rec(2013, 3, 25, 10, 0, 0, 1, 1), Rec(2013, 3, 25, 10, 0, 1, 1, 1),
                                        Rec(2013, 3, 25, 10, 0, 2, 1, 1)};
  // Checks run in order from cheapest to latest failure: the file cannot open, the header is all
  // zeros, there are too few records, there is half a record.
  EXPECT_EQ(ReadReportTrack(tmp / "missing.tef", 1, track, stats), REPORT_TRACK_ERR_OPEN);

  krvtest::WriteFile(file, std::string(100, '\0'));
  EXPECT_EQ(ReadReportTrack(file, 0, track, stats), REPORT_TRACK_ERR_HEADER);

  EXPECT_EQ(Read(three, 4), REPORT_TRACK_ERR_SHORT);
  // A failed read leaves no rows behind from the attempt.
  EXPECT_EQ(track.RowCount(), 0u);
  // A huge count is refused by the file's size, before anything is sized by it.
  EXPECT_EQ(Read(three, UINT_MAX - 1), REPORT_TRACK_ERR_SHORT);
  EXPECT_EQ(Read(three, 0x80000000u), REPORT_TRACK_ERR_SHORT);

  std::string cut = SectionBytes(three);
  cut.resize(cut.size() - 8);  // half a last record
  krvtest::WriteFile(file, cut);
  EXPECT_EQ(ReadReportTrack(file, 3, track, stats), REPORT_TRACK_ERR_SHORT);
  // The two whole records before the cut still read.
  EXPECT_EQ(ReadReportTrack(file, 2, track, stats), REPORT_TRACK_OK);
  EXPECT_EQ(track.RowCount(), 2u);

  EXPECT_EQ(Read(three, 0), REPORT_TRACK_OK);
  EXPECT_EQ(track.RowCount(), 0u);
}

TEST_F(ReportTrackTest, RowsCarryOverReadChunks) {
  std::vector<TesRecord> recs;
  // Latitude steps 1e-5 degrees per record, so every one-second gap is a moving one.
  for (int i = 0; i < 9000; ++i) recs.push_back(Rec(2013, 3, 25, 0, 0, 0, i * 1e-5, 0.0));
  // Record i is i seconds after midnight UTC; 8999 s is 02:29:59, shown at +8 as 10:29:59.
  for (int i = 0; i < 9000; ++i) recs[i].time = PackTesTime(13, 3, 25, i / 3600, i / 60 % 60, i % 60);
  ASSERT_EQ(Read(recs), REPORT_TRACK_OK);
  ASSERT_EQ(track.RowCount(), 9000u);
  EXPECT_EQ(stats.totalSeconds, 8999);
  EXPECT_EQ(stats.movingSeconds, 8999);
  // The indices sit at multiples of 4096 and at the end; each row's 1-second gap and its latitude
  // text must come out right even where a row follows the previous chunk's last point.
  for (size_t i : {4095u, 4096u, 8192u, 8999u}) {
    const std::vector<std::string> f = Fields(track.Row(i));
    EXPECT_EQ(f[10], "1") << i;
    EXPECT_EQ(f[0], Format("%.7f", i * 1e-5)) << i;
  }
  EXPECT_EQ(stats.endText, "2013-03-25T10:29:59");
}

}  // namespace
