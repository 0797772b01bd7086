// The four photo outputs (photo KMZ, photo map page, photo-track KMZ, photo-track page) as wholes:
// a re-make that fails on a full disk keeps every file of the earlier output byte for byte, the
// KMZ documents go straight into their archives (no KML file ever appears in the work folder),
// and every output gives a photo the altitude the photo list shows.
#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "geotag/PhotoRow.h"
#include "geotag/PhotoShapefiles.h"
#include "geotag/PhotoTrackFixture.h"
#include "platform/AtomicFile.h"
#include "shapefile/ShapefileFixture.h"

namespace {
namespace fs = std::filesystem;
using krvtest::ReadFile;
using krvtest::Rec;
using Snapshot = krvtest::FolderContents;

// The four outputs the tests run; Make chooses which call and whether the KMZ flag is set from the
// Kind, and Name gives the same four their trace labels.
enum class Kind { PhotoKmz, PhotoPage, TrackKmz, TrackPage };
// Only used for SCOPED_TRACE labels; the default branch covers Kind::TrackPage.
const char* Name(Kind k) {
  switch (k) {
    case Kind::PhotoKmz:
      return "photo KMZ";
    case Kind::PhotoPage:
      return "photo map page";
    case Kind::TrackKmz:
      return "photo-track KMZ";
    default:
      return "photo-track page";
  }
}

// The names that appear in a folder (created or moved in) while it is watched.
class FolderWatch {
 public:
  // Non-blocking, so Names can drain the queue without waiting. IN_CREATE catches files opened
  // straight into the folder and IN_MOVED_TO catches files renamed into it, such as a temporary
  // file moved into place. If inotify_init1 fails, m_fd stays negative, no watch is added and Ok
  // reports false.
  explicit FolderWatch(const fs::path& dir) : m_fd(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
    if (m_fd >= 0) inotify_add_watch(m_fd, dir.c_str(), IN_CREATE | IN_MOVED_TO);
  }
  ~FolderWatch() {
    if (m_fd >= 0) close(m_fd);
  }
  bool Ok() const { return m_fd >= 0; }
  // Reads until read returns 0 or -1; with the descriptor non-blocking, -1 comes once the queue is
  // empty. Each read hands back whole events, so the inner walk never splits one. Events without a
  // name (len 0) are skipped, and the set folds repeated names into one.
  std::set<std::string> Names() {
    std::set<std::string> names;
    // The alignment lets the buffer's bytes be cast to inotify_event below.
    alignas(inotify_event) char buffer[64 * 1024];
    for (;;) {
      const ssize_t n = read(m_fd, buffer, sizeof buffer);
      if (n <= 0) break;
      for (ssize_t at = 0; at < n;) {
        const auto* e = reinterpret_cast<const inotify_event*>(buffer + at);
        if (e->len > 0) names.insert(e->name);
        // len counts the name with its padding, so header plus len lands on the next event.
        at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
      }
    }
    return names;
  }

