// The built program started on fixture devices: its messages and exit codes when a parameter
// file is missing, the single-instance rule, the PIN login, and its end when the device goes.
// The program (krv_tool_test, the one with the test hooks of app/TestHooks.h) runs offscreen with
// KRV_TOOL_TEST_SCRIPT, which prints each message box to stderr and answers the dialogs from a
// script.
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>

#include "support/ui/UiTestSupport.h"

using namespace krvui;
using namespace std::chrono_literals;
using krvtest::WriteFile;

namespace {

class Program : public ::testing::Test {
 protected:
  // Starts the program in root (the start folder) with the given script lines, its home in
  // tmp/home and its runtime folder tmp/run (ProgramEnvironment), and `env` over that.
  std::unique_ptr<ChildProcess> Start(const fs::path& root, const std::string& script,
                                      std::vector<std::string> argv = {ToolBinary()},
                                      const std::map<std::string, std::string>& env = {}) {
    const fs::path scriptFile = tmp / ("script" + std::to_string(++m_scripts) + ".txt");
    WriteFile(scriptFile, script);
    std::map<std::string, std::string> all = ProgramEnvironment(tmp.path(), scriptFile);
    for (const auto& [name, value] : env) all[name] = value;
    return std::make_unique<ChildProcess>(argv, all, root);
  }
  fs::path Device(const std::string& name, const FixtureDevice& device) {
    const fs::path root = tmp / name;
    MakeDevice(root, device);
    return root;
  }
  krvtest::TempDir tmp;
  int m_scripts = 0;
};

// Only a guard against a hang: every wait ends on the program's own line or exit.
constexpr auto kCeiling = std::chrono::minutes(3);

std::string Message(const char* icon, const char* caption, const char* text) {
  return std::string("[message] ") + icon + "|" + caption + "|" + text;
}

}  // namespace

TEST_F(Program, EachMissingParameterFileGivesItsMessageAndCodeOne) {
  const struct {
    bool sys, log, gps;
    const char* text;
  } cases[] = {
      {false, true, true, "Can't Find system file(1).\\n Program will exit."},
      {true, false, true, "Can't Find system file(2).\\n Program will exit."},
      {true, true, false, "Can't Find system file(3).\\n Program will exit."},
  };
  int n = 0;
  for (const auto& c : cases) {
    FixtureDevice device;
    device.sys = c.sys;
    device.log = c.log;
    device.gps = c.gps;
    auto child = Start(Device("dev" + std::to_string(++n), device), "");
    ASSERT_TRUE(child->Started());
    EXPECT_EQ(child->Wait(kCeiling), 1) << child->Stderr();
    EXPECT_TRUE(child->WaitForLine(Message("error", "Error!", c.text), 0ms)) << child->Stderr();
  }
}

// The first instance's start-up tick is an expected one (the demo tracks: the newest is converted
// and opened, no message); once it has run, the first is still up and has said nothing.
TEST_F(Program, SecondInstanceIsRefusedAndTheFirstRunsOn) {
  FixtureDevice device;
  device.demoTracks = true;
  const fs::path root = Device("dev", device);
  auto first = Start(root, "");
  ASSERT_TRUE(first->WaitForLine("[event] started", kCeiling)) << first->Stderr();
  auto second = Start(root, "");
  EXPECT_EQ(second->Wait(kCeiling), 1);
  EXPECT_TRUE(second->WaitForLine(Message("error", "Error", "Another KRV_Tool is running at the system."), 0ms))
      << second->Stderr();
  ASSERT_TRUE(first->WaitForLine("[event] start-up tick done", kCeiling)) << first->Stderr();
  EXPECT_TRUE(first->WaitForLine("[open] ", 0ms)) << first->Stderr();
  EXPECT_FALSE(first->WaitForLine("[message]", 0ms)) << first->Stderr();
  EXPECT_EQ(first->Wait(0ms), -1);  // still running (then ended by the test)
}

