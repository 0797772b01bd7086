// EXIF reading of photo rows and the safe GPS write: what the reader makes of each tag set (by key,
// whatever the order; broken values as no position), what exiftool reads back from a tagged photo,
// image data kept, and the photo left byte-identical with no stray file when any step fails.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cmath>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "geotag/PhotoExif.h"
#include "geotag/PhotoFixtures.h"
#include "platform/WriteSteps.h"
#include "support/TestSupport.h"

namespace {

using krvtest::ListFiles;
using krvtest::ReadFile;
using photofix::MakePhoto;
using photofix::SetValue;
namespace fs = std::filesystem;

class PhotoExifTest : public krvtest::CoreTest {
 protected:
  fs::path Photo(const std::function<void(Exiv2::ExifData&)>& edit = {}, const std::string& name = "p.jpg") {
    const fs::path p = tmp / name;
    MakePhoto(p, edit);
    return p;
  }
};

// exiftool's values (-n) of the given tags, tab-separated in that order.
std::vector<std::string> ExifToolValues(const fs::path& photo, const std::vector<std::string>& tags) {
  std::vector<std::string> argv = {"exiftool", "-n", "-T"};
  for (const std::string& t : tags) argv.push_back("-" + t);
  argv.push_back(photo.string());
  const krvtest::ToolResult r = krvtest::RunTool(argv);
  EXPECT_EQ(r.exitCode, 0) << r.err;
  std::vector<std::string> values;
  std::string line = r.out.substr(0, r.out.find('\n'));
  size_t from = 0;
  for (;;) {
    const size_t tab = line.find('\t', from);
    values.push_back(line.substr(from, tab == std::string::npos ? std::string::npos : tab - from));
    if (tab == std::string::npos) break;
    from = tab + 1;
  }
  return values;
}

std::string RawItem(const fs::path& photo, const char* key) {
  auto image = Exiv2::ImageFactory::open(photo.string());
  image->readMetadata();
  auto it = image->exifData().findKey(Exiv2::ExifKey(key));
  return it == image->exifData().end() ? "<none>" : it->toString();
}

TEST_F(PhotoExifTest, ReadsTimePositionAltitudeDatumAndSizeByKey) {
  const fs::path p = Photo([](Exiv2::ExifData& e) {
    // Values before their references, both date-time tags: neither order nor tag number matters.
    SetValue(e, "Exif.GPSInfo.GPSLatitude", Exiv2::unsignedRational, "45/1 30/1 0/100000");
    SetValue(e, "Exif.GPSInfo.GPSLongitude", Exiv2::unsignedRational, "151/1 15/1 0/1");
    SetValue(e, "Exif.GPSInfo.GPSLatitudeRef", Exiv2::asciiString, "S");
    SetValue(e, "Exif.GPSInfo.GPSLongitudeRef", Exiv2::asciiString, "W");
    SetValue(e, "Exif.GPSInfo.GPSAltitude", Exiv2::unsignedRational, "127/10");
    SetValue(e, "Exif.GPSInfo.GPSAltitudeRef", Exiv2::unsignedByte, "1");
    SetValue(e, "Exif.GPSInfo.GPSMapDatum", Exiv2::asciiString, "TOKYO  ");
    SetValue(e, "Exif.Image.DateTime", Exiv2::asciiString, "2013:03:25 23:59:59");
    SetValue(e, "Exif.Photo.DateTimeOriginal", Exiv2::asciiString, "2013:03:25 10:20:30");
    SetValue(e, "Exif.Photo.PixelXDimension", Exiv2::unsignedLong, "4000");
    SetValue(e, "Exif.Photo.PixelYDimension", Exiv2::unsignedShort, "3000");
  });
  PhotoRow row;
  EXPECT_EQ(FillPhotoRow(p.string(), row), 3);
  EXPECT_EQ(row.takenTime, "2013:03:25 10:20:30");  // the original time wins
  EXPECT_EQ(PhotoCellText(row, PHOTO_COL_LATITUDE, false), "45.5000000 S");
  EXPECT_EQ(PhotoCellText(row, PHOTO_COL_LONGITUDE, false), "151.2500000 W");
  EXPECT_DOUBLE_EQ(row.altitudeMetres, -12);  // whole metres, below sea level
  EXPECT_EQ(PhotoCellText(row, PHOTO_COL_ALTITUDE, false), "-12 m");
  EXPECT_EQ(row.datum, "TOKYO");
  EXPECT_EQ(row.pixelWidth, 4000);
  EXPECT_EQ(row.pixelHeight, 3000);
  EXPECT_EQ(PhotoCellText(row, PHOTO_COL_GEOTAG, false), "Y");
}

TEST_F(PhotoExifTest, ResultTellsTimeAndPositionApart) {
  const struct {
    const char* name;
    std::function<void(Exiv2::ExifData&)> edit;
    int result;
  } cases[] = {
      {"nothing", {}, 0},
      {"DateTime only",
       [](Exiv2::ExifData& e) { SetValue(e, "Exif.Image.DateTime", Exiv2::asciiString, "2013:03:25 10:20:30"); }, 1},
      {"GPS only",
       [](Exiv2::ExifData& e) {
         SetValue(e, "Exif.GPSInfo.GPSLatitude", Exiv2::unsignedRational, "25/1 2/1 0/1");
         SetValue(e, "Exif.GPSInfo.GPSLongitude", Exiv2::unsignedRational, "121/1 33/1 0/1");
       },
       2},
      {"latitude without longitude",
       [](Exiv2::ExifData& e) { SetValue(e, "Exif.GPSInfo.GPSLatitude", Exiv2::unsignedRational, "25/1 2/1 0/1"); }, 0},
  };
  for (const auto& c : cases) {
    PhotoRow row;
    EXPECT_EQ(FillPhotoRow(Photo(c.edit).string(), row), c.result) << c.name;
  }
}

// Each of these must read as "no position": never inf, NaN or a point off the globe.
TEST_F(PhotoExifTest, BrokenCoordinatesCountAsNoPosition) {
  const struct {
    const char* latitude;
    const char* longitude;
    Exiv2::TypeId type;
  } cases[] = {
      {"0/0 0/0 0/0", "121/1 0/1 0/1", Exiv2::unsignedRational},   // all denominators zero
      {"25/1 0/0 0/1", "121/1 0/1 0/1", Exiv2::unsignedRational},  // one zero next to others
      {"91/1 0/1 0/1", "121/1 0/1 0/1", Exiv2::unsignedRational},  // off the globe
      {"25/1 0/1 0/1", "180/1 0/1 1/1", Exiv2::unsignedRational},
      {"25/1 0/1", "121/1 0/1 0/1", Exiv2::unsignedRational},  // two values only
      {"25 0 0", "121 0 0", Exiv2::unsignedShort},             // not rationals
      {"-25/1 0/1 0/1", "121/1 0/1 0/1", Exiv2::signedRational},
  };
  for (const auto& c : cases) {
    const fs::path p = Photo([&](Exiv2::ExifData& e) {
      SetValue(e, "Exif.GPSInfo.GPSLatitude", c.type, c.latitude);
      SetValue(e, "Exif.GPSInfo.GPSLongitude", c.type, c.longitude);
      SetValue(e, "Exif.GPSInfo.GPSAltitude", Exiv2::unsignedRational, "100/0");
    });
    PhotoRow row;
    EXPECT_EQ(FillPhotoRow(p.string(), row), 0) << c.latitude << " / " << c.longitude;
    EXPECT_EQ(PhotoCellText(row, PHOTO_COL_GEOTAG, false), "N");
    EXPECT_FALSE(row.hasAltitude);
    for (int col : {PHOTO_COL_LATITUDE, PHOTO_COL_LONGITUDE}) {
      const std::string text = PhotoCellText(row, col, false);
      EXPECT_EQ(text.find("inf"), std::string::npos) << text;
      EXPECT_EQ(text.find("nan"), std::string::npos) << text;
    }
  }
}

TEST_F(PhotoExifTest, AsciiValuesLoseTrailingZerosAndBlanks) {
  const fs::path p = Photo([](Exiv2::ExifData& e) {
    const std::string bytes("2013:03:25 10:20:30  \0\0\0", 24);
    SetValue(e, "Exif.Image.DateTime", Exiv2::asciiString, bytes);
  });
  PhotoRow row;
  EXPECT_EQ(FillPhotoRow(p.string(), row), 1);
  EXPECT_EQ(row.takenTime, "2013:03:25 10:20:30");
}

TEST_F(PhotoExifTest, NoPictureOrABrokenJpegGivesAnEmptyRow) {
  std::string truncated = photofix::PlainJpegBytes();
  truncated.resize(300);
  std::string corrupt = photofix::PlainJpegBytes();
  for (size_t i = 20; i < 200; ++i) corrupt[i] = static_cast<char>(i * 37);
  // An EXIF block that claims 65535 bytes and holds a few.
  static constexpr char kShortExif[] =
      "\xFF\xD8\xFF\xE1\xFF\xFF"
      "Exif\0\0MM\0\x2A\0\0\0\x08\xFF\xFF";
  for (const std::string& bytes : {std::string(), std::string("not a picture at all"), truncated, corrupt,
                                   std::string(kShortExif, sizeof kShortExif - 1)}) {
    krvtest::WriteFile(tmp / "x.jpg", bytes);
    PhotoRow row;
    EXPECT_EQ(FillPhotoRow((tmp / "x.jpg").string(), row), 0);
    EXPECT_EQ(PhotoCellText(row, PHOTO_COL_GEOTAG, false), "N");
  }
  PhotoRow row;
  EXPECT_EQ(FillPhotoRow((tmp / "missing.jpg").string(), row), 0);
}

TEST_F(PhotoExifTest, ExifToolReadsTheEightGpsItemsWritten) {
  if (!krvtest::HaveTool("exiftool")) GTEST_SKIP() << "exiftool missing";
  const struct {
    double lat, lon, alt;
    const char *latRef, *lonRef, *altRef, *rawLat, *rawAlt;
  } cases[] = {
      {-45.5, 170.25, -12.7, "S", "E", "1", "45/1 30/1 0/100000", "12/1"},
      {25.0339639, 121.5644722, 101.9, "N", "E", "0", "25/1 2/1 227003/100000", "101/1"},
      {51.4778, -0.0014, 0, "N", "W", "0", "51/1 28/1 4008000/100000", "0/1"},
      {-0.0, -0.0, 0, "S", "W", "0", "0/1 0/1 0/100000", "0/1"},  // a zero given as South and West
  };
  for (const auto& c : cases) {
    const fs::path p = Photo([](Exiv2::ExifData& e) {
      SetValue(e, "Exif.Image.Make", Exiv2::asciiString, "Test camera");
      SetValue(e, "Exif.GPSInfo.GPSLatitudeRef", Exiv2::asciiString, "N");
      SetValue(e, "Exif.GPSInfo.GPSLatitude", Exiv2::unsignedRational, "1/1 0/1 0/1");
    });
    const std::string before = ReadFile(p);
    ASSERT_EQ(WriteGpsToPhoto(p.string(), c.lat, c.lon, c.alt, false), GpsWriteResult::Ok);
    const std::vector<std::string> v =
        ExifToolValues(p, {"GPS:GPSLatitude", "GPS:GPSLatitudeRef", "GPS:GPSLongitude", "GPS:GPSLongitudeRef",
                           "GPS:GPSAltitude", "GPS:GPSAltitudeRef", "GPS:GPSMapDatum", "GPS:GPSVersionID", "Make"});
    ASSERT_EQ(v.size(), 9u);
    const double dms = std::fabs(c.lat);
    EXPECT_NEAR(std::stod(v[0]), dms, 1e-6) << c.lat;
    EXPECT_EQ(v[1], c.latRef);
    EXPECT_NEAR(std::stod(v[2]), std::fabs(c.lon), 1e-6);
    EXPECT_EQ(v[3], c.lonRef);
    EXPECT_EQ(v[4], std::to_string(static_cast<int>(std::trunc(std::fabs(c.alt)))));
    EXPECT_EQ(v[5], c.altRef);
    EXPECT_EQ(v[6], "WGS-84");
    EXPECT_EQ(v[7], "2 2 0 0");
    EXPECT_EQ(v[8], "Test camera");  // other items stay
    EXPECT_EQ(RawItem(p, "Exif.GPSInfo.GPSLatitude"), c.rawLat);
    EXPECT_EQ(RawItem(p, "Exif.GPSInfo.GPSAltitude"), c.rawAlt);
    // Text items count their terminating NUL.
    EXPECT_EQ(photofix::ExifToolType(p, "GPSLatitudeRef"), "string[2]");
    EXPECT_EQ(photofix::ExifToolType(p, "GPSLongitudeRef"), "string[2]");
    EXPECT_EQ(photofix::ExifToolType(p, "GPSMapDatum"), "string[7]");
    EXPECT_EQ(photofix::ScanData(ReadFile(p)), photofix::ScanData(before));  // image data untouched
    PhotoRow row;
    EXPECT_EQ(FillPhotoRow(p.string(), row), 2);
    EXPECT_EQ(ListFiles(tmp.path()), std::vector<std::string>{"p.jpg"});
  }
}

TEST_F(PhotoExifTest, ABackupIsTheOriginalAndASecondTaggingKeepsIt) {
  const fs::path p = Photo();
  const std::string original = ReadFile(p);
  ASSERT_EQ(WriteGpsToPhoto(p.string(), 10, 20, 30, true), GpsWriteResult::Ok);
  EXPECT_EQ(ReadFile(tmp / "BACK_p.jpg"), original);
  const std::string once = ReadFile(p);
  ASSERT_EQ(WriteGpsToPhoto(p.string(), 11, 21, 31, true), GpsWriteResult::Ok);
  EXPECT_EQ(ReadFile(tmp / "BACK_p.jpg"), original);
  EXPECT_NE(ReadFile(p), once);
  EXPECT_EQ(ListFiles(tmp.path()), (std::vector<std::string>{"BACK_p.jpg", "p.jpg"}));
}

TEST_F(PhotoExifTest, UsersOwnAccAndBackFilesAreNeverTouched) {
  const fs::path p = Photo();
  krvtest::WriteFile(tmp / "ACC_p.jpg", "mine");
  krvtest::WriteFile(tmp / "BACK_p.jpg", "also mine");
  ASSERT_EQ(WriteGpsToPhoto(p.string(), 10, 20, 30, true), GpsWriteResult::Ok);
  EXPECT_EQ(ReadFile(tmp / "ACC_p.jpg"), "mine");
  EXPECT_EQ(ReadFile(tmp / "BACK_p.jpg"), "also mine");
  EXPECT_EQ(ListFiles(tmp.path()), (std::vector<std::string>{"ACC_p.jpg", "BACK_p.jpg", "p.jpg"}));
}

// What stands at the backup's name decides before anything is made: a regular file there is the
// earlier original and stays (the photo is tagged); a link, wherever it points, a folder or a FIFO
// is a name no backup may take or be written through, so the photo is not tagged either.
TEST_F(PhotoExifTest, APhotoIsTaggedOnlyWhenItsBackupIsMadeOrAlreadyThere) {
  const struct {
    const char* name;
    std::function<void(const fs::path&)> make;  // at the BACK_ name
    GpsWriteResult result;
  } kCases[] = {
      {"nothing", [](const fs::path&) {}, GpsWriteResult::Ok},
      {"the user's earlier backup", [](const fs::path& b) { krvtest::WriteFile(b, "earlier"); }, GpsWriteResult::Ok},
      {"a link to the user's file", [](const fs::path& b) { fs::create_symlink("kept.txt", b); },
       GpsWriteResult::BackupNameTaken},
      {"a link to no file", [](const fs::path& b) { fs::create_symlink("gone.jpg", b); },
       GpsWriteResult::BackupNameTaken},
      {"a link to a device", [](const fs::path& b) { fs::create_symlink("/dev/null", b); },
       GpsWriteResult::BackupNameTaken},
      {"a folder", [](const fs::path& b) { fs::create_directory(b); }, GpsWriteResult::BackupNameTaken},
      {"a FIFO", [](const fs::path& b) { ASSERT_EQ(mkfifo(b.c_str(), 0644), 0); }, GpsWriteResult::BackupNameTaken},
  };
  int n = 0;
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    const fs::path dir = tmp / ("album" + std::to_string(++n));
    fs::create_directories(dir);
    const fs::path p = dir / "p.jpg";
    MakePhoto(p);
    const std::string original = ReadFile(p);
    krvtest::WriteFile(dir / "kept.txt", "mine");
    const fs::path back = dir / "BACK_p.jpg";
    c.make(back);
    const fs::file_type before = fs::symlink_status(back).type();
    const std::vector<std::string> files = ListFiles(dir);
    EXPECT_EQ(WriteGpsToPhoto(p.string(), 10, 20, 30, true), c.result);
    EXPECT_EQ(ReadFile(dir / "kept.txt"), "mine");
    EXPECT_FALSE(fs::exists(dir / "gone.jpg"));
    if (c.result == GpsWriteResult::Ok) {
      EXPECT_NEAR(ReadPhotoExif(p.string()).latitude, 10, 1e-6);
      EXPECT_EQ(ReadFile(back), before == fs::file_type::regular ? "earlier" : original);
      EXPECT_EQ(ListFiles(dir), (std::vector<std::string>{"BACK_p.jpg", "kept.txt", "p.jpg"}));
    } else {
      EXPECT_EQ(ReadFile(p), original);
      EXPECT_EQ(fs::symlink_status(back).type(), before);
      EXPECT_EQ(ListFiles(dir), files);
    }
  }
}

