// The photo-track Google Earth package (PTGE_): archive order, the document's folders read back
// by pugixml, xmllint and gpsbabel, speeds and total time by calendar seconds (also across a
// month end), speed bands and segments, distance posts, tracks of one section, and failures.
#include <gtest/gtest.h>

#include <filesystem>

#include "convert/KmzFixture.h"
#include "geotag/PhotoTrackFixture.h"

namespace {
namespace fs = std::filesystem;
using krvtest::KmlDoc;
using krvtest::Rec;
using krvtest::RunTool;

// Bit flags for a record's last argument. In these tests kNew starts a track (and another package
// when it recurs), kPush makes a Push_Log_Point placemark, and kShake gives the row the
// connect-track style with speed 0.
constexpr uint16_t kNew = 1, kPush = 2, kShake = 4;
// Nine steps give 9 × 111.12 = 1000.08 m, the "1.00Km" journey of the first test.
constexpr double kStep = 0.001;  // 111.12 m northwards

class PhotoTrackKmzTest : public krvtest::PhotoTrackTest {
 protected:
  // Also writes the document text to tmp/doc.kml, so xmllint and gpsbabel read the document of the
  // package opened here last.
  KmlDoc Doc(const std::string& kmz) {
    const KmlDoc k = krvtest::ReadKmz(tmp / "work" / kmz);
    krvtest::WriteFile(tmp / "doc.kml", k.text);
    return k;
  }
  std::string Photos(const std::string& text) {  // names of the Photo folder's placemarks
    pugi::xml_document x;
    x.load_string(text.c_str());
    std::string names;
    // Only Folder elements directly under kml/Document count, and each name gets a trailing ";",
    // so an empty result means no placemark in a Photo folder.
    for (pugi::xml_node f : x.child("kml").child("Document").children("Folder"))
      if (krvtest::Trimmed(f.child("name")) == "Photo")
        for (pugi::xml_node p : f.children("Placemark")) names += krvtest::Trimmed(p.child("name")) + ";";
    return names;
  }
};

// Ten rows 2 s apart from 10:20:30, so the last is at 10:20:48 and the total time is 18 s; the
// push flag is on the 5th row and the shake flag on the 7th.
TEST_F(PhotoTrackKmzTest, PackageHoldsTheDocumentThenThePlacedPhotos) {
  std::vector<TesRecord> r;
  for (int i = 0; i < 10; ++i)
    r.push_back(Rec(2013, 3, 25, 10, 20, 30 + 2 * i, 25.0 + i * kStep, 121.5, 10 + i,
                    i == 0   ? kNew
                    : i == 4 ? kPush
                    : i == 6 ? kShake
                             : 0));
  // The second argument is the section's push count; 1 matches the single pushed row.
  Section(r, 1);
  request.photos = {Photo("IMG_1.JPG", "2013:03:25 10:20:40"), Photo("IMG_2.JPG", "")};
  // An unplaced photo is neither copied into the archive nor listed in the Photo folder, as the
  // entry list and Photos() below show.
  request.photos[1].placed = false;
  // The picture link has no description and is listed as "URL-Photo0", after its index; the video
  // link is listed under its description "clip".
  request.urls = {Url("http://h/p.jpg", PhotoItemKind::UrlPicture, 0), Url("https://v/", PhotoItemKind::UrlVideo, 1)};
  request.urls[1].description = "clip";
  // KML writes colours as aabbggrr, so opacity 0x7f, blue 0x56, green 0x34 and red 0x12 give the
  // "7f563412" checked below.
  request.red = 0x12;
  request.green = 0x34;
  request.blue = 0x56;
  request.opacity = 0x7f;
  std::vector<std::string> shown;
  const PhotoOutputOutcome out = MakePhotoTrackMap(request, [&](const std::string& s) { shown.push_back(s); });
  ASSERT_TRUE(out.ok) << out.message;
  EXPECT_EQ(out.refreshPattern, "P*.kmz");
  EXPECT_EQ(shown.back(), "Converting Photo-Track KMZ, please wait.");
  // Only the section file and the archive remain: the document and the photo copies exist only
  // inside the archive.
  EXPECT_EQ(Work(), (std::vector<std::string>{"20130325_102030.tef", "PTGE_20130325102030.kmz"}));
  // The document comes first, then each placed photo under its own name with ".jpg" appended.
  EXPECT_EQ(Entries("PTGE_20130325102030.kmz"), "PTGE_20130325102030.kml\nIMG_1.JPG.jpg\n");
  EXPECT_EQ(Entry("PTGE_20130325102030.kmz", "IMG_1.JPG.jpg"), "JPEG IMG_1.JPG");

  const KmlDoc k = Doc("PTGE_20130325102030.kmz");
  ASSERT_TRUE(k.parsed);
  // With --noout, xmllint prints nothing and exits 0 only for a well-formed document.
  const auto lint = RunTool({"xmllint", "--noout", (tmp / "doc.kml").string()});
  EXPECT_EQ(lint.exitCode, 0) << lint.err;
  EXPECT_EQ(k.docName, "PTGE_20130325102030");
  EXPECT_EQ(k.folderNames, (std::vector<std::string>{"Track", "Push_Log_Point", "Track Point", "Speed_Track(Km/h)",
                                                     "Journey_Posts", "Photo"}));
  EXPECT_EQ(k.trackColor, "7f563412");
  EXPECT_EQ(krvtest::CoordinateLines(k.trackCoordinates).size(), 10u);
  // Longitude and latitude with seven decimals, then the row's altitude, 10 for the first row.
  EXPECT_EQ(krvtest::CoordinateLines(k.trackCoordinates)[0], "121.5000000,25.0000000,10");
  // 10:20:48 less 10:20:30 is 18 s, and 1000.08 m is shown as 1.00Km.
  EXPECT_NE(k.summary.find("<br>Total Track Points: 10.</br><br>Total time: 18s.</br><br>Journey: 1.00Km</br>"),
            std::string::npos)
      << k.summary;
  ASSERT_EQ(k.push.size(), 1u);
  // 111.12 m in 2 s: 200 km/h.
  EXPECT_EQ(k.push[0].name, "Point 5. 2013-03-25T10:20:38Z+00:00 Speed:200 Km/h");
  EXPECT_EQ(k.push[0].labelColor, "ff0000ff");
  ASSERT_EQ(k.points.size(), 10u);
  EXPECT_EQ(k.points[0].name, "Point 1. 2013-03-25T10:20:30Z+00:00");
  EXPECT_EQ(k.points[0].style, "#StyleMap_StartTrackPoint");
  // The shaken 7th row gets the connect style and "Speed=0" although it moved 111.12 m like its
  // neighbours; it is visible while the plain 6th row is not.
  EXPECT_EQ(k.points[6].style, "#StyleMap_ConnectTrack");
  EXPECT_EQ(k.points[6].name, "Point 7. 2013-03-25T10:20:42Z+00:00 Speed=0 Km/h");
  EXPECT_EQ(k.points[6].visibility, "1");
  EXPECT_EQ(k.points[5].visibility, "0");
  EXPECT_EQ(k.points[9].style, "#StyleMap_EndTrackPoint");
  // Course 0 degrees because every step runs due north.
  EXPECT_NE(k.points[5].description.find("<br>Speed=200Km/h</br><br>Course=0&deg;</br>"), std::string::npos);
  EXPECT_EQ(Photos(k.text), "IMG_1.JPG.jpg;URL-Photo0;clip;");
  EXPECT_EQ(k.text.find('\r'), std::string::npos);

  // gpsbabel reads the placemarks as waypoints and the line as a track.
  const auto gpx = RunTool({"gpsbabel", "-i", "kml", "-f", (tmp / "doc.kml").string(), "-o", "gpx", "-F", "-"});
  ASSERT_EQ(gpx.exitCode, 0) << gpx.err;
  size_t trkpt = 0, wpt = 0;
  // Each search resumes one character past the last hit, so each occurrence is counted once.
  for (size_t at = gpx.out.find("<trkpt"); at != std::string::npos; at = gpx.out.find("<trkpt", at + 1)) ++trkpt;
  for (size_t at = gpx.out.find("<wpt"); at != std::string::npos; at = gpx.out.find("<wpt", at + 1)) ++wpt;
  // At least ten, because the speed segments are read as tracks too (see the posts test).
  EXPECT_GE(trkpt, 10u);
  EXPECT_EQ(wpt, 1u + 10u + 1u + 3u);  // push, every point, the 1 Km post, photo and two links
}

// The gaps 23:59:50 to 00:00:10 and 00:00:10 to 00:01:20 cross a midnight and a month end; as
// calendar seconds they are 20 s and 70 s, 90 s in all.
TEST_F(PhotoTrackKmzTest, SecondsAcrossAMonthEndAreCalendarSeconds) {
  Section({Rec(2013, 3, 31, 23, 59, 50, 25.0, 121.5, 0, kNew), Rec(2013, 4, 1, 0, 0, 10, 25.0 + kStep, 121.5),
           Rec(2013, 4, 1, 0, 1, 20, 25.0 + 2 * kStep, 121.5)});
  ASSERT_TRUE(MakePhotoTrackMap(request, {}).ok);
  const KmlDoc k = Doc("PTGE_20130331235950.kmz");
  EXPECT_NE(k.summary.find("Total time: 1m30s."), std::string::npos) << k.summary;
  // 111.12 m in 20 s is 20.0016 km/h, shown as 20.
  EXPECT_EQ(k.points[1].name, "Point 2. 2013-04-01T00:00:10Z+00:00 Speed=20 Km/h");
  EXPECT_EQ(k.points[1].labelColor, "ffff0000") << "exactly 20 km/h is the second band";
  // 111.12 m in 70 s is about 5.7 km/h; the name shows 5, so the shown speed drops the fraction.
  EXPECT_EQ(k.points[2].name, "Point 3. 2013-04-01T00:01:20Z+00:00 Speed=5 Km/h");
}

TEST_F(PhotoTrackKmzTest, SegmentsSplitWhereTheBandChanges) {
  // 19, 19, 20, 20, 40 km/h: bands 1, 1, 2, 2, 3.
  Section({Rec(2013, 3, 25, 10, 0, 0, 25.0, 121.5, 0, kNew), Rec(2013, 3, 25, 10, 0, 21, 25.0 + kStep, 121.5),
           Rec(2013, 3, 25, 10, 0, 42, 25.0 + 2 * kStep, 121.5), Rec(2013, 3, 25, 10, 1, 2, 25.0 + 3 * kStep, 121.5),
           Rec(2013, 3, 25, 10, 1, 22, 25.0 + 4 * kStep, 121.5), Rec(2013, 3, 25, 10, 1, 32, 25.0 + 5 * kStep, 121.5),
           Rec(2013, 3, 25, 10, 1, 42, 25.0 + 6 * kStep, 121.5)});
  // The gaps are 21, 21, 20, 20, 10 and 10 s, so at 111.12 m each the speeds are 19.05, 19.05,
  // 20.00, 20.00, 40.00 and 40.00 km/h.
  ASSERT_TRUE(MakePhotoTrackMap(request, {}).ok);
  const KmlDoc k = Doc("PTGE_20130325100000.kmz");
  ASSERT_EQ(k.segments.size(), 3u);
  // Segment 1 holds rows 1 to 4 (the 4th is the first at 20 km/h), segment 2 rows 4 to 6, and
  // segment 3 rows 6 and 7: 4, 3 and 2 coordinate lines.
  const struct {
    const char* name;
    const char* color;
    size_t lines;
  } kWant[] = {{"Segment 1", "ffd355ba", 4}, {"Segment 2", "ffff0000", 3}, {"Segment 3", "ffffce87", 2}};
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(k.segments[i].name, kWant[i].name);
    EXPECT_EQ(k.segments[i].lineColor, kWant[i].color) << kWant[i].name;
    EXPECT_EQ(krvtest::CoordinateLines(k.segments[i].coordinates).size(), kWant[i].lines) << kWant[i].name;
  }
  // The finished segment ends with the row where the band changes, and the next begins with it.
  EXPECT_EQ(krvtest::CoordinateLines(k.segments[0].coordinates).back(),
            krvtest::CoordinateLines(k.segments[1].coordinates).front());
}

