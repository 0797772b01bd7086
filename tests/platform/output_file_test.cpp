/*
 * OutputFile gathers bytes in a buffer and hands them on about every megabyte, either to a
 * temporary file that takes the target's name only at a successful Close, or to a sink callback.
 * Text mode turns each bare LF into CRLF, keeps an existing CRLF and a lone CR, and pairs a CR
 * with an LF that begins the next write; Binary mode keeps bytes as given. A tee set after Open
 * sees the same bytes the file gets. A failure sticks through later writes and makes Close return
 * false, while a new Open starts over with no failure and no tee.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "platform/OutputFile.h"
#include "support/TestSupport.h"

namespace {

using krvtest::ReadFile;
using krvtest::TempDir;

TEST(OutputFile, TextModeEndsLinesWithCrLf) {
  TempDir tmp;
  const std::string path = (tmp / "t.txt").string();
  OutputFile out;
  ASSERT_TRUE(out.Open(path, OutputFile::Text));
  // Traced: "a\nb\r\nc" gives "a\r\nb\r\nc", the CRLF already there is not doubled, and the "\n"
  // written next ends that "c" line.
  out.Write("a\nb\r\nc");
  out.Write("\n");
  out.WriteLine("d");
  // The CR not followed by LF stays as it is, and only the LF after "cr" gains a CR.
  out.Write("lone\rcr\n");
  ASSERT_TRUE(out.Close());
  EXPECT_EQ(ReadFile(path), "a\r\nb\r\nc\r\nd\r\nlone\rcr\r\n");
}

TEST(OutputFile, BinaryModeKeepsBytes) {
  TempDir tmp;
  const std::string path = (tmp / "b.bin").string();
  OutputFile out;
  ASSERT_TRUE(out.Open(path, OutputFile::Binary));
  out.Write("a\nb");
  // In Binary mode WriteLine ends the line with a bare LF.
  out.WriteLine("c");
  const unsigned char raw[] = {0, 0xFF, '\n'};
  out.WriteBytes(raw, sizeof raw);
  ASSERT_TRUE(out.Close());
  // The length is given because the bytes hold a NUL, which would otherwise end the literal early.
  EXPECT_EQ(ReadFile(path), std::string("a\nbc\n\0\xFF\n", 8));
}

TEST(OutputFile, CrLfSplitAcrossWritesStaysOneLineEnd) {
  // The buffer is written out every megabyte; a CR that ends one write must still pair with the
  // LF that starts the next, wherever the flush falls.
  for (size_t fill : {size_t{10}, size_t{(1u << 20) - 1}, size_t{(1u << 20)}, size_t{(1u << 20) + 5}}) {
    TempDir tmp;
    const std::string path = (tmp / "x.txt").string();
    OutputFile out;
    ASSERT_TRUE(out.Open(path, OutputFile::Text));
    out.Write(std::string(fill, 'x') + "\r");
    out.Write("\nnext\n");
    ASSERT_TRUE(out.Close());
    const std::string got = ReadFile(path);
    ASSERT_GE(got.size(), fill);
    EXPECT_EQ(got.substr(0, fill), std::string(fill, 'x')) << fill;
    // A CR written twice would show here as "\r\r\n", and a lost one as "\n".
    EXPECT_EQ(got.substr(fill), "\r\nnext\r\n") << fill;
  }
}

// A sink (an archive entry) gets the same bytes a file would, in pieces; a refusing sink fails
// the writes that follow and the close.
TEST(OutputFile, ASinkGetsTheFileBytesAndItsRefusalSticks) {
  std::string got;
  size_t pieces = 0;
  OutputFile out;
  ASSERT_TRUE(out.OpenSink(
      [&](const char* data, size_t size) {
        got.append(data, size);
        ++pieces;
        return true;
      },
      OutputFile::Text));
  EXPECT_TRUE(out.IsOpen());
  // 48 pieces of 64 KiB make 3 MiB, so at least three megabyte flushes happen before Close, which
  // is what the pieces count checks.
  const std::string piece(64 << 10, 'x');
  for (int i = 0; i < 48; ++i) out.Write(piece);
  out.Write("\r");
  out.Write("\nend\n");
  ASSERT_TRUE(out.Close());
  EXPECT_FALSE(out.IsOpen());
  std::string expected;
  for (int i = 0; i < 48; ++i) expected += piece;
  EXPECT_EQ(got, expected + "\r\nend\r\n");
  EXPECT_GE(pieces, 3u) << "handed over as it goes, not at the end";

  int calls = 0;
  // The sink refuses its first call, because ++calls > 1 is false when calls is 1, so the first
  // flush of the 2 MiB write fails.
  ASSERT_TRUE(out.OpenSink([&](const char*, size_t) { return ++calls > 1; }, OutputFile::Binary));
  const std::string big(2u << 20, 'x');
  out.Write(big);
  EXPECT_TRUE(out.Failed());
  out.Write(big);
  EXPECT_FALSE(out.Close());
  // A single call shows that after the refusal nothing more is handed to the sink, not even at
  // Close.
  EXPECT_EQ(calls, 1);
}

// The tee sees exactly the bytes of the file (line ends translated, every piece including the
// last), and nothing of a file abandoned or opened again.
TEST(OutputFile, ATeeGetsExactlyTheFileBytes) {
  TempDir tmp;
  const std::string path = (tmp / "page.html").string();
  std::string teed;
  OutputFile out;
  ASSERT_TRUE(out.Open(path, OutputFile::Text));
  out.SetTee([&](const char* data, size_t size) { teed.append(data, size); });
  const std::string line(1000, 'y');
  // Each line becomes 1002 bytes with CRLF, about 3 MB in all, so the tee is checked across
  // several flushes and the final partial one.
  for (int i = 0; i < 3000; ++i) out.WriteLine(line);  // several flushes of 1 MiB
  out.Write("tail\n");
  ASSERT_TRUE(out.Close());
  EXPECT_EQ(teed, ReadFile(path));

  teed.clear();
  ASSERT_TRUE(out.Open(path, OutputFile::Text));
  // This Open sets no tee, so the earlier callback must not be kept from the last file.
  out.Write("not teed\n");
  ASSERT_TRUE(out.Close());
  EXPECT_EQ(teed, "") << "a reopened file keeps no tee";

  ASSERT_TRUE(out.Open(path, OutputFile::Text));
  out.SetTee([&](const char* data, size_t size) { teed.append(data, size); });
  out.Write("abandoned\n");
  // "abandoned\n" is smaller than a flush and still in the buffer, so Abort drops it before any
  // tee call.
  out.Abort();
  EXPECT_EQ(teed, "");
}

TEST(OutputFile, MissingFolderFailsToOpen) {
  TempDir tmp;
  OutputFile out;
  EXPECT_FALSE(out.Open((tmp / "no-such-folder" / "f.txt").string(), OutputFile::Text));
  out.Write("x");
  // The failed Open leaves the object failed, so the Write adds nothing and Close reports false.
  EXPECT_TRUE(out.Failed());
  EXPECT_FALSE(out.Close());
}

TEST(OutputFile, FullDiskIsReportedAtCloseOrWrite) {
  TempDir tmp;
  const std::string path = (tmp / "GPX_1.gpx").string();
  for (size_t size : {size_t{10}, size_t{3u << 20}}) {
    OutputFile out;
    krvtest::FileSizeLimit full(4);
    ASSERT_TRUE(out.Open(path, OutputFile::Text));
    // With a 4-byte limit, 10 bytes fail only when Close writes them out, while 3 MiB fail at a
    // flush during Write.
    out.Write(std::string(size, 'z'));
    out.WriteLine("end");
    EXPECT_FALSE(out.Close()) << size;
    EXPECT_TRUE(out.Failed());
    // Either way the temporary file is removed and no target appears, so the folder is empty.
    EXPECT_TRUE(krvtest::ListFiles(tmp.path()).empty()) << size;
  }
}

TEST(OutputFile, ReopenStartsClean) {
  TempDir tmp;
  OutputFile out;
  EXPECT_FALSE(out.Open((tmp / "missing" / "f").string(), OutputFile::Text));
  ASSERT_TRUE(out.Open((tmp / "f.txt").string(), OutputFile::Text));
  // A failed Open leaves no failure behind for the next Open.
  EXPECT_FALSE(out.Failed());
  out.WriteLine("ok");
  EXPECT_TRUE(out.Close());
  EXPECT_EQ(ReadFile(tmp / "f.txt"), "ok\r\n");
}

// The file takes its name only at a successful Close; until then, and after any failure, the
// previous file of that name is untouched and no temporary file stays behind.
TEST(OutputFile, OnlyASuccessfulCloseReplacesThePreviousFile) {
  TempDir tmp;
  const std::string path = (tmp / "GPX_1.gpx").string();
  krvtest::WriteFile(path, "previous good file");
  const std::string big(200000, 'n');
  // Each case's run returns true when its own checks hold; the first case does nothing, so the
  // destructor at the end of the scope is what is tested.
  struct Case {
    const char* what;
    bool (*run)(OutputFile& out, const std::string& big);
  };
  const Case cases[] = {
      {"abandoned by the destructor", [](OutputFile&, const std::string&) { return true; }},
      {"aborted",
       [](OutputFile& out, const std::string&) {
         out.Abort();
         return !out.Close();
       }},
      {"disk full in the middle",
       [](OutputFile& out, const std::string& bytes) {
         krvtest::FileSizeLimit limit(1000);
         out.Write(bytes);
         return !out.Close();
       }},
  };
  for (const Case& c : cases) {
    {
      OutputFile out;
      ASSERT_TRUE(out.Open(path, OutputFile::Text)) << c.what;
      out.Write("half");
      // While the file is open the old content is still readable, so writes go somewhere other
      // than the target.
      EXPECT_EQ(ReadFile(path), "previous good file") << c.what;
      EXPECT_TRUE(c.run(out, big)) << c.what;
    }
    EXPECT_EQ(ReadFile(path), "previous good file") << c.what;
    EXPECT_EQ(krvtest::ListFiles(tmp.path()), std::vector<std::string>{"GPX_1.gpx"}) << c.what;
  }
  OutputFile out;
  ASSERT_TRUE(out.Open(path, OutputFile::Text));
  out.Write("new");
  ASSERT_TRUE(out.Close());
  EXPECT_EQ(ReadFile(path), "new");
  EXPECT_EQ(krvtest::ListFiles(tmp.path()), std::vector<std::string>{"GPX_1.gpx"});
}

TEST(OutputFile, AFolderUnderTheNameIsNeverReplaced) {
  TempDir tmp;
  std::filesystem::create_directory(tmp / "GE_1.kml");
  OutputFile out;
  // Open refuses a folder at the target name and leaves it as it was, with nothing made beside it.
  EXPECT_FALSE(out.Open((tmp / "GE_1.kml").string(), OutputFile::Text));
  EXPECT_TRUE(std::filesystem::is_directory(tmp / "GE_1.kml"));
  EXPECT_EQ(krvtest::ListFiles(tmp.path()), std::vector<std::string>{"GE_1.kml"});
}

}  // namespace