// In a folder every user may write (as /tmp), a link another user put at the BACK_ name of the
// user's photo: nothing is written through it or in its place, and the photo is not tagged.
TEST_F(PhotoExifTest, AnotherUsersLinkAtTheBackupNameLeavesThePhoto) {
  if (geteuid() != 0) GTEST_SKIP() << "three users need root";
  constexpr uid_t kUser = 65533, kOther = 65532;
  fs::permissions(tmp.path(), fs::perms::all | fs::perms::sticky_bit);
  const fs::path home = tmp / "home", profile = home / ".profile", back = tmp / "BACK_p.jpg";
  fs::create_directories(home);
  krvtest::WriteFile(profile, "mine");
  ASSERT_EQ(chown(home.c_str(), kUser, kUser), 0);
  ASSERT_EQ(chown(profile.c_str(), kUser, kUser), 0);
  const fs::path p = Photo();
  ASSERT_EQ(chown(p.c_str(), kUser, kUser), 0);
  const std::string original = ReadFile(p);
  ASSERT_EQ(krvtest::RunAsUser(kOther, kOther, {}, [&] { return symlink(profile.c_str(), back.c_str()) == 0 ? 0 : 1; }),
            0);
  const int result = krvtest::RunAsUser(
      kUser, kUser, {}, [&] { return static_cast<int>(WriteGpsToPhoto(p.string(), 10, 20, 30, true)); });
  EXPECT_EQ(result, static_cast<int>(GpsWriteResult::BackupNameTaken));
  EXPECT_EQ(ReadFile(p), original);
  EXPECT_EQ(ReadFile(profile), "mine");
  EXPECT_EQ(ListFiles(home), std::vector<std::string>{".profile"});
  struct stat link {};
  ASSERT_EQ(lstat(back.c_str(), &link), 0);
  EXPECT_TRUE(S_ISLNK(link.st_mode));
  EXPECT_EQ(link.st_uid, kOther);
  EXPECT_EQ(ListFiles(tmp.path()), (std::vector<std::string>{"BACK_p.jpg", "home", "p.jpg"}));
}

