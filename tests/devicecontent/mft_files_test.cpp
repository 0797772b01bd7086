// Favourite-track index, track files and SYSTEM.BIN on a device folder: layouts, numbering,
// install, delete, rename, damaged files and failed writes.
#include <cstring>

#include "common/Settings.h"
#include "devicecontent/MftFiles.h"
#include "support/TestSupport.h"

namespace {

// The rows the favourite-track window lists for the store's slots.
std::vector<MftListRow> ListedRows(const MftStore& store) {
  std::vector<MftListRow> rows;
  // Rows are built in slot order from each slot's file name; RowsStayAlignedWithSlots expects a
  // row even for a cut or missing file, so row k stays with slot k.
  for (size_t k = 0; k < store.ListedSlots(); ++k) AddMftTrackToList(rows, store.SlotFileName(k));
  return rows;
}

using krvtest::ListFiles;
using krvtest::ReadFile;
using krvtest::WriteFile;
namespace fs = std::filesystem;

uint32_t U32(const std::string& b, size_t at) {
  uint32_t v = 0;
  // Reads four bytes little-endian, highest address first: bytes 04 03 02 01 at `at` give
  // 0x01020304.
  for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<uint8_t>(b[at + i]);
  return v;
}
uint16_t U16(const std::string& b, size_t at) {
  // Two bytes little-endian, low byte first: FE FF gives 0xFFFE, which is how -2 is stored.
  return static_cast<uint16_t>(static_cast<uint8_t>(b[at]) | static_cast<uint8_t>(b[at + 1]) << 8);
}

// A track file of `points` points named `name`.
std::string Track(const char* name, int points = 3) {
  MftTrackHeader h;
  h.name = EncodeMftName(name);
  std::vector<MftPoint> pts(points);
  // Every point gets values that change with i, so a dropped, cut or reordered point changes the
  // file's bytes.
  for (int i = 0; i < points; ++i) pts[i] = {239000000 + i, 1209000000 - i, static_cast<int16_t>(i)};
  return BuildMftTrackFile(h, pts);
}

// Each test works on a device folder under the temporary directory, with the code page fixed to
// CP1252 so name bytes are predictable.
class MftTest : public krvtest::CoreTest {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    g_szStartDir = tmp.str();
    g_strCodePage = "CP1252";
    mft = tmp / "KRV505" / "MFT";
    sys = tmp / "KRV505" / "SYS";
    fs::create_directories(mft);
    fs::create_directories(sys);
    store.SetNotLoaded();
  }
  // An index with tracks 0..n-1 in slots 0..n-1 and their files on the device.
  void MakeTracks(int n, uint32_t nextNumber = 0) {
    MftIndex idx;
    // Both counts equal n, so the next install goes to slot n; slot k names file k, e.g. slot 3
    // holds "00000003".
    idx.trackCount = idx.nextSlot = static_cast<uint8_t>(n);
    idx.nextNumber = nextNumber;
    for (int k = 0; k < n; ++k) {
      idx.SetSlot(k, k);
      WriteFile(mft / Format8(k), Track(("Track " + std::to_string(k)).c_str()));
    }
    const auto b = idx.Serialize();
    WriteFile(mft / "HEADER.MFT", std::string(b.begin(), b.end()));
    // The store parses the file just written, so tests see store.index as read from disk rather
    // than the local idx.
    ASSERT_TRUE(store.LoadIndex());
  }
  static std::string Format8(long n) {
    char buf[16];
    // Eight zero-padded digits plus the extension, e.g. 5 gives "00000005.MFT", the form a slot's
    // digits name.
    std::snprintf(buf, sizeof buf, "%08ld.MFT", n);
    return buf;
  }
  // The raw eight bytes of slot k, so a free slot shows as eight 0xFF bytes rather than a number.
  std::string SlotText(size_t k) const { return std::string(store.index.slotDigits[k].data(), 8); }
  // A SYSTEM.BIN with a pattern in every byte and the given references.
  std::string MakeSystemBin(uint8_t refA, uint8_t refB, uint8_t byte37 = 0xFF) {
    std::string b(kSystemBinSize, '\0');
    // A pattern in each byte makes any byte a save changes show up in a whole-file comparison.
    for (size_t i = 0; i < b.size(); ++i) b[i] = static_cast<char>(0x5A ^ (i * 13));
    b[0] = 0;
    b[37] = static_cast<char>(byte37);
    // Bytes 84 and 86 hold slot references, with 255 for none; the delete cases trace what happens
    // to 37 and 85 beside them.
    b[84] = static_cast<char>(refA);
    b[85] = 1;
    b[86] = static_cast<char>(refB);
    WriteFile(sys / "SYSTEM.BIN", b);
    // The store must have read SYSTEM.BIN before a delete may rewrite it; without this the delete
    // reports Skipped, as UnreadSystemBinIsNotWrittenOver shows.
    store.ReadSystemBin();
    return b;
  }
  MftStore store;
  fs::path mft, sys;
};

