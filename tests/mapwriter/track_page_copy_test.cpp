// Copy to...(html) of a track page: the page and every file it reads (its data files, the push
// file and their script twins) arrive whole, or the copy fails and the chosen folder keeps what
// it held, an earlier copy whole, with nothing of the failed copy left beside it.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "mapwriter/DataTwin.h"
#include "mapwriter/TrackPageFiles.h"
#include "support/TestSupport.h"

namespace {

namespace fs = std::filesystem;
using krvtest::ReadFile;
using krvtest::WriteFile;

constexpr uid_t kUser = 65534;  // RunAsOtherUser's user
constexpr uid_t kThirdUser = 1000;
const std::string kStamp = "20130325102030";
const std::string kPage = "GM_" + kStamp + ".html";
const std::string kData0 = "GTK_" + kStamp + "_0.xml";
const std::string kData1 = "GTK_" + kStamp + "_1.xml";
const std::string kPush = "GPH_" + kStamp + ".xml";
constexpr rlim_t kFileSizeLimit = 4096;

// A folder's names (links and temporary files included) with the bytes of its regular files.
struct Contents {
  std::vector<std::string> names;
  krvtest::FolderContents files;
  bool operator==(const Contents& o) const { return names == o.names && files == o.files; }
};

Contents ContentsOf(const fs::path& dir) {
  if (!fs::exists(dir)) return {};
  return {krvtest::ListFiles(dir), krvtest::ReadFolder(dir)};
}

class TrackPageCopy : public krvtest::CoreTest {
 public:  // the cases' steps take the fixture
  void SetUp() override {
    CoreTest::SetUp();
    // Every user may reach the folders; only the chosen one is the other user's to write.
    fs::permissions(tmp.path(), fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
    fs::create_directories(Out());
    fs::create_directories(Chosen());
    if (geteuid() == 0) {
      ASSERT_EQ(chown(Chosen().c_str(), kUser, kUser), 0);
    }
    MakePage("");
  }
  fs::path Out() const { return tmp / "out"; }
  fs::path Chosen() const { return tmp / "chosen"; }
  fs::path Copied() const { return Chosen() / ("GM_" + kStamp); }
  // The page names two tracks and the push file; `mark` tells one make from the next. The second
  // track is larger than the file-size limit of a nearly full disk.
  void MakePage(const std::string& mark) {
    const std::string cases = "case \"0\":nowxml=\"" + kData0 + "\";break;\r\ncase \"1\":nowxml=\"" + kData1 +
                              "\";break;\r\ncase \"2\":nowxml=\"" + kPush + "\";break;\r\n";
    Put(kPage, "page" + mark + "\r\n" + cases);
    Put(kData0, "track 0" + mark);
    Put(kData1, std::string(2 * kFileSizeLimit, 'x') + mark);
    Put(kPush, "push" + mark);
    for (const std::string& name : {kData0, kData1, kPush}) Put(DataTwinName(name), "twin of " + name + mark);
  }
  void Put(const std::string& name, const std::string& bytes) {
    WriteFile(Out() / name, bytes);
    chmod((Out() / name).c_str(), 0644);
  }
  bool Copy() const { return CopyTrackPage(true, Out().string() + "/", kPage, (Chosen() / "trip.html").string()); }
  // The copy as the chosen folder's owner, in a child: 1 when it said it succeeded, 0 when not.
  int CopyAsOtherUser() const {
    return krvtest::RunAsOtherUser([this] { return Copy() ? 1 : 0; });
  }
  // The copy in a child whose files may grow no larger than the limit, as on a nearly full disk:
  // the page and the first track fit, the second does not.
  int CopyOnANearlyFullDisk() const {
    return krvtest::RunInChildProcess([this] {
      signal(SIGXFSZ, SIG_IGN);  // the write past the limit fails instead
      const rlimit limit{kFileSizeLimit, kFileSizeLimit};
      if (setrlimit(RLIMIT_FSIZE, &limit) != 0) return 2;
      return Copy() ? 1 : 0;
    });
  }
};

TEST_F(TrackPageCopy, SaysItFailedUnlessThePageAndEveryFileItReadsArrivedWhole) {
  const fs::path elsewhere = tmp / "users-own.xml";
  std::string notRun;
  const struct {
    const char* name;
    bool earlierCopy;
    bool needsRoot;
    std::function<void(TrackPageCopy&)> fault;  // before the copy
    std::function<int(TrackPageCopy&)> copy;    // 1 when the copy said it succeeded
  } cases[] = {
      {"a nearly full disk, into a new folder", false, false, [](TrackPageCopy&) {},
       [](TrackPageCopy& t) { return t.CopyOnANearlyFullDisk(); }},
      {"a nearly full disk, over an earlier copy", true, false, [](TrackPageCopy&) {},
       [](TrackPageCopy& t) { return t.CopyOnANearlyFullDisk(); }},
      {"a read-only older data file", true, false,
       [](TrackPageCopy& t) { ASSERT_EQ(chmod((t.Copied() / kData1).c_str(), 0444), 0); },
       [](TrackPageCopy& t) { return t.CopyAsOtherUser(); }},
      {"another user's link at a data file's name", true, true,
       [&elsewhere](TrackPageCopy& t) {
         WriteFile(elsewhere, "the user's own file");
         fs::remove(t.Copied() / kData0);
         fs::create_symlink(elsewhere, t.Copied() / kData0);
         ASSERT_EQ(lchown((t.Copied() / kData0).c_str(), kThirdUser, kThirdUser), 0);
       },
       [](TrackPageCopy& t) { return t.Copy() ? 1 : 0; }},
      {"a twin missing beside its data file", true, false,
       [](TrackPageCopy& t) { fs::remove(t.Out() / DataTwinName(kPush)); },
       [](TrackPageCopy& t) { return t.CopyAsOtherUser(); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.needsRoot && geteuid() != 0) {
      notRun = c.name;
      continue;
    }
    fs::remove_all(Copied());
    MakePage(" (earlier)");
    if (c.earlierCopy) {
      ASSERT_EQ(CopyAsOtherUser(), 1);
      ASSERT_EQ(krvtest::ListFiles(Copied()).size(), 7u);  // page, 3 files, 3 twins
    }
    MakePage(" (newer)");
    c.fault(*this);
    ASSERT_FALSE(HasFatalFailure());
    const Contents before = ContentsOf(Copied());
    EXPECT_EQ(c.copy(*this), 0) << "said it succeeded";
    EXPECT_TRUE(ContentsOf(Copied()) == before) << "the folder changed";
    EXPECT_EQ(c.earlierCopy, fs::exists(Copied()));
    EXPECT_FALSE(fs::exists(Chosen() / "trip.html"));
    if (fs::is_symlink(Copied() / kData0)) {
      EXPECT_EQ(ReadFile(elsewhere), "the user's own file");
    }
  }
  if (!notRun.empty()) GTEST_SKIP() << notRun << ": needs root to make links of other users";
}

// Without a fault, the same copies succeed and replace the earlier copy whole.
TEST_F(TrackPageCopy, ACopyOverAnEarlierOneReplacesEveryFile) {
  MakePage(" (earlier)");
  ASSERT_EQ(CopyAsOtherUser(), 1);
  MakePage(" (newer)");
  ASSERT_EQ(CopyAsOtherUser(), 1);
  EXPECT_EQ(krvtest::ReadFolder(Copied()), krvtest::ReadFolder(Out()));
  EXPECT_EQ(krvtest::ListFiles(Copied()).size(), 7u);
}

}  // namespace
