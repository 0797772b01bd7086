// The "Photo Map" outputs end to end: photo KMZ (entries and their order by unzip, the KML by
// xmllint and gpsbabel) and the photo map package (page, data file, photo copies, archive), which
// rows qualify, how the base name counts, escaping of user text, and what a failure leaves.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <pugixml.hpp>
#include <string>
#include <vector>

#include "geotag/PhotoOutputs.h"
#include "mapwriter/DataTwin.h"
#include "support/TestSupport.h"

namespace {
namespace fs = std::filesystem;
using krvtest::ReadFile;
using krvtest::RunTool;
using krvtest::WriteFile;

// Each test starts with an empty work folder and two photo folders, a and b, under tmp, so photos
// of one name can come from two places.
class PhotoMapTest : public krvtest::CoreTest {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    fs::create_directories(tmp / "work");
    fs::create_directories(tmp / "photos" / "a");
    fs::create_directories(tmp / "photos" / "b");
    // The work folder is given with a trailing slash, the same form Photo() gives each item's
    // folder.
    request.workDir = (tmp / "work").string() + "/";
  }
  // A photo file with distinct bytes, and its list item.
  PhotoItem Photo(const std::string& folder, const std::string& name, bool placed, double lat = 25.033,
                  double lon = 121.5654, double alt = 12) {
    const fs::path dir = tmp / "photos" / folder;
    // The bytes name the folder and the file, so a test can tell which source a copy or archive
    // entry came from, even when two photos share a file name.
    WriteFile(dir / name, "JPEG bytes of " + folder + "/" + name);
    PhotoItem p;
    p.fileName = name;
    p.folder = dir.string() + "/";
    p.placed = placed;
    p.latitude = lat;
    p.longitude = lon;
    p.altitudeM = alt;
    p.timeText = "2013:03:25 10:20:30";
    // 4000 by 3000 has the same 4:3 ratio as the 320 by 240 picture the balloons and data file are
    // checked for.
    p.width = 4000;
    p.height = 3000;
    return p;
  }
  PhotoItem Url(const std::string& link, bool placed, PhotoItemKind kind = PhotoItemKind::UrlPicture) {
    PhotoItem u;
    u.kind = kind;
    u.link = link;
    u.placed = placed;
    u.latitude = 24.5;
    u.longitude = 120.25;
    // The index is the count of links already in the request, which is right only when each item
    // is pushed before the next is built; items built inside one braced list all get 0.
    u.listIndex = static_cast<int>(request.urls.size());
    return u;
  }
  std::vector<std::string> Work() const { return krvtest::ListFiles(tmp / "work"); }
  // unzip -Z1 prints one entry name per line in archive order, so comparing with a joined string
  // checks both which entries there are and their order.
  std::string Entries(const fs::path& archive) const { return RunTool({"unzip", "-Z1", archive.string()}).out; }
  std::string Entry(const fs::path& archive, const std::string& name) const {
    // unzip -p writes the entry's bytes to standard output, so the result can be compared with the
    // source file's bytes.
    return RunTool({"unzip", "-p", archive.string(), name}).out;
  }
  PhotoOutputRequest request;
};