TEST(MftLayout, IndexAndTrackFileOffsets) {
  MftIndex idx;
  idx.trackCount = 2;
  idx.nextSlot = 2;
  idx.nextNumber = 0x01020304;
  idx.SetSlot(0, 7);
  idx.SetSlot(1, 19);
  const auto b = idx.Serialize();
  const std::string s(b.begin(), b.end());
  // Two one-byte counts, a four-byte next number and twenty eight-byte slots: 1 + 1 + 4 + 20 * 8 =
  // 166.
  ASSERT_EQ(s.size(), 166u);
  EXPECT_EQ(s[0], 2);
  EXPECT_EQ(s[1], 2);
  EXPECT_EQ(U32(s, 2), 0x01020304u);
  // A slot stores its number as eight ASCII decimal digits, so 19 is "00000019", not a binary
  // value.
  EXPECT_EQ(s.substr(6, 8), "00000007");
  EXPECT_EQ(s.substr(14, 8), "00000019");
  // The eighteen unused slots are free, each eight 0xFF bytes: 18 * 8 = 144.
  EXPECT_EQ(s.substr(22, 144), std::string(144, '\xFF'));

  MftTrackHeader h;
  h.name = EncodeMftName("ABCDEFGHIJKLMNOPQRSTUVW");  // cut at 20 bytes, no terminator
  h.distance = 1234.5;
  h.totalAscent = 0xA1B2;
  h.maxAltitude = -2;
  h.minAltitude = -300;
  h.lastLatitude = -239739000;
  h.lastLongitude = 1209820000;
  const std::string t = BuildMftTrackFile(h, {{1, -2, -3}, {0x11223344, 0x55667788, 0x7FFF}});
  // A 96-byte header, then ten bytes per point: two four-byte values and a two-byte altitude, so
  // two points make 116.
  ASSERT_EQ(t.size(), 96u + 2 * 10);
  EXPECT_EQ(t.substr(0, 20), "ABCDEFGHIJKLMNOPQRST");
  double d;
  std::memcpy(&d, t.data() + 20, 8);
  EXPECT_EQ(d, 1234.5);
  struct Field {
    size_t at;
    uint16_t v;
  } fields[] = {{52, 0xA1B2}, {54, 0xFFFE}, {56, static_cast<uint16_t>(-300)}, {74, 2}, {104, 0xFFFD}, {114, 0x7FFF}};
  for (const Field& f : fields) EXPECT_EQ(U16(t, f.at), f.v) << f.at;
  EXPECT_EQ(static_cast<int32_t>(U32(t, 80)), -239739000);
  EXPECT_EQ(U32(t, 84), 1209820000u);
  EXPECT_EQ(U32(t, 96), 1u);
  EXPECT_EQ(static_cast<int32_t>(U32(t, 100)), -2);
  EXPECT_EQ(U32(t, 106), 0x11223344u);
  EXPECT_EQ(U32(t, 110), 0x55667788u);
  // The gaps between fields, 28-51, 58-73, 76-79 and 88-95, are written as zeros.
  for (size_t r : {28u, 58u, 76u, 88u}) {
    const size_t len = r == 28 ? 24 : r == 58 ? 16 : r == 76 ? 4 : 8;
    EXPECT_EQ(t.substr(r, len), std::string(len, '\0')) << r;
  }
  // 70000 points are more than the two-byte count at 74 can hold, and the builder gives an empty
  // string instead of a file.
  EXPECT_TRUE(BuildMftTrackFile(h, std::vector<MftPoint>(70000)).empty());
}

