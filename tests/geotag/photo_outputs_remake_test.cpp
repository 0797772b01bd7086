// The photo map packages re-made under the same name hold only their own files: the photo copies
// of an earlier package that the new one no longer has go to the desktop's trash once the new
// files have their names. A copy that another photo package may name stays, and so does every
// other file; a re-make that fails retires nothing.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "geotag/PhotoTrackFixture.h"

namespace {
namespace fs = std::filesystem;
using krvtest::ListFiles;
using krvtest::ReadFile;
using krvtest::Rec;
using krvtest::WriteFile;
using Names = std::vector<std::string>;
using Snapshot = krvtest::FolderContents;

const std::string kTrack = "PTGM_20130325102030";

class PhotoOutputsRemake : public krvtest::PhotoTrackTest {
 protected:
  void SetUp() override {
    PhotoTrackTest::SetUp();
    m_dataHome.emplace("XDG_DATA_HOME", (tmp / "data").string());
    std::vector<TesRecord> r;
    for (int i = 0; i < 30; ++i) r.push_back(Rec(2013, 3, 25, 10, 20, 30 + i, 25.0 + i * 1e-4, 121.5, 10, i ? 0 : 1));
    Section(r);
    request.kmz = false;
  }
  void TearDown() override {
    m_dataHome.reset();
    PhotoTrackTest::TearDown();
  }
  // Three rows in the photo list, the first `placed` of them placed; `tag` marks the bytes.
  void Photos(size_t placed, const std::string& tag) {
    request.photos.clear();
    for (const char* name : {"a.jpg", "b.jpg", "c.jpg"}) {
      request.photos.push_back(Photo(name, "2013:03:25 10:20:40"));
      WriteFile(tmp / "photos" / name, tag + " " + name);
    }
    for (size_t i = placed; i < request.photos.size(); ++i) request.photos[i].placed = false;
  }
  PhotoOutputOutcome Make(bool track) { return track ? MakePhotoTrackMap(request, {}) : MakePhotoMap(request, {}); }
  fs::path TrashFiles() const { return tmp / "data" / "Trash" / "files"; }
  std::optional<krvtest::ScopedEnv> m_dataHome;  // the trash of the test's own
};

// Files beside the packages that are not theirs, though their names are close.
void AddOthers(const fs::path& work) {
  for (const std::string& name :
       Names{"PGM_Photo01.jpg", "PGM_Photo2.JPG", "PGM_Photo-2.jpg", "PGM_Photo2.jpg.bak", "pgm_photo2.jpg",
             "PGM_URL2.jpg", kTrack + "_Photo01.jpg", kTrack + "_Photo2.JPG", kTrack + "_photo2.jpg",
             "PTGM_20130325102031_Photo2.jpg", kTrack + "_2_Photo2.jpg", kTrack + "_2.txt", "BACK_a.jpg", "notes.txt"})
    WriteFile(work / name, "the user's " + name);
}

struct RemakeCase {
  const char* what;
  bool track;         // the photo-track page, else the photo map page
  bool otherPackage;  // a photo map package of two rows (PGM_Photo2) made in between
  Names superseded;   // what goes to the trash
};

void PrintTo(const RemakeCase& c, std::ostream* os) {
  *os << c.what;
}

TEST_F(PhotoOutputsRemake, FewerPhotosLeaveOnlyTheNewPackagesCopies) {
  const RemakeCase cases[] = {
      {"photo map page", false, false, {"PGM_Photo1.jpg", "PGM_Photo2.jpg"}},
      // The copies carry no package name: the other package's PGM_Photo0 and PGM_Photo1 stay.
      {"photo map page beside another", false, true, {"PGM_Photo2.jpg"}},
      {"photo-track page", true, false, {kTrack + "_Photo1.jpg", kTrack + "_Photo2.jpg"}},
      {"photo-track page beside a photo map page", true, true, {kTrack + "_Photo1.jpg", kTrack + "_Photo2.jpg"}},
  };
  for (const RemakeCase& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c));
    for (const fs::path& dir : {tmp / "work", tmp / "data"})
      for (const std::string& name : ListFiles(dir))
        if (name != request.section.fileName) fs::remove_all(dir / name);
    Photos(3, "earlier");
    ASSERT_TRUE(Make(c.track).ok);
    const Snapshot earlier = krvtest::ReadFolder(tmp / "work");
    if (c.otherPackage) {
      request.photos.pop_back();
      ASSERT_TRUE(MakePhotoMap(request, {}).ok);
    }
    AddOthers(tmp / "work");
    const Snapshot between = krvtest::ReadFolder(tmp / "work");

