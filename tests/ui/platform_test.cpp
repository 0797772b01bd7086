// The platform services behind the start-up: the per-user instance lock, the device presence
// and its watch thread, the settings file, and address detection of the shell opener.
#include <sys/stat.h>

#include <QSettings>
#include <atomic>
#include <future>

#include "app/SettingsFile.h"
#include "common/Settings.h"
#include "mapwriter/MapFileWriter.h"
#include "platform/DevicePresence.h"
#include "platform/InstanceLock.h"
#include "platform/ShellOpener.h"
#include "support/ui/UiTestSupport.h"

using namespace krvui;
using krvtest::ReadFile;
using krvtest::WriteFile;

namespace {
class Platform : public UiTest {};
// Used as given to the lock; its backslash turns into an underscore in the file name.
constexpr const char* kName = "Global\\{7F826A77-8F14-40bb-A074-948EFE9A95AF}";
}  // namespace

TEST_F(Platform, LockFileIsNamedAfterTheMutex) {
  EXPECT_EQ(LockFileName(kName), "Global_{7F826A77-8F14-40bb-A074-948EFE9A95AF}.lock");
  // Every character that is not safe in a file name, here '/' and ' ', becomes '_', so "../x y"
  // stays a single file in the lock folder.
  EXPECT_EQ(LockFileName("../x y"), ".._x_y.lock");
}

// Locks only meet on the same name in the same folder; a different name in that folder is free.
TEST_F(Platform, SecondLockOnTheSameNameFindsTheFirst) {
  const std::string dir = tmp.str();
  auto first = std::make_unique<InstanceLock>(kName, dir);
  EXPECT_TRUE(first->Held());
  EXPECT_FALSE(first->AlreadyExists());
  {
    InstanceLock second(kName, dir);
    EXPECT_TRUE(second.AlreadyExists());
    InstanceLock other("another name", dir);
    EXPECT_FALSE(other.AlreadyExists());
  }
  first.reset();  // the lock ends with its holder; the file left behind does not block
  InstanceLock third(kName, dir);
  // The file left by the first holder is reused, not taken as a live lock.
  EXPECT_TRUE(third.Held());
}

// A link in place of the lock file leaves the lock unheld and not found, and the link's target
// keeps its contents.
TEST_F(Platform, LockFileThatIsASymlinkIsNotFollowed) {
  const fs::path target = tmp / "victim";
  WriteFile(target, "precious");
  fs::create_symlink(target, tmp / LockFileName(kName));
  InstanceLock lock(kName, tmp.str());
  EXPECT_FALSE(lock.Held());
  EXPECT_FALSE(lock.AlreadyExists());  // no lock: the program runs
  EXPECT_EQ(ReadFile(target), "precious");
}

