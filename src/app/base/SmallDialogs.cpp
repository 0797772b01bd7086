#include "app/base/SmallDialogs.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>
#include <QWindow>
#include <algorithm>

#include "app/base/DigitsValidator.h"
#include "app/base/LongStep.h"
#include "common/Settings.h"
#include "common/UiTextGeo.h"
#include "common/UiTextMain.h"
#include "platform/qt/QtPlatform.h"

CMyEdit g_labelLogin, g_labelApiVer, g_labelDesc;

namespace {

// OK / Cancel row shared by the modal dialogs.
QHBoxLayout* ButtonRow(QPushButton* ok, QPushButton* cancel) {
  auto* row = new QHBoxLayout;
  row->addStretch();
  row->addWidget(ok);
  row->addWidget(cancel);
  return row;
}

}  // namespace

// ---- busy windows ----

namespace {

constexpr int kBusyWidth = 300;  // at least; a wider caption widens the note
constexpr int kBusyMargin = 8;

}  // namespace

CBusyDlg::CBusyDlg(QWidget* parent) : KrvDialog(parent) {
  // A title bar with the icon and no button: on X11 the Motif hints then allow moving only, no
  // close, minimise or maximise (openbox draws its buttons whatever a window asks).
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
}

CBusyDlg::~CBusyDlg() {
  if (m_blocked) QGuiApplication::restoreOverrideCursor();
  if (m_busyPointer) QGuiApplication::restoreOverrideCursor();
}

bool CBusyDlg::OnInitDialog() {
  setWindowIcon(ProgramIcon());
  return true;
}

bool CBusyDlg::Create(QWidget* over) {
  OnInitDialog();
  m_standsFor = over ? over->window() : nullptr;
  // Wide enough for the caption whole in the title bar and in the window, one line high.
  const QFontMetrics metrics(font());
  int width =
      std::max({kBusyWidth, CaptionWidth(windowTitle()), metrics.horizontalAdvance(windowTitle()) + 2 * kBusyMargin});
  const QWidget* owner = over && over->isVisible() && !over->isMinimized() ? over->window() : nullptr;
  const QScreen* screen = owner && owner->screen() ? owner->screen() : QGuiApplication::primaryScreen();
  if (screen) width = std::min(width, screen->availableGeometry().width());
  setFixedSize(width, metrics.height() + 2 * kBusyMargin);
  const QPoint centre = owner    ? owner->frameGeometry().center()
                        : screen ? screen->availableGeometry().center()
                                 : QPoint();
  if (owner || screen) move(centre - QPoint(width / 2, height() / 2));
  if (owner) {
    // The window that asked is its transient parent, without owning it: the note stays where
    // its global names it, whatever becomes of that window.
    winId();
    if (QWindow* window = windowHandle()) window->setTransientParent(owner->windowHandle());
  }
  if (!m_busyPointer) {
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    m_busyPointer = true;
  }
  show();
  return true;
}

void CBusyDlg::Retire() {
  hide();
  if (m_blocked) QGuiApplication::restoreOverrideCursor();
  if (m_busyPointer) QGuiApplication::restoreOverrideCursor();
  m_blocked = m_busyPointer = false;
}

namespace {

QPointer<CBusyDlg> g_retiredNote;

void DeleteRetiredNote() {
  delete g_retiredNote.data();
  g_retiredNote = nullptr;
}

const bool g_retiredNoteResetRegistered = RegisterGlobalsReset(&DeleteRetiredNote);

}  // namespace

void RetireBusyNote(CBusyDlg* note) {
  if (!note) return;
  note->Retire();
  if (g_retiredNote != note) DeleteRetiredNote();
  g_retiredNote = note;
}

bool CBusyDlg::event(QEvent* event) {
  // A message box of the work (application modal) blocks the note: the ordinary pointer over it.
  if (event->type() == QEvent::WindowBlocked && !m_blocked && isVisible()) {
    m_blocked = true;
    QGuiApplication::setOverrideCursor(Qt::ArrowCursor);
  } else if (event->type() == QEvent::WindowUnblocked && m_blocked) {
    m_blocked = false;
    QGuiApplication::restoreOverrideCursor();
  }
  return KrvDialog::event(event);
}

