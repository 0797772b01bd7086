#include <gtest/gtest.h>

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
};

unsigned U16(const std::string& b, size_t at) {
  return static_cast<unsigned char>(b[at]) | static_cast<unsigned char>(b[at + 1]) << 8;
}

// The central directory as the archive holds it, read straight from the bytes.
std::vector<CentralEntry> CentralDirectory(const std::string& bytes) {
  std::vector<CentralEntry> entries;
  for (size_t at = bytes.find("PK\x01\x02"); at != std::string::npos; at = bytes.find("PK\x01\x02", at + 4)) {
    if (at + 46 > bytes.size()) break;
    CentralEntry e;
    e.flags = U16(bytes, at + 8);
    e.method = U16(bytes, at + 10);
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