TEST_F(Program, RightPinOpensTheWindowAndAWrongOneOrExitEndsIt) {
  FixtureDevice device;
  device.pin = 2468;
  device.demoTracks = true;  // the start-up tick after the login converts and says nothing
  const fs::path root = Device("dev", device);
  const std::string wrong = Message("error", "ERROR", "Password incorrect!\\nThe Program will exit!!");
  {
    auto child = Start(root, "dialog 1134=2468 click=1\n");
    EXPECT_TRUE(child->WaitForLine("[event] start-up tick done", kCeiling)) << child->Stderr();
    EXPECT_TRUE(child->WaitForLine("[event] drive watch started", 0ms));
    EXPECT_TRUE(child->WaitForLine("[dialog] Log in", 0ms));
    EXPECT_TRUE(child->WaitForLine("[event] started", 0ms));
    EXPECT_FALSE(child->WaitForLine("[message]", 0ms)) << child->Stderr();
  }
  const struct {
    const char* script;
    int exitCode;
  } cases[] = {
      {"dialog 1134=2469 click=1\n", 1},
      {"dialog 1134=246 click=1\n", 1},
      {"dialog click=1\n", 1},
      {"dialog 1134=2468 click=2\n", 0},  // EXIT
      {"", 0},                            // the dialog closed
  };
  for (const auto& c : cases) {
    auto child = Start(root, c.script);
    EXPECT_EQ(child->Wait(kCeiling), c.exitCode) << c.script << child->Stderr();
    EXPECT_TRUE(child->WaitForLine(wrong, 0ms)) << c.script << child->Stderr();
    EXPECT_EQ(child->Stderr().find("246"), std::string::npos) << "typed PIN echoed: " << child->Stderr();
  }
}

// Its drive watch tests the folder every 2.5 s; the end comes with the first test that misses it.
TEST_F(Program, EndsWithCodeOneAfterTheDeviceFolderGoes) {
  FixtureDevice device;
  device.demoTracks = true;
  const fs::path root = Device("dev", device);
  auto child = Start(root, "");
  ASSERT_TRUE(child->WaitForLine("[event] start-up tick done", kCeiling)) << child->Stderr();
  fs::remove_all(root / "KRV505");
  EXPECT_EQ(child->Wait(kCeiling), 1) << child->Stderr();
  EXPECT_TRUE(child->WaitForLine("[event] device gone", 0ms)) << child->Stderr();
  EXPECT_FALSE(child->WaitForLine("[message]", 0ms)) << child->Stderr();
}

// The drive watch runs before the start-up tick says anything, so the device going while a note
// of the tick waits for its OK ends the program too. The note is really shown (the script's
// "show"); the desktop is a stand-in whose browser fails, for the page the tick opens.
TEST_F(Program, EndsWithCodeOneWhenTheDeviceGoesWhileAStartUpNoteIsOpen) {
  const fs::path bin = tmp / "bin";
  fs::create_directories(bin);
  const auto script = [&](const char* name, const std::string& body) {
    WriteFile(bin / name, "#!/bin/sh\n" + body);
    chmod((bin / name).c_str(), 0755);
  };
  script("xdg-mime", "case \"$2\" in filetype) echo text/html;; default) echo browser.desktop;; esac\n");
  script("xdg-open", "exit 4\n");  // the browser refuses to run
  const char* systemPath = std::getenv("PATH");
  const std::string path = bin.string() + ":" + (systemPath ? systemPath : "/usr/bin:/bin");
  const struct {
    const char* what;
    bool tracks;
    std::string note;  // the start of the note's line
  } cases[] = {
      {"the page could not be opened", true,
       Message("warning", "NOTE", "This file could not be opened:\\n") +
           (tmp / "home" / "Documents" / "KRV505").string()},
      {"no LOG file", false, Message("warning", "NOTE", "NO LOG Data!")},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    FixtureDevice device;
    device.demoTracks = c.tracks;
    const fs::path root = Device("dev" + std::to_string(++n), device);
    auto child = Start(root, "desktop\nshow\n", {ToolBinary()}, {{"PATH", path}});
    ASSERT_TRUE(child->WaitForLine("[event] message box open", kCeiling)) << child->Stderr();
    const std::vector<std::string>& lines = child->Lines();
    const auto at = [&](const std::string& text) {
      return std::find_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.rfind(text, 0) == 0; });
    };
    ASSERT_NE(at(c.note), lines.end()) << child->Stderr();
    ASSERT_LT(at("[event] drive watch started"), at(c.note)) << child->Stderr();
    fs::remove_all(root / "KRV505");
    EXPECT_EQ(child->Wait(kCeiling), 1) << child->Stderr();
    EXPECT_TRUE(child->WaitForLine("[event] device gone", 0ms)) << child->Stderr();
    EXPECT_FALSE(child->WaitForLine("[event] start-up tick done", 0ms)) << "the note was answered";
  }
}

