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

}  // namespace