// A photo in a folder open to all (no sticky bit, so the kernel follows any link there) that is
// another user's link to a photo of the tagger's: the link is not followed for the write, the
// photo it names stays as it was, and the row says why.
TEST_F(PhotoExifTest, APhotoThatIsAnotherUsersLinkIsNotTaggedThroughIt) {
  if (geteuid() != 0) GTEST_SKIP() << "three users need root";
  constexpr uid_t kUser = 65533, kOther = 65532;
  fs::permissions(tmp.path(), fs::perms::all);
  const fs::path home = tmp / "home", shared = tmp / "shared";
  fs::create_directories(home);
  fs::create_directories(shared);
  fs::permissions(shared, fs::perms::all);
  const fs::path p = Photo();
  const fs::path mine = home / "p.jpg";
  fs::rename(p, mine);
  ASSERT_EQ(chown(home.c_str(), kUser, kUser), 0);
  ASSERT_EQ(chown(mine.c_str(), kUser, kUser), 0);
  const std::string original = ReadFile(mine);
  const fs::path link = shared / "p.jpg";
  ASSERT_EQ(krvtest::RunAsUser(kOther, kOther, {}, [&] { return symlink(mine.c_str(), link.c_str()) == 0 ? 0 : 1; }),
            0);
  for (const bool backup : {false, true}) {
    SCOPED_TRACE(backup ? "with the backup box" : "without");
    const int result = krvtest::RunAsUser(
        kUser, kUser, {}, [&] { return static_cast<int>(WriteGpsToPhoto(link.string(), 10, 20, 30, backup)); });
    EXPECT_EQ(result, static_cast<int>(GpsWriteResult::ForeignLink));
    EXPECT_EQ(ReadFile(mine), original);
    EXPECT_EQ(ListFiles(home), std::vector<std::string>{"p.jpg"});
    EXPECT_EQ(ListFiles(shared), std::vector<std::string>{"p.jpg"});
  }
}

