#include <gtest/gtest.h>
#include <unzip.h>
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "platform/ZipWriter.h"
#include "support/TestSupport.h"

namespace {
namespace fs = std::filesystem;
using krvtest::ListFiles;
using krvtest::ReadFile;
using krvtest::RunTool;
using krvtest::WriteFile;

struct CentralEntry {
  std::string name;
  unsigned flags = 0;
  unsigned method = 0;
  uint32_t compressedSize = 0;
};

unsigned U16(const std::string& b, size_t at) {
  return static_cast<unsigned char>(b[at]) | static_cast<unsigned char>(b[at + 1]) << 8;
}
uint32_t U32(const std::string& b, size_t at) {
  return U16(b, at) | static_cast<uint32_t>(U16(b, at + 2)) << 16;
}

// The central directory as the archive holds it, read straight from the bytes.
std::vector<CentralEntry> CentralDirectory(const std::string& bytes) {
  std::vector<CentralEntry> entries;
  for (size_t at = bytes.find("PK\x01\x02"); at != std::string::npos; at = bytes.find("PK\x01\x02", at + 4)) {
    if (at + 46 > bytes.size()) break;
    CentralEntry e;
    e.flags = U16(bytes, at + 8);
    e.method = U16(bytes, at + 10);
    e.compressedSize = U32(bytes, at + 20);
    e.name = bytes.substr(at + 46, U16(bytes, at + 28));
    entries.push_back(e);
  }
  return entries;
}

class ZipWriterTest : public krvtest::CoreTest {};

TEST_F(ZipWriterTest, DeflatesTextStoresPicturesAndMarksUtf8Names) {
  std::string kml;
  for (int i = 0; i < 2000; ++i) kml += "\t\t\t<coordinates>121.5,25.0,10</coordinates>\r\n";
  const std::string jpg = "\xFF\xD8\xFF\xE0 not really a picture";
  WriteFile(tmp / "doc.kml", kml);
  WriteFile(tmp / "p.JPG", jpg);
  WriteFile(tmp / "u.kml", "x");
  const std::string archive = (tmp / "out.kmz").string();

  ZipWriter zip;
  ASSERT_TRUE(zip.Create(archive));
  EXPECT_TRUE(zip.AddFile((tmp / "doc.kml").string(), "doc.kml"));
  EXPECT_TRUE(zip.AddFile((tmp / "p.JPG").string(), "files/p.JPG"));
  EXPECT_TRUE(zip.AddFile((tmp / "u.kml").string(), "\xE8\xB7\xAF\xE7\xB7\x9A.kml"));
  EXPECT_TRUE(zip.Close());
  EXPECT_FALSE(zip.IsOpen());

  const std::vector<CentralEntry> dir = CentralDirectory(ReadFile(archive));
  ASSERT_EQ(dir.size(), 3u);
  EXPECT_EQ(dir[0].name, "doc.kml");
  EXPECT_EQ(dir[0].method, 8u);
  EXPECT_EQ(dir[0].flags & 0x800, 0u);
  EXPECT_EQ(dir[1].method, 0u);
  EXPECT_EQ(dir[2].name, "\xE8\xB7\xAF\xE7\xB7\x9A.kml");
  EXPECT_EQ(dir[2].flags & 0x800, 0x800u);

  const krvtest::ToolResult test = RunTool({"unzip", "-tq", archive});
  EXPECT_EQ(test.exitCode, 0) << test.out << test.err;
  const krvtest::ToolResult verbose = RunTool({"unzip", "-v", archive});
  EXPECT_NE(verbose.out.find("Defl:X"), std::string::npos) << verbose.out;  // level 8 or 9
  EXPECT_NE(verbose.out.find("Stored"), std::string::npos) << verbose.out;
  EXPECT_EQ(RunTool({"unzip", "-p", archive, "doc.kml"}).out, kml);
  EXPECT_EQ(RunTool({"unzip", "-p", archive, "files/p.JPG"}).out, jpg);
}

TEST_F(ZipWriterTest, AnArchiveReplacesAnOlderOneOfTheSameName) {
  WriteFile(tmp / "a.txt", "new");
  WriteFile(tmp / "out.zip", "old junk that is not an archive");
  ZipWriter zip;
  ASSERT_TRUE(zip.Create((tmp / "out.zip").string()));
  ASSERT_TRUE(zip.AddFile((tmp / "a.txt").string(), "a.txt"));
  ASSERT_TRUE(zip.Close());
  EXPECT_EQ(RunTool({"unzip", "-p", (tmp / "out.zip").string(), "a.txt"}).out, "new");
}

TEST_F(ZipWriterTest, AMissingSourceFailsTheArchiveAndRemovesIt) {
  WriteFile(tmp / "a.txt", "a");
  const std::string archive = (tmp / "out.zip").string();
  ZipWriter zip;
  ASSERT_TRUE(zip.Create(archive));
  EXPECT_TRUE(zip.AddFile((tmp / "a.txt").string(), "a.txt"));
  EXPECT_FALSE(zip.AddFile((tmp / "gone.txt").string(), "gone.txt"));
  EXPECT_FALSE(zip.AddFile((tmp / "a.txt").string(), "again.txt"));  // the failure sticks
  EXPECT_TRUE(zip.Failed());
  EXPECT_FALSE(zip.Close());
  EXPECT_FALSE(fs::exists(archive));
}

TEST_F(ZipWriterTest, AFolderIsNoSourceFile) {
  ZipWriter zip;
  ASSERT_TRUE(zip.Create((tmp / "out.zip").string()));
  EXPECT_FALSE(zip.AddFile(tmp.str(), "dir"));
  EXPECT_FALSE(zip.Close());
}

TEST_F(ZipWriterTest, AnArchiveThatCannotBeCreatedFailsEveryStep) {
  fs::create_directory(tmp / "taken.kmz");
  WriteFile(tmp / "a.txt", "a");
  ZipWriter zip;
  EXPECT_FALSE(zip.Create((tmp / "taken.kmz").string()));
  EXPECT_FALSE(zip.AddFile((tmp / "a.txt").string(), "a.txt"));
  EXPECT_FALSE(zip.Close());
  EXPECT_TRUE(fs::is_directory(tmp / "taken.kmz"));  // nothing of the caller's is removed
  EXPECT_FALSE(zip.Create((tmp / "no" / "such" / "dir.zip").string()));
}

// A full disk: the archive opens, but its bytes never land; an archive an earlier export left
// under the same name stays as it was.
TEST_F(ZipWriterTest, AFullDiskMakesCloseFailAndKeepsTheEarlierArchive) {
  std::mt19937 random(7);  // bytes that do not compress, so the archive outgrows the limit
  std::string big(3 << 20, '\0');
  for (char& c : big) c = static_cast<char>(random());
  WriteFile(tmp / "big.bin", big);
  WriteFile(tmp / "a.txt", "earlier");
  const std::string archive = (tmp / "full.zip").string();
  {
    ZipWriter zip;
    ASSERT_TRUE(zip.Create(archive));
    ASSERT_TRUE(zip.AddFile((tmp / "a.txt").string(), "a.txt"));
    ASSERT_TRUE(zip.Close());
  }
  const std::string earlier = ReadFile(archive);
  {
    krvtest::FileSizeLimit limit(1 << 20);
    ZipWriter zip;
    ASSERT_TRUE(zip.Create(archive));
    zip.AddFile((tmp / "big.bin").string(), "big.bin");
    EXPECT_FALSE(zip.Close());
  }
  EXPECT_EQ(ReadFile(archive), earlier);
  EXPECT_EQ(ListFiles(tmp.path()).size(), 3u) << "no temporary file is left";
}

// Entry data made on the fly, so the large cases need no fixture: random bytes (nothing to
// compress) or text whose repeats straddle every block border (a lost dictionary shows as a
// size jump and a wrong back-reference as wrong content).
class EntryData {
 public:
  EntryData(uint64_t size, bool compressible) : m_left(size), m_compressible(compressible) {}
  // The next piece (at most `max` bytes); empty at the end.
  std::string_view Next(size_t max) {
    const size_t n = static_cast<size_t>(std::min<uint64_t>(max, m_left));
    m_buffer.resize(n);
    for (size_t i = 0; i < n; ++i) m_buffer[i] = Byte();
    m_left -= n;
    return m_buffer;
  }
  std::string All() {
    std::string all;
    for (std::string_view piece = Next(1 << 20); !piece.empty(); piece = Next(1 << 20)) all += piece;
    return all;
  }

