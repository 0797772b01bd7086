// MARK.BIN: record layout, the device character set of mark names, list rows, damaged files and
// failed saves.
#include <cstring>

#include "common/Settings.h"
#include "devicecontent/MarkFile.h"
#include "support/TestSupport.h"
#include "support/UnusableFiles.h"

namespace {

using krvtest::ListFiles;
using krvtest::ReadFile;
using krvtest::WriteFile;
namespace fs = std::filesystem;

std::string Bytes(const std::array<uint8_t, kMarkNameSize>& f) {
  return std::string(reinterpret_cast<const char*>(f.data()), f.size());
}
std::string Field(const std::string& bytes) {
  std::string f = bytes;
  f.resize(kMarkNameSize, '\0');
  return f;
}
std::string Decode(const std::string& bytes) {
  const std::string f = Field(bytes);
  return DecodeMarkName(reinterpret_cast<const uint8_t*>(f.data()));
}

class MarkTest : public krvtest::CoreTest {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    g_szStartDir = tmp.str();
    g_strCodePage = "CP1252";
    sys = tmp / "KRV505" / "SYS";
    fs::create_directories(sys);
  }
  // A MARK.BIN with a patterned header claiming `count` marks and `records` whole records.
  std::string MakeFile(int count, int records, size_t extra = 0) {
    std::string b(kMarkHeaderSize, '\0');
    for (size_t i = 2; i < b.size(); ++i) b[i] = static_cast<char>(0xC3 ^ (i * 5));
    b[1] = static_cast<char>(count);
    for (int i = 0; i < records; ++i) {
      MarkRecord r;
      r.markIndex = static_cast<int16_t>(i);
      r.altitude = static_cast<int16_t>(100 + i);
      r.latitude = 23.5f + i;
      r.longitude = 120.25f - i;
      r.iconNumber = static_cast<uint8_t>(i % 32);
      r.name = EncodeMarkName("Mark " + std::to_string(i));
      const auto s = r.Serialize();
      b.append(reinterpret_cast<const char*>(s.data()), s.size());
    }
    b.append(extra, 'z');
    WriteFile(sys / "MARK.BIN", b);
    return b;
  }
  fs::path sys;
};

TEST(MarkLayout, RecordOffsets) {
  MarkRecord r;
  r.markIndex = 0x0102;
  r.altitude = -2;
  r.latitude = 25.0f;
  r.longitude = -121.5f;
  r.iconNumber = 31;
  r.name = EncodeMarkName("ABCDEFGHIJKLMNOPQRSTU");
  const auto b = r.Serialize();
  const std::string s(b.begin(), b.end());
  ASSERT_EQ(s.size(), 32u);
  EXPECT_EQ(s.substr(0, 2), "\x02\x01");
  EXPECT_EQ(s.substr(2, 2), "\xFE\xFF");
  float f;
  std::memcpy(&f, s.data() + 4, 4);
  EXPECT_EQ(f, 25.0f);
  std::memcpy(&f, s.data() + 8, 4);
  EXPECT_EQ(f, -121.5f);
  EXPECT_EQ(s[12], 31);
  EXPECT_EQ(s.substr(13), std::string("ABCDEFGHIJKLMNOPQR") + '\0');
  const MarkRecord back = MarkRecord::Parse(b.data());
  EXPECT_EQ(back.Serialize(), b);
}