// Reading a photo's EXIF (its row) is reading the photo: through another user's link nothing is
// read, nor from a FIFO, which never holds the reader; the reader's own link is read through.
TEST_F(PhotoExifTest, ThePhotoBehindAnotherUsersLinkOrAFifoIsNotRead) {
  if (geteuid() != 0) GTEST_SKIP() << "three users need root";
  constexpr uid_t kUser = 65533, kOther = 65532;
  fs::permissions(tmp.path(), fs::perms::all);
  const fs::path home = tmp / "home", shared = tmp / "shared";
  fs::create_directories(home);
  fs::create_directories(shared);
  chmod(shared.c_str(), 01777);
  const fs::path mine = home / "p.jpg";
  fs::rename(
      Photo([](Exiv2::ExifData& e) { SetValue(e, "Exif.Image.DateTime", Exiv2::asciiString, "2013:03:25 18:00:05"); }),
      mine);
  ASSERT_EQ(chown(home.c_str(), kUser, kUser), 0);
  ASSERT_EQ(chown(mine.c_str(), kUser, kUser), 0);
  ASSERT_EQ(krvtest::RunAsUser(kOther, kOther, {},
                               [&] { return symlink(mine.c_str(), (shared / "theirs.jpg").c_str()) == 0 ? 0 : 1; }),
            0);
  ASSERT_EQ(krvtest::RunAsUser(kUser, kUser, {},
                               [&] { return symlink(mine.c_str(), (shared / "own.jpg").c_str()) == 0 ? 0 : 1; }),
            0);
  ASSERT_EQ(mkfifo((shared / "fifo.jpg").c_str(), 0666), 0);
  const struct {
    const char* name;
    bool read;
  } kCases[] = {{"own.jpg", true}, {"theirs.jpg", false}, {"fifo.jpg", false}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    const std::string at = (shared / c.name).string();
    // The row's result (1: its time was read), and 4 added where the EXIF was readable.
    EXPECT_EQ(krvtest::RunAsUser(kUser, kUser, {},
                                 [&] {
                                   krvtest::EndChildIfItHangs();
                                   PhotoRow row;
                                   return FillPhotoRow(at, row) + (ReadPhotoExif(at).readable ? 4 : 0);
                                 }),
              c.read ? 5 : 0);
  }
}

// A row's EXIF is read from the photo's head in pieces: items behind metadata segments larger than
// a piece (comments, colour profiles) are read as well as those at the start.
TEST_F(PhotoExifTest, ItemsBehindLargeSegmentsAreRead) {
  for (const int comments : {0, 1, 2, 5}) {
    SCOPED_TRACE(comments);
    std::string bytes = ReadFile(Photo(
        [](Exiv2::ExifData& e) { SetValue(e, "Exif.Image.DateTime", Exiv2::asciiString, "2013:03:25 18:00:05"); }));
    std::string segments;
    for (int i = 0; i < comments; ++i) {
      const size_t length = 60000;
      segments += "\xFF\xFE";
      segments += static_cast<char>(length >> 8);
      segments += static_cast<char>(length & 0xFF);
      segments += std::string(length - 2, static_cast<char>('a' + i));
    }
    bytes.insert(2, segments);
    krvtest::WriteFile(tmp / "big.jpg", bytes);
    PhotoRow row;
    EXPECT_EQ(FillPhotoRow((tmp / "big.jpg").string(), row), 1);
    EXPECT_EQ(row.takenTime, "2013:03:25 18:00:05");
  }
}

// A link put at the backup's name while the backup is written: the new file never replaces it,
// and the photo is not tagged without its backup. A regular file put there is kept as the user's.
TEST_F(PhotoExifTest, ALinkMadeAtTheBackupNameMeanwhileLeavesThePhoto) {
  const struct {
    const char* name;
    bool link;
    GpsWriteResult result;
  } kCases[] = {
      {"a link", true, GpsWriteResult::BackupNameTaken},
      {"a regular file", false, GpsWriteResult::Ok},
  };
  struct HookReset {
    ~HookReset() { SetWriteStepHookForTest(nullptr); }
  } reset;
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    const fs::path p = Photo();
    const std::string original = ReadFile(p);
    const fs::path back = tmp / "BACK_p.jpg";
    krvtest::WriteFile(tmp / "kept.txt", "mine");
    SetWriteStepHookForTest([&](const WriteStepNote& note) {
      if (note.step != WriteStep::Renaming || note.target != back.string()) return;
      if (c.link) {
        fs::create_symlink("kept.txt", back);
      } else {
        krvtest::WriteFile(back, "put there");
      }
    });
    EXPECT_EQ(WriteGpsToPhoto(p.string(), 10, 20, 30, true), c.result);
    SetWriteStepHookForTest(nullptr);
    EXPECT_EQ(ReadFile(tmp / "kept.txt"), "mine");
    EXPECT_EQ(fs::is_symlink(back), c.link);
    EXPECT_EQ(ListFiles(tmp.path()), (std::vector<std::string>{"BACK_p.jpg", "kept.txt", "p.jpg"}));
    if (c.result == GpsWriteResult::Ok) {
      EXPECT_EQ(ReadFile(back), "put there");
      EXPECT_NEAR(ReadPhotoExif(p.string()).latitude, 10, 1e-6);
    } else {
      EXPECT_EQ(ReadFile(p), original);
    }
    fs::remove(back);
    fs::remove(p);
  }
}

// The photo's name is asked once, before it is read: a link put at the name after that (the
// user's own, to another photo) is neither read through nor replaced by a file, and the photo it
// names stays as it was.
TEST_F(PhotoExifTest, ALinkPutAtThePhotosNameOnceItWasAskedIsNeitherReadNorReplaced) {
  struct HookReset {
    ~HookReset() { SetWriteStepHookForTest(nullptr); }
  } reset;
  const fs::path p = Photo();
  const fs::path other = Photo({}, "other.jpg");
  const std::string otherBytes = ReadFile(other);
  SetWriteStepHookForTest([&](const WriteStepNote& note) {
    if (note.step != WriteStep::Staged || note.target != p.string() || fs::is_symlink(p)) return;
    fs::remove(p);
    fs::create_symlink("other.jpg", p);
  });
  EXPECT_EQ(WriteGpsToPhoto(p.string(), 10, 20, 30, false), GpsWriteResult::ReadFailed);
  SetWriteStepHookForTest(nullptr);
  EXPECT_TRUE(fs::is_symlink(p));
  EXPECT_EQ(ReadFile(other), otherBytes);
  EXPECT_EQ(ListFiles(tmp.path()), (std::vector<std::string>{"other.jpg", "p.jpg"}));
}

// A name that stands for no regular file (through a link too) is no photo: nothing is read from
// it, so a FIFO never holds the tagging, and nothing is made beside it.
TEST_F(PhotoExifTest, ANameThatIsNoRegularFileIsNotRead) {
  const struct {
    const char* name;
    std::function<void(const fs::path&)> make;
  } kCases[] = {
      {"a folder", [](const fs::path& p) { fs::create_directory(p); }},
      {"a link to a device", [](const fs::path& p) { fs::create_symlink("/dev/null", p); }},
      {"a FIFO", [](const fs::path& p) { ASSERT_EQ(mkfifo(p.c_str(), 0644), 0); }},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    const fs::path p = tmp / "p.jpg";
    c.make(p);
    for (const bool backup : {true, false}) {
      EXPECT_EQ(WriteGpsToPhoto(p.string(), 10, 20, 30, backup), GpsWriteResult::NotRegular);
      EXPECT_EQ(ListFiles(tmp.path()), std::vector<std::string>{"p.jpg"});
    }
    fs::remove(p);
  }
}

// A photo name of `chars` CJK characters (three bytes each) and ".jpg".
std::string CjkPhotoName(int chars) {
  std::string name;
  for (int i = 0; i < chars; ++i) name += "景";
  return name + ".jpg";
}