 private:
  char Byte() {
    ++m_at;
    if (!m_compressible) {
      m_state ^= m_state << 13;
      m_state ^= m_state >> 7;
      m_state ^= m_state << 17;
      return static_cast<char>(m_state >> 24);
    }
    static constexpr std::string_view kLine = "\t\t\t\t\t\t121.5123456,25.0123456,";
    const uint64_t line = m_at / 40;
    const size_t col = static_cast<size_t>(m_at % 40);
    if (col < kLine.size()) return kLine[col];
    if (col == 39) return '\n';
    return static_cast<char>('0' + (line * 7 + col) % 10);
  }
  uint64_t m_left;
  bool m_compressible;
  uint64_t m_at = 0;
  uint64_t m_state = 88172645463325252ULL;
  std::string m_buffer;
};

// Reads the archive's only entry back with the library's own reader, compared piece by piece
// against the data made again; "" when all matches.
std::string CompareOnlyEntry(const std::string& archive, const std::string& name, EntryData expected) {
  unzFile z = unzOpen64(archive.c_str());
  if (!z) return "archive does not open";
  std::string problem;
  if (unzLocateFile(z, name.c_str(), 1) != UNZ_OK || unzOpenCurrentFile(z) != UNZ_OK) problem = "no entry " + name;
  std::vector<char> buffer(1 << 20);
  uint64_t at = 0;
  while (problem.empty()) {
    const int n = unzReadCurrentFile(z, buffer.data(), static_cast<unsigned>(buffer.size()));
    if (n < 0) problem = "read error " + std::to_string(n);
    if (n <= 0) break;
    if (expected.Next(static_cast<size_t>(n)) != std::string_view(buffer.data(), static_cast<size_t>(n)))
      problem = "content differs in the piece at " + std::to_string(at);
    at += static_cast<uint64_t>(n);
  }
  if (problem.empty() && !expected.Next(1).empty()) problem = "entry ends early at " + std::to_string(at);
  // The CRC check happens here, when the entry was read to its end.
  if (unzCloseCurrentFile(z) != UNZ_OK && problem.empty()) problem = "CRC mismatch";
  unzClose(z);
  return problem;
}

// Streams one entry of the given data in uneven pieces.
bool WriteStreamed(ZipWriter& zip, const std::string& name, EntryData data) {
  bool ok = zip.BeginEntry(name);
  size_t piece = 1000;
  for (std::string_view p = data.Next(piece); !p.empty(); p = data.Next(piece)) {
    ok = zip.WriteEntry(p.data(), p.size()) && ok;
    piece = piece * 3 % 1000003 + 1;  // pieces from 1 byte to about 1 MiB
  }
  return zip.EndEntry() && ok;
}

TEST_F(ZipWriterTest, StreamedEntriesOfEverySizeRoundTrip) {
  constexpr uint64_t kBlock = ParallelDeflater::kDefaultBlockSize;
  struct Case {
    uint64_t size;
    bool compressible;
    unsigned threads;
  };
  const Case cases[] = {
      {0, true, 0},
      {1, true, 0},
      {kBlock, false, 0},
      {kBlock + 1, true, 0},
      {kBlock + 1, false, 1},
      {3 * kBlock - 1, true, 2},
      {300ULL << 20, false, 0},
      {300ULL << 20, true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.size) + (c.compressible ? " compressible" : " random") + ", threads " +
                 std::to_string(c.threads));
    const std::string archive = (tmp / "streamed.zip").string();
    ZipWriter zip(c.threads);
    ASSERT_TRUE(zip.Create(archive));
    EXPECT_TRUE(WriteStreamed(zip, "data.txt", EntryData(c.size, c.compressible)));
    ASSERT_TRUE(zip.Close());
    const krvtest::ToolResult test = RunTool({"unzip", "-tq", archive});
    EXPECT_EQ(test.exitCode, 0) << test.out << test.err;
    EXPECT_EQ(CompareOnlyEntry(archive, "data.txt", EntryData(c.size, c.compressible)), "");
    if (c.size > 0 && c.size < (1 << 20)) {
      EXPECT_EQ(RunTool({"unzip", "-p", archive, "data.txt"}).out, EntryData(c.size, c.compressible).All());
    }
    if (c.compressible && c.size >= (100 << 20)) {
      EXPECT_LT(fs::file_size(archive), c.size / 20) << "the dictionary carries the repeats across blocks";
    }
  }
}