TEST(MarkNameCharset, Encoding) {
  g_strCodePage = "CP1252";
  const struct {
    const char* utf8;
    std::string bytes;
  } cases[] = {
      {"Caf\xC3\xA9 \xC3\xBC\xE2\x96\xB2", "Caf\xE9 \x81\x1E"},
      {"\xC3\x84\xC3\x96\xC3\x98\xC3\x9C\xC3\x9F\xC3\xA4\xC3\xA8\xC3\xB6\xC3\xBC",
       "\x8E\x99\xED\x9A\xE1\x84\x8A\x94\x81"},
      {"\xE2\x96\xBC", "\x1F"},
      {"\xE3\x81\x81\xE3\x81\x82\xE3\x81\x98", "\xC6\xE7\xC6\xE8\xC6\xFE"},  // U+3041 U+3042 U+3058
      {"\xE3\x81\x99\xE3\x82\x93", "\xC7\x40\xC7\x7A"},                      // U+3059 U+3093
      {"\xE3\x82\xA1\xE3\x82\xA4", "\xC7\x7B\xC7\x7E"},                      // U+30A1 U+30A4
      {"\xE3\x82\xA5\xE3\x83\xB6", "\xC7\xA1\xC7\xF2"},                      // U+30A5 U+30F6
      {"\xE3\x83\xBC", "\xC6\xE3"},                                          // U+30FC
      {"\xE4\xB8\x80", "\xA2\x70"},                                          // not in the code page
      {"\xE2\x82\xAC", "\xA2\x70"},                                          // one byte in the code page
      {"\xF0\x9F\x98\x80", "\xA2\x70\xA2\x70"},                              // two UTF-16 units
      {"ABCDEFGHIJKLMNOPQ\xE3\x81\x82", "ABCDEFGHIJKLMNOPQ\xC6\xE8"},        // 19 bytes, no NUL
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZ", "ABCDEFGHIJKLMNOPQR"},
      {"ABCDEFGHIJKLMNOPQR\xE3\x81\x82", "ABCDEFGHIJKLMNOPQR"},
      // Bytes that are no UTF-8 character are the device's unknown character, as the code-page
      // conversion makes them "?": an overlong NUL, a surrogate or a code point above U+10FFFF
      // is one per byte.
      {"a\x80\x80z", "a\xA2\x70\xA2\x70z"},
      {"a\xC0\x80z", "a\xA2\x70\xA2\x70z"},
      {"a\xE0\x80\x80z", "a\xA2\x70\xA2\x70\xA2\x70z"},
      {"a\xED\xA0\x80z", "a\xA2\x70\xA2\x70\xA2\x70z"},
      {"a\xF4\x90\x80\x80z", "a\xA2\x70\xA2\x70\xA2\x70\xA2\x70z"},
      {"a\xE4\xB8z", "a\xA2\x70z"},  // a character cut short is one
  };
  for (const auto& c : cases) EXPECT_EQ(Bytes(EncodeMarkName(c.utf8)), Field(c.bytes)) << c.utf8;

  // A double-byte character of the code page (CP950).
  g_strCodePage = "CP950";
  EXPECT_EQ(Bytes(EncodeMarkName("\xE4\xB8\x80")), Field("\xA4\x40"));
  g_strCodePage.clear();
}

TEST(MarkNameCharset, Decoding) {
  g_strCodePage = "CP1252";
  const struct {
    std::string bytes;
    const char* utf8;
  } cases[] = {
      {"Caf\xE9 \x81\x1E", "Caf\xC3\xA9\xC3\xBC\xE2\x96\xB2"},  // 0xE9 takes the blank with it
      {"\x1F"
       "A",
       "\xE2\x96\xBC"
       "A"},
      {"\x81\x84\x8A\x8E\x94\x99\x9A\xE1\xED",
       "\xC3\xBC\xC3\xA4\xC3\xA8\xC3\x84\xC3\xB6\xC3\x96\xC3\x9C\xC3\x9F\xC3\x98"},
      {"\xC6\xE8\xC6\xE3\xC7\x40\xC7\x7B\xC7\xF2", "\xE3\x81\x82\xE3\x83\xBC\xE3\x81\x99\xE3\x82\xA1\xE3\x83\xB6"},
      {"AB\xA2\x70"
       "CD",
       "AB"},
      {"AB\0CD", "AB"},
      {"ABCDEFGHIJKLMNOPQRS", "ABCDEFGHIJKLMNOPQRS"},  // full field, no terminator
  };
  for (const auto& c : cases) EXPECT_EQ(Decode(c.bytes), c.utf8);
  // A lead byte in the last byte of the field: nothing beyond the field is read.
  std::string buf = std::string(18, 'A') + "\xE9" + "ZZZZ";
  const std::string name = DecodeMarkName(reinterpret_cast<const uint8_t*>(buf.data()));
  EXPECT_EQ(name.find('Z'), std::string::npos);
  EXPECT_EQ(name.substr(0, 18), std::string(18, 'A'));
  // What the writer produces for names within the character set reads back the same.
  for (const char* n : {"Summit \xE2\x96\xB2", "M\xC3\xBCnchen", "\xE3\x81\x82\xE3\x83\xBC\xE3\x82\xAB"})
    EXPECT_EQ(Decode(Bytes(EncodeMarkName(n))), n);
  g_strCodePage.clear();
}