TEST_F(MftTest, IndexReadAndWrittenBackUnchanged) {
  std::string bytes(166, '\0');
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 31 + 7);
  // Counts of 3 keep the patterned index loadable; every other byte, slots that are not digits
  // included, must come back as it was.
  bytes[0] = 3;
  bytes[1] = 3;
  // Bytes past the 166 of the index are not written back, so the saved file is exactly `bytes`.
  WriteFile(mft / "HEADER.MFT", bytes + "trailing bytes");
  ASSERT_TRUE(store.LoadIndex());
  ASSERT_EQ(store.WriteMftIndex(), MftWriteResult::Ok);
  EXPECT_EQ(ReadFile(mft / "HEADER.MFT"), bytes);
}

TEST_F(MftTest, DamagedOrMissingIndexLeavesTheImage) {
  MakeTracks(2);
  const auto before = store.index.Serialize();
  // One byte short of a whole index: loading fails and the image loaded before stays, as it does
  // when the file is missing.
  WriteFile(mft / "HEADER.MFT", std::string(165, '\x01'));
  EXPECT_FALSE(store.LoadIndex());
  fs::remove(mft / "HEADER.MFT");
  EXPECT_FALSE(store.LoadIndex());
  EXPECT_EQ(store.index.Serialize(), before);
  EXPECT_EQ(ListedRows(store).size(), 2u);
}

TEST_F(MftTest, TrackCountAboveTwentyListsTwentyAndIsWrittenBackAsTwenty) {
  MakeTracks(20);
  std::string bytes = ReadFile(mft / "HEADER.MFT");
  // A count above the 20 slots is clamped both when listed and when saved.
  bytes[0] = 25;
  WriteFile(mft / "HEADER.MFT", bytes);
  ASSERT_TRUE(store.LoadIndex());
  EXPECT_EQ(ListedRows(store).size(), 20u);
  ASSERT_EQ(store.WriteMftIndex(), MftWriteResult::Ok);
  EXPECT_EQ(ReadFile(mft / "HEADER.MFT")[0], 20);
}

TEST_F(MftTest, NeverInitialisedIndexListsNothingAndIsFull) {
  // All 0xFF is an index never set up: nothing is listed, and install reports Full before asking
  // for a source, leaving the file as it was.
  std::string bytes(166, '\xFF');
  WriteFile(mft / "HEADER.MFT", bytes);
  ASSERT_TRUE(store.LoadIndex());
  EXPECT_TRUE(ListedRows(store).empty());
  bool asked = false;
  const auto out = store.InstallMftFile([&] {
    asked = true;
    return std::string();
  });
  EXPECT_EQ(out.result, MftInstallResult::Full);
  EXPECT_FALSE(asked);
  EXPECT_EQ(ReadFile(mft / "HEADER.MFT"), bytes);
}

TEST_F(MftTest, RowsStayAlignedWithSlots) {
  MakeTracks(4);
  // 95 bytes is one short of the 96-byte track header, so slot 1 is unreadable yet still listed
  // under its file name.
  WriteFile(mft / Format8(1), std::string(95, 'x'));  // header cut short
  fs::remove(mft / Format8(2));
  const auto rows = ListedRows(store);
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_TRUE(rows[0].readable);
  EXPECT_EQ(rows[0].name, "Track 0");
  EXPECT_EQ(rows[0].fileName, "00000000.MFT");
  EXPECT_FALSE(rows[1].readable);
  EXPECT_EQ(rows[1].fileName, "00000001.MFT");
  EXPECT_FALSE(rows[2].readable);
  EXPECT_EQ(rows[3].name, "Track 3");
}

TEST_F(MftTest, TrackNameFillingTheFieldAndAnsiText) {
  MakeTracks(2);
  // Twenty-six letters keep only the 20 bytes of the name field, with no terminator.
  ASSERT_EQ(store.Rename(0, "ABCDEFGHIJKLMNOPQRSTUVWXYZ"), MftRenameResult::Ok);
  ASSERT_EQ(store.Rename(1, "Caf\xC3\xA9"), MftRenameResult::Ok);
  // UTF-8 é is stored as the CP1252 byte 0xE9 and the rest of the field is NUL-filled; listing
  // turns it back into UTF-8.
  EXPECT_EQ(ReadFile(mft / Format8(1)).substr(0, 20), std::string("Caf\xE9") + std::string(16, '\0'));
  const auto rows = ListedRows(store);
  EXPECT_EQ(rows[0].name, "ABCDEFGHIJKLMNOPQRST");
  EXPECT_EQ(rows[1].name, "Caf\xC3\xA9");
}