// Blocks compressed apart, each primed with the 32 KiB before it, cost next to nothing against
// one level-8 pass over the whole text.
TEST_F(ZipWriterTest, ParallelBlocksStayWithinOnePercentOfOneStream) {
  std::string text;
  for (long long i = 0; i < 60000; ++i) {
    text += "\t\t\t\t\t\t";
    text += std::to_string(121.0 + (i * 7919 % 100000) * 1e-7).substr(0, 11);
    text += ',';
    text += std::to_string(25.0 + (i * 104729 % 100000) * 1e-7).substr(0, 10);
    text += ',';
    text += std::to_string(i % 500);
    text += '\n';
  }
  WriteFile(tmp / "doc.kml", text);
  ZipWriter zip;
  ASSERT_TRUE(zip.Create((tmp / "doc.kmz").string()));
  ASSERT_TRUE(zip.AddFile((tmp / "doc.kml").string(), "doc.kml"));
  ASSERT_TRUE(zip.Close());

  z_stream zs{};
  ASSERT_EQ(deflateInit2(&zs, 8, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY), Z_OK);
  std::vector<unsigned char> out(deflateBound(&zs, static_cast<uLong>(text.size())));
  zs.next_in = reinterpret_cast<unsigned char*>(text.data());
  zs.avail_in = static_cast<uInt>(text.size());
  zs.next_out = out.data();
  zs.avail_out = static_cast<uInt>(out.size());
  ASSERT_EQ(deflate(&zs, Z_FINISH), Z_STREAM_END);
  const double single = static_cast<double>(zs.total_out);
  deflateEnd(&zs);
  const double archiveOverhead = 30 + 46 + 2 * 7 + 22;  // headers, names, end record
  EXPECT_LT(static_cast<double>(fs::file_size(tmp / "doc.kmz")) - archiveOverhead, single * 1.01);
  EXPECT_EQ(RunTool({"unzip", "-p", (tmp / "doc.kmz").string(), "doc.kml"}).out, text);
}

