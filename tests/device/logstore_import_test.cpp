// Import of TES and TK2 files into the LOG store: where a file goes, what is refused before the
// device is touched, and that the LOG file is written whole or not at all.
#include <filesystem>

#include "common/Settings.h"
#include "device/LogStore.h"
#include "support/TestSupport.h"

namespace fs = std::filesystem;
using krvtest::ReadFile;
using krvtest::Rec;
using krvtest::WriteFile;

namespace {

// Builds a device folder with an empty SYS folder under the start folder, plus a separate pc
// folder for source files, and points g_szStartDir at the start folder, where the tests expect
// imports to land.
class LogImportTest : public krvtest::CoreTest {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    fs::create_directories(tmp / "start" / "KRV505" / "SYS");
    fs::create_directories(tmp / "pc");
    g_szStartDir = (tmp / "start").string();
  }
  fs::path Device() const { return tmp / "start" / "KRV505"; }
  fs::path Pc(const std::string& name) const { return tmp / "pc" / name; }
  // Files anywhere below the device folder, as "day/name".
  std::vector<std::string> DeviceFiles() const {
    // Walks the whole device folder, SYS included, so a stray file anywhere shows up; sorting
    // makes the comparison independent of directory order.
    std::vector<std::string> out;
    for (const auto& e : fs::recursive_directory_iterator(Device()))
      if (e.is_regular_file()) out.push_back(fs::relative(e.path(), Device()).string());
    std::sort(out.begin(), out.end());
    return out;
  }
};

// Gives n records the same time stamp, which is also the first record's time and so names the LOG
// file; the latitude rises by 1e-5 per record so no two records are equal bytes.
std::string Records(int n, int year = 2013, int month = 3, int day = 25, int h = 23, int m = 59, int s = 58) {
  std::vector<TesRecord> r;
  for (int i = 0; i < n; ++i) r.push_back(Rec(year, month, day, h, m, s, 25.0 + i * 1e-5, 121.0));
  std::string bytes(n * kTesRecordSize, '\0');
  for (int i = 0; i < n; ++i) WriteTesRecord(r[i], reinterpret_cast<unsigned char*>(&bytes[i * kTesRecordSize]));
  return bytes;
}

// Builds a zero header with `counted` stored little-endian at kTk2RecordCountOffset, where byte i
// takes bits 8i to 8i+7; 0x01020304 becomes 04 03 02 01.
std::string Tk2(uint32_t counted, const std::string& records) {
  std::string header(kTk2HeaderSize, '\0');
  for (int i = 0; i < 4; ++i) header[kTk2RecordCountOffset + i] = static_cast<char>(counted >> (8 * i));
  return header + records;
}

// Runs the two steps of an import: Prepare decides and CommitLogImport writes, and Commit runs
// only on LOGIMP_OK, so any refusal is returned without touching the device.
LogImportResult Import(const fs::path& file, int filter) {
  const LogImport imp = PrepareLogImport(file.string(), filter);
  return imp.result == LOGIMP_OK ? CommitLogImport(imp) : imp.result;
}

}  // namespace

TEST_F(LogImportTest, TesFileGoesToTheDayAndTimeOfItsFirstRecordInUtc) {
  const std::string bytes = Records(10);
  WriteFile(Pc("track.TES"), bytes);
  EXPECT_EQ(Import(Pc("track.TES"), kLogImportFilterTes), LOGIMP_OK);
  EXPECT_EQ(DeviceFiles(), std::vector<std::string>{"20130325/23_59_58.TES"});
  EXPECT_EQ(ReadFile(Device() / "20130325" / "23_59_58.TES"), bytes);
}