// Only the middle row is placed, yet the base name counts all three rows, and each entry is the
// photo's file name with ".jpg" added.
TEST_F(PhotoMapTest, KmzHoldsTheKmlThenTheGeotaggedPhotosOnly) {
  request.photos = {Photo("a", "IMG_0001.JPG", false), Photo("a", "IMG_0002.JPG", true, -25.033, -121.5654, 12),
                    Photo("a", "IMG_0003.JPG", false)};
  request.photos[1].description = "Harbour";
  std::vector<std::string> shown;
  // The callback collects every status text shown, so the test can check that exactly one appears.
  const PhotoOutputOutcome out = MakePhotoMap(request, [&](const std::string& s) { shown.push_back(s); });
  ASSERT_TRUE(out.ok) << out.message;
  EXPECT_EQ(out.message, "");
  EXPECT_EQ(out.refreshPattern, "P*.kmz");
  EXPECT_EQ(shown, std::vector<std::string>{"Converting Photo KMZ, please wait."});
  EXPECT_EQ(Work(), std::vector<std::string>{"PGE_Photo3.kmz"});  // the KML is gone
  const fs::path kmz = tmp / "work" / "PGE_Photo3.kmz";
  EXPECT_EQ(Entries(kmz), "PGE_Photo3.kml\nIMG_0002.JPG.jpg\n");
  const std::string listing = RunTool({"unzip", "-l", kmz.string()}).out;
  // The -l listing shows each name after three spaces and ends with a file count, which confirms
  // the order and that nothing else was packed.
  EXPECT_LT(listing.find("   PGE_Photo3.kml\n"), listing.find("   IMG_0002.JPG.jpg\n")) << listing;
  EXPECT_NE(listing.find(" 2 files"), std::string::npos) << listing;
  EXPECT_EQ(Entry(kmz, "IMG_0002.JPG.jpg"), "JPEG bytes of a/IMG_0002.JPG");
  EXPECT_EQ(RunTool({"unzip", "-tq", kmz.string()}).exitCode, 0);

  const std::string kml = Entry(kmz, "PGE_Photo3.kml");
  WriteFile(tmp / "doc.kml", kml);
  const auto lint = RunTool({"xmllint", "--noout", (tmp / "doc.kml").string()});
  EXPECT_EQ(lint.exitCode, 0) << lint.err;
  EXPECT_EQ(kml.find('\r'), std::string::npos);
  pugi::xml_document doc;
  ASSERT_TRUE(doc.load_string(kml.c_str()));
  const pugi::xml_node folder = doc.child("kml").child("Document").child("Folder");
  EXPECT_EQ(std::string(folder.child_value("name")), "Photo");
  const pugi::xml_node mark = folder.child("Placemark");
  EXPECT_NE(std::string(mark.child_value("name")).find("Harbour"), std::string::npos);
  // Coordinates are longitude, latitude, altitude with seven decimals; the negative values check
  // that the signs and the order survive.
  EXPECT_NE(std::string(mark.child("Point").child_value("coordinates")).find("-121.5654000,-25.0330000,12"),
            std::string::npos);
  // text() gives the description back decoded, whether it was stored as escaped text or as CDATA,
  // so the balloon is searched as HTML.
  const std::string balloon = mark.child("description").text().get();
  EXPECT_NE(balloon.find("<br>2013:03:25 10:20:30</br><br>Latitude : -25.0330000&deg;</br><br>Longitude : "
                         "-121.5654000&deg;</br><br>Altitude : 12 meter</br><br>Description : Harbour</br><br><img "
                         "src='IMG_0002.JPG.jpg' "),
            std::string::npos)
      << balloon;
  EXPECT_NE(balloon.find(" height='240' "), std::string::npos);
  EXPECT_NE(balloon.find(" width='320' "), std::string::npos);

  // gpsbabel reads the KML as a separate reader would and writes unicsv to standard output;
  // latitude then longitude in its output shows the point was parsed in the right order.
  const auto babel = RunTool({"gpsbabel", "-i", "kml", "-f", (tmp / "doc.kml").string(), "-o", "unicsv", "-F", "-"});
  ASSERT_EQ(babel.exitCode, 0) << babel.err;
  EXPECT_NE(babel.out.find("-25.033000,-121.565400"), std::string::npos) << babel.out;
}

