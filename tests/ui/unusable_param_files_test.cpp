// A settings command whose parameter file is another user's link, a FIFO or a folder: driven as
// the user does (keys into the fields, a click on Set, an entry chosen), it says that the file
// cannot be used, naming it, writes nothing, and leaves the file a link names as it was. Before,
// a folder or FIFO said "Write Parameter failrd (n:open)" and nothing named the file.
#include <unistd.h>

#include "settings_tabs_fixture.h"
#include "support/UnusableFiles.h"

using namespace settingstest;

namespace {

class UnusableParamFiles : public SettingsTabTest {};

}  // namespace

TEST_F(UnusableParamFiles, ASetSaysTheFileCannotBeUsedAndWritesNothing) {
  if (geteuid() != 0) GTEST_SKIP() << "a link of another user is made by root";
  const struct {
    int kind;
    const char* what;
    std::function<void()> command;
  } cases[] = {
      {PARAM_SYS, "Change of the device name",
       [this] {
         Type(IDC_DEVICE_NAME, "Hiker");
         Press(IDC_CHANGE_DEVICE_NAME);
       }},
      {PARAM_LOG, "Set LOG Mode",
       [this] {
         Type(IDC_TIME_INTERVAL, "9");
         Press(IDC_SET_LOG_MODE);
       }},
      {PARAM_GPS, "a GPS preset chosen", [this] { Choose(IDC_GPS_PRESET, 0); }},
  };
  for (const auto& c : cases) {
    for (const krvtest::Unusable u : krvtest::kUnusableKinds) {
      SCOPED_TRACE(testing::Message() << c.what << ", " << ParamFileName(c.kind) << " as " << krvtest::UnusableName(u));
      ResetGlobals();
      Start();
      const fs::path chosen = tmp.path() / "chosen" / ParamFileName(c.kind);
      fs::remove_all(chosen.parent_path());
      fs::create_directories(chosen.parent_path());
      krvtest::WriteFile(chosen, before[c.kind]);
      ASSERT_TRUE(krvtest::PlantUnusable(Path(c.kind), u, chosen));
      const krvtest::FolderContents device = krvtest::ReadFolder(Path(c.kind).parent_path());
      notifier.Expect(krvtest::UnusableMessage(Path(c.kind), u), "ERROR",
                      c.kind == PARAM_SYS ? MsgIcon::Error : MsgIcon::None);
      c.command();
      notifier.Verify();
      EXPECT_EQ(krvtest::ReadFolder(Path(c.kind).parent_path()), device);
      EXPECT_EQ(krvtest::ReadFile(chosen), before[c.kind]);
      EXPECT_EQ(krvtest::ListFiles(chosen.parent_path()), std::vector<std::string>{ParamFileName(c.kind)});
      dlg.reset();
      fs::remove_all(Path(c.kind));
    }
  }
}
