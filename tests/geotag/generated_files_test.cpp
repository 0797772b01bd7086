// Which files of the work folder the geotagging window lists as its outputs, and the list rows
// turned into the items the outputs read.
#include <gtest/gtest.h>

#include <filesystem>

#include "geotag/GeneratedFiles.h"
#include "geotag/PhotoItemRows.h"
#include "mapwriter/PageFiles.h"
#include "support/TestSupport.h"

namespace {

// Each name carries whether it should count under the KMZ pattern and under the HTML pattern. The
// cases require the exact upper-case prefix, a digit run after Photo or URL, exactly fourteen
// digits after PTGM_ or PTGE_ (with a "_2" suffix allowed on the KMZ form) and the exact
// extension. PGE_ names count only as KMZ and PGM_ names only as HTML.
TEST(GeneratedFiles, OnlyTheProgramsOwnNameFormsAreListed) {
  const struct {
    const char* name;
    bool kmz, html;
  } kCases[] = {
      {"PGE_Photo3.kmz", true, false},
      {"PGE_URL12.kmz", true, false},
      {"PTGE_20130325102030.kmz", true, false},
      {"PTGE_20130325102030_2.kmz", true, false},
      {"PGM_Photo3.html", false, true},
      {"PTGM_20130325102030.html", false, true},
      {"Plan.html", false, false},
      {"Photos.kmz", false, false},
      {"PGM_Photo.html", false, false},
      {"PGM_Photo3.htm", false, false},
      {"pgm_photo3.html", false, false},
      {"PTGM_2013032510203.html", false, false},
      {"PTGM_20130325102030x.html", false, false},
      {"PGM_Photo3.zip", false, false},
      {"PTGE_20130325102030.kml", false, false},
      {"PGE_Photo3.html", false, false},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(IsGeneratedFileName(c.name, "P*.kmz"), c.kmz) << c.name;
    EXPECT_EQ(IsGeneratedFileName(c.name, "P*.html"), c.html) << c.name;
  }
  // The archive name keeps the page's stem and swaps ".html" for ".zip".
  EXPECT_EQ(PageArchiveName("PGM_Photo3.html"), "PGM_Photo3.zip");
}

TEST(GeneratedFiles, ListingIsSortedAndSaysWhetherAnythingMatched) {
  krvtest::TempDir dir;
  for (const char* f : {"PTGM_20130325102030.html", "PGM_URL2.html", "Plan.html", "PGE_Photo1.kmz"})
    krvtest::WriteFile(dir / f, "x");
  std::filesystem::create_directory(dir / "PGM_Photo9.html");  // a folder is no output
  // Only regular files count, so the folder named like a page is skipped, and Plan.html does not
  // fit any name form. The names come back sorted, so PGM_URL2 precedes PTGM_ because G sorts
  // before T.
  GeneratedListing l = ListGeneratedFiles(dir.str(), "P*.html");
  EXPECT_TRUE(l.ok);
  EXPECT_EQ(l.names, (std::vector<std::string>{"PGM_URL2.html", "PTGM_20130325102030.html"}));
  l = ListGeneratedFiles(dir.str(), "P*.kmz");
  EXPECT_EQ(l.names, std::vector<std::string>{"PGE_Photo1.kmz"});
  std::filesystem::remove(dir / "PGE_Photo1.kmz");
  // ok is false both for an existing folder with no match and for a folder that does not exist.
  EXPECT_FALSE(ListGeneratedFiles(dir.str(), "P*.kmz").ok);
  EXPECT_FALSE(ListGeneratedFiles(dir.str() + "/missing", "P*.kmz").ok);
}

TEST(PhotoItemRows, RowsBecomeSignedItemsInMetres) {
  PhotoRow p;
  p.fileName = "a.jpg";
  p.folder = "/p/";
  p.SetGpsFix(-25.5, -121.25, 123.4);
  p.pixelWidth = 4000;
  p.pixelHeight = -1;
  // The pixel height of -1 comes out as 0, and Path() joins the folder, which ends in a slash,
  // with the file name.
  const PhotoItem item = PhotoItemOf(p, 3);
  EXPECT_TRUE(item.Qualifies());
  EXPECT_DOUBLE_EQ(item.latitude, -25.5);
  EXPECT_DOUBLE_EQ(item.longitude, -121.25);
  EXPECT_DOUBLE_EQ(item.altitudeM, 123.4);
  EXPECT_EQ(item.width, 4000);
  EXPECT_EQ(item.height, 0);
  EXPECT_EQ(item.Path(), "/p/a.jpg");
  // A default row has no GPS fix, so its item is not placed.
  EXPECT_FALSE(PhotoItemOf(PhotoRow{}, 0).placed);

  UrlRow u = MakeUrlRow("https://v/", UrlLinkType::Video);
  EXPECT_FALSE(UrlItemOf(u, 0).placed);
  // The hemisphere letter after the number sets the sign, so "25.0330000 S" reads as -25.033. Both
  // texts and a geoTag of "Y" are set here before the item is expected to be placed.
  u.latitude = "25.0330000 S";
  u.longitude = "121.5654000 W";
  u.geoTag = "Y";
  const PhotoItem url = UrlItemOf(u, 1);
  EXPECT_TRUE(url.placed);
  EXPECT_EQ(url.kind, PhotoItemKind::UrlVideo);
  EXPECT_DOUBLE_EQ(url.latitude, -25.033);
  EXPECT_DOUBLE_EQ(url.longitude, -121.5654);
  EXPECT_EQ(url.listIndex, 1);
  u.latitude = "";
  EXPECT_FALSE(UrlItemOf(u, 1).placed) << "positioned without a position text";
}

}  // namespace