// The second and third rows get _2 and _3: both clash with IMG.JPG.jpg, the third only when case
// is ignored.
TEST_F(PhotoMapTest, PhotosOfOneNameFromTwoFoldersBecomeTwoEntries) {
  request.photos = {Photo("a", "IMG.JPG", true), Photo("b", "IMG.JPG", true), Photo("b", "img.jpg", true)};
  ASSERT_TRUE(MakePhotoMap(request, {}).ok);
  const fs::path kmz = tmp / "work" / "PGE_Photo3.kmz";
  EXPECT_EQ(Entries(kmz), "PGE_Photo3.kml\nIMG.JPG.jpg\nIMG.JPG_2.jpg\nimg.jpg_3.jpg\n");
  EXPECT_EQ(Entry(kmz, "IMG.JPG_2.jpg"), "JPEG bytes of b/IMG.JPG");
  const std::string kml = Entry(kmz, "PGE_Photo3.kml");
  EXPECT_NE(kml.find("<img src='IMG.JPG.jpg' "), std::string::npos);
  EXPECT_NE(kml.find("<img src='IMG.JPG_2.jpg' "), std::string::npos);
  EXPECT_NE(kml.find("<img src='img.jpg_3.jpg' "), std::string::npos);  // names clash without regard to case
}

// The prefix is PGE for a KMZ and PGM for a map page; Photo is chosen when any photo row is
// placed, else URL when a link is placed, and the number counts every row of that list. For {2,
// -1, 4, 3}, no photo is placed, so the links decide and the name is PGE_URL4; with nothing placed
// the name is empty.
TEST_F(PhotoMapTest, BaseNameCountsListRowsAndPhotosComeBeforeLinks) {
  const struct {
    int photos, placedPhoto, urls, placedUrl;
    bool kmz;
    const char* base;
  } kCases[] = {
      {3, 1, 0, -1, true, "PGE_Photo3"}, {0, -1, 2, 1, true, "PGE_URL2"}, {0, -1, 2, 1, false, "PGM_URL2"},
      {2, 0, 4, 0, false, "PGM_Photo2"}, {2, -1, 4, 3, true, "PGE_URL4"}, {2, -1, 4, -1, true, ""},
  };
  for (const auto& c : kCases) {
    PhotoOutputRequest r;
    r.kmz = c.kmz;
    for (int i = 0; i < c.photos; ++i) r.photos.push_back(PhotoItem{});
    for (int i = 0; i < c.urls; ++i) r.urls.push_back(PhotoItem{});
    if (c.placedPhoto >= 0) r.photos[c.placedPhoto].placed = true;
    if (c.placedUrl >= 0) r.urls[c.placedUrl].placed = true;
    EXPECT_EQ(PhotoMapBaseName(r), c.base) << c.base;
  }
}

TEST_F(PhotoMapTest, NothingToPlaceIsReportedAndWritesNothing) {
  PhotoOutputOutcome out = MakePhotoMap(request, {});
  // With no rows at all the outcome asks a question rather than reporting an error, and it leaves
  // the status text alone.
  EXPECT_EQ(out.message, "No Photo in seletc photo window or URL in the List");
  EXPECT_EQ(out.caption, "Photo Only");
  EXPECT_EQ(out.icon, MsgIcon::Question);
  EXPECT_FALSE(out.clearStatus);

  request.photos = {Photo("a", "x.jpg", false)};
  out = MakePhotoMap(request, {});
  // Rows exist but none is placed: the failure text depends on whether a KMZ or a map page was
  // asked for, and only the map page failure clears the status.
  EXPECT_EQ(out.message, "Convert Photo KMZ failed!\n All photos/URL-Items are never GEOtging/Poistioning. ");
  EXPECT_EQ(out.caption, "ERROR");
  request.kmz = false;
  out = MakePhotoMap(request, {});
  EXPECT_EQ(out.message, "Convert Photo HTM failed!\n All photos/URL items are never GEOtging/poistioning.");
  EXPECT_TRUE(out.clearStatus);
  // None of the three attempts wrote anything to the work folder.
  EXPECT_TRUE(Work().empty());
}

