/*
 * Runs whole LOG-to-TK2 conversions through the dispatcher and checks the output byte by byte. The
 * output is a 1024-byte header built from the device settings, the chosen zone and the track's
 * totals, followed by the LOG's own 16-byte records. In those records only the section-start and
 * push flags are kept. The fixture fixes the zone and device fields in SetUp, writes a LOG with
 * Log and lists the TK2_ files made. Each test changes settings globals before calling ConvertNow.
 * Further tests cover importing the file back into the LOG store, copies into the desktop
 * application's folders, and failing writes.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "common/Format.h"
#include "common/Settings.h"
#include "convert/ConvertTypes.h"
#include "convert/Dispatcher.h"
#include "convert/FormatsFixture.h"
#include "convert/TrackRows.h"
#include "device/LogStore.h"
#include "device/SysParams.h"
#include "support/TestSupport.h"

namespace {

namespace fs = std::filesystem;
using krvtest::ReadFile;
using krvtest::Rec;

// Two flag bits the TK2 body keeps (section start, push) and one it drops (shake on).
constexpr uint16_t kNew = TES_FLAG_NEW_TRACK, kPush = TES_FLAG_PUSH, kShake = TES_FLAG_SHAKE_ON;

// Two sections on one meridian, 0.01 degrees apart and 0.05 across the gap: 0.07 degrees of
// latitude = 4.2 arc minutes = 7778.4 m in all; 10 + 1790 + 5 s. 25.0339650 is a latitude whose
// degrees x 1e7 lands just below the integer, so a truncating writer moves it.
std::vector<TesRecord> TwoSections() {
  // Totals traced from these rows: 4 points and 2 sections. The first point is 20:30:00 UTC, which
  // at +8 is 04:30:00 of the next day and gives the name TK2_20130326043000.
  return {
      Rec(2013, 3, 25, 20, 30, 0, 25.0339650, 121.5339650, 10, kNew),
      Rec(2013, 3, 25, 20, 30, 10, 25.0439650, 121.5339650, -7, kPush),
      Rec(2013, 3, 25, 21, 0, 0, 25.0939650, 121.5339650, 300, kNew | kPush),
      Rec(2013, 3, 25, 21, 0, 5, 25.1039650, 121.5339650, 301),
  };
}

// Expected TK2 body: the records encoded back to back with the LOG's own encoder, kTesRecordSize
// bytes each, so comparisons check bytes without spelling out the layout.
std::string Bytes(const std::vector<TesRecord>& records) {
  std::string out(records.size() * kTesRecordSize, '\0');
  for (size_t i = 0; i < records.size(); ++i)
    WriteTesRecord(records[i], reinterpret_cast<unsigned char*>(out.data()) + i * kTesRecordSize);
  return out;
}

// Little-endian 32-bit bytes, lowest first; for example 1805 = 0x070D gives 0D 07 00 00.
std::string Le32(uint32_t v) {
  std::string s(4, '\0');
  for (int i = 0; i < 4; ++i) s[i] = static_cast<char>(v >> (8 * i));
  return s;
}

// Pads with NULs up to width, and cuts a longer text, the way fixed-width header fields are
// stored.
std::string Field(const std::string& text, size_t width) {
  std::string s = text;
  s.resize(width, '\0');
  return s;
}

class Tk2Test : public krvtest::CoreTest {
 protected:
  // Fixes the zone and the device fields that the header copies; the text setters report failure,
  // so a refused text stops the test here.
  void SetUp() override {
    CoreTest::SetUp();
    ChooseZone("+8");
    ASSERT_TRUE(SysParams.setDeviceNameText("Hiker 7"));
    ASSERT_TRUE(SysParams.setDeviceInfoText("KRV-505 GPS Logger"));
    SysParams.setDeviceNumber(1234567);
    SysParams.setFirmwareVersion(105);
  }
  // The flag marks the zone as picked by the user; the text gives the offset in hours, e.g.
  // "+5.75" for +05:45.
  void ChooseZone(const char* text) {
    g_bZoneChosen = true;
    g_strZoneText = text;
  }
  // Writes the records as tmp/log/t.TES, keeps g_nLogPoints in step with the record count, and
  // returns the path to hand to ConvertNow.
  std::string Log(const std::vector<TesRecord>& records) {
    fs::create_directories(tmp / "log");
    krvtest::WriteLog(tmp / "log" / "t.TES", records);
    g_nLogPoints = static_cast<int>(records.size());
    return (tmp / "log" / "t.TES").string();
  }
  std::vector<std::string> Tk2Files() const { return krvtest::ListFiles(tmp.path(), "TK2_"); }
};

TEST_F(Tk2Test, HeaderFieldsByteForByte) {
  const std::time_t before = std::time(nullptr);
  ASSERT_EQ(krvtest::ConvertNow(FMT_TK2, Log(TwoSections()), 0), CONV_OK);
  const std::time_t after = std::time(nullptr);
  ASSERT_EQ(Tk2Files(), std::vector<std::string>{"TK2_20130326043000.tk2"});
  const std::string file = ReadFile(tmp / "TK2_20130326043000.tk2");
  // 1024 header bytes plus 16 bytes for each of the 4 records.
  ASSERT_EQ(file.size(), 1024u + 4 * 16);

  // The conversion time: the computer's local time, somewhere within the conversion.
  const std::string when = file.substr(110, 20);
  // The conversion-time field is 20 bytes: 19 characters and a closing NUL.
  ASSERT_EQ(when[19], '\0');
  std::tm tm{};
  ASSERT_NE(strptime(when.c_str(), "%Y_%m_%d_%H:%M:%S", &tm), nullptr) << when;
  // Printing the parsed fields back must give the same 19 characters, so zero padding and
  // separators are checked, not only parsability.
  EXPECT_EQ(Format("%04d_%02d_%02d_%02d:%02d:%02d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min,
                   tm.tm_sec),
            when.substr(0, 19));
  // Lets mktime work out daylight saving from the local rules, since the field holds local time.
  tm.tm_isdst = -1;
  const std::time_t stamped = std::mktime(&tm);
  // One second of slack on each side, for clock reads that fall across a second boundary.
  EXPECT_GE(stamped, before - 1);
  EXPECT_LE(stamped, after + 1);

  // Firmware version 105 is stored as the raw bytes of a native float, not as an integer.
  float firmware = 105.0f;
  std::string firmwareBits(4, '\0');
  std::memcpy(firmwareBits.data(), &firmware, 4);
  // Every field that is not all zero, by offset; anything unlisted must be zero. The device number
  // sits right-aligned in 10 characters inside 40 bytes. The zone is a sign byte (1), hours (8)
  // and minutes (0). Four little-endian totals follow: points 4, seconds 10 + 1790 + 5 = 1805,
  // metres 7778 from 7778.4, and sections 2.
  const struct {
    size_t offset;
    std::string bytes;
  } fields[] = {
      {0, Field("ZarvelLogTK2", 16)},
      {16, std::string("\x00\x00\x80\x3F", 4)},  // 1.0
      {20, firmwareBits},
      {24, std::string("\x66\x66\xA6\x3F", 4)},  // 1.3
      {30, Field("Hiker 7", 20)},
      {50, Field("KRV-505 GPS Logger", 20)},
      {70, Field("   1234567", 40)},
      {110, when},
      {430, std::string("\x01\x08\x00", 3)},
      {433, Field("2013_03_26T04:30:00Z+08:00", 27)},
      {460, Le32(4)},
      {464, Le32(1805)},
      {468, Le32(7778)},
      {472, Le32(2)},
  };
  std::string expected(1024, '\0');
  for (const auto& f : fields) expected.replace(f.offset, f.bytes.size(), f.bytes);
  // Compared byte by byte, so a failure names the first differing offset instead of dumping two 1
  // KiB strings.
  for (size_t i = 0; i < 1024; ++i)
    ASSERT_EQ(static_cast<unsigned char>(file[i]), static_cast<unsigned char>(expected[i])) << "header byte " << i;
}

// The rows are UTC whatever the zone: the records stay as they were, only the header and the
// name carry the zone; afterwards the user's zone is in force.
TEST_F(Tk2Test, ZoneInHeaderAndNameRecordsInUtc) {
  // Each zone is paired with its sign byte (1 for east or zero, 255 for west), hours, minutes,
  // local first-point text, file name and resulting g_strZoneSuffix. With -3.5, 20:30 UTC becomes
  // 17:00. -1e10 is clamped to -24:00. -0.004 h is 0.24 min, below half a minute, so it counts as
  // zero with a + sign.
  const struct {
    const char* zone;
    unsigned char sign, hours, minutes;
    const char* firstPoint;
    const char* name;
    const char* suffix;
  } cases[] = {
      {"+8", 1, 8, 0, "2013_03_26T04:30:00Z+08:00", "TK2_20130326043000.tk2", "+08:00"},
      {"-3.5", 255, 3, 30, "2013_03_25T17:00:00Z-03:30", "TK2_20130325170000.tk2", "-03:30"},
      {"0", 1, 0, 0, "2013_03_25T20:30:00Z+00:00", "TK2_20130325203000.tk2", "+00:00"},
      {"-0.5", 255, 0, 30, "2013_03_25T20:00:00Z-00:30", "TK2_20130325200000.tk2", "-00:30"},
      {"+5.75", 1, 5, 45, "2013_03_26T02:15:00Z+05:45", "TK2_20130326021500.tk2", "+05:45"},
      // below half a minute west: no zone at all, as the suffix of every other file says
      {"-0.004", 1, 0, 0, "2013_03_25T20:30:00Z+00:00", "TK2_20130325203000.tk2", "+00:00"},
      {"-1e10", 255, 24, 0, "2013_03_24T20:30:00Z-24:00", "TK2_20130324203000.tk2", "-24:00"},
  };
  const std::vector<TesRecord> records = TwoSections();
  const std::string log = Log(records);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.zone);
    ChooseZone(c.zone);
    ASSERT_EQ(krvtest::ConvertNow(FMT_TK2, log, 0), CONV_OK);
    const std::string file = ReadFile(tmp / c.name);
    ASSERT_EQ(file.size(), 1024u + records.size() * 16);
    EXPECT_EQ(static_cast<unsigned char>(file[430]), c.sign);
    EXPECT_EQ(static_cast<unsigned char>(file[431]), c.hours);
    EXPECT_EQ(static_cast<unsigned char>(file[432]), c.minutes);
    EXPECT_EQ(file.substr(433, 27), Field(c.firstPoint, 27));
    // The body equals the input records in every zone, so no zone shift reaches the rows.
    EXPECT_EQ(file.substr(1024), Bytes(records));
    EXPECT_EQ(g_strZoneSuffix, c.suffix);
    // The "0" and "-0.004" cases share a file name; removing each file makes the next read see
    // only that case's output.
    fs::remove(tmp / c.name);
  }
}

// One file for the whole LOG; the flags keep the section start and push bits only, and the first
// record always starts a section.
TEST_F(Tk2Test, OneFileForAllSectionsWithSectionAndPushBitsOnly) {
  std::vector<TesRecord> in = TwoSections();
  in[0].flags = 0;                        // the file's first record: a section start anyway
  in[1].flags = kPush | kShake | 0x0100;  // shake-on and stray bits dropped
  // A later record carrying section start and shake keeps only section start.
  in[3].flags = kNew | kShake;
  ASSERT_EQ(krvtest::ConvertNow(FMT_TK2, Log(in), 0), CONV_OK);
  ASSERT_EQ(Tk2Files().size(), 1u);
  // Expected body: the input with each flag word reduced as above; record 2 keeps both of its
  // bits.
  std::vector<TesRecord> want = in;
  want[0].flags = kNew;
  want[1].flags = kPush;
  want[3].flags = kNew;
  const std::string file = ReadFile(tmp / Tk2Files()[0]);
  EXPECT_EQ(file.substr(1024), Bytes(want));
  // Dropping bits changes no count: the header still says 4 points.
  EXPECT_EQ(file.substr(460, 4), Le32(4));
}

// What the LOG store makes of the file is the LOG that was converted, byte for byte.
TEST_F(Tk2Test, ImportsBackIntoTheSameLogRecords) {
  // The import writes below g_szStartDir/KRV505, so that layout is made first.
  const fs::path start = tmp / "start";
  fs::create_directories(start / "KRV505" / "SYS");
  g_szStartDir = start.string();
  // A west zone makes the local time (17:00) differ from UTC (20:30), so the import's naming is
  // actually tested.
  ChooseZone("-3.5");
  const std::vector<TesRecord> records = TwoSections();
  ASSERT_EQ(krvtest::ConvertNow(FMT_TK2, Log(records), 0), CONV_OK);
  ASSERT_EQ(Tk2Files().size(), 1u);

  const LogImport imp = PrepareLogImport((tmp / Tk2Files()[0]).string(), kLogImportFilterTk2);
  ASSERT_EQ(imp.result, LOGIMP_OK);
  EXPECT_EQ(imp.row, "20130325/20_30_00.TES");  // named in UTC
  ASSERT_EQ(CommitLogImport(imp), LOGIMP_OK);
  // The committed LOG equals the original bytes, since none of these records' flags are dropped.
  EXPECT_EQ(ReadFile(start / "KRV505" / "20130325" / "20_30_00.TES"), Bytes(records));
}

// The finished file is copied to at most two folders. The first is docs/VYL/TK2 if it exists,
// otherwise the install setting's TK2 folder. The second is docs/[VYL]/database/raw if it exists,
// otherwise the database setting's TK2 folder. A setting's folder is used only if it already
// exists, and no documents folder is used while its path is unknown.
TEST_F(Tk2Test, CopiesIntoTheDesktopApplicationsFolders) {
  const std::string name = "TK2_20130326043000.tk2";
  const fs::path docs = tmp / "docs", install = tmp / "install", db = tmp / "db";
  const fs::path docsTk2 = docs / "VYL" / "TK2", docsRaw = docs / "[VYL]" / "database" / "raw";
  const struct {
    const char* what;
    bool docsKnown, docsTk2, docsRaw, installSet, dbSet, installTk2, dbTk2;
    std::vector<fs::path> copies;
  } cases[] = {
      {"nothing installed", true, false, false, false, false, false, false, {}},
      {"no documents folder known", false, true, true, true, true, true, true, {install / "TK2", db / "TK2"}},
      {"documents folders win", true, true, true, true, true, true, true, {docsTk2, docsRaw}},
      {"settings when the documents folders are missing",
       true,
       false,
       false,
       true,
       true,
       true,
       true,
       {install / "TK2", db / "TK2"}},
      {"each step on its own", true, true, false, true, true, true, true, {docsTk2, db / "TK2"}},
      {"a setting's TK2 folder is not made", true, false, false, true, true, false, false, {}},
  };
  const std::string log = Log(TwoSections());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts from empty folders, so leftovers from the previous case do not count.
    for (const fs::path& p : {docs, install, db}) fs::remove_all(p);
    for (const fs::path& p : {docs, install, db}) fs::create_directories(p);
    if (c.docsTk2) fs::create_directories(docsTk2);
    if (c.docsRaw) fs::create_directories(docsRaw);
    if (c.installTk2) fs::create_directories(install / "TK2");
    if (c.dbTk2) fs::create_directories(db / "TK2");
    g_strMyDocumentsDir = c.docsKnown ? docs.string() : "";
    // The install setting ends with a slash and the database setting does not; both forms must
    // work.
    g_strVoyalumaInstallDir = c.installSet ? install.string() + "/" : "";
    g_strVoyalumaDbDir = c.dbSet ? db.string() : "";
    // An older copy is replaced.
    for (const fs::path& folder : c.copies) krvtest::WriteFile(folder / name, "old");

    ASSERT_EQ(krvtest::ConvertNow(FMT_TK2, log, 0), CONV_OK);
    const std::string made = ReadFile(tmp / name);
    ASSERT_EQ(made.size(), 1024u + 4 * 16);
    for (const fs::path& folder : c.copies) EXPECT_EQ(ReadFile(folder / name), made) << folder;
    size_t found = 0;
    // Counting every regular file under the three roots shows nothing was copied anywhere else and
    // no stray old file stayed.
    for (const fs::path& p : {docs, install, db})
      for (const auto& e : fs::recursive_directory_iterator(p))
        if (e.is_regular_file()) ++found;
    EXPECT_EQ(found, c.copies.size());
  }

  // A relative setting would land below the current folder, the start folder on the device.
  const fs::path cwd = fs::current_path();
  fs::create_directories(tmp / "rel" / "TK2");
  // With tmp as the current folder, a copy made through a relative path would land in tmp/rel/TK2;
  // the folder is restored before any check.
  fs::current_path(tmp.path());
  g_strMyDocumentsDir.clear();
  g_strVoyalumaInstallDir = "rel";
  g_strVoyalumaDbDir = "rel/";
  const ConvertResult result = krvtest::ConvertNow(FMT_TK2, log, 0);
  fs::current_path(cwd);
  EXPECT_EQ(result, CONV_OK);
  // Relative settings are not used: the conversion still succeeds and the relative TK2 folder
  // stays empty.
  EXPECT_TRUE(fs::is_empty(tmp / "rel" / "TK2"));
}

TEST_F(Tk2Test, FailedOpenOrWriteIsOpenTargetAndCopiesNothing) {
  const fs::path docsTk2 = tmp / "docs" / "VYL" / "TK2";
  fs::create_directories(docsTk2);
  g_strMyDocumentsDir = (tmp / "docs").string();
  const std::string log = Log(TwoSections());

  // A folder that does not exist, so the output file cannot be opened.
  g_strOutputDir = (tmp / "missing").string() + "/";
  EXPECT_EQ(krvtest::ConvertNow(FMT_TK2, log, 0), CONV_ERR_OPEN_TARGET);
  EXPECT_STREQ(ConvertResultMessage(CONV_ERR_OPEN_TARGET), "Open target file fail, please try again!");

  if (access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no /dev/full";
  g_strOutputDir = outDir();
  // The output name is a link to /dev/full, so opening succeeds but every write fails for lack of
  // space; that failure is reported with the same open-target result.
  fs::create_symlink("/dev/full", tmp / "TK2_20130326043000.tk2");
  EXPECT_EQ(krvtest::ConvertNow(FMT_TK2, log, 0), CONV_ERR_OPEN_TARGET);
  // After the failed write, nothing was copied into the documents TK2 folder.
  EXPECT_TRUE(fs::is_empty(docsTk2));
}

}  // namespace
