/*
 * Tests the low-level contract of CMapFileWriter. It covers the bytes WriteLine gives in text and
 * binary mode, UTF-8 output without a byte order mark, repeated and failed Close, and the rule
 * that a document replaces the file at its path only when Close succeeds. Failures are forced with
 * a missing folder, /dev/full and a file size limit, and each must show up in the result of Close
 * or WriteKmlTail.
 */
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

// gtest then names a failing parameter by its what text and not by a dump of the struct's bytes.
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

// Text mode turns each embedded '\n' into CR LF, while binary mode leaves it. The indent puts tabs
// before the first line only. Percent signs pass through untouched, so the text is never used as a
// format string.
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
  w.WriteLine(0, "\u4e2d\u6587\u8def\u7dda");                          // Chinese
  w.WriteLine(0, "\u65e5\u672c\u8a9e\u30c8\u30e9\u30c3\u30af");        // Japanese
  w.WriteLine(0, "Stra\u00dfe \u00c4\u00d6\u00dc\u00e4\u00f6\u00fc");  // German
  ASSERT_TRUE(w.Close());
  EXPECT_EQ(Bytes(),
            "\xE4\xB8\xAD\xE6\x96\x87\xE8\xB7\xAF\xE7\xB7\x9A\r\n"
            "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\xE3\x83\x88\xE3\x83\xA9\xE3\x83\x83\xE3\x82\xAF\r\n"
            "Stra\xC3\x9F"
            "e \xC3\x84\xC3\x96\xC3\x9C\xC3\xA4\xC3\xB6\xC3\xBC\r\n");
}

TEST_F(MapFileWriterTest, CloseOfAClosedWriterDoesNothing) {
  CMapFileWriter w;
  // A writer never opened closes with true, and so does one already closed; File() is null once
  // closed.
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
  // A write with no open file sets Failed, so the next Close returns false; a later Open clears
  // the failure.
  w.WriteLine(2, "lost");
  EXPECT_TRUE(w.Failed());
  EXPECT_FALSE(w.Close());
  // After the tail closed a document, a write needs a new Open.
  ASSERT_TRUE(w.Open(Path()));
  EXPECT_FALSE(w.Failed());
  EXPECT_TRUE(w.WriteKmlTail());
  // The tail has already closed the writer, so this line is lost and Close reports it, while the
  // file keeps only the tail.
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
    // While writing, the path still shows the old content; the writer's bytes reach it only
    // through Close.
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
  // Neither the destroyed writer nor the aborted one left a temporary file beside doc.kml.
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

// A full disk accepts the open and refuses the bytes: the failure must reach Close, whether it
// happens in a write, a flush or the close itself. A device is no output at all.
TEST_F(MapFileWriterTest, AFailedWriteMakesCloseAndTheTailReportFailure) {
  CMapFileWriter w;
  EXPECT_FALSE(w.Open("/dev/full"));
  {
    // With a 4-byte limit, "short\r\n" (7 bytes) cannot be stored, and Close must report it.
    krvtest::FileSizeLimit full(4);
    ASSERT_TRUE(w.Open(Path()));
    w.WriteLine(0, "short");
    EXPECT_FALSE(w.Close());

    ASSERT_TRUE(w.OpenBinary(Path()));
    // 100000 lines go far past the limit and any buffer, so the failure happens during the writes
    // themselves. WriteKmlTail still closes and returns false.
    for (int i = 0; i < 100000; ++i) w.WriteLine(3, "a line long enough to pass the writer's buffer size");
    EXPECT_FALSE(w.WriteKmlTail());
    EXPECT_FALSE(w.IsOpen());
  }

  // The size limit ended with its scope, and the new Open starts without the earlier failure.
  ASSERT_TRUE(w.Open(Path()));  // a new document starts clean
  w.WriteLine(0, "ok");
  EXPECT_TRUE(w.Close());
}
}  // namespace
