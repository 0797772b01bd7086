// A hand-given position written into a photo: exiftool reads back the hemispheres and the whole
// metres; the row shows the typed unit; a failed write leaves photo and row as they were.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "geotag/ManualPhotoTag.h"
#include "geotag/PhotoFixtures.h"
#include "support/TestSupport.h"

namespace {

namespace fs = std::filesystem;

// Runs exiftool with -n for plain numbers and -T for one tab-separated line. It reads latitude,
// its reference, longitude, its reference, altitude, its reference and datum in that order, and
// returns that first line, so each case's exif string follows the same order.
std::string ExifTool(const fs::path& photo) {
  const krvtest::ToolResult r = krvtest::RunTool({"exiftool", "-n", "-T", "-GPS:GPSLatitude", "-GPS:GPSLatitudeRef",
                                                  "-GPS:GPSLongitude", "-GPS:GPSLongitudeRef", "-GPS:GPSAltitude",
                                                  "-GPS:GPSAltitudeRef", "-GPS:GPSMapDatum", photo.string()});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  return r.out.substr(0, r.out.find('\n'));
}

PhotoRow RowOf(const fs::path& photo) {
  PhotoRow row;
  row.fileName = photo.filename().string();
  // The folder keeps a trailing slash so that the row's path is the folder plus the file name.
  row.folder = photo.parent_path().string() + "/";
  return row;
}

TEST(ManualPhotoTag, ExiftoolReadsTheTypedPositionAndTheRowShowsTheTypedUnit) {
  if (!krvtest::HaveTool("exiftool")) GTEST_SKIP() << "exiftool missing";
  struct Case {
    const char *lat, *lon;
    bool south, west;
    const char* alt;
    bool imperial;
    const char *exif, *latCell, *lonCell, *altCell;
  };
  // The imperial case types 100 ft, which goes into EXIF as 30 whole metres (100 × 0.3048 = 30.48,
  // truncated) while the cell still says "100 ft". A typed -5 m goes in as altitude 5 with
  // reference 1, below sea level.
  const Case cases[] = {
      {"33.5", "151.25", true, true, "12", false, "33.5\tS\t151.25\tW\t12\t0\tWGS-84", "33.5000000 S", "151.2500000 W",
       "12 m"},
      {"90", "180", false, false, "100", true, "90\tN\t180\tE\t30\t0\tWGS-84", "90.0000000 N", "180.0000000 E",
       "100 ft"},
      {"1", "2", false, false, "-5", false, "1\tN\t2\tE\t5\t1\tWGS-84", "1.0000000 N", "2.0000000 E", "-5 m"},
      // On the equator and the prime meridian the letter is the hemisphere chosen.
      {"0", "0", true, true, "0", false, "0\tS\t0\tW\t0\t0\tWGS-84", "0.0000000 S", "0.0000000 W", "0 m"},
      {"0.0", "0", true, false, "0", false, "0\tS\t0\tE\t0\t0\tWGS-84", "0.0000000 S", "0.0000000 E", "0 m"},
      {"0", "0.0000000", false, true, "0", false, "0\tN\t0\tW\t0\t0\tWGS-84", "0.0000000 N", "0.0000000 W", "0 m"},
  };
  krvtest::TempDir tmp;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.lat) + " / " + c.lon + " / " + c.alt);
    // Each case makes p.jpg afresh at the same path, so tags from the previous case cannot be read
    // back.
    const fs::path photo = tmp / "p.jpg";
    photofix::MakePhoto(photo);
    PhotoRow row = RowOf(photo);
    const ManualGeotag g = MakeManualGeotag(CheckTypedCoordinates(c.lat, c.lon), c.south, c.west, c.alt, c.imperial);
    ASSERT_EQ(TagPhotoByHand(row, g, false), GpsWriteResult::Ok);
    EXPECT_EQ(ExifTool(photo), c.exif);
    EXPECT_EQ(PhotoCellText(row, PHOTO_COL_LATITUDE, c.imperial), c.latCell);
    EXPECT_EQ(PhotoCellText(row, PHOTO_COL_LONGITUDE, c.imperial), c.lonCell);
    EXPECT_EQ(PhotoCellText(row, PHOTO_COL_ALTITUDE, c.imperial), c.altCell);
    EXPECT_EQ(PhotoCellText(row, PHOTO_COL_ALTITUDE, c.imperial), g.altitudeText);
    EXPECT_EQ(PhotoCellText(row, PHOTO_COL_DATUM, c.imperial), "WGS-84");
    EXPECT_EQ(PhotoCellText(row, PHOTO_COL_GEOTAG, c.imperial), "Y");
    // exiftool counts the terminating NUL in text items: one letter plus NUL is string[2], and
    // "WGS-84" plus NUL is string[7].
    EXPECT_EQ(photofix::ExifToolType(photo, "GPSLatitudeRef"), "string[2]");
    EXPECT_EQ(photofix::ExifToolType(photo, "GPSLongitudeRef"), "string[2]");
    EXPECT_EQ(photofix::ExifToolType(photo, "GPSMapDatum"), "string[7]");
  }
}

