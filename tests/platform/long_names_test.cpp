// Names as long as a file system holds (255 bytes): every writer's temporary file has a short
// name of its own beside the target, so such a name can be written, and the start-up sweep still
// knows a temporary file of it for the program's own.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "each_writer.h"
#include "platform/AtomicFile.h"
#include "support/TestSupport.h"

namespace {

namespace fs = std::filesystem;

// `bytes` long, of three-byte characters (and ASCII to fill) before `ending`.
std::string NameOfBytes(size_t bytes, const std::string& ending, bool wide) {
  std::string name;
  while (name.size() + ending.size() + (wide ? 3 : 1) <= bytes) name += wide ? "\xE7\x85\xA7" : "a";  // 照
  while (name.size() + ending.size() < bytes) name += "b";
  return name + ending;
}

TEST(LongNames, EveryWriterWritesANameOfAsManyBytesAsTheFileSystemHolds) {
  for (const bool wide : {false, true}) {
    const std::string name = NameOfBytes(255, ".gpx", wide);
    ASSERT_EQ(name.size(), 255u);
    for (const Writer writer : kEveryWriter) {
      SCOPED_TRACE(std::string(NameOf(writer)) + (wide ? ", wide characters" : ", ASCII"));
      krvtest::TempDir dir;
      krvtest::WriteFile(dir / "source", "new");
      EXPECT_EQ(Write(writer, (dir / name).string(), (dir / "source").string()), 0);
      if (writer != Writer::Zip) {
        EXPECT_EQ(krvtest::ReadFile(dir / name), "new");
      } else {
        EXPECT_TRUE(fs::is_regular_file(dir / name));
      }
      for (const std::string& left : krvtest::ListFiles(dir.path())) EXPECT_FALSE(IsOwnTempName(left)) << left;
      // And again over the file now there.
      EXPECT_EQ(Write(writer, (dir / name).string(), (dir / "source").string()), 0);
    }
  }
}

// The stem a temporary name carries is whole characters of the target's name; the name is one
// the sweep takes, nested (a staged file's writer beside it) too, and a kill's leftover of a long
// name goes with the start-up sweep.
TEST(LongNames, TemporaryNamesAreShortAndKnownAsTheProgramsOwn) {
  const std::string wide = NameOfBytes(253, ".jpg", true);
  const std::string temp = OwnTempName(wide, 4194304, 4294967295u, 0xffffffffu);
  // With the writer's marks: a start time of ten digits more would still leave room.
  EXPECT_LE(temp.size(), 110u);
  EXPECT_TRUE(IsOwnTempName(temp)) << temp;
  const std::string stem(OwnTempStem(wide));
  EXPECT_LE(stem.size(), kOwnTempStemBytes);
  EXPECT_EQ(stem.size() % 3, 0u) << "cut inside a character";
  EXPECT_EQ(wide.compare(0, stem.size(), stem), 0);
  EXPECT_TRUE(IsOwnTempName(OwnTempName(temp, 1, 2, 3)));
  EXPECT_EQ(OwnTempStem("GPX_1.gpx"), "GPX_1.gpx");

  krvtest::TempDir dir;
  const std::string stale = OwnTempName(wide, 999999999, 3, 0x0badf00d);
  krvtest::WriteFile(dir / stale, "half a photo");
  krvtest::WriteFile(dir / wide, "the photo");
  EXPECT_EQ(RemoveStaleTempFiles(dir.path().string()), 1);
  EXPECT_EQ(krvtest::ListFiles(dir.path()), std::vector<std::string>{wide});
}

}  // namespace