TEST_F(MftTest, SlotBytesThatAreNotDigitsNeverFormAPath) {
  MakeTracks(2);
  std::string bytes = ReadFile(mft / "HEADER.MFT");
  // Slot 1 is given path characters instead of digits; the store must neither read, rename nor
  // delete the file they would name.
  std::memcpy(&bytes[6 + 8], "../SYS/A", 8);
  WriteFile(mft / "HEADER.MFT", bytes);
  WriteFile(sys / "A.MFT", Track("Not a track"));
  ASSERT_TRUE(store.LoadIndex());
  const auto rows = ListedRows(store);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_FALSE(rows[1].readable);
  EXPECT_EQ(rows[1].name, "");
  EXPECT_EQ(store.Rename(1, "X"), MftRenameResult::OpenFailed);
  store.DeleteMftTrack(1);
  EXPECT_TRUE(fs::exists(sys / "A.MFT"));
  EXPECT_EQ(ReadFile(sys / "A.MFT"), Track("Not a track"));
}

TEST_F(MftTest, FindFreeMftNumber) {
  struct Case {
    int used;
    uint32_t next;
    long expect;
    uint32_t after;
  } cases[] = {
      {5, 3, 5, 6},                              // 3 and 4 are taken
      {5, 19, 19, 0},                            // wraps after 19
      {0, 0, 0, 1},           {5, 500, 500, 0},  // out of range: tried once as it is, then from 0
      {5, 0xFFFFFFFFu, 5, 6},                    // too long for a slot's eight digits: skipped
      {20, 7, -1, 7},                            // every number taken
  };
  // For each case the slots hold 0 to used-1 and the search starts at `next`; the usable numbers
  // are 0 to 19.
  for (const Case& c : cases) {
    MftIndex idx;
    idx.trackCount = idx.nextSlot = static_cast<uint8_t>(c.used);
    for (int k = 0; k < c.used; ++k) idx.SetSlot(k, k);
    idx.nextNumber = c.next;
    store.index = idx;
    EXPECT_EQ(store.FindFreeMftNumber(), c.expect) << c.used << " " << c.next;
    // When no number is free, -1 comes back and nextNumber is not checked.
    if (c.expect >= 0) {
      EXPECT_EQ(store.index.nextNumber, c.after) << c.used << " " << c.next;
    }
  }
  // A free slot's 0xFF bytes never match, but a number held by a slot beyond the count does.
  MftIndex idx;
  idx.trackCount = idx.nextSlot = 0;
  idx.nextNumber = 0;
  // Slot 15 lies past the count of 0, yet its number 0 still counts as taken, so 1 is the first
  // free number.
  idx.SetSlot(15, 0);
  store.index = idx;
  EXPECT_EQ(store.FindFreeMftNumber(), 1);
}

TEST_F(MftTest, InstallOnAFreshDevice) {
  // Without the MFT folder, install makes it and writes a new index from nothing.
  fs::remove_all(mft);
  const std::string src = Track("From PC", 50);
  WriteFile(tmp / "in.MFT", src);
  const auto out = store.InstallMftFile([&] { return (tmp / "in.MFT").string(); });
  ASSERT_EQ(out.result, MftInstallResult::Ok);
  EXPECT_EQ(out.indexWrite, MftWriteResult::Ok);
  EXPECT_EQ(out.number, 0u);
  EXPECT_EQ(ReadFile(mft / "00000000.MFT"), src);
  const std::string idx = ReadFile(mft / "HEADER.MFT");
  ASSERT_EQ(idx.size(), 166u);
  EXPECT_EQ(idx[0], 1);
  EXPECT_EQ(idx[1], 1);
  EXPECT_EQ(U32(idx, 2), 1u);
  EXPECT_EQ(idx.substr(6, 8), "00000000");
  // Slots 1 to 19 stay free: 19 * 8 = 152 bytes of 0xFF.
  EXPECT_EQ(idx.substr(14), std::string(152, '\xFF'));
  EXPECT_EQ(ListFiles(mft), (std::vector<std::string>{"00000000.MFT", "HEADER.MFT"}));
}