TEST_F(LogImportTest, Tk2FileBecomesTheRecordsAfterItsHeader) {
  const std::string records = Records(100, 2014, 1, 2, 3, 4, 5);
  // The header counts 100 records, so the text appended after them must not reach the LOG file,
  // whose content is exactly the 100 records.
  WriteFile(Pc("t.tk2"), Tk2(100, records) + "trailing bytes are not records");
  EXPECT_EQ(Import(Pc("t.tk2"), kLogImportFilterTk2), LOGIMP_OK);
  EXPECT_EQ(DeviceFiles(), std::vector<std::string>{"20140102/03_04_05.TES"});
  EXPECT_EQ(ReadFile(Device() / "20140102" / "03_04_05.TES"), records);
}

// Every refusal is decided before anything on the device changes.
TEST_F(LogImportTest, BadFilesAreRefusedWithoutTouchingTheDevice) {
  // Two bad images are built from three good records: one with bytes 2 to 5 zeroed, as the comment
  // on that line says.
  const std::string good = Records(3);
  std::string badTime = good;
  badTime.replace(2, 4, std::string(4, '\0'));  // time 0: month 0, day 0
  const struct {
    const char* name;
    std::string bytes;
    int filter;
    LogImportResult expected;
  } cases[] = {
      {"track.TES", good, kLogImportFilterTk2, LOGIMP_ERR_TYPE},
      {"track2.tk2", Tk2(3, good), kLogImportFilterTes, LOGIMP_ERR_TYPE},
      {"noextension", good, kLogImportFilterTes, LOGIMP_ERR_TYPE},
      {"TES", good, kLogImportFilterTes, LOGIMP_ERR_TYPE},
      {"track.TES.bak", good, kLogImportFilterTes, LOGIMP_ERR_TYPE},
      {"short.TES", std::string(15, 'x'), kLogImportFilterTes, LOGIMP_ERR_TES_RECORD},
      {"zero.TES", badTime, kLogImportFilterTes, LOGIMP_ERR_TES_RECORD},
      {"header.tk2", std::string(1023, '\0'), kLogImportFilterTk2, LOGIMP_ERR_TK2_HEADER},
      {"none.tk2", Tk2(0, good), kLogImportFilterTk2, LOGIMP_ERR_TK2_HEADER},
      {"fewer.tk2", Tk2(101, Records(100)), kLogImportFilterTk2, LOGIMP_ERR_TK2_RECORDS},
      {"huge.tk2", Tk2(0xFFFFFFFFu, good), kLogImportFilterTk2, LOGIMP_ERR_TK2_RECORDS},
      {"zero.tk2", Tk2(3, badTime), kLogImportFilterTk2, LOGIMP_ERR_TK2_RECORDS},
  };
  // Each case is one file with one filter. A wrong or missing extension, or an extension the
  // filter does not take, gives a type error. A short file or a zero time gives a TES record
  // error. A header without a full size or with a count of 0 gives a TK2 header error. A count
  // above the records present, including 0xFFFFFFFF, or a bad record time gives a TK2 records
  // error.
  for (const auto& c : cases) {
    WriteFile(Pc(c.name), c.bytes);
    EXPECT_EQ(Import(Pc(c.name), c.filter), c.expected) << c.name;
  }
  // A source that does not exist fails at opening, before any record is checked.
  EXPECT_EQ(Import(Pc("missing.TES"), kLogImportFilterTes), LOGIMP_ERR_OPEN);
  EXPECT_EQ(DeviceFiles(), std::vector<std::string>{});
  // The SYS folder must still be empty after every refusal.
  EXPECT_EQ(fs::directory_iterator(Device() / "SYS"), fs::directory_iterator());
}