// With a runtime folder only its owner can use, the lock folder is made inside it with mode 0700.
TEST_F(Platform, LockLivesInAPrivateFolderOfTheUser) {
  const fs::path runtime = tmp / "run";
  fs::create_directories(runtime);
  chmod(runtime.c_str(), 0700);
  setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
  EXPECT_EQ(DefaultLockDir(), (runtime / "KRV_Tool").string());
  struct stat st;
  ASSERT_EQ(stat((runtime / "KRV_Tool").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  // A runtime folder others can write to is not used; the cache folder in the home is.
  chmod(runtime.c_str(), 0777);
  EXPECT_EQ(DefaultLockDir(), (Home() / ".cache" / "KRV_Tool").string());
  // A lock folder that is a link to elsewhere is refused.
  chmod(runtime.c_str(), 0700);
  fs::remove_all(runtime / "KRV_Tool");
  fs::create_directories(tmp / "elsewhere");
  fs::create_directory_symlink(tmp / "elsewhere", runtime / "KRV_Tool");
  // The link is refused even though its target exists and is a folder.
  EXPECT_EQ(DefaultLockDir(), (Home() / ".cache" / "KRV_Tool").string());
}

// Start fails on a path that is not there yet, and such an object stays absent even after the
// folder appears.
TEST_F(Platform, DeviceIsPresentWhileItsFolderIsTheSameDirectory) {
  const fs::path dev = tmp / "KRV505";
  DevicePresence never;
  EXPECT_FALSE(never.Start(dev.string()));
  EXPECT_FALSE(never.IsPresent());
  fs::create_directories(dev);
  DevicePresence presence;
  ASSERT_TRUE(presence.Start(dev.string()));
  EXPECT_TRUE(presence.IsPresent());
  fs::remove(dev);
  EXPECT_FALSE(presence.IsPresent());
  WriteFile(dev, "a file now");
  // A regular file at the path does not count as the device.
  EXPECT_FALSE(presence.IsPresent());
  fs::remove(dev);
  fs::create_directories(dev);  // same file system again
  EXPECT_TRUE(presence.IsPresent());
}

// The watch checks every 20 ms and calls back once when the device goes.
TEST_F(Platform, WatchReportsAGoneDeviceOnceAndStopsQuietly) {
  const fs::path dev = tmp / "KRV505";
  fs::create_directories(dev);
  DevicePresence presence;
  ASSERT_TRUE(presence.Start(dev.string()));
  std::atomic<int> gone{0};
  std::promise<void> reported;
  auto onGone = [&] {
    // Only the first call sets the promise: a second set_value would throw std::future_error from
    // the watch thread.
    if (++gone == 1) reported.set_value();
  };
  {
    DeviceWatch watch;
    ASSERT_TRUE(watch.Start(presence, std::chrono::milliseconds(20), onGone));
    // A watch already running refuses a second start.
    EXPECT_FALSE(watch.Start(presence, std::chrono::milliseconds(20), onGone));
    EXPECT_EQ(gone, 0);
    fs::remove(dev);
    // Generous upper limit; the test ends as soon as the report comes.
    ASSERT_EQ(reported.get_future().wait_for(std::chrono::minutes(2)), std::future_status::ready);
  }  // the watch has ended here: nothing can come later
  // Exactly one report, though the device stayed gone for many checks until the watch ended.
  EXPECT_EQ(gone, 1);
  DeviceWatch unstarted;
  // A presence that was never started cannot be watched.
  EXPECT_FALSE(unstarted.Start(DevicePresence(), std::chrono::milliseconds(20), onGone));
}

// With no file in the home folder, loading writes one with the defaults, including keys whose
// default is empty.
TEST_F(Platform, SettingsFileIsCreatedWithTheDefaults) {
  const fs::path file = Home() / ".config" / "KRV_Tool" / "KRV_Tool.ini";
  EXPECT_EQ(SettingsFilePath(), file.string());
  ASSERT_TRUE(LoadSettingsFile());
  EXPECT_EQ(g_strGoogleMapsScriptUrl, "https://maps.googleapis.com/maps/api/js");
  EXPECT_EQ(g_strGoogleMapsApiKey, "");
  EXPECT_EQ(g_strVirtualEarthScriptUrl, kDefaultVirtualEarthScriptUrl);
  EXPECT_EQ(g_strIconBaseUrl, "");
  EXPECT_EQ(g_strCodePage, "");
  ASSERT_TRUE(fs::exists(file));
  QSettings written(QString::fromStdString(file.string()), QSettings::IniFormat);
  EXPECT_EQ(written.value("GoogleMapsScriptUrl").toString(), "https://maps.googleapis.com/maps/api/js");
  EXPECT_TRUE(written.contains("CodePage"));
  EXPECT_EQ(g_strMakerWebUrl, "");
  EXPECT_TRUE(written.contains("MakerWebUrl"));
}

// Quotes around a value are dropped and commas inside it stay, while an empty value is kept empty
// instead of taking the default.
TEST_F(Platform, SettingsFileValuesWinAndMissingKeysTakeTheirDefault) {
  const fs::path file = Home() / ".config" / "KRV_Tool" / "KRV_Tool.ini";
  fs::create_directories(file.parent_path());
  WriteFile(file,
            "[General]\nGoogleMapsScriptUrl=\"http://127.0.0.1:8080/maps.js?a=1,b=2\"\n"
            "GoogleMapsApiKey=abc\nCodePage=CP932\nVirtualEarthScriptUrl=\nMakerWebUrl=https://maker.example\n");
  ASSERT_TRUE(LoadSettingsFile());
  EXPECT_EQ(g_strGoogleMapsScriptUrl, "http://127.0.0.1:8080/maps.js?a=1,b=2");
  EXPECT_EQ(g_strGoogleMapsApiKey, "abc");
  EXPECT_EQ(g_strCodePage, "CP932");
  EXPECT_EQ(g_strMakerWebUrl, "https://maker.example");
  EXPECT_EQ(g_strVirtualEarthScriptUrl, "");  // empty: the feature is off
  EXPECT_EQ(g_strIconBaseUrl, "");
  // An unquoted comma is still one value.
  WriteFile(file, "[General]\nGoogleMapsApiKey=a,b\n");
  ASSERT_TRUE(LoadSettingsFile());
  EXPECT_EQ(g_strGoogleMapsApiKey, "a,b");
  EXPECT_EQ(g_strGoogleMapsScriptUrl, "https://maps.googleapis.com/maps/api/js");
}

// A page whose map script does not load names the settings file that holds its address: the
// one the program reads, in the home folder's "~" form where it lies there.
TEST_F(Platform, MapPagesNameTheSettingsFileTheProgramReads) {
  const fs::path elsewhere = tmp / "elsewhere";
  const struct {
    const char* what;
    std::string xdgConfigHome;  // "": unset
    std::string named;
  } cases[] = {
      {"unset", "", "~/.config/KRV_Tool/KRV_Tool.ini"},
      {"the home default", (Home() / ".config").string(), "~/.config/KRV_Tool/KRV_Tool.ini"},
      {"outside the home folder", elsewhere.string(), (elsewhere / "KRV_Tool" / "KRV_Tool.ini").string()},
  };
  for (const auto& c : cases) {
    // Unset and the home's own ".config" both give the "~" form; a folder outside the home is
    // named in full.
    if (!c.xdgConfigHome.empty())
      setenv("XDG_CONFIG_HOME", c.xdgConfigHome.c_str(), 1);
    else
      unsetenv("XDG_CONFIG_HOME");
    ASSERT_TRUE(LoadSettingsFile()) << c.what;
    CMapFileWriter page;
    ASSERT_TRUE(page.Open((tmp / "picker.html").string()));
    page.WritePositionPickerPage(0, "25,121", 0);
    ASSERT_TRUE(page.Close());
    EXPECT_NE(ReadFile(tmp / "picker.html").find("in the settings file " + c.named + ".\");"), std::string::npos)
        << c.what;
  }
  // Loading under the outside folder created the settings file there.
  EXPECT_TRUE(fs::exists(elsewhere / "KRV_Tool" / "KRV_Tool.ini"));
}

TEST_F(Platform, AddressesAreToldApartFromPaths) {
  const struct {
    const char* text;
    bool url;
  } cases[] = {{"https://example.org/x", true},
               {"file:///tmp/a.html", true},
               {"/home/u/GM_1.html", false},
               {"C:/x", false},
               {"://x", false},
               {"a+b.c-d://x", true},
               {"1http://x", false},
               {"mailto:x@y", false}};
  for (const auto& c : cases) EXPECT_EQ(LooksLikeUrl(c.text), c.url) << c.text;
}