// With the backup box, a name whose BACK_ form passes the folder's limit (255 bytes here) is
// refused before anything is made: the photo is never tagged without its backup.
TEST_F(PhotoExifTest, ABackupNameBeyondTheFolderLimitIsRefusedBeforeAnythingIsMade) {
  if (pathconf(tmp.str().c_str(), _PC_NAME_MAX) != 255) GTEST_SKIP() << "the folder's names are not 255 bytes";
  const std::string name = CjkPhotoName(83);  // 253 bytes; "BACK_" makes 258
  const fs::path p = Photo({}, name);
  const std::string original = ReadFile(p);
  EXPECT_EQ(WriteGpsToPhoto(p.string(), 10, 20, 30, true), GpsWriteResult::BackupNameTooLong);
  EXPECT_EQ(ReadFile(p), original);
  EXPECT_EQ(ListFiles(tmp.path()), std::vector<std::string>{name});
}

// Every name the file system holds can be tagged: 78 CJK characters (238 bytes) with and without
// the backup, the longest name whose BACK_ form fits (250 bytes) with it, and a name whose BACK_
// form does not fit without it.
TEST_F(PhotoExifTest, LongNamesAreTaggedWhereverTheirBackupFits) {
  if (pathconf(tmp.str().c_str(), _PC_NAME_MAX) != 255) GTEST_SKIP() << "the folder's names are not 255 bytes";
  const struct {
    int chars;
    bool backup;
  } kCases[] = {{78, true}, {78, false}, {82, true}, {83, false}};
  for (const auto& c : kCases) {
    const std::string name = CjkPhotoName(c.chars);
    SCOPED_TRACE(std::to_string(name.size()) + " bytes" + (c.backup ? ", backup" : ""));
    const fs::path p = Photo({}, name);
    const std::string original = ReadFile(p);
    EXPECT_EQ(WriteGpsToPhoto(p.string(), 10, 20, 30, c.backup), GpsWriteResult::Ok);
    EXPECT_NEAR(ReadPhotoExif(p.string()).latitude, 10, 1e-6);
    if (c.backup) {
      EXPECT_EQ(ReadFile(tmp / ("BACK_" + name)), original);
      EXPECT_EQ(ListFiles(tmp.path()), (std::vector<std::string>{"BACK_" + name, name}));
    } else {
      EXPECT_EQ(ListFiles(tmp.path()), std::vector<std::string>{name});
    }
    std::error_code ec;  // no such name where it would not fit
    fs::remove(tmp / ("BACK_" + name), ec);
    fs::remove(p);
  }
}

TEST_F(PhotoExifTest, PositionsThatCannotBeWrittenLeaveThePhotoAlone) {
  const fs::path p = Photo();
  const std::string original = ReadFile(p);
  for (const auto& pos :
       std::vector<std::array<double, 3>>{{NAN, 0, 0}, {0, INFINITY, 0}, {0, 0, NAN}, {90.5, 0, 0}, {0, -180.5, 0}}) {
    EXPECT_EQ(WriteGpsToPhoto(p.string(), pos[0], pos[1], pos[2], true), GpsWriteResult::BadPosition);
  }
  EXPECT_EQ(WriteGpsToPhoto((tmp / "missing.jpg").string(), 1, 2, 3, true), GpsWriteResult::ReadFailed);
  krvtest::WriteFile(tmp / "bad.jpg", "not a picture");
  EXPECT_EQ(WriteGpsToPhoto((tmp / "bad.jpg").string(), 1, 2, 3, true), GpsWriteResult::MetadataFailed);
  EXPECT_EQ(ReadFile(tmp / "bad.jpg"), "not a picture");
  EXPECT_EQ(ReadFile(p), original);
  EXPECT_EQ(ListFiles(tmp.path()), (std::vector<std::string>{"bad.jpg", "p.jpg"}));
}

// The photo as a user of the program sees it (a child as another user; the folder writable for
// that user): one the user may not write is left as it is, and no backup is made for it.
TEST_F(PhotoExifTest, APhotoItsUserMayNotWriteIsLeftAloneWithNoBackup) {
  const struct {
    const char* name;
    mode_t mode;
    bool usersOwn;
    GpsWriteResult result;
  } kCases[] = {
      {"read-only", 0444, true, GpsWriteResult::NotWritable},
      {"another user's", 0644, false, GpsWriteResult::NotWritable},
      {"another user's, writable for all", 0666, false, GpsWriteResult::OwnerNotKept},
      {"the user's own", 0644, true, GpsWriteResult::Ok},
  };
  fs::permissions(tmp.path(), fs::perms::all);
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    const fs::path p = Photo();
    chmod(p.c_str(), c.mode);
    if (c.usersOwn && geteuid() == 0) {
      ASSERT_EQ(chown(p.c_str(), 65534, 65534), 0);
    }
    const std::string original = ReadFile(p);
    const int result =
        krvtest::RunAsOtherUser([&] { return static_cast<int>(WriteGpsToPhoto(p.string(), 10, 20, 30, true)); });
    EXPECT_EQ(result, static_cast<int>(c.result));
    if (c.result == GpsWriteResult::Ok) {
      EXPECT_EQ(ReadFile(tmp / "BACK_p.jpg"), original);
      EXPECT_EQ(ListFiles(tmp.path()), (std::vector<std::string>{"BACK_p.jpg", "p.jpg"}));
    } else {
      EXPECT_EQ(ReadFile(p), original);
      EXPECT_EQ(ListFiles(tmp.path()), std::vector<std::string>{"p.jpg"});
    }
    fs::remove(tmp / "BACK_p.jpg");
    fs::remove(p);
  }
}

// Root may write every file but an immutable one.
TEST_F(PhotoExifTest, AnImmutablePhotoIsLeftAloneWithNoBackup) {
  const fs::path p = Photo();
  const std::string original = ReadFile(p);
  if (!krvtest::HaveTool("chattr") || krvtest::RunTool({"chattr", "+i", p.string()}).exitCode != 0)
    GTEST_SKIP() << "chattr +i does not work on this file system";
  const GpsWriteResult r = WriteGpsToPhoto(p.string(), 10, 20, 30, true);
  krvtest::RunTool({"chattr", "-i", p.string()});
  EXPECT_EQ(r, GpsWriteResult::NotWritable);
  EXPECT_EQ(ReadFile(p), original);
  EXPECT_EQ(ListFiles(tmp.path()), std::vector<std::string>{"p.jpg"});
}