TEST_F(LogImportTest, ResultsHaveTheirMessages) {
  const struct {
    LogImportResult r;
    const char* text;
  } cases[] = {
      {LOGIMP_OK, ""},
      {LOGIMP_SAME_FILE, ""},
      {LOGIMP_ERR_TYPE, "Invalid LOG File type."},
      {LOGIMP_ERR_OPEN, "Copy LOG File to device failed.(1)"},
      {LOGIMP_ERR_TES_RECORD, "Copy LOG File to device failed.(2)"},
      {LOGIMP_ERR_TES_FOLDER, "Copy LOG File to device failed.(3)"},
      {LOGIMP_ERR_TES_COPY, "Copy LOG File to device failed.(4)"},
      {LOGIMP_ERR_TK2_HEADER, "Copy LOG File to device failed.(TK2_2)"},
      {LOGIMP_ERR_TK2_RECORDS, "Copy LOG File to device failed.(TK2_3)"},
      {LOGIMP_ERR_TK2_FOLDER, "Copy LOG File to device failed.(TK2_4)"},
      {LOGIMP_ERR_TK2_CREATE, "Copy LOG File to device failed.(TK2_5)"},
      {LOGIMP_ERR_TK2_WRITE, "Copy LOG File to device failed.(TK2_6)"},
  };
  // LOGIMP_OK and LOGIMP_SAME_FILE map to empty text; each error carries its own numbered message.
  for (const auto& c : cases) EXPECT_STREQ(LogImportMessage(c.r), c.text) << c.r;
}

TEST_F(LogImportTest, ExistingLogFileIsComparedWithTheImport) {
  const std::string bytes = Records(4);
  WriteFile(Pc("a.TES"), bytes);
  fs::create_directories(Device() / "20130325");
  // The same name in another case is the same LOG file on the device's file system.
  WriteFile(Device() / "20130325" / "23_59_58.tes", bytes);
  // Prepare finds the existing lower-case .tes file for the upper-case import name, reports it as
  // `row` under its existing name, and, because the bytes are equal, leaves targetDiffers false.
  LogImport same = PrepareLogImport(Pc("a.TES").string(), kLogImportFilterTes);
  EXPECT_EQ(same.result, LOGIMP_OK);
  EXPECT_FALSE(same.targetDiffers);
  EXPECT_EQ(same.row, "20130325/23_59_58.tes");

  // One record more on the device makes the files differ; Commit then replaces the content but
  // keeps the existing name, so the device still holds one file spelled .tes.
  WriteFile(Device() / "20130325" / "23_59_58.tes", bytes + Records(1));
  const LogImport other = PrepareLogImport(Pc("a.TES").string(), kLogImportFilterTes);
  EXPECT_TRUE(other.targetDiffers);
  EXPECT_EQ(LogImportReplaceQuestion(other),
            "The device already holds a different LOG file 20130325/23_59_58.tes.\nReplace it?");
  EXPECT_EQ(CommitLogImport(other), LOGIMP_OK);
  EXPECT_EQ(DeviceFiles(), std::vector<std::string>{"20130325/23_59_58.tes"});
  EXPECT_EQ(ReadFile(Device() / "20130325" / "23_59_58.tes"), bytes);
}

TEST_F(LogImportTest, ImportingALogFileOntoItselfDoesNothing) {
  const std::string bytes = Records(4);
  fs::create_directories(Device() / "20130325");
  WriteFile(Device() / "20130325" / "23_59_58.TES", bytes);
  // The source path is the target itself, so Prepare returns LOGIMP_SAME_FILE; Commit passes that
  // result on and the file keeps its bytes.
  const LogImport imp = PrepareLogImport((Device() / "20130325" / "23_59_58.TES").string(), kLogImportFilterTes);
  EXPECT_EQ(imp.result, LOGIMP_SAME_FILE);
  EXPECT_EQ(CommitLogImport(imp), LOGIMP_SAME_FILE);
  EXPECT_EQ(ReadFile(Device() / "20130325" / "23_59_58.TES"), bytes);
}

