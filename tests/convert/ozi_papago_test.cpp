/*
 * Converts the shared three-section test log with the zone set to +8, then checks the OziExplorer
 * track files and the Papago text file byte for byte. It also reads them back with gpsbabel and
 * Python's csv module to confirm that outside parsers agree. The fixture writes the log in SetUp
 * and keeps the same records, so tests can walk them in point order across output files. PLT
 * output is one file per section, named and timed in UTC. Papago output is a single file in local
 * time, with a 1 marking each section start. A last test calls both writers directly against a
 * folder that does not exist.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "common/Settings.h"
#include "convert/Dispatcher.h"
#include "convert/FormatsFixture.h"
#include "convert/OziPltWriter.h"
#include "convert/PapagoWriter.h"

namespace {

using krvtest::Row;

class OziPapagoTest : public krvtest::CoreTest {
 protected:
  // The zone globals are set before any conversion runs, so every conversion in these tests uses a
  // chosen +8 zone.
  void SetUp() override {
    CoreTest::SetUp();
    g_bZoneChosen = true;
    g_strZoneText = "+8";
    krvtest::WriteLog(tmp / "in.TES", records);
  }
  std::string logPath() const { return (tmp / "in.TES").string(); }
  // Nine records in three sections (4, 3 and 2 points, as the PLT line counts show), indexed in
  // the order the writers emit points.
  const std::vector<TesRecord> records = krvtest::ThreeSectionLog();
};

// Each PLT has six header lines, then one line per point: latitude, longitude, section-start flag,
// altitude in feet to one decimal, day number to eight places, date, and a 12-hour clock with no
// zero padding plus a trailing space. Example: 11:59:58 UTC is 43198/86400 = 0.49997685 of a day.
TEST_F(OziPapagoTest, PltFilesHaveExactHeadAndPointLinesInUtc) {
  ASSERT_EQ(krvtest::ConvertNow(FMT_OZI_PLT, logPath(), 0), CONV_OK);
  // The conversion turns the "+8" zone text into 8 hours, even though PLT times stay in UTC.
  EXPECT_EQ(g_dZoneHours, 8.0);
  EXPECT_EQ(krvtest::ListFiles(tmp.path(), "OZI_"),
            (std::vector<std::string>{"OZI_20130325115958.plt", "OZI_20130325173000.plt", "OZI_20130326000509.plt"}));
  EXPECT_EQ(krvtest::ReadFile(tmp / "OZI_20130325115958.plt"),
            "OziExplorer Track Point File Version 2.1\r\n"
            "WGS 84\r\n"
            "Altitude is in Feet\r\n"
            "Reserved 3\r\n"
            "0,5,16711680,Track 1,0,0,2,8421376\r\n"
            "0\r\n"
            "25.0339640,121.5644680,1,32.8,41358.49997685,2013/3/25,AM 11:59:58 \r\n"
            "25.0340640,121.5645680,0,36.1,41358.49998843,2013/3/25,AM 11:59:59 \r\n"
            "25.0341640,121.5646680,0,39.4,41358.50000000,2013/3/25,PM 12:0:0 \r\n"
            "25.0342640,121.5647680,0,42.7,41358.50001157,2013/3/25,PM 12:0:1 \r\n");
  const auto second = krvtest::SplitLines(krvtest::ReadFile(tmp / "OZI_20130325173000.plt"));
  // Six header lines plus three points; the track name numbers sections across files, not within
  // one.
  ASSERT_EQ(second.size(), 9u);
  EXPECT_EQ(second[4], "0,5,16711680,Track 2,0,0,2,8421376");
  EXPECT_EQ(second[6], "22.6273000,120.3014000,1,16.4,41358.72916667,2013/3/25,PM 5:30:0 ");
  const auto third = krvtest::SplitLines(krvtest::ReadFile(tmp / "OZI_20130326000509.plt"));
  ASSERT_EQ(third.size(), 8u);
  EXPECT_EQ(third[4], "0,5,16711680,Track 3,0,0,2,8421376");
  // The midnight hour prints as AM 0, and a negative altitude keeps its sign.
  EXPECT_EQ(third[6], "24.4367000,118.3186000,1,-9.8,41359.00357639,2013/3/26,AM 0:5:9 ");
  EXPECT_EQ(third[7], "24.4368000,118.3187000,0,-13.1,41359.00369213,2013/3/26,AM 0:5:19 ");
}

TEST_F(OziPapagoTest, GpsbabelReadsPltBackWithPositionsAltitudesAndTimes) {
  ASSERT_TRUE(krvtest::HaveTool("gpsbabel"));
  ASSERT_EQ(krvtest::ConvertNow(FMT_OZI_PLT, logPath(), 0), CONV_OK);
  const auto files = krvtest::ListFiles(tmp.path(), "OZI_");
  ASSERT_EQ(files.size(), 3u);
  // k runs across all files, so each gpsbabel point is matched with the next record of the whole
  // log.
  size_t k = 0;
  for (size_t f = 0; f < files.size(); ++f) {
    SCOPED_TRACE(files[f]);
    const auto lines = krvtest::SplitLines(krvtest::ReadFile(tmp / files[f]));
    const krvtest::GpxDoc peer = krvtest::ReadWithGpsbabel("ozi", (tmp / files[f]).string());
    ASSERT_TRUE(peer.parsed);
    ASSERT_EQ(peer.trks.size(), 1u);
    ASSERT_EQ(peer.trks[0].size(), static_cast<size_t>(krvtest::kThreeSectionSizes[f]));
    for (size_t i = 0; i < peer.trks[0].size(); ++i) {
      const krvtest::GpxPoint& p = peer.trks[0][i];
      const TesRecord& r = records[k++];
      EXPECT_NEAR(p.lat, r.latitude / 1e7, 1e-7);
      EXPECT_NEAR(p.lon, r.longitude / 1e7, 1e-7);
      // The altitude column as written (feet, one decimal) and as gpsbabel turned it into metres.
      const std::string& line = lines[6 + i];
      size_t at = 0;
      // After three commas, at points to the altitude field; ParseDouble reads the number at its
      // start.
      for (int comma = 0; comma < 3; ++comma) at = line.find(',', at) + 1;
      const double writtenFeet = ParseDouble(line.substr(at));
      // A tolerance of 0.05 ft covers rounding to one decimal, both when writing and when
      // gpsbabel's metre value is converted back.
      EXPECT_NEAR(writtenFeet, r.altitude * 3.2808399, 0.05);
      EXPECT_NEAR(p.ele / 0.3048, writtenFeet, 0.05);
      // The day number as written is the record's UTC time to within half a millisecond.
      const CalendarTime utc = UnpackTesTime(r.time);
      const int64_t exact = SecondsSince2000(2000 + utc.year, utc.month, utc.day, utc.hour, utc.minute, utc.second);
      at = line.find(',', at) + 1;
      // 36526 is the day number of 2000-01-01 on this scale, so (day − 36526) × 86400 gives
      // seconds since 2000. One unit in the eighth decimal is 0.864 ms, so rounding errs by at
      // most 0.432 ms.
      EXPECT_NEAR((ParseDouble(line.substr(at)) - 36526.0) * 86400.0, static_cast<double>(exact), 5e-4);
      // gpsbabel truncates that day number to whole seconds (and fills the sub-second part from
      // its digits), so a time whose last digit was rounded down reads one second early.
      const int64_t read = krvtest::GpxTimeSeconds(p.time);
      EXPECT_TRUE(read == exact || read == exact - 1) << p.time;
    }
  }
}

// One file for the whole log, named and timed at UTC+8: 11:59:58 UTC becomes 19:59:58, and
// 17:30:00 becomes 01:30:00 the next day. The last field is 1 only at a section start.
TEST_F(OziPapagoTest, PapagoFileHasExactLinesInLocalTimeWithSectionStarts) {
  ASSERT_EQ(krvtest::ConvertNow(FMT_PAPAGO, logPath(), 0), CONV_OK);
  EXPECT_EQ(krvtest::ListFiles(tmp.path(), "PPG_"), std::vector<std::string>{"PPG_20130325195958.txt"});
  EXPECT_EQ(krvtest::ReadFile(tmp / "PPG_20130325195958.txt"),
            "Datum,WGS84,WGS84,0,0,0,0,0\r\n"
            "TP,D,25.0339640, 121.5644680, 2013/03/25,19:59:58,1\r\n"
            "TP,D,25.0340640, 121.5645680, 2013/03/25,19:59:59,0\r\n"
            "TP,D,25.0341640, 121.5646680, 2013/03/25,20:00:00,0\r\n"
            "TP,D,25.0342640, 121.5647680, 2013/03/25,20:00:01,0\r\n"
            "TP,D,22.6273000, 120.3014000, 2013/03/26,01:30:00,1\r\n"
            "TP,D,22.6283000, 120.3024000, 2013/03/26,01:30:05,0\r\n"
            "TP,D,22.6293000, 120.3034000, 2013/03/26,01:30:10,0\r\n"
            "TP,D,24.4367000, 118.3186000, 2013/03/26,08:05:09,1\r\n"
            "TP,D,24.4368000, 118.3187000, 2013/03/26,08:05:19,0\r\n");
}

TEST_F(OziPapagoTest, PapagoFileParsesAsCsv) {
  ASSERT_TRUE(krvtest::HaveTool("python3"));
  ASSERT_EQ(krvtest::ConvertNow(FMT_PAPAGO, logPath(), 0), CONV_OK);
  // One record per line, fields joined by '|', as Python's csv module splits them.
  const krvtest::ToolResult r = krvtest::RunTool({"/usr/bin/python3", "-c",
                                                  "import csv, sys\n"
                                                  "with open(sys.argv[1], newline='') as f:\n"
                                                  "    for row in csv.reader(f, strict=True):\n"
                                                  "        print('|'.join(row))\n",
                                                  (tmp / "PPG_20130325195958.txt").string()});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const auto rows = krvtest::SplitLines(r.out, "\n");
  // One header row plus one row per record; csv keeps the leading space that the writer puts
  // before longitude, date and time.
  ASSERT_EQ(rows.size(), 1 + records.size());
  EXPECT_EQ(rows[0], "Datum|WGS84|WGS84|0|0|0|0|0");
  EXPECT_EQ(rows[5], "TP|D|22.6273000| 120.3014000| 2013/03/26|01:30:00|1");
  int starts = 0;
  for (size_t i = 1; i < rows.size(); ++i) {
    const auto fields = krvtest::SplitLines(rows[i], "|");
    ASSERT_EQ(fields.size(), 7u) << rows[i];
    // Row i corresponds to record i − 1 because of the Datum header row.
    EXPECT_NEAR(ParseDouble(fields[2]), records[i - 1].latitude / 1e7, 1e-9);
    EXPECT_NEAR(ParseDouble(fields[3]), records[i - 1].longitude / 1e7, 1e-9);
    starts += fields[6] == "1";
  }
  // One start flag per section of the three-section log.
  EXPECT_EQ(starts, 3);
}

TEST_F(OziPapagoTest, UnwritableFolderGivesOpenTargetErrorAndReleasesRows) {
  using RowWriter = ConvertResult (*)(const ConvertRequest&, TrackRowSet&);
  // Both writers get the same OZI request; only the output folder, which does not exist, makes
  // them fail.
  for (RowWriter write : {&WriteOziPlt, &WritePapagoTxt}) {
    g_strOutputDir = outDir() + "missing/";
    TrackRowSet rows = krvtest::RowsOf({Row(24.0, 121.0, 10, 2013, 3, 25, 10, 0, 0, true)});
    EXPECT_EQ(write(krvtest::RequestNow(FMT_OZI_PLT), rows), CONV_ERR_OPEN_TARGET);
    // Even on failure the writer empties the row set it was given.
    EXPECT_TRUE(rows.rows.empty());
  }
  // No output appears next to the log.
  EXPECT_EQ(krvtest::ListFiles(tmp.path()), std::vector<std::string>{"in.TES"});
}

}  // namespace