// exiv2 keeps the EXIF block in one segment of at most 64 KB by dropping the MakerNote or the
// thumbnail without an error. Every item that was there stays with its bytes, and the image data
// with them, or the photo is left as it was (no backup either).
TEST_F(PhotoExifTest, EveryOtherItemStaysOrThePhotoIsLeftAsItWas) {
  if (!krvtest::HaveTool("exiftool")) GTEST_SKIP() << "exiftool missing";
  const struct {
    const char* name;
    size_t makerNote, thumbnail, comment;
    GpsWriteResult result;
  } kCases[] = {
      {"room enough", 2000, 4000, 100, GpsWriteResult::Ok},
      {"a MakerNote near the limit", 65314, 0, 0, GpsWriteResult::VerifyFailed},
      {"a thumbnail near the limit", 0, 60077, 5100, GpsWriteResult::VerifyFailed},
  };
  // What exiftool reads of the items that must stay: every item of the four folders (but the
  // thumbnail's place), the MakerNote's and the thumbnail's bytes.
  const auto items = [](const fs::path& photo) {
    std::string text;
    const std::vector<std::vector<std::string>> reads = {{"-a", "-G1", "-s", "-n", "-IFD0:all", "-ExifIFD:all",
                                                          "-IFD1:all", "-InteropIFD:all", "--IFD1:ThumbnailOffset"},
                                                         {"-b", "-MakerNotes"},
                                                         {"-b", "-ThumbnailImage"}};
    for (const std::vector<std::string>& args : reads) {
      std::vector<std::string> argv = {"exiftool", "-m"};
      argv.insert(argv.end(), args.begin(), args.end());
      argv.push_back(photo.string());
      const krvtest::ToolResult r = krvtest::RunTool(argv);
      EXPECT_EQ(r.exitCode, 0) << r.err;
      text += r.out + "\n--\n";
    }
    return text;
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    const fs::path p = Photo([&](Exiv2::ExifData& e) {
      SetValue(e, "Exif.Image.Make", Exiv2::asciiString, "Test camera");
      SetValue(e, "Exif.Photo.DateTimeOriginal", Exiv2::asciiString, "2013:03:25 10:20:30");
      SetValue(e, "Exif.Iop.InteroperabilityIndex", Exiv2::asciiString, "R98");
      if (c.makerNote) photofix::SetMakerNote(e, c.makerNote);
      if (c.thumbnail) photofix::SetThumbnail(e, c.thumbnail);
      if (c.comment) photofix::SetPatternItem(e, "Exif.Photo.UserComment", c.comment);
    });
    const std::string original = ReadFile(p);
    if (c.result != GpsWriteResult::Ok) {
      EXPECT_GT(photofix::ExifSegmentLength(original), 65300u);
    }
    const std::string before = items(p);
    EXPECT_GT(before.size(), c.makerNote + c.thumbnail);  // exiftool reads their bytes
    EXPECT_EQ(WriteGpsToPhoto(p.string(), 10, 20, 30, true), c.result);
    if (c.result == GpsWriteResult::Ok) {
      EXPECT_EQ(items(p), before);
      EXPECT_EQ(photofix::ScanData(ReadFile(p)), photofix::ScanData(original));
      EXPECT_NEAR(ReadPhotoExif(p.string()).latitude, 10, 1e-6);
      EXPECT_EQ(ReadFile(tmp / "BACK_p.jpg"), original);
      fs::remove(tmp / "BACK_p.jpg");
    } else {
      EXPECT_EQ(ReadFile(p), original);
      // What exiv2 would have written: the segment kept in size by dropping items.
      std::string tagged;
      ASSERT_TRUE(TagPhotoBytes(original, 10, 20, 30, tagged));
      EXPECT_LT(photofix::ExifSegmentLength(tagged), 65300u);
      EXPECT_FALSE(TaggedPhotoKeepsAll(original, tagged, 10, 20, 30));
    }
    EXPECT_EQ(ListFiles(tmp.path()), std::vector<std::string>{"p.jpg"});
  }
}

// A photographer's keywords, ratings and comments outside the EXIF block (XMP, IPTC, a comment
// segment) stay byte for byte, also XMP that exiv2 cannot parse (stray bytes in its padding,
// which exiftool reads past), with or without an EXIF block before.
TEST_F(PhotoExifTest, XmpIptcAndCommentsStayByteForByte) {
  if (!krvtest::HaveTool("exiftool")) GTEST_SKIP() << "exiftool missing";
  const std::string iptc = photofix::IptcSegment({"summit", "alps"});
  const std::string comment = photofix::CommentSegment("Sunrise at the hut");
  const struct {
    const char* name;
    std::string stray;
    bool exifBlock;
  } kCases[] = {
      {"XMP exiv2 reads", "", true},
      {"four stray bytes in the XMP padding", std::string(4, '\0'), true},
      {"four stray bytes, no EXIF block yet", "abcd", false},
  };
  const std::vector<std::string> tags = {"XMP-dc:Subject", "XMP-xmp:Rating", "IPTC:Keywords", "File:Comment"};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    const std::string xmp = photofix::XmpSegment(photofix::XmpPacket(c.stray));
    std::string bytes = photofix::JpegWithSegment(xmp + iptc + comment);
    if (c.exifBlock) {
      bytes = photofix::JpegWithSegment(photofix::ExifSegment(photofix::GpsTiff("2013:03:25 10:20:30", 24)) + xmp +
                                        iptc + comment);
    }
    const fs::path p = tmp / "p.jpg";
    krvtest::WriteFile(p, bytes);
    {  // The fixture shows the fault: exiv2 reads the XMP only without the stray bytes.
      auto image = Exiv2::ImageFactory::open(p.string());
      image->readMetadata();
      EXPECT_EQ(image->xmpData().empty(), !c.stray.empty());
    }
    const std::vector<std::string> before = ExifToolValues(p, tags);
    ASSERT_EQ(before, (std::vector<std::string>{"hiking, alps", "4", "summit, alps", "Sunrise at the hut"}));
    ASSERT_EQ(WriteGpsToPhoto(p.string(), 10, 20, 30, false), GpsWriteResult::Ok);
    const std::string tagged = ReadFile(p);
    for (const std::string* segment : {&xmp, &iptc, &comment})
      EXPECT_NE(tagged.find(*segment), std::string::npos) << segment->substr(4, 20);
    EXPECT_EQ(ExifToolValues(p, tags), before);
    EXPECT_NEAR(ReadPhotoExif(p.string()).latitude, 10, 1e-6);
    EXPECT_EQ(photofix::ScanData(tagged), photofix::ScanData(bytes));
  }
}

// The read-back before the rename holds the metadata outside the EXIF block to its bytes: tagged
// bytes that lost or changed any of it would leave the photo as it was.
TEST_F(PhotoExifTest, TheReadBackHoldsXmpIptcAndCommentsToTheirBytes) {
  const std::string xmp = photofix::XmpSegment(photofix::XmpPacket());
  const std::string iptc = photofix::IptcSegment({"summit", "alps"});
  const std::string comment = photofix::CommentSegment("Sunrise at the hut");
  const std::string original = photofix::JpegWithSegment(xmp + iptc + comment);
  std::string tagged;
  ASSERT_TRUE(TagPhotoBytes(original, 10, 20, 30, tagged));
  ASSERT_TRUE(TaggedPhotoKeepsAll(original, tagged, 10, 20, 30));
  const auto replaced = [&tagged](const std::string& from, const std::string& to) {
    std::string damaged = tagged;
    const size_t at = damaged.find(from);
    EXPECT_NE(at, std::string::npos);
    return at == std::string::npos ? damaged : damaged.replace(at, from.size(), to);
  };
  std::string trimmed = photofix::XmpPacket();
  trimmed.erase(trimmed.find("</x:xmpmeta>\n") + 13, 2000);
  const struct {
    const char* name;
    std::string bytes;
  } kCases[] = {
      {"the XMP dropped", replaced(xmp, "")},
      {"the XMP without its padding", replaced(xmp, photofix::XmpSegment(trimmed))},
      {"a NUL after the comment", replaced(comment, photofix::CommentSegment(std::string("Sunrise at the hut\0", 19)))},
      {"the comment dropped", replaced(comment, "")},
      {"an IPTC keyword changed", replaced(iptc, photofix::IptcSegment({"summit", "alpz"}))},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(TaggedPhotoKeepsAll(original, c.bytes, 10, 20, 30));
  }
}

