// The Qt file dialogs as a user meets them: each starts where the last dialog of its file type
// ended during the run (the first at home), a proposed name with a folder starts in that folder,
// and a cancelled dialog leaves the start folders alone. A user types a path and presses Enter.
// Message boxes are made wide enough for their caption in the window manager's title bar.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>

#include "app/base/LanguageSwitch.h"
#include "platform/qt/QtPlatform.h"
#include "support/ui/UiTestSupport.h"
#include "support/ui/UserInput.h"

namespace {

using namespace krvui;

// What the dialog showed when it came up.
struct Seen {
  std::string folder, name;
};

// A box the file dialog shows over itself ("File not found") fails the test and is closed, so
// the test goes on; it comes up inside the key press that this precedes.
void RefuseWarning() {
  QMetaObject::invokeMethod(
      qApp,
      [] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
          ADD_FAILURE() << "the dialog says: " << box->text().toStdString();
          box->reject();
        }
      },
      Qt::QueuedConnection);
}

class QtDialogs : public UiTest {
 protected:
  enum class Then { Stay, Escape };
  // The user reads where the dialog starts, then types each text into the file name field and
  // presses Enter after each (a folder opens it, a name chooses), then maybe Escape; by then
  // the dialog has closed.
  std::shared_ptr<const ModalTurn> User(const std::vector<QString>& typed, Then then = Then::Stay) {
    return AtNextModal([this, typed, then](QWidget& modal) {
      auto* dlg = qobject_cast<QFileDialog*>(&modal);
      if (!dlg) {
        ADD_FAILURE() << "no file dialog";
        modal.close();
        return;
      }
      auto* edit = dlg->findChild<QLineEdit*>("fileNameEdit");
      seen.push_back({QDir(dlg->directory()).absolutePath().toStdString(), edit ? edit->text().toStdString() : "?"});
      // The dialog comes up active with its name field focused (a field without the focus
      // takes the names of the files the dialog marks while the user types).
      dlg->activateWindow();
      if (!edit || !WaitFor([&] { return dlg->isActiveWindow(); })) {
        ADD_FAILURE() << "no name field, or the dialog never became active";
        dlg->reject();
        return;
      }
      edit->setFocus();
      for (const QString& text : typed) {
        TypeKey(edit, Qt::Key_A, Qt::ControlModifier);
        TypeText(edit, text);
        RefuseWarning();
        TypeKey(edit, Qt::Key_Return);
      }
      if (then == Then::Escape) TypeKey(edit, Qt::Key_Escape);
      if (dlg->isVisible()) {  // it did not take what was typed: the test ends rather than hangs
        ADD_FAILURE() << "the dialog is still open after " << typed.size() << " entries";
        dlg->reject();
      }
    });
  }
  std::string Dir(const std::string& name) const { return (tmp / name).string(); }

  QtFileDialogs qt;
  std::vector<Seen> seen;
};

FileDialogRequest Request(const char* title, const char* extension, FileFilter filter, std::string name = "") {
  FileDialogRequest r;
  r.title = title;
  r.filters = {std::move(filter)};
  r.defaultExtension = extension;
  r.initialName = std::move(name);
  return r;
}