TEST_F(PhotoMapTest, APhotoGoneSinceLoadingIsLeftOutAndNamed) {
  for (bool kmz : {true, false}) {
    SCOPED_TRACE(kmz ? "KMZ" : "map page");
    // The folder is emptied between rounds, so Work() shows only this round's output.
    for (const std::string& f : Work()) fs::remove(tmp / "work" / f);
    request.kmz = kmz;
    request.photos = {Photo("a", "gone.jpg", true, 10, 20), Photo("a", "ok.jpg", true, -33.9, -70.6),
                      Photo("b", "gone too.jpg", true)};
    fs::remove(tmp / "photos" / "a" / "gone.jpg");
    fs::remove(tmp / "photos" / "b" / "gone too.jpg");
    const PhotoOutputOutcome out = MakePhotoMap(request, {});
    ASSERT_TRUE(out.ok) << out.message;
    EXPECT_EQ(out.message, "");
    // Photos missing since loading do not fail the run; leftOut holds their full paths in row
    // order, and the message stays empty.
    EXPECT_EQ(out.leftOut, (std::vector<std::string>{(tmp / "photos" / "a" / "gone.jpg").string(),
                                                     (tmp / "photos" / "b" / "gone too.jpg").string()}));
    if (kmz) {
      EXPECT_EQ(Work(), std::vector<std::string>{"PGE_Photo3.kmz"});
      EXPECT_EQ(Entries(tmp / "work" / "PGE_Photo3.kmz"), "PGE_Photo3.kml\nok.jpg.jpg\n");
      const std::string kml = Entry(tmp / "work" / "PGE_Photo3.kmz", "PGE_Photo3.kml");
      EXPECT_EQ(kml.find("gone"), std::string::npos);
      EXPECT_EQ(RunTool({"unzip", "-tq", (tmp / "work" / "PGE_Photo3.kmz").string()}).exitCode, 0);
    } else {
      // The photo that is there is the first copy, and the page centres on it.
      EXPECT_EQ(Work(), (std::vector<std::string>{"PGM_Photo0.jpg", "PGM_Photo3.html", "PGM_Photo3.xml",
                                                  "PGM_Photo3.xml.js", "PGM_Photo3.zip"}));
      // The archive holds the page, the data file and its twin first, then the copies; the copy
      // number counts copies made, not rows, so ok.jpg from the second row becomes PGM_Photo0.
      EXPECT_EQ(Entries(tmp / "work" / "PGM_Photo3.zip"),
                "PGM_Photo3.html\nPGM_Photo3.xml\nPGM_Photo3.xml.js\nPGM_Photo0.jpg\n");
      EXPECT_EQ(ReadFile(tmp / "work" / "PGM_Photo0.jpg"), "JPEG bytes of a/ok.jpg");
      const std::string data = ReadFile(tmp / "work" / "PGM_Photo3.xml");
      // Searching again after the first photolink finds nothing, so the data file holds exactly
      // one item.
      EXPECT_EQ(data.find("<photolink", data.find("<photolink") + 1), std::string::npos) << data;
      EXPECT_NE(ReadFile(tmp / "work" / "PGM_Photo3.html").find("var MapCentre = [-33.900000, -70.600000];"),
                std::string::npos);
    }
  }
  // One path takes the singular wording; twelve paths list the first ten, and the remaining two
  // are counted on a final line.
  EXPECT_EQ(LeftOutPhotosText({"/p/a.jpg"}), "This photo could not be read and was left out:\n/p/a.jpg");
  std::vector<std::string> many;
  for (int i = 0; i < 12; ++i) many.push_back("/p/" + std::to_string(i) + ".jpg");
  EXPECT_EQ(LeftOutPhotosText(many),
            "These photos could not be read and were left out:\n/p/0.jpg\n/p/1.jpg\n/p/2.jpg\n/p/3.jpg\n/p/4.jpg\n"
            "/p/5.jpg\n/p/6.jpg\n/p/7.jpg\n/p/8.jpg\n/p/9.jpg\n...and 2 more.");
}