TEST_F(LogImportTest, ExtensionsInAnyCaseAreImported) {
  // The open dialog lists files whatever the case of their extension; the import takes them alike.
  const struct {
    const char* name;
    int filter;
  } cases[] = {{"lower.tes", kLogImportFilterTes},
               {"Mixed.Tes", kLogImportFilterTes},
               {"upper.TK2", kLogImportFilterTk2},
               {"mixed.tK2", kLogImportFilterTk2}};
  // Each case starts one hour later, so the four imports get four different names; the names all
  // end in upper-case .TES, whatever case the source extension had.
  int hour = 0;
  for (const auto& c : cases) {
    const std::string records = Records(3, 2013, 3, 25, hour++, 0, 0);
    WriteFile(Pc(c.name), c.filter == kLogImportFilterTk2 ? Tk2(3, records) : records);
    EXPECT_EQ(Import(Pc(c.name), c.filter), LOGIMP_OK) << c.name;
  }
  EXPECT_EQ(DeviceFiles(), (std::vector<std::string>{"20130325/00_00_00.TES", "20130325/01_00_00.TES",
                                                     "20130325/02_00_00.TES", "20130325/03_00_00.TES"}));
}

TEST_F(LogImportTest, FailedImportRemovesTheDayFolderItCreated) {
  // Prepare succeeds, then the source is deleted, so Commit must fail; for both TES and TK2, the
  // day folder that Commit created for this import must be gone afterwards.
  for (bool tk2 : {false, true}) {
    SCOPED_TRACE(tk2);
    const fs::path file = Pc(tk2 ? "gone.tk2" : "gone.TES");
    WriteFile(file, tk2 ? Tk2(2, Records(2)) : Records(2));
    const LogImport imp = PrepareLogImport(file.string(), tk2 ? kLogImportFilterTk2 : kLogImportFilterTes);
    ASSERT_EQ(imp.result, LOGIMP_OK);
    fs::remove(file);  // gone before it could be copied
    EXPECT_NE(CommitLogImport(imp), LOGIMP_OK);
    EXPECT_FALSE(fs::exists(Device() / "20130325"));
  }
  // A day folder that was there before stays, with its LOG files.
  fs::create_directories(Device() / "20130325");
  WriteFile(Device() / "20130325" / "10_00_00.TES", Records(2));
  WriteFile(Pc("b.TES"), Records(2));
  const LogImport imp = PrepareLogImport(Pc("b.TES").string(), kLogImportFilterTes);
  fs::remove(Pc("b.TES"));
  // Here the day folder existed before the import, so the failed commit leaves the folder and its
  // earlier LOG file in place.
  EXPECT_NE(CommitLogImport(imp), LOGIMP_OK);
  EXPECT_EQ(DeviceFiles(), std::vector<std::string>{"20130325/10_00_00.TES"});
}

TEST_F(LogImportTest, MissingDeviceFolderFailsAtTheDayFolderStep) {
  // Without the device folder, both kinds fail at their day-folder step, and the import must not
  // create the device folder either.
  fs::remove_all(Device());
  WriteFile(Pc("a.TES"), Records(2));
  WriteFile(Pc("a.tk2"), Tk2(2, Records(2)));
  EXPECT_EQ(Import(Pc("a.TES"), kLogImportFilterTes), LOGIMP_ERR_TES_FOLDER);
  EXPECT_EQ(Import(Pc("a.tk2"), kLogImportFilterTk2), LOGIMP_ERR_TK2_FOLDER);
  EXPECT_FALSE(fs::exists(Device()));
}

TEST_F(LogImportTest, WriteGoesThroughATemporaryFileThatDoesNotStay) {
  const std::string records = Records(50);
  WriteFile(Pc("t.tk2"), Tk2(50, records));
  fs::create_directories(Device() / "20130325");
  // The existing file's content differs from the import and is replaced; the listing then shows
  // that no temporary file is left beside the final name.
  WriteFile(Device() / "20130325" / "23_59_58.TES", "old content of sixteen+ bytes");
  EXPECT_EQ(Import(Pc("t.tk2"), kLogImportFilterTk2), LOGIMP_OK);
  std::vector<std::string> names = krvtest::ListFiles(Device() / "20130325");
  EXPECT_EQ(names, std::vector<std::string>{"23_59_58.TES"});
  EXPECT_EQ(ReadFile(Device() / "20130325" / "23_59_58.TES"), records);
}