    Photos(1, "new");
    const PhotoOutputOutcome out = Make(c.track);
    ASSERT_TRUE(out.ok) << out.message;
    Snapshot expected = between;
    for (const std::string& name : c.superseded) expected.erase(name);
    for (const std::string& name : out.files) expected[name] = ReadFile(tmp / "work" / name);
    EXPECT_EQ(krvtest::ReadFolder(tmp / "work"), expected);
    Snapshot trashed;
    for (const std::string& name : c.superseded) trashed[name] = between.at(name);
    EXPECT_EQ(krvtest::ReadFolder(TrashFiles()), trashed);
    if (c.track) {
      EXPECT_EQ(ReadFile(tmp / "work" / (kTrack + ".txt")), "1");
    }
    EXPECT_EQ(ReadFile(tmp / "work" / out.files.back()), "new a.jpg") << "the new copy";
  }
}

// A re-make that fails before its files take their names keeps every copy of the earlier package.
TEST_F(PhotoOutputsRemake, AFailedRemakeRetiresNothing) {
  for (bool track : {false, true}) {
    SCOPED_TRACE(track ? "photo-track page" : "photo map page");
    Photos(3, "earlier");
    ASSERT_TRUE(Make(track).ok);
    const Snapshot before = krvtest::ReadFolder(tmp / "work");
    Photos(1, "new");
    PhotoOutputOutcome out;
    {
      krvtest::FileSizeLimit full(256);
      out = Make(track);
    }
    EXPECT_FALSE(out.ok);
    EXPECT_EQ(krvtest::ReadFolder(tmp / "work"), before);
    EXPECT_FALSE(fs::exists(TrashFiles()));
  }
}

// A file of an earlier package that its user made read-only is never replaced: the re-make fails
// and every file of the package stays as it was. Without a trash, a superseded copy made
// read-only is not removed either: it stays, and the outcome names it.
class PhotoOutputsLocked : public PhotoOutputsRemake {
 protected:
  void SetUp() override {
    PhotoOutputsRemake::SetUp();
    for (const fs::path& dir : {tmp.path(), tmp / "work", tmp / "photos"}) ASSERT_EQ(chmod(dir.c_str(), 0777), 0);
  }
  // The work folder's files as that user's own, `locked` read-only.
  void Own(const std::string& locked) {
    for (const std::string& name : ListFiles(tmp / "work")) {
      const fs::path file = tmp / "work" / name;
      ASSERT_EQ(chmod(file.c_str(), name == locked ? 0444 : 0644), 0);
      if (geteuid() == 0) {
        ASSERT_EQ(chown(file.c_str(), 65534, 65534), 0);
      }
    }
  }
};

TEST_F(PhotoOutputsLocked, AReadOnlyFileOfTheEarlierPackageIsNeverReplaced) {
  for (bool track : {false, true}) {
    Photos(3, "earlier");
    ASSERT_TRUE(Make(track).ok);
    const Snapshot earlier = krvtest::ReadFolder(tmp / "work");
    for (const auto& [locked, bytes] : earlier) {
      if (locked == request.section.fileName) continue;
      SCOPED_TRACE(std::string(track ? "photo-track page, " : "photo map page, ") + locked + " read-only");
      for (const auto& [name, old] : earlier) WriteFile(tmp / "work" / name, old);
      Own(locked);
      Photos(3, "new");
      EXPECT_EQ(krvtest::RunAsOtherUser([&] { return Make(track).ok ? 0 : 1; }), 1);
      const Snapshot after = krvtest::ReadFolder(tmp / "work");
      for (const auto& [name, old] : earlier)
        EXPECT_TRUE(after.count(name) && after.at(name) == old) << name << " changed";
      EXPECT_EQ(after.size(), earlier.size());
    }
    for (const std::string& name : ListFiles(tmp / "work"))
      if (name != request.section.fileName) fs::remove(tmp / "work" / name);
  }
}