// A worker that fails on any block (the first, one in the middle, the last) fails the whole
// archive: Close says so, no temporary file stays, and the archive an earlier run left is kept.
TEST_F(ZipWriterTest, AFailedWorkerFailsTheArchiveAndKeepsTheEarlierOne) {
  const std::string archive = (tmp / "out.kmz").string();
  WriteFile(tmp / "a.txt", "earlier");
  {
    ZipWriter zip;
    ASSERT_TRUE(zip.Create(archive));
    ASSERT_TRUE(zip.AddFile((tmp / "a.txt").string(), "a.txt"));
    ASSERT_TRUE(zip.Close());
  }
  const std::string earlier = ReadFile(archive);
  constexpr uint64_t kSize = 40 * ParallelDeflater::kDefaultBlockSize + 5;  // blocks 0..40
  for (uint64_t failing : {0u, 17u, 40u}) {
    SCOPED_TRACE("failing block " + std::to_string(failing));
    ZipWriter zip(3);
    zip.SetFaultHookForTest([failing](uint64_t block) { return block == failing; });
    ASSERT_TRUE(zip.Create(archive));
    WriteStreamed(zip, "doc.kml", EntryData(kSize, true));
    EXPECT_TRUE(zip.Failed());
    EXPECT_FALSE(zip.AddFile((tmp / "a.txt").string(), "later.txt"));
    EXPECT_FALSE(zip.Close());
    EXPECT_EQ(ReadFile(archive), earlier);
    EXPECT_EQ(ListFiles(tmp.path()).size(), 2u) << "no temporary file is left";
  }
}