// A photo that another user's link stands for (the link made since the photo was loaded) is read
// as no photo: left out and named, never copied into the package or the archive.
TEST_F(PhotoMapTest, APhotoThatIsAnotherUsersLinkIsLeftOutAndNeverCopied) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to make links of other users";
  for (bool kmz : {true, false}) {
    SCOPED_TRACE(kmz ? "KMZ" : "map page");
    for (const std::string& f : Work()) fs::remove(tmp / "work" / f);
    request.kmz = kmz;
    request.photos = {Photo("a", "theirs.jpg", true, 10, 20), Photo("a", "ok.jpg", true, -33.9, -70.6)};
    const fs::path link = tmp / "photos" / "a" / "theirs.jpg";
    krvtest::WriteFile(tmp / "secret.jpg", "another file");
    fs::remove(link);
    // The photo is swapped for a link to another file, and lchown then gives the link itself, not
    // its target, to user 1000, so the link is owned by someone other than the running root user.
    ASSERT_EQ(symlink((tmp / "secret.jpg").c_str(), link.c_str()), 0);
    ASSERT_EQ(lchown(link.c_str(), 1000, 1000), 0);
    const PhotoOutputOutcome out = MakePhotoMap(request, {});
    ASSERT_TRUE(out.ok) << out.message;
    EXPECT_EQ(out.leftOut, std::vector<std::string>{link.string()});
    if (kmz) {
      // The base number still counts both rows, while only the photo that is really there is
      // packed.
      EXPECT_EQ(Entries(tmp / "work" / "PGE_Photo2.kmz"), "PGE_Photo2.kml\nok.jpg.jpg\n");
    } else {
      EXPECT_EQ(Entries(tmp / "work" / "PGM_Photo2.zip"),
                "PGM_Photo2.html\nPGM_Photo2.xml\nPGM_Photo2.xml.js\nPGM_Photo0.jpg\n");
      EXPECT_EQ(ReadFile(tmp / "work" / "PGM_Photo0.jpg"), "JPEG bytes of a/ok.jpg");
    }
  }
}

TEST_F(PhotoMapTest, NothingLeftToPlaceFailsAndKeepsTheEarlierOutput) {
  for (bool kmz : {true, false}) {
    SCOPED_TRACE(kmz ? "KMZ" : "map page");
    request.kmz = kmz;
    request.photos = {Photo("a", "p.jpg", true)};
    // A first make must succeed, so the later failure has earlier output that it could have
    // disturbed.
    ASSERT_TRUE(MakePhotoMap(request, {}).ok);
    const std::vector<std::string> before = Work();
    fs::remove(tmp / "photos" / "a" / "p.jpg");
    const PhotoOutputOutcome out = MakePhotoMap(request, {});
    EXPECT_FALSE(out.ok);
    // With its only photo gone there is nothing left to place, so the run fails; leftOut still
    // names the photo, and the earlier files stay as they were.
    EXPECT_EQ(out.message, kmz ? "Convert Photo KMZ failed!" : "Convert Photo HTM failed!");
    EXPECT_EQ(out.leftOut, std::vector<std::string>{(tmp / "photos" / "a" / "p.jpg").string()});
    EXPECT_EQ(Work(), before);
  }
}