TEST_F(PhotoOutputsLocked, WithoutATrashAReadOnlySupersededCopyStaysAndIsNamed) {
  for (bool track : {false, true}) {
    SCOPED_TRACE(track ? "photo-track page" : "photo map page");
    for (const std::string& name : ListFiles(tmp / "work"))
      if (name != request.section.fileName) fs::remove(tmp / "work" / name);
    Photos(3, "earlier");
    ASSERT_TRUE(Make(track).ok);
    const std::string locked = (track ? kTrack + "_" : std::string("PGM_")) + "Photo2.jpg";
    const std::string lockedBytes = ReadFile(tmp / "work" / locked);
    Own(locked);
    fs::remove_all(tmp / "data");
    WriteFile(tmp / "data", "a file where the data folder should be");
    Photos(1, "new");
    const std::string path = (tmp / "work" / locked).string();
    const int result = krvtest::RunAsOtherUser([&] {
      const PhotoOutputOutcome out = Make(track);
      return !out.ok ? 1 : out.kept == Names{path} ? 0 : 2;
    });
    EXPECT_EQ(result, 0);
    EXPECT_EQ(ReadFile(path), lockedBytes);
    EXPECT_FALSE(fs::exists(tmp / "work" / ((track ? kTrack + "_" : std::string("PGM_")) + "Photo1.jpg")));
    fs::remove(tmp / "data");
  }
  EXPECT_NE(KeptFilesText({"/w/PGM_Photo2.jpg"}).find("\n/w/PGM_Photo2.jpg"), std::string::npos);
}

// Killed between two renames of its commit, a photo package leaves no new page or data file that
// names a missing or older file (the copies missing at a first make, older at a re-make): the
// copies take their names first, then the data file, its twin and the count, the page and the
// archive last. A kill falls before each rename of the package in turn.
TEST_F(PhotoOutputsRemake, AKillBetweenTwoRenamesLeavesNoFileNamingAMissingOrOlderOne) {
  for (const bool track : {false, true}) {
    const std::string stem = track ? kTrack : "PGM_Photo3";
    const std::string copy = track ? kTrack + "_Photo" : "PGM_Photo";
    const Names copies = {copy + "0.jpg", copy + "1.jpg"};
    krvtest::NamedFiles names = {
        {stem + ".html", {stem + ".xml", stem + ".xml.js"}}, {stem + ".xml", copies}, {stem + ".xml.js", copies}};
    if (track) names[stem + ".txt"] = copies;
    for (const bool remake : {false, true}) {
      const auto clear = [&] {
        for (const fs::path& dir : {tmp / "work", tmp / "data"})
          for (const std::string& name : ListFiles(dir))
            if (name != request.section.fileName) fs::remove_all(dir / name);
      };
      const auto earlier = [&] {
        clear();
        if (!remake) return;
        Photos(3, "earlier");
        ASSERT_TRUE(Make(track).ok);
      };
      earlier();
      Photos(2, "new");
      ASSERT_TRUE(Make(track).ok);
      const Snapshot remade = krvtest::ReadFolder(tmp / "work");
      int renames = 0;
      for (bool killed = true; killed; ++renames) {
        SCOPED_TRACE(stem + (remake ? " re-made" : " first made") + ", killed before rename " +
                     std::to_string(renames + 1));
        earlier();
        const Snapshot before = krvtest::ReadFolder(tmp / "work");
        Photos(2, "new");
        killed = krvtest::KillBeforeRename(tmp / "work", renames + 1, [&] { Make(track); });
        EXPECT_EQ(krvtest::NamesMissingOrOlder(krvtest::ReadFolder(tmp / "work"), before, remade, names), "");
      }
      // The copies, the data file and its twin, the count, the page and the archive.
      EXPECT_EQ(renames - 1, track ? 7 : 6);
    }
  }
}

}  // namespace