TEST_F(QtDialogs, EachFileDialogStartsWhereTheLastOfItsKindEnded) {
  for (const char* folder : {"card", "photos", "out", "backup"}) fs::create_directories(tmp / folder);
  krvtest::WriteFile(tmp / "card" / "10_20_30.TES", std::string(16, '\0'));
  krvtest::WriteFile(tmp / "photos" / "a.jpg", "a");
  krvtest::WriteFile(tmp / "photos" / "b.jpg", "b");
  krvtest::WriteFile(tmp / "out" / "GM_1.zip", "z");
  const FileFilter tes{"KRV-505 LOG File (*.TES)", "*.TES"};
  const FileFilter zip{"Google Maps File (*.zip)", "*.zip"};
  const FileDialogRequest logOpen = Request("Open...", "TES", tes);
  const FileDialogRequest photos = Request("Open...", "jpg", {"JPG Photo (*.jpg;*.jpeg)", "*.jpg;*.jpeg"});

  // The first LOG import starts at home; the user types the card's file.
  auto turn = User({QString::fromStdString(Dir("card") + "/10_20_30.TES")});
  FileDialogResult chosen = qt.GetOpenFileName(logOpen);
  EXPECT_TRUE(turn->taken);
  EXPECT_TRUE(chosen.accepted);
  EXPECT_EQ(chosen.path, Dir("card") + "/10_20_30.TES");
  // The next one starts on the card: the user only names the file.
  turn = User({"10_20_30.TES"});
  chosen = qt.GetOpenFileName(logOpen);
  EXPECT_EQ(chosen.path, Dir("card") + "/10_20_30.TES");
  // A LOG save is of the same kind and starts there too, with its proposed name; Enter takes it.
  turn = User({"20130325_10_20_30.TES"});
  chosen = qt.GetSaveFileName(Request("Save As...", "TES", tes, "20130325_10_20_30.TES"));
  EXPECT_EQ(chosen.path, Dir("card") + "/20130325_10_20_30.TES");

  // Photos are another kind: home first. The user opens the photo folder, then picks two.
  turn = User({QString::fromStdString(Dir("photos")), "\"a.jpg\" \"b.jpg\""});
  const FileDialogMultiResult many = qt.GetOpenFileNames(photos);
  EXPECT_TRUE(many.accepted);
  EXPECT_EQ(many.paths, (std::vector<std::string>{Dir("photos") + "/a.jpg", Dir("photos") + "/b.jpg"}));
  // Walked to another folder and cancelled: the next photo dialog still starts with the photos.
  turn = User({QString::fromStdString(Dir("backup"))}, Then::Escape);
  EXPECT_FALSE(qt.GetOpenFileNames(photos).accepted);
  turn = User({}, Then::Escape);
  EXPECT_FALSE(qt.GetOpenFileNames(photos).accepted);

  // An archive saved to the backup folder; a proposed name with its own folder still starts there.
  turn = User({QString::fromStdString(Dir("backup") + "/GM_1.zip")});
  EXPECT_EQ(qt.GetSaveFileName(Request("Save As...", "zip", zip, "GM_1.zip")).path, Dir("backup") + "/GM_1.zip");
  turn = User({}, Then::Escape);
  EXPECT_FALSE(qt.GetSaveFileName(Request("Save As...", "zip", zip, Dir("out") + "/GM_1.zip")).accepted);
  turn = User({}, Then::Escape);
  EXPECT_FALSE(qt.GetSaveFileName(Request("Save As...", "zip", zip, "GM_2.zip")).accepted);

  const std::string home = Home().string();
  const struct {
    const char* what;
    std::string folder, name;
  } expected[] = {
      {"first LOG import", home, ""},
      {"second LOG import", Dir("card"), ""},
      {"LOG save", Dir("card"), "20130325_10_20_30.TES"},
      {"first photos", home, ""},
      {"photos, walked away and cancelled", Dir("photos"), ""},
      {"photos after the cancel", Dir("photos"), ""},
      {"first archive", home, "GM_1.zip"},
      {"archive named with its folder", Dir("out"), "GM_1.zip"},
      {"archive after it", Dir("backup"), "GM_2.zip"},
  };
  ASSERT_EQ(seen.size(), std::size(expected));
  for (size_t i = 0; i < seen.size(); ++i) {
    EXPECT_EQ(seen[i].folder, expected[i].folder) << expected[i].what;
    EXPECT_EQ(seen[i].name, expected[i].name) << expected[i].what;
  }
}

// The box as shown, whatever QMessageBox makes of its size on show, is wide enough for its caption
// in a bold title font with room for the manager's icon and buttons; in every language's font.
TEST_F(QtDialogs, MessageBoxesAreWideEnoughForTheirCaptionInEveryLanguage) {
  const struct {
    int language;
    const char* caption;
    const char* text;
    MsgButtons buttons;
  } cases[] = {
      {0, "Success", "Setting OK.", MsgButtons::Ok},
      {0, "Delete LOG file", "Are you sure?", MsgButtons::YesNo},
      {0, "Generate Original backup photo after Geotagging", "OK", MsgButtons::Ok},
      {1, "地理標記後保留原始照片備份", "OK", MsgButtons::Ok},
      {2, "地理标记后保留原始照片备份", "OK", MsgButtons::OkCancel},
      {3, "Originalfoto beim Geotagging sichern", "OK", MsgButtons::Ok},
      {4, "ジオタグ付け後に元の写真をバックアップ", "OK", MsgButtons::YesNo},
  };
  QtNotifier boxes;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.caption);
    ApplyLanguageFont(c.language);
    QFont bold = QApplication::font("QMdiSubWindowTitleBar");
    bold.setBold(true);
    const QFontMetrics metrics(bold);
    const int needed = metrics.horizontalAdvance(QString::fromUtf8(c.caption)) + 6 * metrics.height();
    int width = 0;
    auto turn = AtNextModal([&](QWidget& modal) {
      auto* box = qobject_cast<QMessageBox*>(&modal);
      if (!box) {
        ADD_FAILURE() << "no message box";
        modal.close();
        return;
      }
      width = box->width();
      // Its text still shows whole in the wider box.
      if (auto* label = box->findChild<QLabel*>("qt_msgbox_label")) {
        EXPECT_GE(label->width(), label->fontMetrics().horizontalAdvance(label->text()));
        EXPECT_GE(label->height(), label->heightForWidth(label->width()));
      } else {
        ADD_FAILURE() << "no text in the box";
      }
      ClickButton(box->buttons().front());
    });
    boxes.Show(nullptr, c.text, c.caption, MsgIcon::Information, c.buttons);
    ApplyLanguageFont(0);
    ASSERT_TRUE(turn->taken);
    EXPECT_GE(width, needed);
  }
}

}  // namespace