// The program under test gets a home and XDG folders of the test's own, whatever this process
// has: its lock lies in the test's runtime folder, and the user's folders (a stand-in's, as this
// process's own) stay as they were.
TEST_F(Program, TakesItsLockInTheTestsFoldersNeverTheUsers) {
  const fs::path user = tmp / "user";
  const std::map<std::string, std::string> userEnv = UserFolders(user, user / "run");
  ScopedEnvironment asTheUser(userEnv);
  FixtureDevice device;
  device.demoTracks = true;
  auto child = Start(Device("dev", device), "");
  ASSERT_TRUE(child->WaitForLine("[event] start-up tick done", kCeiling)) << child->Stderr();
  const std::vector<fs::path> locks = OpenLockFiles(std::to_string(child->Pid()));
  ASSERT_EQ(locks.size(), 1u) << child->Stderr();
  EXPECT_EQ(locks[0].parent_path(), tmp / "run" / "KRV_Tool");
  EXPECT_EQ(child->Wait(0ms), -1);  // still running: ended here
  std::vector<std::string> made;
  for (const auto& e : fs::recursive_directory_iterator(user))
    if (!e.is_directory()) made.push_back(e.path().string());
  EXPECT_EQ(made, std::vector<std::string>{});
}

// A private mount table (a mount namespace of the test's own): the demo device mounted where the
// desktop mounts a stick, the program started from the home folder as a menu entry would.
class MountedDevice : public Program {
 protected:
  void SetUp() override {
    Program::SetUp();
    if (geteuid() != 0 || !fs::is_directory("/media") || !krvtest::HaveTool("unshare") ||
        krvtest::RunTool({"unshare", "-m", "--propagation", "private", "true"}).exitCode != 0)
      GTEST_SKIP() << "needs root and mount namespaces";
    const passwd* pw = getpwuid(getuid());
    ASSERT_NE(pw, nullptr);
    m_mountPoint = std::string("/media/") + pw->pw_name + "/KRV DEMO";
  }
  // The program, with `source` bind-mounted at the mount point inside its own namespace only.
  std::unique_ptr<ChildProcess> StartMounted(const fs::path& source) {
    return Start(tmp / "home", "",
                 {"/usr/bin/unshare", "-m", "--propagation", "private", "/bin/sh", "-c",
                  "mount -t tmpfs -o size=1m tmpfs /media && mkdir -p \"$1\" && mount --bind \"$2\" \"$1\" && "
                  "exec \"$3\"",
                  "sh", m_mountPoint, source.string(), ToolBinary()});
  }
  std::string m_mountPoint;
};

TEST_F(MountedDevice, FoundOnTheMountAndLeftSoItCanBeEjected) {
  FixtureDevice device;
  device.demoTracks = true;
  auto child = StartMounted(Device("stick", device));
  ASSERT_TRUE(child->WaitForLine("[event] start folder " + m_mountPoint, kCeiling)) << child->Stderr();
  // The newest track converted and opened from the device on the mount.
  ASSERT_TRUE(child->WaitForLine("[open] " + (tmp / "home" / "Documents" / "KRV505").string() + "/GM_", kCeiling))
      << child->Stderr();
  std::error_code ec;
  const fs::path cwd = fs::read_symlink("/proc/" + std::to_string(child->Pid()) + "/cwd", ec);
  ASSERT_FALSE(ec) << ec.message();
  EXPECT_EQ(cwd, tmp / "home");
  EXPECT_FALSE(child->WaitForLine("[message]", 0ms)) << child->Stderr();
}

TEST_F(MountedDevice, AStickWithoutTheDeviceFolderSaysWhereItLooked) {
  fs::create_directories(tmp / "stick" / "DCIM");
  auto child = StartMounted(tmp / "stick");
  EXPECT_EQ(child->Wait(kCeiling), 1) << child->Stderr();
  const passwd* pw = getpwuid(getuid());
  const std::string user = pw ? pw->pw_name : "";
  EXPECT_TRUE(child->WaitForLine(
      Message("error", "Error!", "Can't Find system file(1).\\n Program will exit.\\nLooked for KRV505 in: ") +
          (tmp / "home").string() + ", " + fs::path(ToolBinary()).parent_path().string() + ", /media/" + user +
          "/*, /run/media/" + user + "/*, the other removable drives",
      0ms))
      << child->Stderr();
}
