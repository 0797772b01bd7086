// The archive beside a map page, named from the page's name or its path: a point in a folder's
// name is no extension of the page.
#include <gtest/gtest.h>

#include "mapwriter/PageFiles.h"

namespace {

TEST(PageFiles, ArchiveReplacesOnlyThePagesOwnExtension) {
  const struct {
    const char* page;
    const char* archive;
  } kCases[] = {
      {"GM_20130325102030.html", "GM_20130325102030.zip"},
      {"VE_20130325102030.htm", "VE_20130325102030.zip"},
      {"PGM_Photo3.html", "PGM_Photo3.zip"},
      {"/out/PTGM_20130325102030.html", "/out/PTGM_20130325102030.zip"},
      {"/home/u/maps.2013/PGM_URL2.html", "/home/u/maps.2013/PGM_URL2.zip"},
      {"/home/u/maps.2013/page", "/home/u/maps.2013/page.zip"},
      {"page", "page.zip"},
  };
  for (const auto& c : kCases) EXPECT_EQ(PageArchiveName(c.page), c.archive) << c.page;
}

}  // namespace
