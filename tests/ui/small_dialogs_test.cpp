// The small dialogs: what each gives its caller, the PIN field's limits, the key filter that
// keeps Enter and Esc from ending or editing a dialog, and the busy notes' pointer, input and guard.
#include <QApplication>
#include <QCursor>
#include <QFontMetrics>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include "app/base/SmallDialogs.h"
#include "common/Settings.h"
#include "common/UiText.h"
#include "platform/qt/QtPlatform.h"
#include "support/ui/UiTestSupport.h"
#include "support/ui/UserInput.h"

using namespace krvui;

namespace {

class SmallDialogs : public UiTest {};

// Types text key by key, as a user does: the edit's filters apply.
void Type(QWidget* w, const QString& text) {
  // Only a key press is sent, never a release, with key code 0 and the character as its text, so
  // the edit sees plain text input and no named key; sendEvent delivers it straight to `w` before
  // returning.
  for (QChar c : text) {
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
    QApplication::sendEvent(w, &press);
  }
}

}  // namespace

TEST_F(SmallDialogs, PinFieldTakesAtMostFourDigitsAndOkHandsThemOver) {
  CDLGLOGIN1 login;
  login.OnInitDialog();
  EXPECT_EQ(login.windowTitle(), "Log in");
  EXPECT_EQ(Ctl<QPushButton>(login, IDOK)->text(), "LOG IN");
  EXPECT_EQ(Ctl<QPushButton>(login, IDCANCEL)->text(), "EXIT");
  auto* edit = Ctl<QLineEdit>(login, IDC_LOGIN_PASSWORD);
  EXPECT_EQ(edit->echoMode(), QLineEdit::Password);
  // Nine characters go in: the letter, dash and space are refused and the digits stop at four, so
  // 1, 2, 3 and 4 are kept while 5 and 6 find the field full.
  Type(edit, "1a2-3 456");
  EXPECT_EQ(edit->text(), "1234");
  Click(login, IDOK);
  EXPECT_EQ(login.result(), QDialog::Accepted);
  EXPECT_EQ(login.m_strPassword, "1234");
  // WipePassword clears the member, the edit and the edit's undo history, so the PIN cannot be
  // brought back with undo afterwards.
  login.WipePassword();
  EXPECT_TRUE(login.m_strPassword.isEmpty());
  EXPECT_TRUE(edit->text().isEmpty());
  EXPECT_FALSE(edit->isUndoAvailable());
}

// OK does not check the PIN: an empty field is accepted and handed over as an empty string,
// leaving the judgement to the caller.
TEST_F(SmallDialogs, EmptyPinIsHandedOverEmptyAndExitCancels) {
  CDLGLOGIN1 login;
  login.OnInitDialog();
  Click(login, IDOK);
  EXPECT_EQ(login.result(), QDialog::Accepted);
  EXPECT_TRUE(login.m_strPassword.isEmpty());
  // A second dialog, because the first already holds its Accepted result.
  CDLGLOGIN1 other;
  other.OnInitDialog();
  Click(other, IDCANCEL);
  EXPECT_EQ(other.result(), QDialog::Rejected);
}

TEST_F(SmallDialogs, EnterAndEscEndNoDialog) {
  CDLGLOGIN1 login;
  DLGAPIVER api;
  DLGDESC desc;
  login.OnInitDialog();
  api.OnInitDialog();
  desc.OnInitDialog();
  // A PIN is typed first so that an Enter which did log in would leave "1234" in m_strPassword,
  // which the last check would catch.
  Type(Ctl<QLineEdit>(login, IDC_LOGIN_PASSWORD), "1234");
  for (KrvDialog* dlg : std::initializer_list<KrvDialog*>{&login, &api, &desc}) {
    dlg->show();
    int finished = 0;
    // Any accept, reject or done emits finished, so one counter catches every way the dialog could
    // end.
    QObject::connect(dlg, &QDialog::finished, [&finished] { ++finished; });
    std::vector<QWidget*> targets = {dlg};
    // The dialog itself and each of its controls gets all three keys, since focus could sit on any
    // of them.
    for (const auto& [id, w] : dlg->Controls().All()) targets.push_back(w);
    for (QWidget* target : targets)
      for (int key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape}) PressKey(target, key);
    EXPECT_EQ(finished, 0) << dlg->windowTitle().toStdString();
    EXPECT_TRUE(dlg->isVisible());
    dlg->hide();
  }
  EXPECT_EQ(login.m_strPassword, "");  // Enter in the PIN field did not log in
}