void CBusyDlg::closeEvent(QCloseEvent* event) {
  // The note goes when its work is over, not before; the user meant the window under it.
  event->ignore();
  if (event->spontaneous()) CloseKeptWindows({m_standsFor});
}

void CBusyDlg::paintEvent(QPaintEvent* event) {
  KrvDialog::paintEvent(event);
  QPainter painter(this);
  painter.setPen(palette().color(QPalette::WindowText));
  painter.drawText(rect(), Qt::AlignCenter, windowTitle());
}

bool CCOVDlg::OnInitDialog() {
  CBusyDlg::OnInitDialog();
  setWindowTitle(kConvertingCaption);
  return true;
}

bool CRLDlg::OnInitDialog() {
  CBusyDlg::OnInitDialog();
  setWindowTitle(kReadingCaption);
  return true;
}

CDLGANAL::CDLGANAL(QWidget* parent) : CBusyDlg(parent) {
  setWindowTitle(kAnalyzingCaption);
}

// ---- login ----

CDLGLOGIN1::CDLGLOGIN1(QWidget* parent) : KrvDialog(parent) {
  setWindowTitle("Log in");
  auto* label = AddLabel(IDC_LOGIN_LABEL, "Password:");
  auto* edit = AddEdit(IDC_LOGIN_PASSWORD);
  edit->setEchoMode(QLineEdit::Password);
  edit->setMaxLength(4);
  edit->setValidator(new DigitsValidator(edit));
  auto* ok = AddButton(IDOK, "LOG IN");
  ok->setDefault(true);  // looks like the default button; Enter is swallowed all the same
  auto* cancel = AddButton(IDCANCEL, "EXIT");
  connect(ok, &QPushButton::clicked, this, &CDLGLOGIN1::OnBnClickedOk);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

  auto* grid = new QGridLayout(this);
  grid->addWidget(label, 0, 0);
  grid->addWidget(edit, 0, 1);
  grid->addLayout(ButtonRow(ok, cancel), 1, 0, 1, 2);
  setFixedSize(sizeHint().expandedTo(QSize(240, 0)));
}

CDLGLOGIN1::~CDLGLOGIN1() {
  WipePassword();
}

bool CDLGLOGIN1::OnInitDialog() {
  setWindowIcon(ProgramIcon());
  ApplyTexts();
  g_labelLogin.OnCtlColor(this);
  Ctl<QLineEdit>(IDC_LOGIN_PASSWORD)->setText(m_strPassword);
  Ctl(IDC_LOGIN_PASSWORD)->setFocus();
  return true;
}

int CDLGLOGIN1::DoModal() {
  OnInitDialog();
  return RunModal(*this);
}

void CDLGLOGIN1::ApplyTexts() {
  // No text slot of the table belongs to this dialog; its template texts stay.
}

void CDLGLOGIN1::OnBnClickedOk() {
  m_strPassword = Ctl<QLineEdit>(IDC_LOGIN_PASSWORD)->text();
  accept();
}

void CDLGLOGIN1::WipePassword() {
  m_strPassword.fill(QChar('0'));
  m_strPassword.clear();
  m_strPassword.squeeze();
  if (auto* edit = Ctl<QLineEdit>(IDC_LOGIN_PASSWORD)) edit->setText(QString());  // also clears undo
}

// ---- map-API versions ----

