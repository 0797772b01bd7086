// The demo device's favourite tracks, SYSTEM.BIN, marks and mark icons, read back by the
// program's own readers (and the icons by exiftool).
#include "common/Settings.h"
#include "demo/DemoDevice.h"
#include "devicecontent/MarkFile.h"
#include "devicecontent/MftFiles.h"
#include "support/TestSupport.h"

namespace {

// The rows the favourite-track window lists for the store's slots.
std::vector<MftListRow> ListedRows(const MftStore& store) {
  // Rows are built in slot order, from slot 0 up to ListedSlots(), by handing each slot's file
  // name to AddMftTrackToList, the same call the favourite-track window uses, so rows[0] belongs
  // to the lowest listed slot.
  std::vector<MftListRow> rows;
  for (size_t k = 0; k < store.ListedSlots(); ++k) AddMftTrackToList(rows, store.SlotFileName(k));
  return rows;
}

namespace fs = std::filesystem;

// Each test starts from a freshly written demo device in the temporary folder, with g_szStartDir
// pointing there so the program's readers find its KRV505 folder.
class DemoContentTest : public krvtest::CoreTest {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    ASSERT_EQ(WriteDemoDevice(tmp.str(), DemoDeviceOptions{}), "");
    g_szStartDir = tmp.str();
  }
};

TEST_F(DemoContentTest, FavouriteTracksAndSystemBin) {
  MftStore store;
  // The store is first put in its not-loaded state so LoadIndex reads the demo's index instead of
  // reusing anything left over.
  store.SetNotLoaded();
  ASSERT_TRUE(store.LoadIndex());
  store.ReadSystemBin();
  EXPECT_TRUE(store.systemBin.Loaded());
  EXPECT_LT(store.systemBin.trackRefA(), store.index.trackCount);
  const auto rows = ListedRows(store);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(store.index.nextSlot, 2);
  for (const auto& row : rows) {
    EXPECT_TRUE(row.readable) << row.fileName;
    EXPECT_FALSE(row.name.empty());
    // Header and points agree in size.
    const std::string file = krvtest::ReadFile(tmp / "KRV505" / "MFT" / row.fileName);
    ASSERT_GE(file.size(), kMftTrackHeaderSize);
    // The point count sits little-endian in header bytes 74 and 75; for example 0x2C then 0x01
    // gives 44 + 256 = 300 points.
    const size_t points = static_cast<uint8_t>(file[74]) | static_cast<uint8_t>(file[75]) << 8;
    // A consistent file is exactly one header plus count points with no trailing bytes.
    EXPECT_EQ(file.size(), kMftTrackHeaderSize + points * kMftPointSize);
    EXPECT_LE(points, 4810u);
  }
  EXPECT_EQ(rows[0].name, "Harbour loop");
  // The next install finds a free number.
  EXPECT_EQ(store.FindFreeMftNumber(), 2);
}

TEST_F(DemoContentTest, MarksAndIcons) {
  std::vector<MarkRecord> marks;
  ASSERT_EQ(ReadMarkFile(marks), MarkReadResult::Ok);
  ASSERT_GE(marks.size(), 3u);
  // The last mark's name ends in non-ASCII UTF-8 bytes, which must come back unchanged through the
  // mark reader.
  EXPECT_EQ(MarkRowFromRecord(marks.back()).name, "Summit \xE2\x96\xB2");
  for (size_t i = 0; i < marks.size(); ++i) {
    // Mark indexes run 0, 1, 2 and onward in file order.
    EXPECT_EQ(marks[i].markIndex, static_cast<int16_t>(i));
    EXPECT_TRUE(fs::is_regular_file(MarkIconPath(marks[i].iconNumber))) << int(marks[i].iconNumber);
  }
  // Every icon number from 0 to 31 has a file, not only the ones the marks use.
  for (int n = 0; n < 32; ++n) EXPECT_TRUE(fs::is_regular_file(MarkIconPath(n))) << n;
  if (!krvtest::HaveTool("exiftool")) GTEST_SKIP() << "exiftool missing";
  const auto r =
      krvtest::RunTool({"exiftool", "-s3", "-FileType", "-ImageWidth", "-ImageHeight", "-BitDepth", MarkIconPath(5)});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  // With -s3 exiftool prints bare values one per line, in the order asked: file type, width,
  // height and bit depth.
  EXPECT_EQ(r.out, "BMP\n16\n16\n24\n");
}

}  // namespace