// A file and its framed copy share one compressed stream: the copy is the file's blocks with the
// head and tail in stored blocks around them, and every reader sees both entries whole.
TEST_F(ZipWriterTest, AFramedCopySharesTheFilesCompressedStream) {
  constexpr uint64_t kBlock = ParallelDeflater::kDefaultBlockSize;
  struct Case {
    uint64_t size;
    bool compressible;
    unsigned threads;
    size_t headSize, tailSize;
  };
  const Case cases[] = {
      {0, true, 0, 20, 6},
      {1, true, 1, 20, 6},
      {kBlock, false, 2, 20, 6},
      {3 * kBlock + 7, true, 0, 0, 0},
      {3 * kBlock + 7, true, 3, 70000, 65535},
      {5 * kBlock, false, 0, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.size) + (c.compressible ? " compressible" : " random") + ", threads " +
                 std::to_string(c.threads) + ", head " + std::to_string(c.headSize) + ", tail " +
                 std::to_string(c.tailSize));
    const std::string file = EntryData(c.size, c.compressible).All();
    WriteFile(tmp / "d.xml", file);
    std::string head(c.headSize, 'h'), tail(c.tailSize, 't');
    if (!head.empty()) head.front() = '<';
    if (!tail.empty()) tail.back() = '\n';
    const std::string archive = (tmp / "pair.zip").string();
    ZipWriter zip(c.threads);
    ASSERT_TRUE(zip.Create(archive));
    EXPECT_TRUE(zip.AddFileWithFramedCopy((tmp / "d.xml").string(), "d.xml", "d.xml.js", head, tail));
    EXPECT_TRUE(zip.AddFile((tmp / "d.xml").string(), "after.xml"));  // the archive goes on as usual
    ASSERT_TRUE(zip.Close());
    const krvtest::ToolResult test = RunTool({"unzip", "-tq", archive});
    EXPECT_EQ(test.exitCode, 0) << test.out << test.err;
    EXPECT_EQ(RunTool({"unzip", "-p", archive, "d.xml"}).out, file);
    EXPECT_EQ(RunTool({"unzip", "-p", archive, "d.xml.js"}).out, head + file + tail);
    EXPECT_EQ(RunTool({"unzip", "-p", archive, "after.xml"}).out, file);

    const std::vector<CentralEntry> dir = CentralDirectory(ReadFile(archive));
    ASSERT_EQ(dir.size(), 3u);
    EXPECT_EQ(dir[1].name, "d.xml.js");
    EXPECT_EQ(dir[1].method, 8u);
    // The file's stream ends in a 2-byte empty final block; the copy has the same blocks and a
    // stored block of 5 header bytes per 65535 bytes of head and of tail (at least one for the tail).
    auto stored = [](size_t n, bool atLeastOne) {
      return n == 0 ? (atLeastOne ? 5 : 0) : n + 5 * ((n + 65534) / 65535);
    };
    EXPECT_EQ(dir[1].compressedSize,
              dir[0].compressedSize - 2 + stored(head.size(), false) + stored(tail.size(), true));
  }
}

TEST_F(ZipWriterTest, AFramedCopyNeedsADeflatedNameAndASourceFile) {
  WriteFile(tmp / "d.xml", "<params/>");
  for (const auto& [source, copy] : {std::pair<std::string, std::string>{"d.xml", "d.jpg"}, {"gone.xml", "d.xml.js"}}) {
    SCOPED_TRACE(source + " " + copy);
    ZipWriter zip;
    ASSERT_TRUE(zip.Create((tmp / "pair.zip").string()));
    EXPECT_FALSE(zip.AddFileWithFramedCopy((tmp / source).string(), "d.xml", copy, "a", "b"));
    EXPECT_FALSE(zip.Close());
    EXPECT_FALSE(fs::exists(tmp / "pair.zip"));
  }
}

TEST(ZipNames, AlreadyCompressedSuffixesAreStored) {
  struct Case {
    const char* name;
    bool stored;
  };
  const Case cases[] = {{"a.jpg", true},    {"A.JPEG", true}, {"x.png", true}, {"GE_1.kmz", true},
                        {"page.zip", true}, {"m.gif", true},  {"v.avi", true}, {"doc.kml", false},
                        {"a.shp", false},   {"a.dbf", false}, {"jpg", false},  {"a.jpg.txt", false},
                        {"", false}};
  for (const Case& c : cases) EXPECT_EQ(IsAlreadyCompressedName(c.name), c.stored) << c.name;
}
}  // namespace
