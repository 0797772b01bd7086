// Message boxes show their caption whole in the window manager's title bar: on the private X
// server with openbox, each box's caption as openbox draws it in the box's title bar is compared
// with the same caption drawn on a window wide enough for any caption. A cut caption ("S…ss")
// is narrower. KRV_PAINT_SHOTS=<folder> keeps a picture of each box with its frame.
#include <QApplication>
#include <QImage>
#include <QMessageBox>
#include <cstdlib>

#include "app/base/LanguageSwitch.h"
#include "platform/qt/QtPlatform.h"
#include "support/ui/UiTestSupport.h"
#include "support/ui/UserInput.h"
#include "x11/X11Test.h"

namespace {

using namespace krvui;
using krvx11::GrabScreen;
using krvx11::TitleText;

struct BoxCase {
  const char* name;
  int language;
  const char* text;
  const char* caption;
  MsgIcon icon;
  MsgButtons buttons;
};
void PrintTo(const BoxCase& c, std::ostream* os) {
  *os << c.name;
}

class MessageBoxCaption : public UiTest, public ::testing::WithParamInterface<BoxCase> {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    if (!krvx11::SkipReason().empty())
      GTEST_SKIP() << "needs an X server and a window manager: " << krvx11::SkipReason();
    server = std::make_unique<krvx11::XServer>();
    ASSERT_TRUE(server->Ok()) << "no connection of the test's own to the X server";
  }
  void TearDown() override {
    ApplyLanguageFont(0);
    server.reset();
    UiTest::TearDown();
  }

  std::unique_ptr<krvx11::XServer> server;
};

TEST_P(MessageBoxCaption, ShowsItsCaptionWholeInTheTitleBar) {
  const BoxCase& c = GetParam();
  ApplyLanguageFont(c.language);
  const QString caption = QString::fromUtf8(c.caption);
  // The caption with room to spare.
  QWidget wide;
  wide.setWindowTitle(caption);
  wide.resize(1100, 100);
  wide.show();
  const TitleText whole = Title(*server, wide);
  ASSERT_GT(whole.text, 0) << "no caption drawn on the wide window";
  ASSERT_LT(whole.text, whole.label - 8) << "the wide window cuts the caption too";
  wide.hide();

  TitleText boxTitle;
  QImage shot;
  const auto turn = AtNextModal([&](QWidget& modal) {
    auto* box = qobject_cast<QMessageBox*>(&modal);
    if (!box) {
      ADD_FAILURE() << "no message box";
      modal.close();
      return;
    }
    boxTitle = Title(*server, *box);
    shot = GrabScreen(boxTitle.frame);
    ClickButton(box->buttons().front());
  });
  QtNotifier().Show(nullptr, c.text, c.caption, c.icon, c.buttons);
  ASSERT_TRUE(turn->taken) << "no box shown";
  if (const char* dir = std::getenv("KRV_PAINT_SHOTS")) shot.save(QString("%1/msgbox_%2.png").arg(dir, c.name));
  // Drawn as on the wide window, give or take a pixel of placement; a cut one is much narrower.
  EXPECT_GE(boxTitle.text, whole.text - 2)
      << "caption cut: " << boxTitle.text << " of " << whole.text << " pixels drawn in a label of " << boxTitle.label;
}

const BoxCase kBoxes[] = {
    {"Success", 0, "Setting OK.", "Success", MsgIcon::Information, MsgButtons::Ok},
    {"DeleteLogFile", 0, "Are you sure?", "Delete LOG file", MsgIcon::Question, MsgButtons::YesNo},
    {"LongestCaption", 0, "LOG by Heading:\n Min: 1 Deg. Max: 179 Deg.", "Set LOG mode parameter fail!  ",
     MsgIcon::Warning, MsgButtons::Ok},
    {"LongJapanese", 4, "OK", "ジオタグ付け後に元の写真をバックアップ", MsgIcon::Information, MsgButtons::OkCancel},
    {"LongChinese", 1, "OK", "地理標記後保留原始照片備份", MsgIcon::Warning, MsgButtons::Ok},
};

INSTANTIATE_TEST_SUITE_P(Boxes, MessageBoxCaption, ::testing::ValuesIn(kBoxes),
                         [](const ::testing::TestParamInfo<BoxCase>& info) { return std::string(info.param.name); });

}  // namespace