TEST_F(MftTest, InstallTakesTheNextFreeNumberAndReplacesAStrayFile) {
  // Next number 3 with 0 to 4 taken: 3 and 4 are skipped, 5 is used and nextNumber becomes 6.
  MakeTracks(5, 3);
  // A file already at the chosen number is replaced by the installed track.
  WriteFile(mft / "00000005.MFT", "stale");
  WriteFile(tmp / "in.MFT", Track("New"));
  const auto out = store.InstallMftFile([&] { return (tmp / "in.MFT").string(); });
  ASSERT_EQ(out.result, MftInstallResult::Ok);
  EXPECT_EQ(out.number, 5u);
  EXPECT_EQ(store.index.nextNumber, 6u);
  EXPECT_EQ(SlotText(5), "00000005");
  EXPECT_EQ(ReadFile(mft / "00000005.MFT"), Track("New"));
  // Reloading from disk shows the index was saved with both counts at 6.
  ASSERT_TRUE(store.LoadIndex());
  EXPECT_EQ(store.index.trackCount, 6);
  EXPECT_EQ(store.index.nextSlot, 6);
  EXPECT_EQ(ListedRows(store).back().name, "New");
}

TEST_F(MftTest, InstallWritesAnIndexLoadedEarlierWhenTheFileIsGone) {
  MakeTracks(3, 3);
  // The index file is gone but the store still holds its image, so install saves that image plus
  // the new slot: four slots, 0 to 3.
  fs::remove(mft / "HEADER.MFT");
  WriteFile(tmp / "in.MFT", Track("Fourth"));
  const auto out = store.InstallMftFile([&] { return (tmp / "in.MFT").string(); });
  ASSERT_EQ(out.result, MftInstallResult::Ok);
  const std::string idx = ReadFile(mft / "HEADER.MFT");
  EXPECT_EQ(idx[0], 4);
  EXPECT_EQ(idx.substr(6, 32), "00000000000000010000000200000003");
}

TEST_F(MftTest, InstallStops) {
  // Cancelled: the number stays advanced in memory, nothing else changes.
  MakeTracks(2, 2);
  // Tracks 0 and 1 with next number 2: number 2 is picked, giving 3, before the chooser's empty
  // string cancels.
  const std::string before = ReadFile(mft / "HEADER.MFT");
  EXPECT_EQ(store.InstallMftFile([] { return std::string(); }).result, MftInstallResult::Cancelled);
  EXPECT_EQ(store.index.nextNumber, 3u);
  EXPECT_EQ(ReadFile(mft / "HEADER.MFT"), before);
  // A source that cannot be read.
  const auto out = store.InstallMftFile([&] { return (tmp / "missing.MFT").string(); });
  EXPECT_EQ(out.result, MftInstallResult::CopyFailed);
  EXPECT_EQ(ReadFile(mft / "HEADER.MFT"), before);
  // A failed copy leaves no 00000002.MFT behind and the index unchanged.
  EXPECT_EQ(ListFiles(mft), (std::vector<std::string>{"00000000.MFT", "00000001.MFT", "HEADER.MFT"}));
  // Full.
  MakeTracks(20);
  // With 20 tracks install stops at Full, whatever the chooser would return.
  EXPECT_EQ(store.InstallMftFile([] { return std::string("x"); }).result, MftInstallResult::Full);
  // No device folder to put MFT in.
  fs::remove_all(tmp / "KRV505");
  EXPECT_EQ(store.InstallMftFile([] { return std::string("x"); }).result, MftInstallResult::FolderFailed);
}

TEST_F(MftTest, DamagedNextSlotIsNeverUsedAsAnIndex) {
  MakeTracks(3);
  std::string bytes = ReadFile(mft / "HEADER.MFT");
  // nextSlot 200 lies past the 20 slots: install reports Full, while delete still works and lowers
  // the count.
  bytes[1] = static_cast<char>(200);
  WriteFile(mft / "HEADER.MFT", bytes);
  ASSERT_TRUE(store.LoadIndex());
  WriteFile(tmp / "in.MFT", Track("x"));
  EXPECT_EQ(store.InstallMftFile([&] { return (tmp / "in.MFT").string(); }).result, MftInstallResult::Full);
  const auto del = store.DeleteMftTrack(0);  // shifts only within the 20 slots
  EXPECT_EQ(del.index, MftWriteResult::Ok);
  EXPECT_EQ(store.index.trackCount, 2);
}