// The tagged photo is the old one to everyone but its GPS items: owner, group, mode, the desktop's
// tags and ratings, its ACL, whoever tags it. A photo in a shared group folder tagged by another
// member of the group (who may write it) could not stay its owner's: it is left as it was, with
// no backup, and the result says why.
TEST_F(PhotoExifTest, ATaggedPhotoKeepsItsOwnerGroupModeAndAttributes) {
  if (geteuid() != 0) GTEST_SKIP() << "owners and groups are set up as root";
  if (!krvtest::HaveUserXattrs(tmp.path())) GTEST_SKIP() << "no user xattrs on this file system";
  constexpr uid_t kOwner = 65533, kMember = 65532;
  constexpr gid_t kShared = 65531;
  const struct {
    const char* name;
    uid_t tagger;
    std::vector<gid_t> groups;
    GpsWriteResult result;
  } kCases[] = {
      {"tagged by root", 0, {}, GpsWriteResult::Ok},
      {"tagged by its owner", kOwner, {kShared}, GpsWriteResult::Ok},
      {"tagged by another member of its group", kMember, {kShared}, GpsWriteResult::OwnerNotKept},
  };
  fs::permissions(tmp.path(), fs::perms::all);
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    const fs::path p = Photo();
    ASSERT_EQ(chown(p.c_str(), kOwner, kShared), 0);
    ASSERT_EQ(chmod(p.c_str(), 0660), 0);
    ASSERT_TRUE(krvtest::SetXattr(p, "user.xdg.tags", "alps"));
    ASSERT_TRUE(krvtest::SetXattr(p, "user.xdg.comment", "first light"));
    ASSERT_TRUE(krvtest::SetXattr(p, "user.baloo.rating", "8"));
    ASSERT_TRUE(
        krvtest::SetXattr(p, "system.posix_acl_access",
                          krvtest::PosixAcl({{1, 6, 0}, {2, 4, 65530}, {4, 6, 0}, {0x10, 6, 0}, {0x20, 0, 0}})));
    const std::map<std::string, std::string> attributes = krvtest::Xattrs(p);
    struct stat before {};
    ASSERT_EQ(stat(p.c_str(), &before), 0);
    const std::string original = ReadFile(p);
    const int result = krvtest::RunAsUser(
        c.tagger, c.tagger, c.groups, [&] { return static_cast<int>(WriteGpsToPhoto(p.string(), 10, 20, 30, true)); });
    EXPECT_EQ(result, static_cast<int>(c.result));
    struct stat after {};
    ASSERT_EQ(stat(p.c_str(), &after), 0);
    EXPECT_EQ(after.st_uid, kOwner);
    EXPECT_EQ(after.st_gid, kShared);
    EXPECT_EQ(after.st_mode, before.st_mode);
    EXPECT_EQ(krvtest::Xattrs(p), attributes);
    if (c.result == GpsWriteResult::Ok) {
      EXPECT_NEAR(ReadPhotoExif(p.string()).latitude, 10, 1e-6);
      EXPECT_EQ(ReadFile(tmp / "BACK_p.jpg"), original);
      EXPECT_EQ(ListFiles(tmp.path()), (std::vector<std::string>{"BACK_p.jpg", "p.jpg"}));
    } else {
      EXPECT_EQ(ReadFile(p), original);
      EXPECT_EQ(ListFiles(tmp.path()), std::vector<std::string>{"p.jpg"});
    }
    fs::remove(tmp / "BACK_p.jpg");
    fs::remove(p);
  }
}

// A photo that is a link is tagged where it lies, the link kept; the backup stays beside the
// name that was tagged.
TEST_F(PhotoExifTest, APhotoThatIsALinkIsTaggedWhereItLies) {
  fs::create_directories(tmp / "album");
  fs::create_directories(tmp / "store");
  const fs::path stored = tmp / "store" / "p.jpg";
  MakePhoto(stored);
  const std::string original = ReadFile(stored);
  fs::create_symlink("../store/p.jpg", tmp / "album" / "p.jpg");
  ASSERT_EQ(WriteGpsToPhoto((tmp / "album" / "p.jpg").string(), 10, 20, 30, true), GpsWriteResult::Ok);
  EXPECT_TRUE(fs::is_symlink(tmp / "album" / "p.jpg"));
  EXPECT_NEAR(ReadPhotoExif(stored.string()).latitude, 10, 1e-6);
  EXPECT_EQ(ListFiles(tmp / "store"), std::vector<std::string>{"p.jpg"});
  EXPECT_EQ(ListFiles(tmp / "album"), (std::vector<std::string>{"BACK_p.jpg", "p.jpg"}));
  EXPECT_EQ(ReadFile(tmp / "album" / "BACK_p.jpg"), original);
}

// A maker's MakerNote that exiv2 takes apart is written anew from its items, its own offsets
// moved with it: the items are what must stay.
TEST_F(PhotoExifTest, AMakerNoteTheLibraryTakesApartKeepsItsItems) {
  if (!krvtest::HaveTool("exiftool")) GTEST_SKIP() << "exiftool missing";
  const fs::path p = Photo([](Exiv2::ExifData& e) {
    SetValue(e, "Exif.Image.Make", Exiv2::asciiString, "Canon");
    SetValue(e, "Exif.Canon.OwnerName", Exiv2::asciiString, "Owner of the camera");
    photofix::SetThumbnail(e, 500);
  });
  const std::vector<std::string> tags = {"Canon:OwnerName", "IFD1:ThumbnailLength"};
  const std::vector<std::string> before = ExifToolValues(p, tags);
  ASSERT_EQ(before, (std::vector<std::string>{"Owner of the camera", "500"}));
  ASSERT_EQ(WriteGpsToPhoto(p.string(), 10, 20, 30, false), GpsWriteResult::Ok);
  EXPECT_EQ(ExifToolValues(p, tags), before);
  EXPECT_NEAR(ReadPhotoExif(p.string()).longitude, 20, 1e-6);
}

// Damaged photos on which exiv2 writes without an error but the GPS items do not come out as set:
// the new bytes are read back before they replace the photo, and such a write fails.
TEST_F(PhotoExifTest, AWriteThatDoesNotReadBackFailsAndLeavesThePhoto) {
  using photofix::ExifSegment;
  using photofix::GpsTiff;
  using photofix::JpegWithSegment;
  const struct {
    const char* name;
    std::string bytes;
    GpsWriteResult result;
  } cases[] = {
      // The sound layout of the same hand-made block: updated in place and read back whole.
      {"GPS items in place", JpegWithSegment(ExifSegment(GpsTiff("", 24))), GpsWriteResult::Ok},
      // Latitude and longitude share 16 bytes: the longitude written in place overwrites the
      // latitude's minutes and seconds.
      {"values sharing bytes", JpegWithSegment(ExifSegment(GpsTiff("", 8))), GpsWriteResult::VerifyFailed},
      // The EXIF block is hidden in the first segment and the new one never written.
      {"runaway first segment", photofix::JpegWithRunawayFirstSegment(), GpsWriteResult::VerifyFailed},
  };
  const double lat = 62.0734567, lon = 121.5, alt = 30;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string tagged;
    ASSERT_TRUE(TagPhotoBytes(c.bytes, lat, lon, alt, tagged));  // exiv2 reports no error
    // What the program itself reads of the library's bytes.
    krvtest::WriteFile(tmp / "tagged.jpg", tagged);
    const PhotoExif read = ReadPhotoExif((tmp / "tagged.jpg").string());
    fs::remove(tmp / "tagged.jpg");
    EXPECT_EQ(read.hasLatitude && read.hasLongitude && std::fabs(read.latitude - lat) < 1e-6 &&
                  std::fabs(read.longitude - lon) < 1e-6,
              c.result == GpsWriteResult::Ok);
    const fs::path p = tmp / "p.jpg";
    krvtest::WriteFile(p, c.bytes);
    EXPECT_EQ(WriteGpsToPhoto(p.string(), lat, lon, alt, true), c.result);
    if (c.result == GpsWriteResult::Ok) {
      const PhotoExif e = ReadPhotoExif(p.string());
      EXPECT_NEAR(e.latitude, lat, 1e-6);
      EXPECT_NEAR(e.longitude, lon, 1e-6);
      EXPECT_EQ(ReadFile(tmp / "BACK_p.jpg"), c.bytes);
      fs::remove(tmp / "BACK_p.jpg");
    } else {
      EXPECT_EQ(ReadFile(p), c.bytes);
    }
    EXPECT_EQ(ListFiles(tmp.path()), std::vector<std::string>{"p.jpg"});
  }
}

