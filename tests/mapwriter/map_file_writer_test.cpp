#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mapwriter/MapFileWriter.h"
#include "support/TestSupport.h"

namespace {
using krvtest::ReadFile;

class MapFileWriterTest : public krvtest::CoreTest {
 protected:
  std::string Path() const { return (tmp / "doc.kml").string(); }
  std::string Bytes() const { return ReadFile(tmp / "doc.kml"); }
};

struct LineCase {
  const char* what;
  bool binary;
  unsigned indent;
  std::string text;
  std::string bytes;
};

void PrintTo(const LineCase& c, std::ostream* os) {
  *os << c.what;
}

class WriteLineBytes : public MapFileWriterTest, public ::testing::WithParamInterface<LineCase> {};

TEST_P(WriteLineBytes, WritesIndentTextAndLineEnd) {
  const LineCase& c = GetParam();
  CMapFileWriter w;
  ASSERT_TRUE(c.binary ? w.OpenBinary(Path()) : w.Open(Path()));
  w.WriteLine(c.indent, c.text);
  ASSERT_TRUE(w.Close());
  EXPECT_EQ(Bytes(), c.bytes);
}

INSTANTIATE_TEST_SUITE_P(
    Table, WriteLineBytes,
    ::testing::Values(LineCase{"empty_text", false, 0, "", "\r\n"},
                      LineCase{"percent_once", false, 3, "%", "\t\t\t%\r\n"},
                      LineCase{"percent_forms_untouched", false, 0, "100% %% %d %s", "100% %% %d %s\r\n"},
                      LineCase{"latin_and_cjk", false, 2, "\u00e9\u4e2d", "\t\t\xC3\xA9\xE4\xB8\xAD\r\n"},
                      LineCase{"embedded_line_feed", false, 5, "a\nb", "\t\t\t\t\ta\r\nb\r\n"},
                      LineCase{"binary_lf", true, 1, "x", "\tx\n"},
                      LineCase{"binary_embedded_lf", true, 1, "a\nb", "\ta\nb\n"},
                      LineCase{"deep_indent", false, 20, "y", std::string(20, '\t') + "y\r\n"}),
    [](const auto& info) { return std::string(info.param.what); });

TEST_F(MapFileWriterTest, WritesNoByteOrderMarkAndChineseJapaneseGermanAsUtf8) {
  CMapFileWriter w;
  ASSERT_TRUE(w.Open(Path()));
  w.WriteLine(0, "\u4e2d\u6587\u8def\u7dda");                                    // Chinese
  WriteUtf8Text(u"\u65e5\u672c\u8a9e\u30c8\u30e9\u30c3\u30af\n", w.File());      // Japanese
  WriteUtf8Text(u"Stra\u00dfe \u00c4\u00d6\u00dc\u00e4\u00f6\u00fc", w.File());  // German
  ASSERT_TRUE(w.Close());
  EXPECT_EQ(Bytes(),
            "\xE4\xB8\xAD\xE6\x96\x87\xE8\xB7\xAF\xE7\xB7\x9A\r\n"
            "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\xE3\x83\x88\xE3\x83\xA9\xE3\x83\x83\xE3\x82\xAF\r\n"
            "Stra\xC3\x9F"
            "e \xC3\x84\xC3\x96\xC3\x9C\xC3\xA4\xC3\xB6\xC3\xBC");
}

struct Utf8TextCase {
  const char* what;
  bool binary;
  std::u16string text;
  std::string bytes;
};

void PrintTo(const Utf8TextCase& c, std::ostream* os) {
  *os << c.what;
}

class WriteUtf8TextBytes : public MapFileWriterTest, public ::testing::WithParamInterface<Utf8TextCase> {};

TEST_P(WriteUtf8TextBytes, WritesUtf8WithoutAnythingAdded) {
  const Utf8TextCase& c = GetParam();
  OutputFile out;
  ASSERT_TRUE(out.Open(Path(), c.binary ? OutputFile::Binary : OutputFile::Text));
  EXPECT_TRUE(WriteUtf8Text(c.text, &out));
  ASSERT_TRUE(out.Close());
  EXPECT_EQ(Bytes(), c.bytes);
}

INSTANTIATE_TEST_SUITE_P(
    Table, WriteUtf8TextBytes,
    ::testing::Values(Utf8TextCase{"text_mode_crlf", false, u"A\nB", "A\r\nB"},
                      Utf8TextCase{"binary_mode_lf", true, u"A\nB", "A\nB"},
                      Utf8TextCase{"percent_unchanged", true, u"50%%", "50%%"},
                      Utf8TextCase{"surrogate_pair_four_bytes", true, u"a\U0001F600b",
                                   "a\xF0\x9F\x98\x80"
                                   "b"},
                      Utf8TextCase{"lone_high_skipped", true, std::u16string(u"a") + char16_t(0xD800) + u"b", "ab"},
                      Utf8TextCase{"lone_low_skipped", true, std::u16string(u"a") + char16_t(0xDC00) + u"b", "ab"},
                      Utf8TextCase{"high_at_end_skipped", true, std::u16string(u"ab") + char16_t(0xDBFF), "ab"},
                      Utf8TextCase{"long_text_crosses_buffer", true, std::u16string(5000, u'\u4e2d'),
                                   [] {
                                     std::string s;
                                     for (int i = 0; i < 5000; ++i) s += "\xE4\xB8\xAD";
                                     return s;
                                   }()}),
    [](const auto& info) { return std::string(info.param.what); });

struct ConvertCase {
  const char* what;
  std::u16string source;
  size_t room;
  int flags;
  int result;
  size_t consumed;  // source units used
  std::string bytes;
};

void PrintTo(const ConvertCase& c, std::ostream* os) {
  *os << c.what;
}

class Utf16ToUtf8Codes : public ::testing::TestWithParam<ConvertCase> {};

TEST_P(Utf16ToUtf8Codes, ReturnsCodeAndStopsWhereItMust) {
  const ConvertCase& c = GetParam();
  std::vector<unsigned char> target(c.room + 1, 0xEE);  // one guard byte
  const char16_t* src = c.source.data();
  unsigned char* dst = target.data();
  EXPECT_EQ(Utf16ToUtf8(&src, c.source.data() + c.source.size(), &dst, target.data() + c.room, c.flags), c.result);
  EXPECT_EQ(static_cast<size_t>(src - c.source.data()), c.consumed);
  EXPECT_EQ(std::string(target.begin(), target.begin() + (dst - target.data())), c.bytes);
  EXPECT_EQ(target[c.room], 0xEE);
}

INSTANTIATE_TEST_SUITE_P(
    Table, Utf16ToUtf8Codes,
    ::testing::Values(
        ConvertCase{"ascii_to_four_bytes", u"A\u00e9\u4e2d\U0010FFFF", 16, kStrictConversion, 0, 5,
                    "A\xC3\xA9\xE4\xB8\xAD\xF4\x8F\xBF\xBF"},
        ConvertCase{"strict_high_then_letter", std::u16string{0xD800, 0x41}, 16, kStrictConversion, 3, 0, ""},
        ConvertCase{"lenient_high_then_letter", std::u16string{0xD800, 0x41}, 16, kLenientConversion, 0, 2,
                    "\xED\xA0\x80"
                    "A"},
        ConvertCase{"strict_lone_low", std::u16string{0x41, 0xDC00}, 16, kStrictConversion, 3, 1, "A"},
        ConvertCase{"lenient_lone_low", std::u16string{0xDC00}, 16, kLenientConversion, 0, 1, "\xED\xB0\x80"},
        ConvertCase{"high_at_end", std::u16string{0xD800}, 16, kStrictConversion, 1, 0, ""},
        ConvertCase{"high_at_end_lenient", std::u16string{0x41, 0xD800}, 16, kLenientConversion, 1, 1, "A"},
        ConvertCase{"no_room_for_three", u"\u4e2d", 2, kStrictConversion, 2, 0, ""},
        ConvertCase{"no_room_for_pair", u"a\U0001F600", 4, kStrictConversion, 2, 1, "a"},
        ConvertCase{"empty", u"", 0, kStrictConversion, 0, 0, ""}),
    [](const auto& info) { return std::string(info.param.what); });

TEST_F(MapFileWriterTest, CloseOfAClosedWriterDoesNothing) {
  CMapFileWriter w;
  EXPECT_TRUE(w.Close());
  ASSERT_TRUE(w.Open(Path()));
  w.WriteLine(0, "x");
  EXPECT_TRUE(w.Close());
  EXPECT_FALSE(w.IsOpen());
  EXPECT_EQ(w.File(), nullptr);
  EXPECT_TRUE(w.Close());
  EXPECT_EQ(Bytes(), "x\r\n");
}

TEST_F(MapFileWriterTest, WritingThroughAClosedWriterFailsSafely) {
  CMapFileWriter w;
  w.WriteLine(2, "lost");
  EXPECT_FALSE(WriteUtf8Text(u"lost", w.File()));
  EXPECT_TRUE(w.Failed());
  EXPECT_FALSE(w.Close());
  // After the tail closed a document, a write needs a new Open.
  ASSERT_TRUE(w.Open(Path()));
  EXPECT_FALSE(w.Failed());
  EXPECT_TRUE(w.WriteKmlTail());
  w.WriteLine(0, "after tail");
  EXPECT_FALSE(w.Close());
  EXPECT_EQ(Bytes(), "\t\t</Document>\r\n\t</kml>\r\n");
}

// Only a successful Close puts a document under its name: an abandoned one (a conversion that
// returned early, or failed) leaves the previous file and no temporary file.
TEST_F(MapFileWriterTest, OnlyCloseReplacesThePreviousDocument) {
  krvtest::WriteFile(Path(), "previous");
  {
    CMapFileWriter w;
    ASSERT_TRUE(w.Open(Path()));
    w.WriteLine(1, "abandoned");
    EXPECT_EQ(Bytes(), "previous");
  }
  EXPECT_EQ(Bytes(), "previous");
  CMapFileWriter w;
  ASSERT_TRUE(w.Open(Path()));
  w.WriteLine(1, "aborted");
  w.Abort();
  EXPECT_FALSE(w.IsOpen());
  EXPECT_FALSE(w.Close());
  EXPECT_EQ(Bytes(), "previous");
  EXPECT_EQ(krvtest::ListFiles(tmp.path()), std::vector<std::string>{"doc.kml"});
  ASSERT_TRUE(w.Open(Path()));
  w.WriteLine(1, "kept");
  EXPECT_TRUE(w.Close());
  EXPECT_EQ(Bytes(), "\tkept\r\n");
  EXPECT_EQ(krvtest::ListFiles(tmp.path()), std::vector<std::string>{"doc.kml"});
}

TEST_F(MapFileWriterTest, AFileThatCannotBeCreatedLeavesTheWriterClosed) {
  CMapFileWriter w;
  EXPECT_FALSE(w.Open((tmp / "missing" / "doc.kml").string()));
  EXPECT_FALSE(w.IsOpen());
  EXPECT_FALSE(w.OpenBinary(tmp.str()));  // a folder
  EXPECT_FALSE(w.IsOpen());
}

// /dev/full accepts the open and refuses every byte: the failure must reach Close, whether it
// happens in a write, a flush or the close itself.
TEST_F(MapFileWriterTest, AFailedWriteMakesCloseAndTheTailReportFailure) {
  CMapFileWriter w;
  ASSERT_TRUE(w.Open("/dev/full"));
  w.WriteLine(0, "short");
  EXPECT_FALSE(w.Close());

  ASSERT_TRUE(w.OpenBinary("/dev/full"));
  for (int i = 0; i < 100000; ++i) w.WriteLine(3, "a line long enough to pass the writer's buffer size");
  WriteUtf8Text(u"\u4e2d", w.File());
  EXPECT_FALSE(w.WriteKmlTail());
  EXPECT_FALSE(w.IsOpen());

  ASSERT_TRUE(w.Open(Path()));  // a new document starts clean
  w.WriteLine(0, "ok");
  EXPECT_TRUE(w.Close());
}
}  // namespace