TEST_F(MarkTest, RowsFromRecordsAndBack) {
  MarkRow row{"300", "25.0339639", "-121.5", "70000", "Peak"};
  const MarkRecord r = MarkRecordFromRow(row, 4);
  EXPECT_EQ(r.markIndex, 4);
  EXPECT_EQ(r.iconNumber, 300 & 0xFF);
  EXPECT_EQ(r.altitude, static_cast<int16_t>(70000 & 0xFFFF));
  EXPECT_EQ(r.latitude, 25.0339639f);
  const MarkRow back = MarkRowFromRecord(r);
  EXPECT_EQ(back.icon, "44");
  EXPECT_EQ(back.latitude, "25.033964");
  EXPECT_EQ(back.longitude, "-121.500000");
  EXPECT_EQ(back.altitude, "4464");
  EXPECT_EQ(back.name, "Peak");
  const MarkRecord loose = MarkRecordFromRow({" 12abc", "x", "1e1", "-5m", ""}, 0);
  EXPECT_EQ(loose.iconNumber, 12);
  EXPECT_EQ(loose.latitude, 0.0f);
  EXPECT_EQ(loose.longitude, 10.0f);
  EXPECT_EQ(loose.altitude, -5);
  EXPECT_EQ(Bytes(loose.name), std::string(19, '\0'));
}

TEST_F(MarkTest, ReadAndSaveKeepsHeaderBytes) {
  const std::string file = MakeFile(4, 4);
  std::vector<MarkRecord> recs;
  ASSERT_EQ(ReadMarkFile(recs), MarkReadResult::Ok);
  ASSERT_EQ(recs.size(), 4u);
  EXPECT_EQ(MarkRowFromRecord(recs[2]).name, "Mark 2");
  EXPECT_EQ(MarkRowFromRecord(recs[3]).latitude, "26.500000");
  ASSERT_EQ(WriteMarkFile(recs), MarkWriteResult::Ok);
  EXPECT_EQ(ReadFile(sys / "MARK.BIN"), file);
  // Through the text rows as the editor holds them.
  std::vector<MarkRecord> edited;
  for (size_t i = 0; i < recs.size(); ++i)
    edited.push_back(MarkRecordFromRow(MarkRowFromRecord(recs[i]), static_cast<int16_t>(i)));
  ASSERT_EQ(WriteMarkFile(edited), MarkWriteResult::Ok);
  EXPECT_EQ(ReadFile(sys / "MARK.BIN"), file);
}

TEST_F(MarkTest, CountsAreCapped) {
  const std::string file = MakeFile(40, 40);
  std::vector<MarkRecord> recs;
  ASSERT_EQ(ReadMarkFile(recs), MarkReadResult::Ok);
  EXPECT_EQ(recs.size(), 32u);
  ASSERT_EQ(WriteMarkFile(recs), MarkWriteResult::Ok);
  const std::string saved = ReadFile(sys / "MARK.BIN");
  EXPECT_EQ(saved.size(), 37u + 32 * 32);
  EXPECT_EQ(saved[1], 32);
  EXPECT_EQ(saved.substr(2, 35), file.substr(2, 35));

  recs.push_back(recs[0]);
  EXPECT_EQ(WriteMarkFile(recs), MarkWriteResult::TooMany);
  EXPECT_EQ(ReadFile(sys / "MARK.BIN"), saved);
}

TEST_F(MarkTest, DamagedFiles) {
  std::vector<MarkRecord> recs;
  MakeFile(5, 3);  // fewer records than the count
  EXPECT_EQ(ReadMarkFile(recs), MarkReadResult::Ok);
  EXPECT_EQ(recs.size(), 3u);
  MakeFile(5, 3, 20);  // a cut record at the end
  EXPECT_EQ(ReadMarkFile(recs), MarkReadResult::Ok);
  EXPECT_EQ(recs.size(), 3u);
  MakeFile(255, 0);
  EXPECT_EQ(ReadMarkFile(recs), MarkReadResult::Ok);
  EXPECT_TRUE(recs.empty());
  WriteFile(sys / "MARK.BIN", std::string(36, '\x05'));
  EXPECT_EQ(ReadMarkFile(recs), MarkReadResult::HeaderFailed);
  fs::remove(sys / "MARK.BIN");
  EXPECT_EQ(ReadMarkFile(recs), MarkReadResult::OpenFailed);
  fs::create_directories(sys / "MARK.BIN");
  EXPECT_NE(ReadMarkFile(recs), MarkReadResult::Ok);
  EXPECT_TRUE(recs.empty());
  EXPECT_EQ(MarkReadMessage(MarkReadResult::HeaderFailed), "Unable read Mark file.(Header)");
}

