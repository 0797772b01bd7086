// Automatic geotagging: the photo's local time against the LOG sections (start, record times,
// between records, outside and between sections, one-point sections, overlapping sections), the
// interpolated position as exiftool reads it from the photo, and the row that shows it.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "common/Settings.h"
#include "geotag/AutoGeotag.h"
#include "geotag/PhotoExif.h"
#include "geotag/PhotoFixtures.h"
#include "support/TestSupport.h"

namespace {

using krvtest::Rec;
namespace fs = std::filesystem;

// InterpolateLinear takes two (time, value) points and a time. At 15, halfway between 10 and 20,
// the value is 5. At 12 the time is 0.2 of the way, so -45 + 0.2 × (-1) = -45.2. The ends are
// checked with EXPECT_EQ so that they come back exactly.
TEST(InterpolateLinear, EndsExactlyAndTheLineBetween) {
  EXPECT_EQ(InterpolateLinear(10, 1.25, 20, 7, 10), 1.25);
  EXPECT_EQ(InterpolateLinear(10, 1.25, 20, 7, 20), 7);
  EXPECT_DOUBLE_EQ(InterpolateLinear(10, 0, 20, 10, 15), 5);
  EXPECT_DOUBLE_EQ(InterpolateLinear(10, -45, 20, -46, 12), -45.2);
  // Both instants are equal here, so the span is zero, and the first point's value is expected.
  EXPECT_EQ(InterpolateLinear(10, 3, 10, 4, 10), 3);  // one instant twice: the first point
}

// The log splits into four sections because four records carry TES_FLAG_NEW_TRACK:
// 10:00:00–10:00:20 with three points, 11:00:00 with one point, 12:00:00–12:00:10, and
// 12:00:05–12:00:15, which overlaps the one before it.
class AutoGeotagTest : public krvtest::CoreTest {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    g_bZoneChosen = true;
    // With +8, a photo time of 18:00:05 is matched against the record times at 10:00:05 UTC.
    g_strZoneText = "+8";
    g_strWorkDir = outDir();
    // UTC times; the photos carry local times (+8 h).
    krvtest::WriteLog(tmp / "log.TES",
                      {
                          Rec(2013, 3, 25, 10, 0, 0, 25.000, 121.000, 10, TES_FLAG_NEW_TRACK),
                          Rec(2013, 3, 25, 10, 0, 10, 25.001, 121.002, 20),
                          Rec(2013, 3, 25, 10, 0, 20, 25.002, 121.004, -30),
                          Rec(2013, 3, 25, 11, 0, 0, -33.5, 151.25, 5, TES_FLAG_NEW_TRACK),  // one point
                          Rec(2013, 3, 25, 12, 0, 0, -45.0, -70.0, 0, TES_FLAG_NEW_TRACK),
                          Rec(2013, 3, 25, 12, 0, 10, -46.0, -71.0, 100),
                          Rec(2013, 3, 25, 12, 0, 5, 1.0, 2.0, 3, TES_FLAG_NEW_TRACK),  // overlaps the one before
                          Rec(2013, 3, 25, 12, 0, 15, 1.5, 2.5, 4),
                      });
    OutputNameClaims names;
    const SectionSplit split = SplitTesFile(tmp / "log.TES", tmp.path(), SectionSplitOptions{}, names);
    ASSERT_EQ(split.result, SPLIT_OK);
    sections = split.sections;
    ASSERT_EQ(sections.size(), 4u);
  }
  // Makes a JPEG whose only EXIF change is its DateTime, then reads it back into a row;
  // FillPhotoRow must return 1 for the row to be usable.
  PhotoRow Photo(const std::string& name, const std::string& time) {
    photofix::MakePhoto(tmp / name, [&](Exiv2::ExifData& e) {
      photofix::SetValue(e, "Exif.Image.DateTime", Exiv2::asciiString, time);
    });
    PhotoRow row;
    row.fileName = name;
    row.folder = outDir();
    EXPECT_EQ(FillPhotoRow(row.Path(), row), 1);
    return row;
  }
  std::vector<LogSection> sections;
  // The same matcher is passed to every lookup made through the fixture.
  TrackMatcher matcher;
};