// Fault injection: the photo byte-identical, no temporary file, the user's ACC_/BACK_ kept.
class PhotoWriteFaults : public PhotoExifTest {
 protected:
  void TearDown() override {
    SetPhotoRenameFault(nullptr);
    for (const fs::path& m : mounts) krvtest::RunTool({"umount", "-l", m.string()});
    PhotoExifTest::TearDown();
  }
  // A tmpfs of the given size at tmp/name; false when this machine does not allow mounting.
  bool Mount(const std::string& name, const std::string& size) {
    const fs::path m = tmp / name;
    fs::create_directories(m);
    if (geteuid() != 0 ||
        krvtest::RunTool({"mount", "-t", "tmpfs", "-o", "size=" + size, "tmpfs", m.string()}).exitCode != 0)
      return false;
    mounts.push_back(m);
    return true;
  }
  void ExpectUntouched(const fs::path& dir, const std::string& original, const std::vector<std::string>& files) {
    EXPECT_EQ(ReadFile(dir / "p.jpg"), original);
    EXPECT_EQ(ListFiles(dir), files);
  }
  std::vector<fs::path> mounts;
};

TEST_F(PhotoWriteFaults, AFailingRenameLeavesThePhotoAndNoNewFile) {
  const fs::path p = Photo();
  const std::string original = ReadFile(p);
  krvtest::WriteFile(tmp / "ACC_p.jpg", "mine");
  SetPhotoRenameFault([] { return true; });
  EXPECT_EQ(WriteGpsToPhoto(p.string(), 10, 20, 30, true), GpsWriteResult::ReplaceFailed);
  ExpectUntouched(tmp.path(), original, {"ACC_p.jpg", "p.jpg"});  // the backup it made is gone too
  krvtest::WriteFile(tmp / "BACK_p.jpg", "also mine");
  EXPECT_EQ(WriteGpsToPhoto(p.string(), 10, 20, 30, true), GpsWriteResult::ReplaceFailed);
  ExpectUntouched(tmp.path(), original, {"ACC_p.jpg", "BACK_p.jpg", "p.jpg"});
  EXPECT_EQ(ReadFile(tmp / "BACK_p.jpg"), "also mine");
}

TEST_F(PhotoWriteFaults, AFullFileSystemLeavesThePhotoAndNoNewFile) {
  if (!Mount("card", "16k")) GTEST_SKIP() << "no tmpfs mount here";
  const fs::path dir = tmp / "card";
  // Fill the card so the photo fits but a second copy does not.
  MakePhoto(dir / "p.jpg");
  const std::string original = ReadFile(dir / "p.jpg");
  krvtest::WriteFile(dir / "ACC_p.jpg", "mine");
  {
    std::string filler(4096, 'x');
    for (int i = 0; i < 16; ++i) {
      const fs::path f = dir / ("fill" + std::to_string(i));
      krvtest::WriteFile(f, filler);
      if (fs::file_size(f) != filler.size()) {
        fs::remove(f);
        break;
      }
    }
  }
  std::vector<std::string> files = ListFiles(dir);
  for (bool backup : {true, false}) {
    const GpsWriteResult r = WriteGpsToPhoto((dir / "p.jpg").string(), 10, 20, 30, backup);
    EXPECT_TRUE(r == GpsWriteResult::BackupFailed || r == GpsWriteResult::ReplaceFailed) << static_cast<int>(r);
    ExpectUntouched(dir, original, files);
  }
}

TEST_F(PhotoWriteFaults, AReadOnlyFolderLeavesThePhoto) {
  if (!Mount("card", "1m")) GTEST_SKIP() << "no tmpfs mount here";
  const fs::path dir = tmp / "card";
  MakePhoto(dir / "p.jpg");
  const std::string original = ReadFile(dir / "p.jpg");
  ASSERT_EQ(krvtest::RunTool({"mount", "-o", "remount,ro", dir.string()}).exitCode, 0);
  for (bool backup : {true, false}) {
    // A read-only mount: not even root may write the photo.
    EXPECT_EQ(WriteGpsToPhoto((dir / "p.jpg").string(), 10, 20, 30, backup), GpsWriteResult::NotWritable);
    ExpectUntouched(dir, original, {"p.jpg"});
  }
}

}  // namespace

namespace {

// Damaged metadata (bytes of the EXIF block changed at random, fixed seed): every read gives a row
// with finite values or none, every write either succeeds or leaves the file as it was.
TEST_F(PhotoExifTest, DamagedMetadataNeverGivesNonFiniteValuesOrAHalfWrittenFile) {
  const fs::path p = Photo([](Exiv2::ExifData& e) {
    SetValue(e, "Exif.Image.DateTime", Exiv2::asciiString, "2013:03:25 10:20:30");
    SetValue(e, "Exif.GPSInfo.GPSLatitude", Exiv2::unsignedRational, "25/1 2/1 0/1");
    SetValue(e, "Exif.GPSInfo.GPSLongitude", Exiv2::unsignedRational, "121/1 33/1 0/1");
    SetValue(e, "Exif.GPSInfo.GPSAltitude", Exiv2::unsignedRational, "100/1");
    SetValue(e, "Exif.Photo.PixelXDimension", Exiv2::unsignedLong, "64");
  });
  const std::string good = ReadFile(p);
  const size_t app1 = good.find("Exif");
  ASSERT_NE(app1, std::string::npos);
  const size_t end = std::min(good.size(), app1 + 400);
  uint32_t seed = 12345;
  auto next = [&seed] { return seed = seed * 1103515245u + 12345u; };
  for (int round = 0; round < 300; ++round) {
    std::string bytes = good;
    for (int k = 0; k < 1 + round % 6; ++k) bytes[app1 + next() % (end - app1)] = static_cast<char>(next() >> 16);
    krvtest::WriteFile(tmp / "d.jpg", bytes);
    PhotoRow row;
    FillPhotoRow((tmp / "d.jpg").string(), row);
    EXPECT_TRUE(!row.hasLatitude || (std::isfinite(row.latitude) && row.latitude <= 90)) << round;
    EXPECT_TRUE(!row.hasLongitude || (std::isfinite(row.longitude) && row.longitude <= 180)) << round;
    EXPECT_TRUE(!row.hasAltitude || std::isfinite(row.altitudeMetres)) << round;
    const GpsWriteResult r = WriteGpsToPhoto((tmp / "d.jpg").string(), 1, 2, 3, false);
    EXPECT_TRUE(r == GpsWriteResult::Ok || ReadFile(tmp / "d.jpg") == bytes) << round;
    EXPECT_EQ(ListFiles(tmp.path()), (std::vector<std::string>{"d.jpg", "p.jpg"})) << round;
  }
}

}  // namespace