TEST_F(SmallDialogs, ApiVersionEditorShowsAndReturnsTheThreeStrings) {
  DLGAPIVER api;
  api.OnInitDialog();
  EXPECT_EQ(api.windowTitle(), "Chang GM/VE/GE API Version");
  EXPECT_EQ(Ctl<QPushButton>(api, IDOK)->text(), "Complete");
  EXPECT_EQ(Ctl<QPushButton>(api, IDCANCEL)->text(), "Cancel");
  EXPECT_EQ(Ctl<QLabel>(api, IDC_APIVER_VE_LABEL)->text(), "Virtual Earth : ");
  Click(api, IDOK);
  EXPECT_EQ(api.result(), QDialog::Accepted);
  // With no edit made, OK returns the values the fields were filled with on init.
  EXPECT_EQ(api.m_strGm, "2.s");
  EXPECT_EQ(api.m_strVe, "6.1");
  EXPECT_EQ(api.m_strGe, "2.2");

  // The global is read by OnInitDialog, so it is set before the second dialog is made and shows up
  // in its GE field.
  g_strGeApiVersion = "2.1";
  DLGAPIVER edited;
  edited.OnInitDialog();
  EXPECT_EQ(Ctl<QLineEdit>(edited, IDC_APIVER_GE)->text(), "2.1");
  // A cleared field comes back as an empty string; nothing is filled back in from the defaults.
  Ctl<QLineEdit>(edited, IDC_APIVER_GM)->clear();
  Click(edited, IDOK);
  EXPECT_EQ(edited.m_strGm, "");
  EXPECT_EQ(edited.m_strGe, "2.1");
}

TEST_F(SmallDialogs, ApiVersionAndDescriptionDialogsSpeakEveryLanguage) {
  // Rows are indexed by language number 0 to 4; OK and Cancel must match for both dialogs, the
  // label only for the description dialog, and the trailing spaces in the last row are part of the
  // expected texts.
  const struct {
    const char *ok, *cancel, *label;
  } texts[5] = {{"Complete", "Cancel", "Photo/URL Description:"},
                {"完成", "取消", "照片/網址描述:"},
                {"完成", "取消", "照片/网址描述:"},
                {"Vollständige", "Abbrechen", "Foto-/URL-Beschreibung:"},
                {"完成します ", "キャンセル ", "写真/URLの説明:"}};
  for (int language = 0; language < 5; ++language) {
    SCOPED_TRACE(language);
    // As the program runs: the main window's texts, and the geotagging window's, which opens
    // the description dialog.
    g_nLanguage = language;
    LoadMainTexts(language);
    LoadGeoTexts(language);
    DLGAPIVER api;
    api.OnInitDialog();
    EXPECT_EQ(Ctl<QPushButton>(api, IDOK)->text(), QString::fromUtf8(texts[language].ok));
    EXPECT_EQ(Ctl<QPushButton>(api, IDCANCEL)->text(), QString::fromUtf8(texts[language].cancel));
    DLGDESC desc;
    desc.OnInitDialog();
    EXPECT_EQ(Ctl<QPushButton>(desc, IDOK)->text(), QString::fromUtf8(texts[language].ok));
    EXPECT_EQ(Ctl<QPushButton>(desc, IDCANCEL)->text(), QString::fromUtf8(texts[language].cancel));
    EXPECT_EQ(Ctl<QLabel>(desc, IDC_DESC_LABEL)->text(), QString::fromUtf8(texts[language].label));
  }
}

TEST_F(SmallDialogs, DescriptionKeepsItsLineBreaksButEnterAddsNone) {
  DLGDESC desc;
  // Set before OnInitDialog, which fills the edit from it.
  desc.m_strDescription = "first line\nsecond line";
  desc.OnInitDialog();
  desc.show();
  EXPECT_EQ(desc.windowTitle(), "Photo / URL Description");
  EXPECT_EQ(Ctl<QLabel>(desc, IDC_DESC_LABEL)->text(), "Photo/URL Description:");
  auto* edit = Ctl<QPlainTextEdit>(desc, IDC_DESC_EDIT);
  // The cursor goes to the end so the typed "!" follows "second line".
  edit->moveCursor(QTextCursor::End);
  // Return adds no line break and does not end the dialog, so the result is "second line!" with
  // the stored break kept.
  PressKey(edit, Qt::Key_Return);
  Type(edit, "!");
  Click(desc, IDOK);
  EXPECT_EQ(desc.result(), QDialog::Accepted);
  EXPECT_EQ(desc.m_strDescription, "first line\nsecond line!");
}

TEST_F(SmallDialogs, BusyWindowsShowTheirCaptionAndHaveNoControls) {
  CCOVDlg converting;
  CRLDlg reading;
  CDLGANAL analyzing;
  // Create shows each window at once, without a modal loop, which is why isVisible holds below.
  converting.Create();
  reading.Create();
  analyzing.Create();
  EXPECT_EQ(converting.windowTitle(), "KRV_Tool Converting LOG Data............");
  EXPECT_EQ(reading.windowTitle(), "KRV_Tool Reading LOG Data............");
  EXPECT_EQ(analyzing.windowTitle(), "Analyzing LOG Data.......");
  for (CBusyDlg* busy : std::initializer_list<CBusyDlg*>{&converting, &reading, &analyzing}) {
    SCOPED_TRACE(busy->windowTitle().toStdString());
    EXPECT_TRUE(busy->Controls().All().empty());
    EXPECT_TRUE(busy->isVisible());
    EXPECT_FALSE(busy->windowFlags() & Qt::WindowCloseButtonHint);
    // The caption again inside, whole, for a window manager that shows no title bar.
    const QFontMetrics metrics(busy->font());
    EXPECT_GE(busy->width(), metrics.horizontalAdvance(busy->windowTitle()));
    EXPECT_GE(busy->height(), metrics.height());
    const QImage shown = busy->grab().toImage();
    // The rectangle the caption would fill if drawn centred in the whole grabbed image; its pixels
    // are then counted.
    const QRect text = metrics.boundingRect(shown.rect(), Qt::AlignCenter, busy->windowTitle());
    int dark = 0;
    for (int y = text.top(); y <= text.bottom(); ++y)
      for (int x = text.left(); x <= text.right(); ++x)
        if (qGray(shown.pixel(x, y)) < 128) ++dark;
    EXPECT_GT(dark, 40) << "no caption drawn in the window";
  }
}