TEST_F(AutoGeotagTest, TimesInAndOutsideTheSections) {
  struct Expect {
    double lat, lon, alt;
  };
  // "Between two records" is 10:00:05 UTC, halfway from 10:00:00 to 10:00:10, giving 25.0005,
  // 121.001 and 15 m. "The earlier of two sections" is 12:00:07, inside both overlapping sections;
  // the earlier one gives 0.7 of the way, so -45 - 0.7 = -45.7, -70.7 and 70 m.
  const struct {
    const char* what;
    const char* time;
    std::optional<Expect> fix;
  } cases[] = {
      {"section start", "2013:03:25 18:00:00", Expect{25.000, 121.000, 10}},
      {"a record's time", "2013:03:25 18:00:10", Expect{25.001, 121.002, 20}},
      {"between two records", "2013:03:25 18:00:05", Expect{25.0005, 121.001, 15}},
      {"last record", "2013:03:25 18:00:20", Expect{25.002, 121.004, -30}},
      {"before the first section", "2013:03:25 17:59:59", std::nullopt},
      {"between sections", "2013:03:25 18:30:00", std::nullopt},
      {"the one-point section", "2013:03:25 19:00:00", std::nullopt},
      {"the earlier of two sections", "2013:03:25 20:00:07", Expect{-45.7, -70.7, 70}},
      {"after the last section", "2013:03:25 20:30:00", std::nullopt},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case gets its own file, p0.jpg, p1.jpg and so on, so no case reads another case's tags.
    const std::string name = "p" + std::to_string(n++) + ".jpg";
    PhotoRow row = Photo(name, c.time);
    // The bytes before the call let an untagged photo be checked as left unchanged.
    const std::string before = krvtest::ReadFile(tmp / name);
    const AutoTagResult r = GeotagPhotoFromLog(row, sections, outDir(), false, matcher);
    if (!c.fix) {
      EXPECT_EQ(r, AutoTagResult::NotTagged);
      EXPECT_EQ(krvtest::ReadFile(tmp / name), before);
      // The geotag column shows "N" for a row without a position.
      EXPECT_EQ(PhotoCellText(row, PHOTO_COL_GEOTAG, false), "N");
      continue;
    }
    ASSERT_EQ(r, AutoTagResult::Tagged);
    EXPECT_NEAR(row.SignedLatitude(), c.fix->lat, 1e-9);
    EXPECT_NEAR(row.SignedLongitude(), c.fix->lon, 1e-9);
    EXPECT_NEAR(row.altitudeMetres, c.fix->alt, 1e-9);
    EXPECT_EQ(row.datum, "WGS-84");
    // The check through exiftool runs only where the tool is installed; the row checks above run
    // always.
    if (!krvtest::HaveTool("exiftool")) continue;
    // -n gives numbers instead of degree text, and -T puts the four values on one tab-separated
    // line in this order.
    const krvtest::ToolResult t = krvtest::RunTool({"exiftool", "-n", "-T", "-GPSLatitude", "-GPSLongitude",
                                                    "-GPSAltitude", "-GPS:GPSMapDatum", (tmp / name).string()});
    ASSERT_EQ(t.exitCode, 0) << t.err;
    double lat = 0, lon = 0, alt = 0;
    char datum[16] = {};
    // The %15s width leaves room for the terminator in datum[16].
    ASSERT_EQ(std::sscanf(t.out.c_str(), "%lf\t%lf\t%lf\t%15s", &lat, &lon, &alt, datum), 4) << t.out;
    EXPECT_NEAR(lat, c.fix->lat, 1e-6);  // signed from the reference
    EXPECT_NEAR(lon, c.fix->lon, 1e-6);
    // The altitude exiftool reports is compared with the expected value truncated toward zero.
    EXPECT_EQ(alt, std::trunc(c.fix->alt));
    EXPECT_STREQ(datum, "WGS-84");
  }
}