TEST_F(MftTest, DeleteShiftsSlotsAndReferences) {
  MakeTracks(5);
  const std::string sysBefore = MakeSystemBin(4, 255);
  // Deleting slot 2 of 5 removes its file, moves slots 3 and 4 down and frees the last one.
  const auto out = store.DeleteMftTrack(2);
  EXPECT_EQ(out.index, MftWriteResult::Ok);
  EXPECT_EQ(out.systemBin, MftWriteResult::Ok);
  EXPECT_FALSE(fs::exists(mft / Format8(2)));
  EXPECT_EQ(SlotText(2), "00000003");
  EXPECT_EQ(SlotText(3), "00000004");
  EXPECT_EQ(SlotText(4), std::string(8, '\xFF')) << "free";
  const std::string idx = ReadFile(mft / "HEADER.MFT");
  EXPECT_EQ(idx[0], 4);
  EXPECT_EQ(idx[1], 4);
  EXPECT_EQ(idx.substr(6 + 32, 8), std::string(8, '\xFF'));
  std::string expect = sysBefore;
  // The reference 4 at byte 84 follows its track to slot 3; every other byte of SYSTEM.BIN stays.
  expect[84] = 3;
  EXPECT_EQ(ReadFile(sys / "SYSTEM.BIN"), expect);
}

TEST_F(MftTest, DeletingAReferencedSlotReleasesTheReference) {
  struct Case {
    uint8_t refA, refB;
    uint8_t byte37;
    uint8_t expA, expAState, expB, exp37;
  } cases[] = {
      {2, 255, 0xFF, 255, 0, 255, 0xFF},
      {255, 2, 0xFF, 255, 1, 255, 0xDF},
      {255, 2, 0x21, 255, 1, 255, 0x01},
      {1, 3, 0x20, 1, 1, 2, 0x20},
  };
  // Traced from the cases: a reference to slot 2 becomes 255; clearing byte 86's also takes bit
  // 0x20 off byte 37 (0xFF to 0xDF, 0x21 to 0x01), and clearing byte 84's sets byte 85 to 0. A
  // reference below 2 stays; one above drops by one, 3 to 2.
  for (const Case& c : cases) {
    MakeTracks(5);
    std::string expect = MakeSystemBin(c.refA, c.refB, c.byte37);
    store.DeleteMftTrack(2);
    expect[37] = static_cast<char>(c.exp37);
    expect[84] = static_cast<char>(c.expA);
    expect[85] = static_cast<char>(c.expAState);
    expect[86] = static_cast<char>(c.expB);
    EXPECT_EQ(ReadFile(sys / "SYSTEM.BIN"), expect) << int(c.refA) << " " << int(c.refB);
  }
}

TEST_F(MftTest, DeleteLastSlotOfAFullIndexAndAMissingFile) {
  MakeTracks(20);
  // Slot 19's file is already gone; delete still frees the slot and saves the index.
  fs::remove(mft / Format8(19));
  const auto out = store.DeleteMftTrack(19);
  EXPECT_EQ(out.index, MftWriteResult::Ok);
  EXPECT_EQ(store.index.trackCount, 19);
  EXPECT_EQ(SlotText(19), std::string(8, '\xFF')) << "free";
  EXPECT_EQ(SlotText(18), "00000018");
  EXPECT_EQ(ListedRows(store).size(), 19u);
  // Not a used slot: nothing happens.
  store.DeleteMftTrack(19);
  EXPECT_EQ(store.index.trackCount, 19);
}

TEST_F(MftTest, UnreadSystemBinIsNotWrittenOver) {
  MakeTracks(3);
  // 97 bytes is too short for SYSTEM.BIN, so it is not loaded and must not be overwritten.
  WriteFile(sys / "SYSTEM.BIN", std::string(97, '\x11'));  // short
  store.ReadSystemBin();
  EXPECT_FALSE(store.systemBin.Loaded());
  EXPECT_EQ(store.DeleteMftTrack(0).systemBin, MftWriteResult::Skipped);
  EXPECT_EQ(ReadFile(sys / "SYSTEM.BIN"), std::string(97, '\x11'));
  fs::remove(sys / "SYSTEM.BIN");
  store.ReadSystemBin();
  EXPECT_EQ(store.DeleteAllMftTracks().systemBin, MftWriteResult::Skipped);
  EXPECT_FALSE(fs::exists(sys / "SYSTEM.BIN"));
}