// An output refused at its name (another user's link, or no regular file there) is named in the
// failure after the command's own text, with why; a failure for another cause says only its text.
TEST_F(PhotoMapTest, AnOutputRefusedAtItsNameIsNamedInTheFailure) {
  const struct {
    const char* what;
    bool kmz;
    const char* name;
    bool link;
    const char* text;
  } kCases[] = {
      {"a folder at the KMZ's name", true, "PGE_Photo1.kmz", false, "Convert Photo KMZ failed!"},
      {"a folder at the page's name", false, "PGM_Photo1.html", false, "Convert Photo HTM failed!"},
      {"another user's link at the KMZ's name", true, "PGE_Photo1.kmz", true, "Convert Photo KMZ failed!"},
      {"another user's link at the archive's name", false, "PGM_Photo1.zip", true, "Convert Photo HTM failed!"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    // The link cases are passed over rather than skipping the whole test, so the folder cases
    // still run without root.
    if (c.link && geteuid() != 0) continue;  // links of other users need root
    // remove_all is needed because an earlier case may leave a folder at an output's name.
    for (const std::string& f : Work()) fs::remove_all(tmp / "work" / f);
    request.kmz = c.kmz;
    request.photos = {Photo("a", "p.jpg", true)};
    const fs::path at = tmp / "work" / c.name;
    if (c.link) {
      krvtest::WriteFile(tmp / "theirs", "another user's file");
      ASSERT_EQ(symlink((tmp / "theirs").c_str(), at.c_str()), 0);
      ASSERT_EQ(lchown(at.c_str(), 1000, 1000), 0);
    } else {
      fs::create_directory(at);
    }
    const PhotoOutputOutcome out = MakePhotoMap(request, {});
    EXPECT_FALSE(out.ok);
    // The message is the command's text, a blank line, the refused path, and one line saying why.
    EXPECT_EQ(out.message, std::string(c.text) + "\n\n" + at.string() +
                               (c.link ? "\nis a link that another user made: it is not followed."
                                       : "\nis not a regular file: it is not replaced."));
    EXPECT_EQ(out.caption, "ERROR");
  }
  request.kmz = true;
  // A missing work folder is a failure for another cause, so the message is only the command's
  // text, with no path.
  request.workDir = (tmp / "missing").string() + "/";
  EXPECT_EQ(MakePhotoMap(request, {}).message, "Convert Photo KMZ failed!");
}

// A work folder that does not exist fails both outputs, each with its own text.
TEST_F(PhotoMapTest, AWorkFolderThatCannotBeWrittenIsReported) {
  request.photos = {Photo("a", "ok.jpg", true)};
  request.workDir = (tmp / "missing").string() + "/";
  EXPECT_EQ(MakePhotoMap(request, {}).message, "Convert Photo KMZ failed!");
  request.kmz = false;
  EXPECT_EQ(MakePhotoMap(request, {}).message, "Convert Photo HTM failed!");
}

TEST_F(PhotoMapTest, UserTextIsEscapedAndOnlyWebOrRelativeLinksBecomePictures) {
  // The file name holds characters that are special in XML; it stays raw as the entry name but has
  // to be escaped in the KML for xmllint to pass.
  request.photos = {Photo("a", "a&b's <1>.jpg", true)};
  request.photos[0].description = "Tom & Jerry's <b>\"cafe\"</b> ]]> end";
  request.photos[0].timeText = "<script>";
  request.urls = {Url("javascript:alert(1)", true), Url("http://h/p.jpg?a=1&b=2", true),
                  Url("https://v/x?y=1", true, PhotoItemKind::UrlVideo)};
  // The three links were built while request.urls was still empty, so each got index 0; they are
  // renumbered 0, 1 and 2 so the placemark names can be told apart.
  for (int i = 0; i < 3; ++i) request.urls[i].listIndex = i;
  request.urls[1].description = "it's <here>";
  ASSERT_TRUE(MakePhotoMap(request, {}).ok);
  const fs::path kmz = tmp / "work" / "PGE_Photo1.kmz";
  const std::string kml = Entry(kmz, "PGE_Photo1.kml");
  WriteFile(tmp / "doc.kml", kml);
  const auto lint = RunTool({"xmllint", "--noout", (tmp / "doc.kml").string()});
  EXPECT_EQ(lint.exitCode, 0) << lint.err;
  EXPECT_EQ(kml.find("<script>"), std::string::npos);
  EXPECT_EQ(kml.find("<img src='javascript:"), std::string::npos);
  // The web link becomes a picture, with its & escaped, while the javascript link never becomes an
  // img source.
  EXPECT_NE(kml.find("<img src='http://h/p.jpg?a=1&amp;b=2' "), std::string::npos);
  EXPECT_NE(kml.find("Description : it&#39;s &lt;here&gt;</br>"), std::string::npos);
  // Placemark names carry the list index, so the refused link shows as item 0 and the video as
  // item 2.
  EXPECT_NE(kml.find("<name>\n\t\t\t\t\tURL-Video0\n"), std::string::npos);  // the unsafe link: no picture
  EXPECT_NE(kml.find("<name>\n\t\t\t\t\tURL-Video2\n"), std::string::npos);
  pugi::xml_document doc;
  ASSERT_TRUE(doc.load_string(kml.c_str()));
  const pugi::xml_node first = doc.child("kml").child("Document").child("Folder").child("Placemark");
  // Decoded by pugixml, the description comes back exactly, including "]]>", which would end a
  // CDATA section if written raw inside one.
  EXPECT_NE(std::string(first.child_value("name")).find("Tom & Jerry's <b>\"cafe\"</b> ]]> end"), std::string::npos);
  const auto babel = RunTool({"gpsbabel", "-i", "kml", "-f", (tmp / "doc.kml").string(), "-o", "unicsv", "-F", "-"});
  EXPECT_EQ(babel.exitCode, 0) << babel.err;
  EXPECT_EQ(krvtest::SplitLines(babel.out, "\n").size(), 5u) << babel.out;  // heading + 4 placemarks
  EXPECT_EQ(Entries(kmz), "PGE_Photo1.kml\na&b's <1>.jpg.jpg\n");
}

TEST_F(PhotoMapTest, ImperialDescriptionsSayFeetWhileCoordinatesKeepMetres) {
  request.imperial = true;
  request.photos = {Photo("a", "p.jpg", true, 25.033, 121.5654, 100)};
  ASSERT_TRUE(MakePhotoMap(request, {}).ok);
  const std::string kml = Entry(tmp / "work" / "PGE_Photo1.kmz", "PGE_Photo1.kml");
  // 100 m times 3.28084 is 328.084, shown to two decimals as 328.08 ft, while the coordinates keep
  // the 100 in metres.
  EXPECT_NE(kml.find("<br>Altitude : 328.08 ft</br>"), std::string::npos);
  EXPECT_NE(kml.find("121.5654000,25.0330000,100\n"), std::string::npos);
  request.kmz = false;
  ASSERT_TRUE(MakePhotoMap(request, {}).ok);
  const std::string data = ReadFile(tmp / "work" / "PGM_Photo1.xml");
  // In the data file, spaces are written as &#160; and the line breaks as escaped br tags inside
  // the single-quoted des attribute.
  EXPECT_NE(data.find("Longitude&#160;:&#160;121.5654000&#160;deg.&lt;br&gt;Altitude:&#160;328.08&#160;ft.'"),
            std::string::npos)
      << data;
}

TEST_F(PhotoMapTest, MapPackageHoldsPageDataFileAndPhotoCopies) {
  request.kmz = false;
  request.apiKey = "KEY";
  // The first and third rows are placed, so they become copies PGM_Photo0 (from a) and PGM_Photo1
  // (from b); the unplaced second row gets no copy, yet the base still counts three rows.
  request.photos = {Photo("a", "IMG_0001.JPG", true, -33.9, -70.6, 500), Photo("a", "n.jpg", false),
                    Photo("b", "IMG_0003.JPG", true)};
  request.urls = {Url("http://h/p.jpg", true), Url("https://v/", true, PhotoItemKind::UrlVideo)};
  std::vector<std::string> shown;
  const PhotoOutputOutcome out = MakePhotoMap(request, [&](const std::string& s) { shown.push_back(s); });
  ASSERT_TRUE(out.ok) << out.message;
  EXPECT_EQ(out.refreshPattern, "P*.html");
  EXPECT_EQ(shown, std::vector<std::string>{"Converting Photo HTM, please wait."});
  EXPECT_EQ(Work(), (std::vector<std::string>{"PGM_Photo0.jpg", "PGM_Photo1.jpg", "PGM_Photo3.html", "PGM_Photo3.xml",
                                              "PGM_Photo3.xml.js", "PGM_Photo3.zip"}));
  const fs::path zip = tmp / "work" / "PGM_Photo3.zip";
  EXPECT_EQ(Entries(zip), "PGM_Photo3.html\nPGM_Photo3.xml\nPGM_Photo3.xml.js\nPGM_Photo0.jpg\nPGM_Photo1.jpg\n");
  // The archived twin matches the one left in the work folder byte for byte.
  EXPECT_EQ(Entry(zip, "PGM_Photo3.xml.js"), ReadFile(tmp / "work" / "PGM_Photo3.xml.js"));
  EXPECT_EQ(ReadFile(tmp / "work" / "PGM_Photo1.jpg"), "JPEG bytes of b/IMG_0003.JPG");
  EXPECT_EQ(Entry(zip, "PGM_Photo1.jpg"), "JPEG bytes of b/IMG_0003.JPG");

  const std::string data = ReadFile(tmp / "work" / "PGM_Photo3.xml");
  const auto lint = RunTool({"xmllint", "--noout", (tmp / "work" / "PGM_Photo3.xml").string()});
  EXPECT_EQ(lint.exitCode, 0) << lint.err;
  EXPECT_EQ(data.find("<param "), std::string::npos);
  EXPECT_EQ(data.find("<tttj"), std::string::npos);
  // A placed photo's item holds its position, a fixed 320 by 240 picture size, its balloon text
  // and its copy's name; its html is empty.
  EXPECT_NE(data.find("<photolink  lat=\"-33.9000000\" lng=\"-70.6000000\"\nlable=\"Photo\"\nimgw=\"320\"\n"
                      "imgh=\"240\"\nURL=\"0\"\nPhTime=\"0\"\ndes='2013:03:25&#160;10:20:30&lt;br&gt;Latitude:&#160;"
                      "-33.9000000&#160;deg.&lt;br&gt;Longitude:&#160;-70.6000000&#160;deg.&lt;br&gt;Altitude:&#160;"
                      "500&#160;m.'\nimg=\"PGM_Photo0.jpg\"\nhtml=''\nimglinker=\"\"\n/>\n"),
            std::string::npos)
      << data;
  // The video link is the last item: it has no img, and its html holds the link.
  EXPECT_NE(data.find("img=\"\"\nhtml='https://v/'\nimglinker=''\n/>\n</params>\n"), std::string::npos);

  const std::string page = ReadFile(tmp / "work" / "PGM_Photo3.html");
  // The first qualifying item fixes the centre and a box around it, south-west corner first.
  EXPECT_NE(page.find("var MapCentre = [-33.900000, -70.600000];"), std::string::npos);
  // The box extends 0.000278 degrees, about one arc-second, on each side of the centre: -33.9 -
  // 0.000278 = -33.900278 and -70.6 + 0.000278 = -70.599722.
  EXPECT_NE(page.find("var MapBounds = [-33.900278, -70.600278, -33.899722, -70.599722];"), std::string::npos);
  EXPECT_NE(page.find("var DataFile = \"PGM_Photo3.xml\";"), std::string::npos);
  EXPECT_NE(page.find("var PhotoTimeFilter=0;"), std::string::npos);
  // The photo map page declares no nowPushTrack variable.
  EXPECT_EQ(page.find("var nowPushTrack"), std::string::npos);
  EXPECT_EQ(page.find("<photolink"), std::string::npos) << "the page holds no items; its data file's twin does";
  // The twin is exactly what DataTwinText makes from the data file's name and bytes.
  EXPECT_EQ(ReadFile(tmp / "work" / "PGM_Photo3.xml.js"), DataTwinText("PGM_Photo3.xml", data));

  // Pressed again, the same names are replaced.
  ASSERT_TRUE(MakePhotoMap(request, {}).ok);
  // The six files are still there and no new name was added.
  EXPECT_EQ(Work().size(), 6u);
}

TEST_F(PhotoMapTest, LinksOnlyPackageHasNoPhotoCopies) {
  request.kmz = false;
  // Only the second link is placed, but the base name counts both links, and with no photos the
  // package has no copies and its archive holds three entries.
  request.urls = {Url("http://h/p.jpg", false), Url("http://h/q.jpg", true)};
  ASSERT_TRUE(MakePhotoMap(request, {}).ok);
  EXPECT_EQ(Work(), (std::vector<std::string>{"PGM_URL2.html", "PGM_URL2.xml", "PGM_URL2.xml.js", "PGM_URL2.zip"}));
  EXPECT_EQ(Entries(tmp / "work" / "PGM_URL2.zip"), "PGM_URL2.html\nPGM_URL2.xml\nPGM_URL2.xml.js\n");
}

}  // namespace