// An empty section list and a cleared taken time each give NotTagged.
TEST_F(AutoGeotagTest, NoSectionsOrNoTimeLeaveThePhoto) {
  PhotoRow row = Photo("a.jpg", "2013:03:25 18:00:05");
  EXPECT_EQ(GeotagPhotoFromLog(row, {}, outDir(), false, matcher), AutoTagResult::NotTagged);
  row.takenTime.clear();
  EXPECT_EQ(GeotagPhotoFromLog(row, sections, outDir(), false, matcher), AutoTagResult::NotTagged);
  EXPECT_FALSE(row.Geotagged());
}

TEST_F(AutoGeotagTest, AWriteFailureIsReportedAndTheRowStays) {
  PhotoRow row = Photo("a.jpg", "2013:03:25 18:00:05");
  // The row still holds the time read earlier, so a position is found, but the file can no longer
  // take it.
  krvtest::WriteFile(tmp / "a.jpg", "no longer a picture");
  EXPECT_EQ(GeotagPhotoFromLog(row, sections, outDir(), true, matcher), AutoTagResult::Failed);
  EXPECT_FALSE(row.Geotagged());
  EXPECT_FALSE(fs::exists(tmp / "BACK_a.jpg"));
}

// As a user of the program (a child as another user, the folder writable for that user): a
// photo that user may not write is counted failed, one at a time and in a batch, keeps its row
// and gets no backup.
TEST_F(AutoGeotagTest, APhotoItsUserMayNotWriteIsCountedFailedAndKeepsItsRow) {
  // The folder is opened to every user, so only the photo's own 0444 mode stops the other user.
  fs::permissions(tmp.path(), fs::perms::all);
  PhotoRow row = Photo("a.jpg", "2013:03:25 18:00:05");
  chmod((tmp / "a.jpg").c_str(), 0444);
  const std::string original = krvtest::ReadFile(tmp / "a.jpg");
  // The result, and 1 added where the row took the position.
  EXPECT_EQ(krvtest::RunAsOtherUser([&] {
              const AutoTagResult r = GeotagPhotoFromLog(row, sections, outDir(), true, matcher);
              // Doubling the result leaves the low bit for the row's state, so one int from the
              // child carries both.
              return static_cast<int>(r) * 2 + (row.Geotagged() ? 1 : 0);
            }),
            static_cast<int>(AutoTagResult::Failed) * 2);
  EXPECT_EQ(krvtest::RunAsOtherUser([&] {
              // The batch path gets one job that asks for a backup and must report NotWritable by
              // itself.
              std::vector<GpsWriteJob> jobs(1);
              jobs[0].path = row.Path();
              jobs[0].fix.latitude = 25.0005;
              jobs[0].backup = true;
              WriteGpsToPhotos(jobs);
              return static_cast<int>(jobs[0].result);
            }),
            static_cast<int>(GpsWriteResult::NotWritable));
  EXPECT_EQ(krvtest::ReadFile(tmp / "a.jpg"), original);
  EXPECT_FALSE(fs::exists(tmp / "BACK_a.jpg"));
  // a.jpg is still the only file with its name, and no temporary file is left beside it.
  EXPECT_EQ(krvtest::ListFiles(tmp.path(), "a.jpg"), std::vector<std::string>{"a.jpg"});
  EXPECT_EQ(krvtest::ListFiles(tmp.path(), "."), std::vector<std::string>{});
}

TEST_F(AutoGeotagTest, AMissingOrShortSectionFileTagsNothing) {
  PhotoRow row = Photo("a.jpg", "2013:03:25 18:00:15");
  // 18:00:15 is 10:00:15 UTC, between the second and third records, and both of those are cut off.
  fs::resize_file(tmp / sections[0].fileName, kTrackFileHeaderSize + kTesRecordSize);  // one of three points
  EXPECT_EQ(GeotagPhotoFromLog(row, sections, outDir(), false, matcher), AutoTagResult::NotTagged);
  fs::remove(tmp / sections[0].fileName);
  // A new matcher, so the lookup on the removed file shares nothing with the call on the shortened
  // one.
  TrackMatcher fresh;
  EXPECT_EQ(GeotagPhotoFromLog(row, sections, outDir(), false, fresh), AutoTagResult::NotTagged);
}

