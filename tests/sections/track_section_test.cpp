/*
 * Exercises splitting device LOG files into section files: a fixed-size binary header followed by
 * the log's 16-byte records copied unchanged. Header encoding and decoding are checked byte by
 * byte. SplitTesFile is then driven through the fixture, which writes records into a temporary log
 * and reads each section's header back. The zone reaches the split either from the device-setting
 * globals or, in the last test, as a RunZone value that must leave those globals as they were.
 * Further tests cover breaks on the new-track flag and on the point limit, name clashes, damaged,
 * short or missing logs, failed writes, the scan over the device's day folders, and the manual
 * coordinates taken from a first record.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "common/Settings.h"
#include "convert/ConvertCommon.h"
#include "device/LogStore.h"
#include "report/ReportTrack.h"
#include "sections/TrackSection.h"
#include "shapefile/TapTrackReader.h"
#include "support/TestSupport.h"

namespace {

using krvtest::Rec;
using krvtest::TempDir;
namespace fs = std::filesystem;

// Reads a little-endian 32-bit value. Bytes are folded from the highest address down, so each
// shift leaves the lower-addressed byte in the lower bits.
int Le32(const std::string& b, size_t at) {
  uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(b[at + i]);
  return static_cast<int>(v);
}
// Reads a little-endian 16-bit value and casts it through int16_t, so the bytes DA FD come back as
// -550 and not 64986.
int Le16(const std::string& b, size_t at) {
  return static_cast<int16_t>(static_cast<unsigned char>(b[at]) | (static_cast<unsigned char>(b[at + 1]) << 8));
}

class TrackSectionTest : public krvtest::CoreTest {
 protected:
  // At zone +8 every local time below is UTC plus eight hours. The work folder points at the
  // test's output folder.
  void SetUp() override {
    CoreTest::SetUp();
    SetZone("+8");
    g_strWorkDir = outDir();
  }
  // The zone comes from the device setting, so the test machine's zone never enters.
  static void SetZone(const std::string& text) {
    g_bZoneChosen = true;
    g_strZoneText = text;
  }
  // Each call rewrites the same log and uses fresh name claims, so names taken by an earlier split
  // in the same test do not push later files to a _2 name.
  SectionSplit Split(const std::vector<TesRecord>& records, const SectionSplitOptions& options = {}) {
    krvtest::WriteLog(log, records);
    OutputNameClaims names;
    return SplitTesFile(log, tmp.path(), options, names);
  }
  TrackFileHeader Header(const std::string& name) {
    TrackFileHeader h;
    EXPECT_EQ(ReadTrackFileHeader(tmp / name, h), TrackFileHeaderRead::Ok) << name;
    return h;
  }
  // The log lives in its own temporary folder, so the section files written to tmp never sit
  // beside it and ListFiles sees only outputs.
  TempDir logDir;
  fs::path log = logDir / "10_20_30.TES";
};

// The magic fills 16 bytes at offset 0 and the zone is an int16 at 16. The start and end texts
// take 27 bytes each at 18 and 45: 26 characters and a zero. Five int32 fields sit at 72 to 88,
// followed by 420 reserved bytes. Filling the buffer with 0xEE first shows that the encoder writes
// every byte, reserved ones included.
TEST(TrackFileHeaderLayout, FieldsAtTheirOffsets) {
  TrackFileHeader h;
  h.zoneHundredths = -550;
  h.startText = "2013_03_25T04:50:30Z-05:30";
  h.endText = "2013_03_25T05:00:00Z-05:30";
  h.startTime = 0x11223344;
  h.endTime = -2;
  h.pointCount = 10000;
  h.pushCount = 7;
  h.shakeCount = 3;
  unsigned char raw[kTrackFileHeaderSize];
  std::memset(raw, 0xEE, sizeof raw);
  EncodeTrackFileHeader(h, raw);
  const std::string b(reinterpret_cast<const char*>(raw), sizeof raw);

  struct Field {
    size_t offset;
    int value;
    bool is16;
  };
  const Field ints[] = {{16, -550, true},   {72, 0x11223344, false}, {76, -2, false},
                        {80, 10000, false}, {84, 7, false},          {88, 3, false}};
  for (const Field& f : ints) EXPECT_EQ(f.is16 ? Le16(b, f.offset) : Le32(b, f.offset), f.value) << f.offset;
  EXPECT_EQ(b.substr(0, 16), std::string("ZarvelLogTEF\0\0\0\0", 16));
  EXPECT_EQ(b.substr(18, 27), h.startText + '\0');
  EXPECT_EQ(b.substr(45, 27), h.endText + '\0');
  EXPECT_EQ(b.substr(92), std::string(420, '\0')) << "reserved bytes are zero";
  EXPECT_EQ(Le32(b, 76), -2);

  const TrackFileHeader back = DecodeTrackFileHeader(raw);
  EXPECT_EQ(back.magic, "ZarvelLogTEF");
  EXPECT_EQ(back.zoneHundredths, -550);
  EXPECT_EQ(back.startText, h.startText);
  EXPECT_EQ(back.endText, h.endText);
  EXPECT_EQ(back.startTime, h.startTime);
  EXPECT_EQ(back.endTime, h.endTime);
  EXPECT_EQ(back.pointCount, 10000);
  EXPECT_EQ(back.pushCount, 7);
  EXPECT_EQ(back.shakeCount, 3);
}

// The encoder cuts the magic to 15 characters and each text to 26, so a zero always ends each
// field. Neither the zero zone at 16 nor the first integer at 72 is overwritten.
TEST(TrackFileHeaderLayout, OverlongTextsStayInsideTheirFields) {
  TrackFileHeader h;
  h.magic = std::string(40, 'M');
  h.startText = std::string(40, 'S');
  h.endText = std::string(40, 'E');
  unsigned char raw[kTrackFileHeaderSize];
  EncodeTrackFileHeader(h, raw);
  EXPECT_EQ(raw[15], 0);
  EXPECT_EQ(raw[16], 0) << "zone untouched";
  EXPECT_EQ(raw[18 + 26], 0);
  EXPECT_EQ(raw[45 + 26], 0);
  EXPECT_EQ(raw[72], 0);
  // A damaged file without zero bytes still decodes within the fields.
  std::memset(raw, 'x', sizeof raw);
  const TrackFileHeader back = DecodeTrackFileHeader(raw);
  // When no zero byte is present, the decoder stops at the field width: 16 characters for the
  // magic and 26 for each text.
  EXPECT_EQ(back.magic, std::string(16, 'x'));
  EXPECT_EQ(back.startText, std::string(26, 'x'));
  EXPECT_EQ(back.endText, std::string(26, 'x'));
}

// The fields are counted as UTC calendar seconds. Out-of-range days and months roll into the
// neighbouring month or year. Any result before 1970 or past INT32_MAX, and the all-zero date,
// comes back as -1.
TEST(MakeLocalTimeValue, CalendarSecondsWhateverTheMachineZone) {
  struct Case {
    int y, mo, d, h, mi, s;
    int32_t value;
  } cases[] = {
      {1970, 1, 1, 0, 0, 0, 0},
      {2013, 3, 25, 10, 20, 30, 1364206830},
      {2012, 2, 29, 23, 59, 59, 1330559999},
      {2013, 3, 0, 0, 0, 0, 1362009600},   // day 0 is the last day of February
      {2013, 13, 1, 0, 0, 0, 1388534400},  // month 13 is January of the next year
      {2038, 1, 19, 3, 14, 7, INT32_MAX},
      {2038, 1, 19, 3, 14, 8, -1},
      {1969, 12, 31, 23, 59, 59, -1},
      {0, 0, 0, 0, 0, 0, -1},  // an EXIF date of zeros
  };
  for (const Case& c : cases)
    EXPECT_EQ(MakeLocalTimeValue(c.y, c.mo, c.d, c.h, c.mi, c.s), c.value) << c.y << "-" << c.mo << "-" << c.d;
}

// Zone hours become hundredths and a signed hh:mm suffix, and the local text is UTC plus the zone.
// At -11, for example, 10:20:30 falls on March 24 at 23:20:30. 5.75 gives +05:45, a tiny zone
// rounds to 0, and a huge one is held at 2400 (+24:00), which moves the date a whole day.
TEST_F(TrackSectionTest, ZoneTextsAndHundredths) {
  struct Case {
    const char* zone;
    int hundredths;
    const char* text;  // of 2013-03-25 10:20:30 UTC
  } cases[] = {
      {"+8", 800, "2013_03_25T18:20:30Z+08:00"},   {"-5.5", -550, "2013_03_25T04:50:30Z-05:30"},
      {"-0.5", -50, "2013_03_25T09:50:30Z-00:30"}, {"5.75", 575, "2013_03_25T16:05:30Z+05:45"},
      {"0", 0, "2013_03_25T10:20:30Z+00:00"},      {"-11", -1100, "2013_03_24T23:20:30Z-11:00"},
      {"-0.004", 0, "2013_03_25T10:20:30Z+00:00"}, {"+1e10", 2400, "2013_03_26T10:20:30Z+24:00"},
  };
  for (const Case& c : cases) {
    SetZone(c.zone);
    const SectionSplit s = Split({Rec(2013, 3, 25, 10, 20, 30, 25.0, 121.0)});
    ASSERT_EQ(s.result, SPLIT_OK) << c.zone;
    ASSERT_EQ(s.sections.size(), 1u);
    const TrackFileHeader h = Header(s.sections[0].fileName);
    EXPECT_EQ(h.zoneHundredths, c.hundredths) << c.zone;
    EXPECT_EQ(h.startText, c.text) << c.zone;
    EXPECT_EQ(h.endText, c.text) << c.zone;
  }
}

// Records are 10 s apart from 23:58:00 UTC, so at +8 they fall on March 26 from 07:58. Record 3
// carries the new-track flag and starts the second section. Records 0 to 2 hold one push (record
// 1); records 3 to 6 hold two (records 3 and 4). The shake flags on records 2 and 5 are not
// counted for .tef files.
TEST_F(TrackSectionTest, SectionsStartAtTheNewTrackFlag) {
  std::vector<TesRecord> recs;
  for (int i = 0; i < 7; ++i) {
    uint16_t flags = 0;
    if (i == 3) flags |= TES_FLAG_NEW_TRACK;
    if (i == 1 || i == 3 || i == 4) flags |= TES_FLAG_PUSH;
    if (i == 2 || i == 5) flags |= TES_FLAG_SHAKE_ON;
    const int t = 23 * 3600 + 58 * 60 + 10 * i;
    recs.push_back(Rec(2013, 3, 25, t / 3600, (t / 60) % 60, t % 60, 25.0 + i * 0.001, 121.0, i, flags));
  }
  const SectionSplit s = Split(recs);
  ASSERT_EQ(s.result, SPLIT_OK);
  ASSERT_EQ(s.sections.size(), 2u);
  struct Expect {
    const char* name;
    int points, pushes;
    const char* first;
    const char* last;
    int32_t startTime, endTime;
  } expect[] = {
      {"20130326_075800.tef", 3, 1, "2013_03_26T07:58:00Z+08:00", "2013_03_26T07:58:20Z+08:00",
       MakeLocalTimeValue(2013, 3, 26, 7, 58, 0), MakeLocalTimeValue(2013, 3, 26, 7, 58, 20)},
      {"20130326_075830.tef", 4, 2, "2013_03_26T07:58:30Z+08:00", "2013_03_26T07:59:00Z+08:00",
       MakeLocalTimeValue(2013, 3, 26, 7, 58, 30), MakeLocalTimeValue(2013, 3, 26, 7, 59, 0)},
  };
  const std::string logBytes = krvtest::ReadFile(log);
  size_t from = 0;
  for (size_t k = 0; k < 2; ++k) {
    const LogSection& sec = s.sections[k];
    const Expect& e = expect[k];
    EXPECT_EQ(sec.fileName, e.name);
    EXPECT_EQ(sec.pointCount, e.points);
    EXPECT_EQ(sec.pushCount, e.pushes);
    EXPECT_EQ(sec.shakeCount, 0) << "shake points are not counted in .tef files";
    EXPECT_EQ(sec.startTime, e.startTime);
    EXPECT_EQ(sec.endTime, e.endTime);
    const TrackFileHeader h = Header(sec.fileName);
    EXPECT_EQ(h.magic, "ZarvelLogTEF");
    EXPECT_EQ(h.startText, e.first);
    EXPECT_EQ(h.endText, e.last);
    EXPECT_EQ(h.startTime, e.startTime);
    EXPECT_EQ(h.endTime, e.endTime);
    EXPECT_EQ(h.pointCount, e.points);
    EXPECT_EQ(h.pushCount, e.pushes);
    EXPECT_EQ(h.shakeCount, 0);
    const std::string file = krvtest::ReadFile(tmp / sec.fileName);
    // Each section file is the header plus its own records in log order, so the offset into the
    // log moves on by 16 bytes for each point.
    ASSERT_EQ(file.size(), kTrackFileHeaderSize + 16u * e.points);
    EXPECT_EQ(file.substr(kTrackFileHeaderSize), logBytes.substr(from, 16u * e.points)) << "records unchanged";
    from += 16u * e.points;
  }
  EXPECT_TRUE(s.haveFirstRecord);
  EXPECT_EQ(s.firstRecord.time, recs[0].time);
}

// 25000 records, one per second, at zone 0. By default a section holds at most 10000 points. New
// files therefore start at 10000 s (02:46:40) and 20000 s (05:33:20), and the last ends at 24999 s
// (06:56:39). With maxPoints 0 there is no limit, and countShake counts the shake flag set on
// every thousandth record, 25 in all.
TEST_F(TrackSectionTest, FullSectionsStartNewFilesOnlyWithALimit) {
  std::vector<TesRecord> recs;
  for (int i = 0; i < 25000; ++i) {
    const int t = i;  // one point a second from 00:00:00 UTC
    recs.push_back(
        Rec(2013, 3, 25, t / 3600, (t / 60) % 60, t % 60, 25.0, 121.0, 0, i % 1000 == 0 ? TES_FLAG_SHAKE_ON : 0));
  }
  SetZone("0");
  const SectionSplit tef = Split(recs);
  ASSERT_EQ(tef.result, SPLIT_OK);
  ASSERT_EQ(tef.sections.size(), 3u);
  const char* names[] = {"20130325_000000.tef", "20130325_024640.tef", "20130325_053320.tef"};
  const int points[] = {10000, 10000, 5000};
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(tef.sections[k].fileName, names[k]) << "starts at record " << k * 10000;
    EXPECT_EQ(tef.sections[k].pointCount, points[k]);
    EXPECT_EQ(fs::file_size(tmp / names[k]), kTrackFileHeaderSize + 16u * points[k]);
  }
  EXPECT_EQ(Header(names[2]).endText, "2013_03_25T06:56:39Z+00:00");

  SectionSplitOptions tap;
  tap.extension = ".tap";
  tap.maxPoints = 0;
  tap.countShake = true;
  const SectionSplit one = Split(recs, tap);
  ASSERT_EQ(one.result, SPLIT_OK);
  ASSERT_EQ(one.sections.size(), 1u);
  EXPECT_EQ(one.sections[0].fileName, "20130325_000000.tap");
  EXPECT_EQ(one.sections[0].pointCount, 25000);
  EXPECT_EQ(one.sections[0].shakeCount, 25);
  EXPECT_EQ(Header("20130325_000000.tap").shakeCount, 25);
}

TEST_F(TrackSectionTest, OneRecordGivesOneSectionOfOnePoint) {
  // 10:20:30 UTC at +8 names the file 20130325_182030. The push on the only record is counted, and
  // start equals end.
  const SectionSplit s = Split({Rec(2013, 3, 25, 10, 20, 30, -33.9, 18.4, -12, TES_FLAG_PUSH)});
  ASSERT_EQ(s.result, SPLIT_OK);
  ASSERT_EQ(s.sections.size(), 1u);
  const LogSection& sec = s.sections[0];
  EXPECT_EQ(sec.fileName, "20130325_182030.tef");
  EXPECT_EQ(sec.pointCount, 1);
  EXPECT_EQ(sec.pushCount, 1);
  EXPECT_EQ(sec.startTime, sec.endTime);
  const TrackFileHeader h = Header(sec.fileName);
  EXPECT_EQ(h.startText, h.endText);
  EXPECT_EQ(h.startText, "2013_03_25T18:20:30Z+08:00");
}

TEST_F(TrackSectionTest, DamagedLogFiles) {
  // A partial record at the end is left out; a record with time 0 still gives a section.
  std::vector<TesRecord> recs = {Rec(2013, 3, 25, 10, 20, 30, 25.0, 121.0), Rec(2013, 3, 25, 10, 20, 31, 25.0, 121.0)};
  // The second record's time is 0 and it starts a new track. Its section still gets a name of the
  // usual length and a start text of full length.
  recs[1].time = 0;
  recs[1].flags = TES_FLAG_NEW_TRACK;
  krvtest::WriteLog(log, recs);
  // Seven extra bytes fall short of one 16-byte record and are dropped.
  krvtest::WriteFile(log, krvtest::ReadFile(log) + std::string(7, '\x5A'));
  OutputNameClaims names;
  const SectionSplit s = SplitTesFile(log, tmp.path(), {}, names);
  ASSERT_EQ(s.result, SPLIT_OK);
  ASSERT_EQ(s.sections.size(), 2u);
  EXPECT_EQ(s.sections[1].pointCount, 1);
  const std::string zeroName = s.sections[1].fileName;
  EXPECT_EQ(zeroName.size(), std::string("20130325_182030.tef").size()) << zeroName;
  EXPECT_EQ(fs::file_size(tmp / zeroName), kTrackFileHeaderSize + 16);
  EXPECT_EQ(Header(zeroName).startText.size(), kTrackFileTextLength);

  // Shorter than one record: code 12, nothing written.
  const fs::path shortLog = logDir / "short.TES";
  // At 10 bytes the log is shorter than one record.
  krvtest::WriteFile(shortLog, std::string(10, '\0'));
  TempDir empty;
  const SectionSplit tooShort = SplitTesFile(shortLog, empty.path(), {}, names);
  EXPECT_EQ(tooShort.result, SPLIT_ERR_SHORT);
  EXPECT_FALSE(tooShort.statusUnreadable);
  EXPECT_TRUE(krvtest::ListFiles(empty.path()).empty());

  // A missing log reports SPLIT_ERR_OPEN and, unlike the short log, sets statusUnreadable.
  const SectionSplit missing = SplitTesFile(logDir / "gone.TES", empty.path(), {}, names);
  EXPECT_EQ(missing.result, SPLIT_ERR_OPEN);
  EXPECT_TRUE(missing.statusUnreadable) << "the window shows \"Can't access LOG data!\"";
}

// Both sections start at 18:20:30 local. The second takes the name with _2 appended instead of
// overwriting the first.
TEST_F(TrackSectionTest, SectionsStartingInTheSameSecondKeepTheirOwnFiles) {
  const SectionSplit s = Split({Rec(2013, 3, 25, 10, 20, 30, 25.0, 121.0),
                                Rec(2013, 3, 25, 10, 20, 30, 26.0, 122.0, 0, TES_FLAG_NEW_TRACK),
                                Rec(2013, 3, 25, 10, 20, 31, 26.0, 122.0)});
  ASSERT_EQ(s.sections.size(), 2u);
  EXPECT_EQ(s.sections[0].fileName, "20130325_182030.tef");
  EXPECT_EQ(s.sections[1].fileName, "20130325_182030_2.tef");
  EXPECT_EQ(Header(s.sections[0].fileName).pointCount, 1);
  EXPECT_EQ(Header(s.sections[1].fileName).pointCount, 2);
}

// Two hundred records need the 512-byte header plus 3200 bytes, so a 1000-byte limit makes the
// write fail. The result is SPLIT_ERR_WRITE, with no sections listed and no partial section file
// left behind.
TEST_F(TrackSectionTest, FailedWritesLeaveNoHalfFile) {
  std::vector<TesRecord> recs;
  for (int i = 0; i < 200; ++i) recs.push_back(Rec(2013, 3, 25, 10, 20, i % 60, 25.0, 121.0));
  krvtest::WriteLog(log, recs);
  OutputNameClaims names;
  SectionSplit s;
  {
    krvtest::FileSizeLimit limit(1000);
    s = SplitTesFile(log, tmp.path(), {}, names);
  }
  EXPECT_EQ(s.result, SPLIT_ERR_WRITE);
  EXPECT_TRUE(s.sections.empty());
  EXPECT_TRUE(krvtest::ListFiles(tmp.path(), "2013").empty());

  // A folder in the way of the section file: it cannot be created.
  fs::create_directory(tmp / "20130325_182000.tef");
  OutputNameClaims fresh;
  // Fresh claims make the split try the plain name again. The first record, 10:20:00 UTC, is
  // 18:20:00 at +8, which is the name the folder occupies.
  EXPECT_EQ(SplitTesFile(log, tmp.path(), {}, fresh).result, SPLIT_ERR_CREATE);
}

TEST_F(TrackSectionTest, HeaderReadFailures) {
  TrackFileHeader h;
  h.pointCount = 42;
  // A missing file gives OpenFailed.
  EXPECT_EQ(ReadTrackFileHeader(tmp / "none.tef", h), TrackFileHeaderRead::OpenFailed);
  krvtest::WriteFile(tmp / "short.tef", std::string(511, '\0'));
  // 511 bytes is one short of the header, so the read gives ReadFailed and h keeps its earlier
  // pointCount.
  EXPECT_EQ(ReadTrackFileHeader(tmp / "short.tef", h), TrackFileHeaderRead::ReadFailed);
  EXPECT_EQ(h.pointCount, 42) << "the header is left as it was";
}

class SectionScanTest : public TrackSectionTest {
 protected:
  void SetUp() override {
    TrackSectionTest::SetUp();
    // The scan starts from this fake device root. Logs sit in day folders under KRV505, next to a
    // SYS folder.
    g_szStartDir = device.str();
    fs::create_directories(device / "KRV505" / "SYS");
  }
  void Log(const std::string& row, const std::vector<TesRecord>& recs) {
    // row is a path relative to KRV505, and its parent folders must exist before the log can be
    // written.
    fs::create_directories((device / "KRV505" / row).parent_path());
    krvtest::WriteLog(device / "KRV505" / row, recs);
  }
  // The scan as the geotagging window runs it: what it reads taken from the settings first.
  LogSectionScan Scan() const { return ScanLogSections(CurrentZone(), LogDeviceFolder(), fs::path(g_strWorkDir)); }
  TempDir device;
};

TEST_F(SectionScanTest, DayFolderByDayFolderFileByFile) {
  Log("20130326/08_00_00.TES", {Rec(2013, 3, 26, 8, 0, 0, 24.0, 120.0, 5)});
  Log("20130325/10_20_30.TES",
      {Rec(2013, 3, 25, 10, 20, 30, 25.0, 121.0), Rec(2013, 3, 25, 11, 0, 0, 25.1, 121.1, 0, TES_FLAG_NEW_TRACK)});
  Log("20130325/09_00_00.tes", {Rec(2013, 3, 25, 9, 0, 0, 23.0, 119.0)});
  Log("SYS/00_00_00.TES", {Rec(2013, 3, 1, 0, 0, 0, 1.0, 1.0)});
  fs::create_directories(device / "KRV505" / "20130328");
  krvtest::WriteFile(device / "KRV505" / "20130328" / "short.TES", std::string(10, '\0'));
  krvtest::WriteFile(device / "KRV505" / "20130328" / "notes.txt", "x");
  krvtest::WriteFile(device / "KRV505" / "stray.TES", std::string(32, '\0'));

  // Only logs inside day folders are listed, with either case of extension, sorted by path. The
  // SYS log, the stray top-level log, the too-short log and the text file are all left out.
  EXPECT_EQ(ListSectionLogRows(),
            (std::vector<std::string>{"20130325/09_00_00.tes", "20130325/10_20_30.TES", "20130326/08_00_00.TES"}));
  const LogSectionScan scan = Scan();
  std::vector<std::string> names;
  for (const LogSection& s : scan.sections) names.push_back(s.fileName);
  // At +8, 09:00 becomes 17:00, the two-section log gives 18:20:30 and 19:00, and the next day's
  // 08:00 becomes 16:00.
  EXPECT_EQ(names, (std::vector<std::string>{"20130325_170000.tef", "20130325_182030.tef", "20130325_190000.tef",
                                             "20130326_160000.tef"}));
  EXPECT_TRUE(scan.anySplit);
  EXPECT_TRUE(scan.unreadable.empty());
  ASSERT_TRUE(scan.haveFirstRecord);
  // Latitude is held in units of 1e-7 degree, so 24.0 is 240000000. That is the point of
  // 20130326/08_00_00.TES, the log split last.
  EXPECT_EQ(scan.firstRecord.latitude, 240000000) << "first point of the last LOG file split";
  EXPECT_TRUE(fs::exists(device / "KRV505" / "20130328" / "short.TES")) << "short LOG files stay on the device";
  for (const std::string& n : names) EXPECT_TRUE(fs::exists(tmp / n)) << n;
}

TEST_F(SectionScanTest, AFailedSplitEmptiesTheSectionsGatheredSoFar) {
  Log("20130325/10_00_00.TES", {Rec(2013, 3, 25, 10, 0, 0, 25.0, 121.0)});
  Log("20130326/10_00_00.TES", {Rec(2013, 3, 26, 10, 0, 0, 25.0, 121.0)});
  Log("20130327/10_00_00.TES", {Rec(2013, 3, 27, 10, 0, 0, 25.0, 121.0)});
  // The blocked name makes the second log's split fail. That drops the section already gathered
  // from the first log, while the third log's section is still gathered afterwards.
  fs::create_directory(tmp / "20130326_180000.tef");  // the second file's section cannot be created
  const LogSectionScan scan = Scan();
  ASSERT_EQ(scan.sections.size(), 1u);
  EXPECT_EQ(scan.sections[0].fileName, "20130327_180000.tef");
  EXPECT_TRUE(scan.anySplit);
}

// An empty day folder leaves every result empty and anySplit false.
TEST_F(SectionScanTest, NoLogFilesNoSections) {
  fs::create_directories(device / "KRV505" / "20130325");
  const LogSectionScan scan = Scan();
  EXPECT_TRUE(scan.sections.empty());
  EXPECT_FALSE(scan.anySplit);
  EXPECT_FALSE(scan.haveFirstRecord);
}

// Latitude and longitude are written unsigned with six decimals, with the sign moved into south
// and west. In imperial units, 100 m of altitude becomes "328.0840 ft". A latitude past 90 or a
// longitude past 180 is off the globe and gives empty texts.
TEST(ManualCoordinates, FromTheFirstRecord) {
  struct Case {
    TesRecord rec;
    bool imperial;
    bool onGlobe, south, west;
    const char *lat, *lon, *alt;
  } cases[] = {
      {Rec(2013, 3, 25, 0, 0, 0, 25.033964, 121.564468, 10), false, true, false, false, "25.033964", "121.564468",
       "10"},
      {Rec(2013, 3, 25, 0, 0, 0, -33.9, -18.4, -12), false, true, true, true, "33.900000", "18.400000", "-12"},
      {Rec(2013, 3, 25, 0, 0, 0, 1.5, 2.5, 100), true, true, false, false, "1.500000", "2.500000", "328.0840 ft"},
      {Rec(2013, 3, 25, 0, 0, 0, 90.5, 10.0, 0), false, false, false, false, "", "", ""},
      {Rec(2013, 3, 25, 0, 0, 0, 10.0, -180.5, 0), false, false, false, false, "", "", ""},
  };
  for (const Case& c : cases) {
    const ManualCoordinates m = ManualCoordinatesOf(c.rec, c.imperial);
    EXPECT_EQ(m.onGlobe, c.onGlobe) << c.lat;
    EXPECT_EQ(m.south, c.south) << c.lat;
    EXPECT_EQ(m.west, c.west) << c.lat;
    EXPECT_EQ(m.latitude, c.lat);
    EXPECT_EQ(m.longitude, c.lon);
    EXPECT_EQ(m.altitude, c.alt);
  }
}

}  // namespace

namespace {

// The analyses before the tool windows take the zone as a value: the globals may hold another
// zone, and they stay as they were.
TEST_F(TrackSectionTest, SectionsReportRowsAndShapefileRowsTakeTheZoneGivenAndWriteNoGlobal) {
  const std::vector<TesRecord> recs = {Rec(2013, 3, 25, 10, 20, 30, 25, 121, 5, TES_FLAG_NEW_TRACK),
                                       Rec(2013, 3, 25, 10, 20, 40, 25.001, 121, 5)};
  krvtest::WriteLog(log, recs);
  const RunZone zone{-3.5, "-03:30"};
  // These globals are set to values no zone produces, so any write to them by the split or the
  // readers would show at the end.
  g_dZoneHours = 42;
  g_strZoneSuffix = "window";
  OutputNameClaims names;
  // At -3.5 hours, 10:20:30 UTC becomes 06:50:30. That local time appears in the file name, in the
  // header (-350 hundredths) and in what both readers return.
  const SectionSplit split = SplitTesFile(log, tmp.path(), {}, zone, names);
  ASSERT_EQ(split.result, SPLIT_OK);
  ASSERT_EQ(split.sections.size(), 1u);
  EXPECT_EQ(split.sections[0].fileName, "20130325_065030.tef");
  const TrackFileHeader h = Header(split.sections[0].fileName);
  EXPECT_EQ(h.zoneHundredths, -350);
  EXPECT_EQ(h.startText, "2013_03_25T06:50:30Z-03:30");

  ReportTrack track;
  ReportTrackStats stats;
  ASSERT_EQ(ReadReportTrack(tmp / split.sections[0].fileName, 2, zone, track, stats), REPORT_TRACK_OK);
  EXPECT_EQ(stats.zoneText, "-03:30");
  EXPECT_EQ(track.points[0].local.hour, 6);

  std::vector<TrackRow> rows;
  ASSERT_EQ(ReadTapTrackRows((tmp / split.sections[0].fileName).string(), 2, zone, rows), TAP_READ_OK);
  EXPECT_EQ(rows[1].Stamp(), "20130325065040");

  EXPECT_DOUBLE_EQ(g_dZoneHours, 42);
  EXPECT_EQ(g_strZoneSuffix, "window");
}

}  // namespace