TEST_F(MftTest, DeleteAll) {
  MakeTracks(4, 4);
  // Byte 37 is 0x3F with references to slots 1 and 2; afterwards both references are 255, byte 85
  // is 0 and byte 37 loses bit 0x20, giving 0x1F.
  std::string expect = MakeSystemBin(1, 2, 0x3F);
  const auto out = store.DeleteAllMftTracks();
  EXPECT_EQ(out.index, MftWriteResult::Ok);
  EXPECT_EQ(out.systemBin, MftWriteResult::Ok);
  EXPECT_EQ(ListFiles(mft), std::vector<std::string>{"HEADER.MFT"});
  const std::string idx = ReadFile(mft / "HEADER.MFT");
  // Both counts and the next number are reset to zero and all 20 slots are freed.
  EXPECT_EQ(idx.substr(0, 6), std::string(6, '\0'));
  EXPECT_EQ(idx.substr(6), std::string(160, '\xFF'));
  expect[37] = 0x1F;
  expect[84] = static_cast<char>(255);
  expect[85] = 0;
  expect[86] = static_cast<char>(255);
  EXPECT_EQ(ReadFile(sys / "SYSTEM.BIN"), expect);
  // With no track nothing is written.
  fs::remove(mft / "HEADER.MFT");
  // With the count already zero nothing is written, so the removed index is not recreated.
  store.DeleteAllMftTracks();
  EXPECT_FALSE(fs::exists(mft / "HEADER.MFT"));
}

TEST_F(MftTest, RenameRewritesOnlyTheName) {
  MakeTracks(2);
  std::string before = ReadFile(mft / Format8(1));
  // A reserved byte and bytes after the points must survive a rename; only the 20-byte name field
  // is rewritten.
  before[30] = '\x77';  // reserved byte
  before += "extra bytes after the points";
  WriteFile(mft / Format8(1), before);
  ASSERT_EQ(store.Rename(1, "Evening ride"), MftRenameResult::Ok);
  std::string expect = before;
  std::memcpy(&expect[0], "Evening ride\0\0\0\0\0\0\0\0", 20);
  EXPECT_EQ(ReadFile(mft / Format8(1)), expect);
  // 50 bytes is less than the 96-byte header, so the rename cannot read it; a missing file, or
  // slot 5 that is not in use, gives OpenFailed.
  WriteFile(mft / Format8(0), std::string(50, 'x'));
  EXPECT_EQ(store.Rename(0, "x"), MftRenameResult::ReadFailed);
  fs::remove(mft / Format8(0));
  EXPECT_EQ(store.Rename(0, "x"), MftRenameResult::OpenFailed);
  EXPECT_EQ(store.Rename(5, "x"), MftRenameResult::OpenFailed);
}

TEST_F(MftTest, FailedWritesKeepTheOldFiles) {
  MakeTracks(3);
  const std::string idx = ReadFile(mft / "HEADER.MFT");
  const std::string sysBin = MakeSystemBin(0, 1);
  const std::string track = ReadFile(mft / Format8(1));
  WriteFile(tmp / "big.MFT", Track("Big", 500));
  {
    // With files limited to 60 bytes, neither the 166-byte index nor a three-point track of 96 + 3
    // * 10 = 126 bytes can be written whole.
    krvtest::FileSizeLimit limit(60);
    EXPECT_EQ(store.WriteMftIndex(), MftWriteResult::WriteFailed);
    EXPECT_EQ(store.WriteSystemBin(), MftWriteResult::WriteFailed);
    // SYSTEM.BIN goes first; once it fails the index is not written and the track stays.
    const auto del = store.DeleteMftTrack(2);
    EXPECT_EQ(del.systemBin, MftWriteResult::WriteFailed);
    EXPECT_EQ(del.index, MftWriteResult::Skipped);
    EXPECT_FALSE(del.Done());
    const auto out = store.InstallMftFile([&] { return (tmp / "big.MFT").string(); });
    EXPECT_EQ(out.result, MftInstallResult::CopyFailed);
    EXPECT_EQ(store.Rename(1, "Renamed"), MftRenameResult::WriteFailed);
  }
  // Each failed write leaves the old file whole and no extra file beside it.
  EXPECT_EQ(ReadFile(mft / "HEADER.MFT"), idx);
  EXPECT_EQ(ReadFile(sys / "SYSTEM.BIN"), sysBin);
  EXPECT_EQ(ReadFile(mft / Format8(1)), track);
  EXPECT_EQ(ListFiles(mft), (std::vector<std::string>{"00000000.MFT", "00000001.MFT", "00000002.MFT", "HEADER.MFT"}));
  EXPECT_EQ(ListFiles(sys), std::vector<std::string>{"SYSTEM.BIN"});
  EXPECT_EQ(MftIndexWriteMessage(MftWriteResult::WriteFailed),
            "Write HEADER.MFT failrd.\n please plug out the device and than re-try again.");
  EXPECT_EQ(SystemBinWriteMessage(MftWriteResult::OpenFailed),
            "Write SYSTEM.BIN failrd.(Open)\n please plug out the device and than re-try again.");
}