TEST(ManualPhotoTag, APhotoThatDoesNotReadBackAsWrittenKeepsItsRow) {
  krvtest::TempDir tmp;
  const fs::path photo = tmp / "p.jpg";
  // GpsTiff with 8 builds the block whose latitude and longitude share bytes. The longitude
  // written in place spoils the latitude, so the read-back no longer matches what was written.
  const std::string bytes = photofix::JpegWithSegment(photofix::ExifSegment(photofix::GpsTiff("", 8)));
  krvtest::WriteFile(photo, bytes);
  PhotoRow row = RowOf(photo);
  const ManualGeotag g = MakeManualGeotag(CheckTypedCoordinates("62.0734567", "121.5"), false, false, "30", false);
  EXPECT_EQ(TagPhotoByHand(row, g, true), GpsWriteResult::VerifyFailed);
  EXPECT_EQ(krvtest::ReadFile(photo), bytes);
  EXPECT_FALSE(row.Geotagged());
  // Only p.jpg remains, with no other file left beside the refused photo.
  EXPECT_EQ(krvtest::ListFiles(tmp.path()), std::vector<std::string>{"p.jpg"});
}

TEST(ManualPhotoTag, AFailedWriteLeavesPhotoAndRow) {
  krvtest::TempDir tmp;
  const fs::path photo = tmp / "p.jpg";
  photofix::MakePhoto(photo);
  const std::string original = krvtest::ReadFile(photo);
  PhotoRow row = RowOf(photo);
  const ManualGeotag g = MakeManualGeotag(CheckTypedCoordinates("10", "20"), false, false, "5", false);
  // The fault makes the rename that would replace the photo fail. It is cleared right after, so
  // later tests are not hit by it.
  SetPhotoRenameFault([] { return true; });
  EXPECT_EQ(TagPhotoByHand(row, g, true), GpsWriteResult::ReplaceFailed);
  SetPhotoRenameFault(nullptr);
  EXPECT_EQ(krvtest::ReadFile(photo), original);
  EXPECT_FALSE(row.Geotagged());
  // An untouched row's geotag cell reads "N".
  EXPECT_EQ(PhotoCellText(row, PHOTO_COL_GEOTAG, false), "N");
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(tmp.path())) names.push_back(e.path().filename().string());
  EXPECT_EQ(names, std::vector<std::string>{"p.jpg"});
}

// As a user of the program (a child as another user, the folder writable for that user): a
// read-only photo is not tagged, keeps its row and gets no backup.
TEST(ManualPhotoTag, APhotoItsUserMayNotWriteFailsAndKeepsItsRow) {
  krvtest::TempDir tmp;
  // The folder is opened to everyone so the other user could create files there, and only the
  // photo's own 0444 mode stands in the way.
  fs::permissions(tmp.path(), fs::perms::all);
  const fs::path photo = tmp / "p.jpg";
  photofix::MakePhoto(photo);
  chmod(photo.c_str(), 0444);
  const std::string original = krvtest::ReadFile(photo);
  const ManualGeotag g = MakeManualGeotag(CheckTypedCoordinates("10", "20"), false, false, "5", false);
  // The result, and 1 added where the row took the position.
  EXPECT_EQ(krvtest::RunAsOtherUser([&] {
              PhotoRow row = RowOf(photo);
              const GpsWriteResult r = TagPhotoByHand(row, g, true);
              return static_cast<int>(r) * 2 + (row.Geotagged() ? 1 : 0);
            }),
            static_cast<int>(GpsWriteResult::NotWritable) * 2);
  EXPECT_EQ(krvtest::ReadFile(photo), original);
  EXPECT_EQ(krvtest::ListFiles(tmp.path()), std::vector<std::string>{"p.jpg"});
}

}  // namespace
