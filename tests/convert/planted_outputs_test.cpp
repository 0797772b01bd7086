// A conversion into a shared folder (mode 1777, as /tmp) where another user left things named like
// its outputs: links to the converting user's own files, a FIFO, a link to /dev/null. Each output
// is refused with the open failure, nothing is written through such a link nor made where it
// points, no conversion waits, and the user's own links are written through as before.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "common/Settings.h"
#include "convert/ConvertRequest.h"
#include "convert/ConvertTypes.h"
#include "convert/Dispatcher.h"
#include "mapwriter/TrackPageFiles.h"
#include "support/TestSupport.h"

namespace {

namespace fs = std::filesystem;
using krvtest::ListFiles;
using krvtest::ReadFile;
using krvtest::Rec;

constexpr uid_t kUser = 65534;  // RunAsOtherUser's user
constexpr uid_t kThirdUser = 1000;

enum class Planted { ForeignLinks, ForeignLinksToMissing, Fifo, OwnLinkToDevNull, OwnLinks };

// An archive's bytes with the entries' times (DOS time and date, in the local and central headers)
// blanked: the two conversions compared may fall in different seconds.
std::string WithoutEntryTimes(std::string bytes) {
  const struct {
    const char* signature;
    size_t at;
  } kHeaders[] = {{"PK\x03\x04", 10}, {"PK\x01\x02", 12}};
  for (const auto& h : kHeaders)
    for (size_t i = bytes.find(h.signature, 0, 4); i != std::string::npos && i + h.at + 4 <= bytes.size();
         i = bytes.find(h.signature, i + 4, 4))
      bytes.replace(i + h.at, 4, 4, '\0');
  return bytes;
}

class PlantedOutputsTest : public krvtest::CoreTest {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    fs::permissions(tmp.path(), fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
    krvtest::WriteLog(tmp / "t.TES", {Rec(2013, 3, 25, 10, 20, 30, 25.033, 121.5654, 20, TES_FLAG_NEW_TRACK),
                                      Rec(2013, 3, 25, 10, 20, 35, 25.0331, 121.5655, 21, TES_FLAG_PUSH),
                                      Rec(2013, 3, 25, 10, 20, 40, 25.0332, 121.5656, 22)});
    chmod((tmp / "t.TES").c_str(), 0644);
  }
  ConvertRequest Request(int type, const fs::path& folder) const {
    ConvertRequest request = ConvertRequestFromSettings(type, (tmp / "t.TES").string(), 0);
    request.SetZone(8);
    request.logPoints = 3;
    request.outputDir = folder.string() + "/";
    return request;
  }
};

TEST_F(PlantedOutputsTest, AConversionNeverWritesThroughWhatAnotherUserLeftAtItsNames) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to make links of other users";
  const struct {
    const char* what;
    Planted planted;
    int result;
  } kCases[] = {
      {"another user's links to the user's files", Planted::ForeignLinks, CONV_ERR_OPEN_TARGET},
      {"another user's links to missing files of the user's", Planted::ForeignLinksToMissing, CONV_ERR_OPEN_TARGET},
      {"FIFOs", Planted::Fifo, CONV_ERR_OPEN_TARGET},
      {"the user's links to /dev/null", Planted::OwnLinkToDevNull, CONV_ERR_OPEN_TARGET},
      {"the user's own links", Planted::OwnLinks, CONV_OK},
  };
  for (const int type : {FMT_GPX, FMT_CSV, FMT_GOOGLE_EARTH, FMT_GOOGLE_MAPS}) {
    // What the conversion writes where nothing is in its way.
    const fs::path plain = tmp / ("plain" + std::to_string(type));
    fs::create_directories(plain);
    ASSERT_EQ(ConvertLog(Request(type, plain)).result, CONV_OK);
    const std::vector<std::string> outputs = ListFiles(plain);
    ASSERT_FALSE(outputs.empty());
    for (const std::string& name : outputs) ASSERT_TRUE(fs::is_regular_file(plain / name)) << name;
    for (const auto& c : kCases) {
      SCOPED_TRACE(std::to_string(type) + ": " + c.what);
      const fs::path shared = tmp / "shared";
      const fs::path home = tmp / "home";
      fs::remove_all(shared);
      fs::remove_all(home);
      fs::create_directories(shared);
      fs::create_directories(home);
      chmod(shared.c_str(), 01777);
      chown(home.c_str(), kUser, kUser);
      std::vector<int> readers;                    // keep a FIFO's open from waiting in old code
      std::map<std::string, std::string> victims;  // home file: its bytes before
      for (const std::string& name : outputs) {
        const fs::path at = shared / name;
        const fs::path victim = home / ("." + name);
        if (c.planted != Planted::ForeignLinksToMissing) {
          krvtest::WriteFile(victim, "the user's own " + name);
          chown(victim.c_str(), kUser, kUser);
          victims[victim.string()] = ReadFile(victim);
        }
        if (c.planted == Planted::Fifo) {
          ASSERT_EQ(mkfifo(at.c_str(), 0666), 0);
          readers.push_back(open(at.c_str(), O_RDONLY | O_NONBLOCK));
          continue;
        }
        const fs::path to = c.planted == Planted::OwnLinkToDevNull ? fs::path("/dev/null") : victim;
        ASSERT_EQ(symlink(to.c_str(), at.c_str()), 0);
        const bool own = c.planted == Planted::OwnLinks || c.planted == Planted::OwnLinkToDevNull;
        ASSERT_EQ(lchown(at.c_str(), own ? kUser : kThirdUser, own ? kUser : kThirdUser), 0);
      }
      const std::vector<std::string> homeBefore = ListFiles(home);
      const ConvertRequest request = Request(type, shared);
      // A refusal names the output and says why: 99 when it does not.
      const bool asLink = c.planted == Planted::ForeignLinks || c.planted == Planted::ForeignLinksToMissing;
      const int result = krvtest::RunAsOtherUser([&] {
        krvtest::EndChildIfItHangs();
        const ConvertOutcome outcome = ConvertLog(request);
        if (outcome.result != CONV_ERR_OPEN_TARGET) return outcome.result;
        const std::string message = ConvertOutcomeMessage(outcome);
        const bool named = outcome.refusedName.rfind(shared.string() + "/", 0) == 0 &&
                           message.find("\n\n" + outcome.refusedName + "\n") != std::string::npos;
        const bool why =
            message.find(asLink ? "a link that another user made" : "not a regular file") != std::string::npos;
        return named && why ? outcome.result : 99;
      });
      for (const int reader : readers) close(reader);
      EXPECT_EQ(result, c.result);
      EXPECT_EQ(ListFiles(shared), outputs);  // the planted names only, no temporary file
      EXPECT_EQ(ListFiles(home), homeBefore);
      for (const std::string& name : outputs) {
        struct stat st {};
        ASSERT_EQ(lstat((shared / name).c_str(), &st), 0) << name;
        EXPECT_EQ(c.planted == Planted::Fifo ? S_ISFIFO(st.st_mode) : S_ISLNK(st.st_mode), true) << name;
        const fs::path victim = home / ("." + name);
        if (c.planted == Planted::OwnLinks) {
          EXPECT_EQ(WithoutEntryTimes(ReadFile(victim)), WithoutEntryTimes(ReadFile(plain / name))) << name;
        } else if (victims.count(victim.string())) {
          EXPECT_EQ(ReadFile(victim), victims[victim.string()]) << name;
        }
      }
    }
  }
}