// Twenty-four rows 10 s apart make 23 steps, 2555.76 m, at 40.0 km/h each.
TEST_F(PhotoTrackKmzTest, PostsEveryKilometreOrMile) {
  std::vector<TesRecord> r;
  for (int i = 0; i < 24; ++i) r.push_back(Rec(2013, 3, 25, 10, 0, 10 * i, 25.0 + i * kStep, 121.5, 0, i ? 0 : kNew));
  Section(r);
  ASSERT_TRUE(MakePhotoTrackMap(request, {}).ok);
  KmlDoc k = Doc("PTGE_20130325100000.kmz");
  ASSERT_EQ(k.posts.size(), 2u);  // 2.56 km
  EXPECT_EQ(k.posts[0].name, "1 Km");
  EXPECT_EQ(k.posts[1].name, "2 Km");
  // 1 km falls between the 9th row (888.96 m) and the 10th (1000.08 m); the post sits at 1000 m
  // along that step, 25 + 1000/111120 = 25.0089993, on neither row, and has no altitude.
  EXPECT_EQ(k.posts[0].coordinates, "121.5000000,25.0089993");
  // gpsbabel reads the posts as waypoints, and the track line and each speed segment as tracks.
  const auto gpx = RunTool({"gpsbabel", "-i", "kml", "-f", (tmp / "doc.kml").string(), "-o", "gpx", "-F", "-"});
  ASSERT_EQ(gpx.exitCode, 0) << gpx.err;
  EXPECT_NE(gpx.out.find("\t1 Km\n"), std::string::npos);  // names keep the document's layout
  EXPECT_NE(gpx.out.find("\t2 Km\n"), std::string::npos);
  size_t tracks = 0;
  for (size_t at = gpx.out.find("<trk>"); at != std::string::npos; at = gpx.out.find("<trk>", at + 1)) ++tracks;
  // One track for the whole line plus one per speed segment.
  EXPECT_EQ(tracks, 1 + k.segments.size()) << gpx.out;

  // The same section is converted again, writing an archive of the same name in imperial units.
  request.imperial = true;
  ASSERT_TRUE(MakePhotoTrackMap(request, {}).ok);
  k = Doc("PTGE_20130325100000.kmz");
  EXPECT_EQ(k.folderNames[3], "Speed_Track(Mile/h)");
  // 2555.76 m / 1609.344 m per mile = 1.588, shown as 1.59, so only the 1 mile post.
  ASSERT_EQ(k.posts.size(), 1u);  // 1.59 miles
  EXPECT_EQ(k.posts[0].name, "1 Mile");
  EXPECT_NE(k.summary.find("Journey: 1.59Mile"), std::string::npos) << k.summary;
  // 40.0 km/h is 24.86 mph, shown as 24.
  EXPECT_NE(k.points[1].description.find("Speed=24Mile/h"), std::string::npos);
}

