/*
 * Calls the UTM and TWD67 text writers directly on row sets and checks the files they leave in the
 * output folder. Each writer consumes the TrackRowSet it is given, leaving it empty on success and
 * on failure. It names a section's file by its prefix and the first row's time, adding _2 when
 * that name is already taken.
 */
#include <gtest/gtest.h>

#include "common/Settings.h"
#include "convert/FormatsFixture.h"
#include "convert/Projections.h"
#include "convert/UtmTwdWriter.h"

namespace {

using krvtest::Row;
using RowWriter = ConvertResult (*)(const ConvertRequest&, TrackRowSet&);

class UtmTwdWriterTest : public krvtest::CoreTest {};

// Lat 0, lon 3 is zone 31's central meridian, giving easting 500000 and band N. A millionth of a
// degree south switches to band M, with a northing just under 10 000 000. 180 degrees east falls
// in zone 60, not 61.
TEST_F(UtmTwdWriterTest, UtmLinesCarryTimeGridZoneAndBand) {
  TrackRowSet rows = krvtest::RowsOf(
      {Row(0.0, 3.0, 0, 2013, 3, 25, 10, 20, 30, true), Row(-0.000001, 3.0, 0, 2013, 3, 25, 10, 20, 31),
       Row(25.033964, 121.564468, 0, 2013, 3, 25, 10, 20, 32), Row(-16.5, 180.0, 0, 2013, 3, 25, 10, 20, 33)});
  ASSERT_EQ(WriteUtmText(krvtest::RequestNow(FMT_UTM), rows), CONV_OK);
  EXPECT_TRUE(rows.rows.empty());
  const auto lines = krvtest::SplitLines(krvtest::ReadFile(tmp / "UTM_20130325102030.txt"));
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0], "2013/03/25_10:20:30 Easting:500000.000000  Nourthing:0.000000 Zone:31 N");
  EXPECT_EQ(lines[1].substr(0, 58), "2013/03/25_10:20:31 Easting:500000.000000  Nourthing:99999");
  EXPECT_EQ(lines[1].substr(lines[1].size() - 10), " Zone:31 M");
  EXPECT_EQ(lines[2], "2013/03/25_10:20:32 Easting:355170.934068  Nourthing:2769476.391723 Zone:51 R");
  EXPECT_EQ(lines[3].substr(lines[3].size() - 10), " Zone:60 K");
}

// Each line holds only the easting with four decimals and the northing with three, both compared
// against Wgs84ToTwd67Grid for the same point and altitude.
TEST_F(UtmTwdWriterTest, Twd67LinesHoldEastingAndNorthingWithFourAndThreeDecimals) {
  TrackRowSet rows = krvtest::RowsOf({Row(25.033964, 121.564468, 10, 2013, 3, 25, 10, 20, 30, true),
                                      Row(24.4367, 118.3186, 5, 2013, 3, 25, 10, 20, 31)});
  ASSERT_EQ(WriteTwd67Text(krvtest::RequestNow(FMT_TWD67), rows), CONV_OK);
  EXPECT_TRUE(rows.rows.empty());
  const auto lines = krvtest::SplitLines(krvtest::ReadFile(tmp / "TWD67TM2_20130325102030.txt"));
  ASSERT_EQ(lines.size(), 2u);
  double e = 0, n = 0;
  Wgs84ToTwd67Grid(25.033964, 121.564468, 10, &e, &n);
  EXPECT_EQ(lines[0], Format("%.4f,%.3f", e, n));
  EXPECT_EQ(lines[0].substr(0, 14), "306131.5952,27");  // cs2cs: 306131.5952 2769864.7016
  Wgs84ToTwd67Grid(24.4367, 118.3186, 5, &e, &n);
  EXPECT_EQ(lines[1], Format("%.4f,%.3f", e, n));
}

// Two sections that start in the same second must not overwrite each other's file.
TEST_F(UtmTwdWriterTest, SectionsStartingInTheSameSecondGetTheirOwnFiles) {
  // Both writers get an FMT_UTM request; the file prefix follows the writer, not the request's
  // format.
  for (RowWriter write : {&WriteUtmText, &WriteTwd67Text}) {
    TrackRowSet rows = krvtest::RowsOf(
        {Row(24.0, 121.0, 0, 2013, 3, 25, 10, 0, 0, true), Row(24.1, 121.0, 0, 2013, 3, 25, 10, 0, 0, true)});
    EXPECT_EQ(write(krvtest::RequestNow(FMT_UTM), rows), CONV_OK);
  }
  EXPECT_EQ(krvtest::ListFiles(tmp.path()),
            (std::vector<std::string>{"TWD67TM2_20130325100000.txt", "TWD67TM2_20130325100000_2.txt",
                                      "UTM_20130325100000.txt", "UTM_20130325100000_2.txt"}));
}

TEST_F(UtmTwdWriterTest, UnwritableFolderGivesOpenTargetErrorAndReleasesRows) {
  // A folder that does not exist, so opening the first file fails.
  g_strOutputDir = outDir() + "missing/";
  for (RowWriter write : {&WriteUtmText, &WriteTwd67Text}) {
    TrackRowSet rows = krvtest::RowsOf({Row(24.0, 121.0, 10, 2013, 3, 25, 10, 0, 0, true)});
    EXPECT_EQ(write(krvtest::RequestNow(FMT_UTM), rows), CONV_ERR_OPEN_TARGET);
    // The rows are released even when the write fails.
    EXPECT_TRUE(rows.rows.empty());
  }
  EXPECT_TRUE(krvtest::ListFiles(tmp.path()).empty());
}

}  // namespace