// A track that crosses 180 degrees eastward and comes back westward: a photo between two points
// on either side lies on the few hundred metres between them, not on the way round the globe.
TEST(AutoGeotagAcross180, ThePositionLiesOnTheShortWayBetweenThePoints) {
  krvtest::TempDir tmp;
  // This test does not use the fixture, so it resets the globals itself and again at the end,
  // keeping its +0 zone out of later tests.
  ResetGlobals();
  g_bZoneChosen = true;
  g_strZoneText = "+0";
  krvtest::WriteLog(tmp / "log.TES", {
                                         Rec(2013, 3, 25, 10, 0, 0, 10.0, 179.999, 0, TES_FLAG_NEW_TRACK),
                                         Rec(2013, 3, 25, 10, 0, 10, 10.0, -179.998, 10),  // eastward across
                                         Rec(2013, 3, 25, 10, 0, 20, 10.0, 179.997, 0),    // westward back
                                     });
  OutputNameClaims names;
  const SectionSplit split = SplitTesFile(tmp / "log.TES", tmp.path(), SectionSplitOptions{}, names);
  ASSERT_EQ(split.result, SPLIT_OK);
  ASSERT_EQ(split.sections.size(), 1u);
  const struct {
    int second;
    double lon;
  } cases[] = {
      {0, 179.999}, {3, 179.9999}, {5, -179.9995}, {10, -179.998}, {15, 179.9995}, {18, 179.998}, {20, 179.997},
  };
  TrackMatcher matcher;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.second);
    TrackFix fix;
    // With zone +0 the local time value is the UTC record time.
    ASSERT_TRUE(matcher.Find(split.sections, tmp.str() + "/", MakeLocalTimeValue(2013, 3, 25, 10, 0, c.second), fix));
    EXPECT_NEAR(fix.longitude, c.lon, 1e-9);
    // Every result must stay within [-180, 180] after wrapping.
    EXPECT_GE(fix.longitude, -180.0);
    EXPECT_LE(fix.longitude, 180.0);
    EXPECT_EQ(fix.latitude, 10.0);
  }
  ResetGlobals();
}

}  // namespace

namespace {

// Many photos written at once: each gets its own result and position, a bad one stays as it was.
TEST_F(AutoGeotagTest, PhotosWrittenTogetherGetTheirOwnPositions) {
  std::vector<GpsWriteJob> jobs;
  for (int i = 0; i < 12; ++i) {
    const std::string name = "m" + std::to_string(i) + ".jpg";
    // Job 5 is not a picture; every even-numbered job asks for a backup.
    if (i == 5)
      krvtest::WriteFile(tmp / name, "not a picture");
    else
      photofix::MakePhoto(tmp / name);
    // Each job gets its own fix: latitude 10+i, longitude -20-i, altitude i. This way a position
    // written to the wrong photo would show.
    jobs.push_back({(tmp / name).string(), TrackFix{10.0 + i, -20.0 - i, static_cast<double>(i)}, i % 2 == 0});
  }
  WriteGpsToPhotos(jobs);
  for (int i = 0; i < 12; ++i) {
    SCOPED_TRACE(i);
    if (i == 5) {
      EXPECT_EQ(jobs[i].result, GpsWriteResult::MetadataFailed);
      EXPECT_EQ(krvtest::ReadFile(jobs[i].path), "not a picture");
      continue;
    }
    ASSERT_EQ(jobs[i].result, GpsWriteResult::Ok);
    const PhotoExif e = ReadPhotoExif(jobs[i].path);
    EXPECT_NEAR(e.latitude, 10.0 + i, 1e-6);
    // A negative longitude is stored as a W reference with a positive magnitude, 20+i.
    EXPECT_EQ(e.longitudeRef, "W");
    EXPECT_NEAR(e.longitude, 20.0 + i, 1e-6);
    EXPECT_EQ(fs::exists(tmp / ("BACK_m" + std::to_string(i) + ".jpg")), i % 2 == 0);
  }
  // An empty batch is passed as well; the test only needs the call to return.
  std::vector<GpsWriteJob> none;
  WriteGpsToPhotos(none);
}

}  // namespace