TEST_F(SmallDialogs, BusyPointerWhileANoteIsUpTheOrdinaryOneOverAMessageBoxOfItsWork) {
  // No override cursor may be left over from an earlier test, or the checks below would see its
  // shape.
  ASSERT_EQ(QGuiApplication::overrideCursor(), nullptr);
  const auto shape = [] {
    const QCursor* cursor = QGuiApplication::overrideCursor();
    return cursor ? cursor->shape() : Qt::ArrowCursor;
  };
  // Made on the heap so it can be deleted explicitly and the cursor checked right after the
  // destructor.
  auto* note = new CDLGANAL(nullptr);
  note->Create();
  EXPECT_EQ(shape(), Qt::WaitCursor);
  // BlankCursor stands in until the hook runs; if the box never comes up, it stays and the check
  // fails.
  Qt::CursorShape overBox = Qt::BlankCursor;
  // The hook answers the next modal window by clicking its first button, so the Show call below
  // returns.
  const auto turn = AtNextModal([&](QWidget& modal) {
    overBox = shape();
    auto* box = qobject_cast<QMessageBox*>(&modal);
    ASSERT_NE(box, nullptr);
    ClickButton(box->buttons().front());
  });
  QtNotifier().Show(nullptr, "Can't access LOG data!", "NOTE", MsgIcon::Warning, MsgButtons::Ok);
  EXPECT_TRUE(turn->taken);
  EXPECT_EQ(overBox, Qt::ArrowCursor);
  EXPECT_EQ(shape(), Qt::WaitCursor) << "busy again once the box is answered";
  delete note;
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

// Nothing else of the program runs while a note comes up: a timer already due, a queued call and
// another window's update wait until the caller's work has had its turn.
TEST_F(SmallDialogs, NothingElseRunsWhileABusyNoteComesUp) {
  QWidget other;
  PaintCounter otherPaints;
  other.installEventFilter(&otherPaints);
  other.show();
  // The counter is reset only after the first paint, so the show's own paints do not count.
  ASSERT_TRUE(WaitFor([&] { return otherPaints.paints > 0; }));
  otherPaints.paints = 0;

  int timers = 0, calls = 0;
  QTimer due;
  due.setSingleShot(true);
  QObject::connect(&due, &QTimer::timeout, [&timers] { ++timers; });
  // An interval of 0 makes the timer due on the next pass of the event loop.
  due.start(0);
  QMetaObject::invokeMethod(
      qApp, [&calls] { ++calls; }, Qt::QueuedConnection);
  other.update();
  CDLGANAL note;
  // The three checks after this prove Create ran none of the pending events; WaitFor then lets
  // each run once.
  note.Create();
  EXPECT_EQ(timers, 0);
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(otherPaints.paints, 0);
  EXPECT_TRUE(WaitFor([&] { return timers == 1 && calls == 1 && otherPaints.paints > 0; }));
}

TEST_F(SmallDialogs, ShownBusyNoteIsUpForItsGuardsScopeOnly) {
  CDLGANAL* slot = nullptr;
  {
    // With an empty slot the guard makes a note, shows it and stores it in the slot.
    const ShownBusyNote note(&slot);
    EXPECT_TRUE(slot && slot->isVisible());
  }
  EXPECT_EQ(slot, nullptr);
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
  // A note already up (the opener's) is taken over and goes too; a null slot shows none.
  slot = new CDLGANAL(nullptr);
  slot->Create();
  // QPointer goes null if the note is deleted, so the check after the scope passes whether the
  // note was deleted or only hidden.
  const QPointer<CDLGANAL> opener(slot);
  {
    const ShownBusyNote note(&slot);
    // The guard keeps the opener's note rather than making a second one.
    EXPECT_EQ(slot, opener.data());
  }
  EXPECT_FALSE(opener && opener->isVisible());
  EXPECT_EQ(slot, nullptr);
  {
    const ShownBusyNote<CDLGANAL> none(nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
  }
  // Closed early: the pointer goes back before what follows the work (a list, a message).
  ShownBusyNote note(&slot);
  // Close ends the note before the guard leaves its scope, and restores the pointer then.
  note.Close();
  EXPECT_EQ(slot, nullptr);
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}