// A lone row has no gap, so time 0 s and journey 0, yet its point is visible and forms Segment 1.
TEST_F(PhotoTrackKmzTest, OnePointSection) {
  Section({Rec(2013, 3, 25, 10, 0, 0, 25.0, 121.5, 3, kNew)});
  ASSERT_TRUE(MakePhotoTrackMap(request, {}).ok);
  const KmlDoc k = Doc("PTGE_20130325100000.kmz");
  EXPECT_EQ(krvtest::CoordinateLines(k.trackCoordinates).size(), 1u);
  EXPECT_NE(k.summary.find("Total Track Points: 1.</br><br>Total time: 0s.</br><br>Journey: 0.00Km"),
            std::string::npos);
  ASSERT_EQ(k.points.size(), 1u);
  EXPECT_EQ(k.points[0].visibility, "1");
  ASSERT_EQ(k.segments.size(), 1u);
  EXPECT_EQ(k.segments[0].name, "Segment 1");
  EXPECT_TRUE(k.posts.empty());
  EXPECT_EQ(Photos(k.text), "");
}

// The third row starts a second track at 11:00:00; the fourth, also flagged new, starts a third
// with the same time, whose package takes the "_2" suffix.
TEST_F(PhotoTrackKmzTest, EveryTrackOfTheSectionGetsItsOwnPackage) {
  Section({Rec(2013, 3, 25, 10, 0, 0, 25.0, 121.5, 0, kNew), Rec(2013, 3, 25, 10, 0, 5, 25.001, 121.5),
           Rec(2013, 3, 25, 11, 0, 0, 25.0, 121.5, 0, kNew), Rec(2013, 3, 25, 11, 0, 0, 25.0, 121.5, 0, kNew)});
  request.photos = {Photo("a.jpg", "")};
  const PhotoOutputOutcome out = MakePhotoTrackMap(request, {});
  ASSERT_TRUE(out.ok);
  EXPECT_EQ(out.files, (std::vector<std::string>{"PTGE_20130325100000.kmz", "PTGE_20130325110000.kmz",
                                                 "PTGE_20130325110000_2.kmz"}));
  // Each package holds its own document, named after the archive without ".kmz", and the same
  // photo.
  for (const std::string& f : out.files) EXPECT_EQ(Entries(f), f.substr(0, f.size() - 4) + ".kml\na.jpg.jpg\n");

  // An archive that cannot be made (its name is taken by a folder) stops the command; earlier
  // archives stay.
  fs::remove(tmp / "work" / "PTGE_20130325110000.kmz");
  fs::create_directory(tmp / "work" / "PTGE_20130325110000.kmz");
  const PhotoOutputOutcome failed = MakePhotoTrackMap(request, {});
  EXPECT_EQ(failed.message, "Convert Photo-Track KMZ failed!\n\n" +
                                (tmp / "work" / "PTGE_20130325110000.kmz").string() +
                                "\nis not a regular file: it is not replaced.");
  // A failed run gives no refresh pattern.
  EXPECT_EQ(failed.refreshPattern, "");
  EXPECT_TRUE(fs::is_regular_file(tmp / "work" / "PTGE_20130325100000.kmz"));
  EXPECT_TRUE(fs::is_directory(tmp / "work" / "PTGE_20130325110000.kmz"));
  // The section file, the first archive, the folder, and the third archive kept from the run
  // above.
  EXPECT_EQ(Work().size(), 4u) << "no temporary file is left";
}

// The photo is removed after it was put in the request; the run still succeeds, names the missing
// file's full path in leftOut and packages only the other photo.
TEST_F(PhotoTrackKmzTest, APhotoGoneSinceLoadingIsLeftOutAndNamed) {
  Section({Rec(2013, 3, 25, 10, 0, 0, 25.0, 121.5, 0, kNew)});
  request.photos = {Photo("gone.jpg", ""), Photo("here.jpg", "")};
  fs::remove(tmp / "photos" / "gone.jpg");
  const PhotoOutputOutcome out = MakePhotoTrackMap(request, {});
  ASSERT_TRUE(out.ok) << out.message;
  EXPECT_EQ(out.leftOut, std::vector<std::string>{(tmp / "photos" / "gone.jpg").string()});
  EXPECT_EQ(Entries("PTGE_20130325100000.kmz"), "PTGE_20130325100000.kml\nhere.jpg.jpg\n");
  EXPECT_EQ(Photos(Doc("PTGE_20130325100000.kmz").text), "here.jpg.jpg;");
}

}  // namespace