DLGAPIVER::DLGAPIVER(QWidget* parent) : KrvDialog(parent) {
  setWindowTitle("Chang GM/VE/GE API Version");
  auto* grid = new QGridLayout(this);
  const struct {
    int label, edit;
    const char* text;
  } rows[] = {{IDC_APIVER_GM_LABEL, IDC_APIVER_GM, "Google Maps : "},
              {IDC_APIVER_VE_LABEL, IDC_APIVER_VE, "Virtual Earth : "},
              {IDC_APIVER_GE_LABEL, IDC_APIVER_GE, "Google Earth : "}};
  int r = 0;
  for (const auto& row : rows) {
    grid->addWidget(AddLabel(row.label, row.text), r, 0);
    grid->addWidget(AddEdit(row.edit), r, 1);
    ++r;
  }
  auto* ok = AddButton(IDOK, "Complete");
  auto* cancel = AddButton(IDCANCEL, "Cancel");
  connect(ok, &QPushButton::clicked, this, &DLGAPIVER::OnBnClickedOk);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  grid->addLayout(ButtonRow(ok, cancel), r, 0, 1, 2);
}

bool DLGAPIVER::OnInitDialog() {
  setWindowIcon(ProgramIcon());
  g_labelApiVer.OnCtlColor(this);
  Ctl<QLineEdit>(IDC_APIVER_GM)->setText(QString::fromStdString(g_strGmApiVersion));
  Ctl<QLineEdit>(IDC_APIVER_VE)->setText(QString::fromStdString(g_strVeApiVersion));
  Ctl<QLineEdit>(IDC_APIVER_GE)->setText(QString::fromStdString(g_strGeApiVersion));
  ApplyTexts();
  return true;
}

int DLGAPIVER::DoModal() {
  OnInitDialog();
  return RunModal(*this);
}

void DLGAPIVER::ApplyTexts() {
  // The main window's texts (loaded at start and on every language switch).
  Ctl<QPushButton>(IDOK)->setText(QString::fromUtf8(g_txtOk && *g_txtOk ? g_txtOk : "Complete"));
  Ctl<QPushButton>(IDCANCEL)->setText(QString::fromUtf8(g_txtCancel && *g_txtCancel ? g_txtCancel : "Cancel"));
}

void DLGAPIVER::OnBnClickedOk() {
  m_strGm = Ctl<QLineEdit>(IDC_APIVER_GM)->text();
  m_strVe = Ctl<QLineEdit>(IDC_APIVER_VE)->text();
  m_strGe = Ctl<QLineEdit>(IDC_APIVER_GE)->text();
  accept();
}

// ---- description ----

DLGDESC::DLGDESC(QWidget* parent) : KrvDialog(parent) {
  setWindowTitle("Photo / URL Description");
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(AddLabel(IDC_DESC_LABEL, "Photo/URL Description:"));
  auto* edit = new QPlainTextEdit(this);
  m_ctl.Add(IDC_DESC_EDIT, edit);
  layout->addWidget(edit);
  auto* ok = AddButton(IDOK, "Complete");
  auto* cancel = AddButton(IDCANCEL, "Cancel");
  connect(ok, &QPushButton::clicked, this, &DLGDESC::OnBnClickedOk);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  layout->addLayout(ButtonRow(ok, cancel));
  resize(420, 260);
}

bool DLGDESC::OnInitDialog() {
  setWindowIcon(ProgramIcon());
  g_labelDesc.OnCtlColor(this);
  ApplyTexts();
  Ctl<QPlainTextEdit>(IDC_DESC_EDIT)->setPlainText(m_strDescription);
  return true;
}

int DLGDESC::DoModal() {
  OnInitDialog();
  return RunModal(*this);
}

void DLGDESC::ApplyTexts() {
  // The label from the geotagging texts, the buttons from the main window's (loaded at start).
  const auto text = [](const char* slot, const char* fallback) {
    return QString::fromUtf8(slot && *slot ? slot : fallback);
  };
  Ctl<QLabel>(IDC_DESC_LABEL)->setText(text(g_txtDescLabel, "Photo/URL Description:"));
  Ctl<QPushButton>(IDOK)->setText(text(g_txtOk, "Complete"));
  Ctl<QPushButton>(IDCANCEL)->setText(text(g_txtCancel, "Cancel"));
}

void DLGDESC::OnBnClickedOk() {
  m_strDescription = Ctl<QPlainTextEdit>(IDC_DESC_EDIT)->toPlainText();
  accept();
}
