// Where each file dialog starts during a run: where the last dialog of its kind ended, a folder the
// request names itself, home first.
#include "platform/FileDialogs.h"
#include "support/TestSupport.h"

namespace {

namespace fs = std::filesystem;

// Only the fields that decide a dialog's kind are set. The kind is the default extension, in any
// case. When the extension is empty, the kind is the first filter's pattern instead.
FileDialogRequest Request(const std::string& extension, const std::string& initialName = "",
                          std::vector<FileFilter> filters = {}) {
  FileDialogRequest r;
  r.defaultExtension = extension;
  r.initialName = initialName;
  r.filters = std::move(filters);
  return r;
}

// Each test gets a fresh temporary folder holding these five subfolders. "home" is passed as the
// home folder on every StartFolder call.
class DialogFoldersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* f : {"home", "card", "photos", "out", "backup"}) fs::create_directories(tmp / f);
  }
  std::string Dir(const char* name) const { return (tmp / name).string(); }
  std::string Start(const FileDialogRequest& r) const { return folders.StartFolder(r, Dir("home")); }
  krvtest::TempDir tmp;
  DialogFolders folders;
};

TEST_F(DialogFoldersTest, EachKindStartsWhereItsLastDialogEnded) {
  const FileDialogRequest logOpen = Request("TES", "", {{"KRV-505 LOG File (*.TES)", "*.TES"}});
  const FileDialogRequest photos = Request("jpg");
  EXPECT_EQ(Start(logOpen), Dir("home"));
  // Remember keeps the folder part of the chosen file path, here "card", for this request's kind.
  folders.Remember(logOpen, Dir("card") + "/10_20_30.TES");
  const struct {
    const char* what;
    FileDialogRequest request;
    std::string start;
  } cases[] = {
      {"the next import", logOpen, Dir("card")},
      {"a LOG save (the same file type)", Request("TES", "20130325_10_20_30.TES"), Dir("card")},
      {"the type in another case", Request("tes"), Dir("card")},
      {"no extension: the first filter's pattern", Request("", "", {{"LOG", "*.tes"}}), Dir("home")},
      {"photos, never chosen yet", photos, Dir("home")},
  };
  // "*.tes" with no extension gives home. So a pattern kind is separate from the extension kind
  // "TES", even though both name the same files.
  for (const auto& c : cases) EXPECT_EQ(Start(c.request), c.start) << c.what;

  // Each kind has its own; a later choice replaces the earlier one.
  folders.Remember(photos, Dir("photos") + "/a.jpg");
  // The later choice replaces "card" for the TES kind, while the photos kind keeps its own folder.
  folders.Remember(logOpen, Dir("backup") + "/x.TES");
  EXPECT_EQ(Start(photos), Dir("photos"));
  EXPECT_EQ(Start(logOpen), Dir("backup"));
  EXPECT_EQ(Start(Request("", "", {{"LOG", "*.tes"}})), Dir("home"));
  // The pattern kind is also matched regardless of case: remembering under "*.TES" is found again
  // under "*.tes".
  folders.Remember(Request("", "", {{"LOG", "*.TES"}}), Dir("out") + "/y.tes");
  EXPECT_EQ(Start(Request("", "", {{"LOG", "*.tes"}})), Dir("out"));
}

// A folder written into the initial name overrides the kind's remembered folder. A bare file name
// leaves the remembered folder in charge.
TEST_F(DialogFoldersTest, AFolderInTheInitialNameWinsWhileItIsThere) {
  folders.Remember(Request("zip"), Dir("backup") + "/a.zip");
  EXPECT_EQ(Start(Request("zip", Dir("out") + "/GM_1.zip")), Dir("out"));
  EXPECT_EQ(Start(Request("zip", "GM_1.zip")), Dir("backup"));
  // A relative folder is taken against the current folder.
  const fs::path cwd = fs::current_path();
  // The current folder is changed for the whole process. It is set back right after the check,
  // because EXPECT does not return early and later tests depend on the original folder.
  fs::current_path(tmp.path());
  EXPECT_EQ(Start(Request("zip", "out/GM_1.zip")), Dir("out"));
  fs::current_path(cwd);
  // A named folder that is not there falls back to the kind's folder.
  EXPECT_EQ(Start(Request("zip", Dir("gone") + "/GM_1.zip")), Dir("backup"));
}

// Whether the folder exists is checked on each StartFolder call, not when it is remembered. The
// remembered folder is kept, so it comes back as soon as the folder is recreated.
TEST_F(DialogFoldersTest, AFolderThatWentAwayGivesHomeAgain) {
  const FileDialogRequest logOpen = Request("TES");
  folders.Remember(logOpen, Dir("card") + "/10_20_30.TES");
  fs::remove_all(tmp / "card");  // the card taken out
  EXPECT_EQ(Start(logOpen), Dir("home"));
  fs::create_directories(tmp / "card");
  EXPECT_EQ(Start(logOpen), Dir("card"));
}

// `firstFolder` is used only while the kind has no remembered folder, and only if that folder
// exists. Otherwise home is used. Setting it on one request does not affect a request of another
// kind.
TEST_F(DialogFoldersTest, AFirstFolderTheCommandNamesGoesBeforeHomeNotBeforeTheKindsFolder) {
  FileDialogRequest shapefile = Request("zip", "SH_POINT_JPG.zip");
  shapefile.firstFolder = Dir("card");
  EXPECT_EQ(Start(shapefile), Dir("card"));
  folders.Remember(shapefile, Dir("out") + "/SH_POINT_JPG.zip");
  EXPECT_EQ(Start(shapefile), Dir("out"));
  shapefile.firstFolder = Dir("gone");
  EXPECT_EQ(Start(Request("jpg")), Dir("home"));
  FileDialogRequest photos = Request("jpg");
  photos.firstFolder = Dir("gone");
  EXPECT_EQ(Start(photos), Dir("home"));
}

}  // namespace