TEST_F(MftTest, FolderInPlaceOfTheIndex) {
  fs::remove_all(mft);
  // A folder with content sits where the index file goes; the write must fail to open and leave
  // the folder and its content.
  fs::create_directories(mft / "HEADER.MFT" / "inner");
  store.index.trackCount = store.index.nextSlot = 0;
  EXPECT_EQ(store.WriteMftIndex(), MftWriteResult::OpenFailed);
  EXPECT_TRUE(fs::is_directory(mft / "HEADER.MFT" / "inner"));
  fs::remove_all(sys);
  // With SYS removed, SYSTEM.BIN cannot be opened.
  EXPECT_EQ(store.WriteSystemBin(), MftWriteResult::OpenFailed);
}

TEST_F(MftTest, FilesFoundIgnoringCase) {
  MakeTracks(2);
  // Folder, index and one track are renamed to lower case; the store must still find all three.
  fs::rename(mft / Format8(1), mft / "00000001.mft");
  fs::rename(tmp / "KRV505" / "MFT", tmp / "KRV505" / "mft");
  fs::rename(tmp / "KRV505" / "mft" / "HEADER.MFT", tmp / "KRV505" / "mft" / "header.mft");
  ASSERT_TRUE(store.LoadIndex());
  const auto rows = ListedRows(store);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[1].name, "Track 1");
  ASSERT_EQ(store.WriteMftIndex(), MftWriteResult::Ok);
  // The save goes to the existing header.mft rather than adding a HEADER.MFT beside it.
  EXPECT_EQ(ListFiles(tmp / "KRV505" / "mft"),
            (std::vector<std::string>{"00000000.MFT", "00000001.mft", "header.mft"}));
}

}  // namespace

namespace {

TEST_F(MftTest, OnlyWholeTrackFilesWithinThePointLimitCountAsTrackFiles) {
  const std::string good = Track("Good", 5);
  std::string countTooHigh = Track("Big", 0);
  // Writes 4811 as the little-endian count at 74, one over the 4810 that is accepted.
  countTooHigh[74] = static_cast<char>(4811 & 0xFF);
  countTooHigh[75] = static_cast<char>(4811 >> 8);
  // The size is made to match 4811 points exactly, so only the count is over the limit.
  countTooHigh.resize(kMftTrackHeaderSize + 4811 * kMftPointSize);
  struct Case {
    const char* what;
    std::string bytes;
    bool accepted;
  };
  // A file counts only when its size is exactly the header plus count times point size, with the
  // count at most 4810; one byte more or less, or an empty or text file, is refused.
  const Case cases[] = {
      {"whole", good, true},
      {"no points", Track("Empty", 0), true},
      {"at the limit", Track("Full", 4810), true},
      {"over the limit", countTooHigh, false},
      {"short header", good.substr(0, kMftTrackHeaderSize - 1), false},
      {"a point missing", good.substr(0, good.size() - kMftPointSize), false},
      {"bytes after the points", good + "x", false},
      {"empty", "", false},
      {"text", "<gpx version=\"1.1\"></gpx>", false},
  };
  for (const Case& c : cases) {
    WriteFile(tmp / "in.MFT", c.bytes);
    EXPECT_EQ(IsMftTrackFile((tmp / "in.MFT").string()), c.accepted) << c.what;
  }
  // A folder and a missing path are refused too.
  fs::create_directories(tmp / "folder.MFT");
  EXPECT_FALSE(IsMftTrackFile((tmp / "folder.MFT").string()));
  EXPECT_FALSE(IsMftTrackFile((tmp / "missing.MFT").string()));
}

TEST(MftSafeFileName, NamesNeverLeaveTheChosenFolder) {
  // Slashes and NUL become '_', and a name made only of dots has each dot replaced; other dots,
  // like a leading one, stay.
  const std::pair<std::string, std::string> cases[] = {
      {"Harbour loop", "Harbour loop"},
      {"../evil", ".._evil"},
      {"a/b/c", "a_b_c"},
      {"/abs", "_abs"},
      {".", "_"},
      {"..", "__"},
      {"...", "___"},
      {".hidden", ".hidden"},
      {std::string("a\0b", 3), "a_b"},
      {"", ""},
  };
  for (const auto& [name, safe] : cases) EXPECT_EQ(MftSafeFileName(name), safe) << name;
}

}  // namespace