// The output folder given as shared/out, a folder link in the shared folder: another user's is
// refused with the open failure, naming the link, and nothing is made where it points; the user's
// own and root's are written through, giving what a plain folder gets.
TEST_F(PlantedOutputsTest, AConversionNeverWritesThroughAnotherUsersFolderLink) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to make links of other users";
  const struct {
    const char* what;
    uid_t owner;
    int result;
  } kCases[] = {
      {"another user's folder link", kThirdUser, CONV_ERR_OPEN_TARGET},
      {"the user's own folder link", kUser, CONV_OK},
      {"root's folder link", 0, CONV_OK},
  };
  for (const int type : {FMT_GPX, FMT_GOOGLE_EARTH, FMT_GOOGLE_MAPS}) {
    const fs::path plain = tmp / ("plain" + std::to_string(type));
    fs::create_directories(plain);
    ASSERT_EQ(ConvertLog(Request(type, plain)).result, CONV_OK);
    const std::vector<std::string> outputs = ListFiles(plain);
    for (const auto& c : kCases) {
      SCOPED_TRACE(std::to_string(type) + ": " + c.what);
      const fs::path shared = tmp / "shared";
      const fs::path docs = tmp / "home" / "docs";
      fs::remove_all(shared);
      fs::remove_all(tmp / "home");
      fs::create_directories(shared);
      fs::create_directories(docs);
      chmod(shared.c_str(), 01777);
      chown(docs.c_str(), kUser, kUser);
      const fs::path out = shared / "out";
      ASSERT_EQ(symlink(docs.c_str(), out.c_str()), 0);
      ASSERT_EQ(lchown(out.c_str(), c.owner, c.owner), 0);
      const ConvertRequest request = Request(type, out);
      const int result = krvtest::RunAsOtherUser([&] {
        const ConvertOutcome outcome = ConvertLog(request);
        if (outcome.result != CONV_ERR_OPEN_TARGET) return outcome.result;
        const bool named = outcome.refusedName == out.string() &&
                           ConvertOutcomeMessage(outcome).find("\n\n" + out.string() +
                                                               "\nis a link that another user made: it is not "
                                                               "followed.") != std::string::npos;
        return named ? outcome.result : 99;
      });
      EXPECT_EQ(result, c.result) << "99: refused without naming the link";
      EXPECT_EQ(ListFiles(shared), std::vector<std::string>{"out"});
      if (c.result != CONV_OK) {
        EXPECT_TRUE(ListFiles(docs).empty());
        continue;
      }
      EXPECT_EQ(ListFiles(docs), outputs);
      for (const std::string& name : outputs)
        EXPECT_EQ(WithoutEntryTimes(ReadFile(docs / name)), WithoutEntryTimes(ReadFile(plain / name))) << name;
    }
  }
}