TEST_F(MarkTest, ANameEndingInACodeWithoutACharacterReadsAsItsBytesAndNoFurther) {
  // CP949's converter takes A2 E8 before it reports it.
  g_strCodePage = "CP949";
  std::string file(kMarkHeaderSize, '\0');
  file[1] = 2;
  for (const std::string& name : {std::string("Hi\xA2\xE8"), std::string("\xA2\xE8"
                                                                         "ABC")}) {
    std::string record(kMarkRecordSize, '\0');
    record.replace(13, name.size(), name);
    file += record;
  }
  WriteFile(sys / "MARK.BIN", file);
  std::vector<MarkRecord> recs;
  ASSERT_EQ(ReadMarkFile(recs), MarkReadResult::Ok);
  ASSERT_EQ(recs.size(), 2u);
  EXPECT_EQ(MarkRowFromRecord(recs[0]).name, "Hi?");
  EXPECT_EQ(MarkRowFromRecord(recs[1]).name, "?ABC");
}

TEST_F(MarkTest, SaveWithoutAHeaderReadWritesZeros) {
  std::vector<MarkRecord> recs{MarkRecordFromRow({"3", "1.5", "2.5", "10", "A"}, 9)};
  ASSERT_EQ(WriteMarkFile(recs), MarkWriteResult::Ok);
  const std::string saved = ReadFile(sys / "MARK.BIN");
  ASSERT_EQ(saved.size(), 37u + 32);
  EXPECT_EQ(saved.substr(0, 37), std::string(1, '\0') + '\x01' + std::string(35, '\0'));
  EXPECT_EQ(saved.substr(37, 2), std::string(2, '\0'));  // markIndex from the position
}

TEST_F(MarkTest, FailedSavesKeepTheOldFile) {
  const std::string file = MakeFile(4, 4);
  std::vector<MarkRecord> recs;
  ASSERT_EQ(ReadMarkFile(recs), MarkReadResult::Ok);
  recs.pop_back();
  {
    krvtest::FileSizeLimit limit(30);
    EXPECT_EQ(WriteMarkFile(recs), MarkWriteResult::HeaderFailed);
  }
  {
    krvtest::FileSizeLimit limit(37 + 40);
    EXPECT_EQ(WriteMarkFile(recs), MarkWriteResult::WriteFailed);
  }
  EXPECT_EQ(ReadFile(sys / "MARK.BIN"), file);
  EXPECT_EQ(ListFiles(sys), std::vector<std::string>{"MARK.BIN"});
  fs::remove_all(sys);
  EXPECT_EQ(WriteMarkFile(recs), MarkWriteResult::OpenFailed);
  EXPECT_EQ(MarkWriteMessage(MarkWriteResult::WriteFailed), "Unable write View Mark file.\nPlease try again.");
}

// Another user's link, a FIFO or a folder at MARK.BIN: neither read nor written, the file a link
// names left as it was, and the message names the file and why. Before, such a link was read
// through and saved over, and a FIFO or folder said only that the file would not open.
TEST_F(MarkTest, AMarkFileThatCannotBeUsedIsNeitherReadNorSavedAndIsNamed) {
  if (geteuid() != 0) GTEST_SKIP() << "a link of another user is made by root";
  const fs::path at = sys / "MARK.BIN";
  const fs::path chosen = tmp / "chosen.BIN";
  for (const krvtest::Unusable u : krvtest::kUnusableKinds) {
    for (const bool save : {false, true}) {
      SCOPED_TRACE(testing::Message() << krvtest::UnusableName(u) << (save ? ", save" : ", read"));
      WriteFile(chosen, MakeFile(2, 2));
      const std::string chosenBytes = ReadFile(chosen);
      ASSERT_TRUE(krvtest::PlantUnusable(at, u, chosen));
      const std::string expected = krvtest::UnusableMessage(at, u);
      const int code = krvtest::RunInChildProcess([&] {
        krvtest::EndChildIfItHangs();
        UnusableFile unusable;
        std::vector<MarkRecord> records;
        if (save) {
          records.resize(3);
          if (WriteMarkFile(records, &unusable) != MarkWriteResult::Unusable) return 1;
        } else if (ReadMarkFile(records, &unusable) != MarkReadResult::Unusable || !records.empty()) {
          return 1;
        }
        return MarkUnusableMessage(unusable) == expected ? 0 : 2;
      });
      EXPECT_EQ(code, 0) << "1: other result, 2: not said as " << expected;
      EXPECT_EQ(ReadFile(chosen), chosenBytes);
      EXPECT_EQ(ListFiles(tmp.path(), "chosen"), std::vector<std::string>{"chosen.BIN"});
      EXPECT_EQ(ListFiles(sys), std::vector<std::string>{"MARK.BIN"});
      fs::remove_all(at);
    }
  }
}

TEST_F(MarkTest, IconPath) {
  fs::create_directories(sys / "icon");
  EXPECT_EQ(MarkIconPath(7), (sys / "icon" / "7.bmp").string());
}

}  // namespace
