// A KMZ package takes its name only when it is finished: one that goes out of scope unfinished (an
// early return on the way) leaves the earlier archive of the name as it was, and nothing else.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mapwriter/KmzPackage.h"
#include "support/TestSupport.h"

namespace {

TEST(KmzPackage, AnUnfinishedPackageLeavesTheEarlierArchive) {
  krvtest::TempDir tmp;
  const std::string kmz = (tmp / "GE_1.kmz").string();
  krvtest::WriteFile(kmz, "the earlier archive");
  {
    KmzPackage package;
    ASSERT_TRUE(package.Open(kmz, "GE_1.kml", OutputFile::Text));
    package.Kml().WriteKmlHead("GE_1", false);
  }
  EXPECT_EQ(krvtest::ReadFile(kmz), "the earlier archive");
  EXPECT_EQ(krvtest::ListFiles(tmp.path()), std::vector<std::string>{"GE_1.kmz"});
}

}  // namespace