 private:
  int m_fd;
};

class PhotoOutputsWholeTest : public krvtest::PhotoTrackTest {
 protected:
  // One section of thirty records, with the seconds and the latitude stepping with i; the track
  // outputs are drawn from it.
  void SetUp() override {
    PhotoTrackTest::SetUp();
    std::vector<TesRecord> r;
    for (int i = 0; i < 30; ++i)
      r.push_back(Rec(2013, 3, 25, 10, 20, i, 25.0 + i * 1e-4, 121.5, 10 + i, i == 0 ? 1 : 0));
    Section(r);
  }
  // The trailing slash is part of workDir as the outputs expect it. The track outputs read the
  // section's data file from the work folder, so for any folder but tmp/work it is copied there
  // first from tmp/work; skip_existing leaves a copy from an earlier pass alone.
  PhotoOutputOutcome Make(Kind kind, const fs::path& work) {
    request.workDir = work.string() + "/";
    request.kmz = kind == Kind::PhotoKmz || kind == Kind::TrackKmz;
    if (kind == Kind::PhotoKmz || kind == Kind::PhotoPage) return MakePhotoMap(request, {});
    if (work != tmp / "work")
      fs::copy_file(tmp / "work" / request.section.fileName, work / request.section.fileName,
                    fs::copy_options::skip_existing);
    return MakePhotoTrackMap(request, {});
  }
  // Two photos; the second one placed only for the re-make.
  void Photos(bool both) {
    // b.jpg is given its own latitude, 25.002, and a 40000-byte body, which makes its archived
    // copy a large file in the re-make.
    request.photos = {Photo("a.jpg", "2013:03:25 10:20:10"), Photo("b.jpg", "2013:03:25 10:20:20", 25.002)};
    krvtest::WriteFile(tmp / "photos" / "b.jpg", std::string(40000, 'b'));
    // Toggling b's placement and a's description makes the re-make's files differ from the first
    // make's, so a changed file would show.
    request.photos[1].placed = both;
    request.photos[0].description = both ? "again" : "first";
  }
};

TEST_F(PhotoOutputsWholeTest, ARemakeOnAFullDiskKeepsEveryEarlierFile) {
  for (Kind kind : {Kind::PhotoKmz, Kind::PhotoPage, Kind::TrackKmz, Kind::TrackPage}) {
    SCOPED_TRACE(Name(kind));
    // Both folders are emptied per kind so one kind's files never count for the next.
    const fs::path work = tmp / "full", ref = tmp / "ref";
    fs::remove_all(work);
    fs::remove_all(ref);
    fs::create_directories(work);
    fs::create_directories(ref);
    // What the re-make writes when it succeeds: each of its file sizes, less one, is a limit at
    // which one of its writes fails.
    Photos(true);
    // The re-make run once into a clean folder gives the sizes of the files it writes.
    ASSERT_TRUE(Make(kind, ref).ok);
    // Each output file over 513 bytes adds its size less one, which is always above 512, so that
    // write falls one byte short. A 2000-byte file adds 1999. The section's data file is skipped
    // because Make only copies it.
    std::set<uintmax_t> limits = {512};  // and one early in the first file
    for (const auto& [name, bytes] : krvtest::ReadFolder(ref))
      if (bytes.size() > 513 && name != request.section.fileName) limits.insert(bytes.size() - 1);
    // At least one limit must come from an output file, not just the fixed 512.
    ASSERT_GE(limits.size(), 2u);

    // The earlier output, made with only a.jpg placed, is the state every failed re-make must
    // leave untouched.
    Photos(false);
    ASSERT_TRUE(Make(kind, work).ok);
    const Snapshot before = krvtest::ReadFolder(work);
    Photos(true);
    for (uintmax_t limit : limits) {
      PhotoOutputOutcome out;
      {
        krvtest::FileSizeLimit full(limit);
        out = Make(kind, work);
      }
      EXPECT_FALSE(out.ok) << "limit " << limit;
      // A failed re-make hands back no refresh pattern.
      EXPECT_EQ(out.refreshPattern, "") << "limit " << limit;
      const Snapshot now = krvtest::ReadFolder(work);
      // Every earlier file must still be there with the same bytes.
      for (const auto& [name, bytes] : before) {
        ASSERT_EQ(now.count(name), 1u) << name << " went at limit " << limit;
        EXPECT_TRUE(now.at(name) == bytes) << name << " changed at limit " << limit;
      }
      // And nothing new may be left behind, such as a half-written temporary file.
      for (const auto& [name, bytes] : now) EXPECT_EQ(before.count(name), 1u) << name << " left at limit " << limit;
    }
  }
}

TEST_F(PhotoOutputsWholeTest, KmzDocumentsGoStraightIntoTheirArchives) {
  Photos(true);
  for (Kind kind : {Kind::PhotoKmz, Kind::TrackKmz}) {
    SCOPED_TRACE(Name(kind));
    // The watch starts before Make, so every name made or renamed into the folder during it is
    // recorded.
    FolderWatch watch(tmp / "work");
    ASSERT_TRUE(watch.Ok());
    const PhotoOutputOutcome out = Make(kind, tmp / "work");
    ASSERT_TRUE(out.ok) << out.message;
    const std::set<std::string> appeared = watch.Names();
    // An empty set would mean the watch saw nothing, which would make the check below pass without
    // proof.
    EXPECT_FALSE(appeared.empty());
    // Any name containing .kml fails, including a temporary name built on a KML name.
    for (const std::string& name : appeared) EXPECT_EQ(name.find(".kml"), std::string::npos) << name;
    const std::string kmz = out.files.at(0);
    // unzip -tq checks every entry's CRC and exits 0 only when all are sound.
    EXPECT_EQ(krvtest::RunTool({"unzip", "-tq", (tmp / "work" / kmz).string()}).exitCode, 0);
    // Drops ".kmz", four characters, to get the stem shared by the archive and its document.
    const std::string stem = kmz.substr(0, kmz.size() - 4);
    // The document comes first, then each photo under its own name with .jpg added again.
    EXPECT_EQ(Entries(kmz), stem + ".kml\na.jpg.jpg\nb.jpg.jpg\n");
    const std::string kml = Entry(kmz, stem + ".kml");
    // The 39 characters are the XML declaration and its newline; the 7 at the end are "</kml>\n".
    // No '\r' means the lines end with LF alone.
    EXPECT_EQ(kml.substr(0, 39), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n");
    EXPECT_EQ(kml.substr(kml.size() - 7), "</kml>\n");
    EXPECT_EQ(kml.find('\r'), std::string::npos);
  }
}

TEST_F(PhotoOutputsWholeTest, EveryOutputGivesThePhotoTheAltitudeTheListShows) {
  // The "ft" lines give those whole metres in feet, as the data file's track points do.
  const struct {
    double metres;
    const char* metric;    // the list's cell, metric
    const char* imperial;  // and in feet
    const char* feetLine;
  } kCases[] = {
      {22.7, "22", "74", "72.18"}, {-12.7, "-12", "-41", "-39.37"}, {100 / kFeetPerMetre, "30", "100", "98.43"}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.metres);
    PhotoRow row;
    row.SetGpsFix(25, 121.5, c.metres);
    // These pin the list's text first, so the outputs are compared against what the list truly
    // shows.
    ASSERT_EQ(PhotoCellText(row, PHOTO_COL_ALTITUDE, false), std::string(c.metric) + " m");
    ASSERT_EQ(PhotoCellText(row, PHOTO_COL_ALTITUDE, true), std::string(c.imperial) + " ft");
    const std::string m = c.metric, ft = c.feetLine;
    for (bool imperial : {false, true}) {
      SCOPED_TRACE(imperial ? "imperial" : "metric");
      request.imperial = imperial;
      request.photos = {Photo("a.jpg", "2013:03:25 10:20:10")};
      request.photos[0].altitudeM = c.metres;
      // Every earlier output is cleared, leaving only the section's data file that the track
      // outputs need.
      for (const std::string& f : Work())
        if (f != request.section.fileName) fs::remove(tmp / "work" / f);

      ASSERT_TRUE(Make(Kind::PhotoKmz, tmp / "work").ok);
      std::string kml = Entry("PGE_Photo1.kmz", "PGE_Photo1.kml");
      // In the photo KMZ, the coordinate line always carries the whole metres; only the
      // description follows the unit setting.
      EXPECT_NE(kml.find("121.5000000,25.0005000," + m + "\n"), std::string::npos) << kml;
      EXPECT_NE(kml.find(imperial ? "<br>Altitude : " + ft + " ft</br>" : "<br>Altitude : " + m + " meter</br>"),
                std::string::npos);

      ASSERT_TRUE(Make(Kind::TrackKmz, tmp / "work").ok);
      kml = Entry("PTGE_20130325102000.kmz", "PTGE_20130325102000.kml");
      EXPECT_NE(kml.find("121.5000000,25.0005000," + m + "\n"), std::string::npos);
      // The photo-track KMZ always writes its description altitude in whole metres, whatever the
      // unit setting.
      EXPECT_NE(kml.find("<br>Altitude : " + m + " Meter</br>"), std::string::npos);

      // Both map pages share this description fragment, spaced with &#160;.
      const std::string des = imperial ? "Altitude:&#160;" + ft + "&#160;ft.'" : "Altitude:&#160;" + m + "&#160;m.'";
      ASSERT_TRUE(Make(Kind::PhotoPage, tmp / "work").ok);
      EXPECT_NE(ReadFile(tmp / "work" / "PGM_Photo1.xml").find(des), std::string::npos);
      ASSERT_TRUE(Make(Kind::TrackPage, tmp / "work").ok);
      EXPECT_NE(ReadFile(tmp / "work" / "PTGM_20130325102000.xml").find(des), std::string::npos);
    }
    const std::string archive = (tmp / "SH_POINT_JPG.zip").string();
    ASSERT_TRUE(WriteItemShapefile(request.photos, ItemShapefileKind::Photos, archive).ok);
    // The offset skips the 289-byte header, the record's deletion-flag byte, File and Desc (251
    // each), and Longitude and Latitude (13 each), reaching the 6-byte altitude field. Its text is
    // cut at the first NUL of its padding.
    const std::string alt = shptest::ReadParts(archive, "JPGPoint").dbf.substr(289 + 1 + 251 + 251 + 13 + 13, 6);
    EXPECT_EQ(alt.substr(0, alt.find('\0')), m) << "shapefile, metric";
  }
}

}  // namespace