// Copy to...(html) into a shared folder where a folder named as the page's (GM_<stamp>) is a link:
// another user's is refused and nothing is copied anywhere; the user's own is copied into.
TEST_F(PlantedOutputsTest, APageCopyNeverGoesIntoAnotherUsersFolderLink) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to make links of other users";
  const fs::path outputs = tmp / "outputs";
  fs::create_directories(outputs);
  ASSERT_EQ(ConvertLog(Request(FMT_GOOGLE_MAPS, outputs)).result, CONV_OK);
  std::string page;
  for (const std::string& name : ListFiles(outputs))
    if (name.size() > 5 && name.compare(name.size() - 5, 5, ".html") == 0) page = name;
  ASSERT_FALSE(page.empty());
  const std::string stem = page.substr(0, page.size() - 5);
  for (const fs::path& p : {tmp.path(), outputs}) chmod(p.c_str(), 0755);
  for (const std::string& name : ListFiles(outputs)) chmod((outputs / name).c_str(), 0644);
  for (const uid_t owner : {kThirdUser, kUser}) {
    SCOPED_TRACE(owner);
    const fs::path shared = tmp / "shared";
    const fs::path docs = tmp / "home" / "docs";
    fs::remove_all(shared);
    fs::remove_all(tmp / "home");
    fs::create_directories(shared);
    fs::create_directories(docs);
    chmod(shared.c_str(), 01777);
    chown(docs.c_str(), kUser, kUser);
    const fs::path link = shared / stem;
    ASSERT_EQ(symlink(docs.c_str(), link.c_str()), 0);
    ASSERT_EQ(lchown(link.c_str(), owner, owner), 0);
    const std::string chosen = (shared / page).string();
    const int copied =
        krvtest::RunAsOtherUser([&] { return CopyTrackPage(true, outputs.string() + "/", page, chosen) ? 0 : 1; });
    EXPECT_EQ(ListFiles(shared), std::vector<std::string>{stem});
    if (owner == kThirdUser) {
      EXPECT_EQ(copied, 1);
      EXPECT_TRUE(ListFiles(docs).empty());
    } else {
      EXPECT_EQ(copied, 0);
      EXPECT_EQ(ReadFile(docs / page), ReadFile(outputs / page));
    }
  }
}

}  // namespace
