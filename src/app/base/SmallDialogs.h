// The program's small dialogs: the busy notes shown while a long step runs (and their guard), the
// start-up PIN prompt, the map-API version editor and the photo/URL description editor.
// Each dialog builds its controls in the constructor; OnInitDialog fills them (as a dialog's
// initialisation does) and DoModal runs it through RunModal, so tests can drive it by id.
#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>
#include <vector>

#include "app/base/KrvDialog.h"

// Busy window: an ordinary window of the program, shown while a step runs on the long-step runner
// (app/base/LongStep.h) and painted by the event loop meanwhile. The caption in the title bar and
// again in a one-line client area (a window manager may show no title bar); centred over the
// window that asked where the window system lets a program place its windows, and made that
// window's transient (a Wayland compositor places it by that). While it exists the busy pointer
// is set over the program's windows (the ordinary one while a message box shown meanwhile is up).
// It has no close of its own: a close asked of it (the window manager's button, Alt+F4 while it
// has the focus) is a close of the window that asked, kept by a step like any other.
class CBusyDlg : public KrvDialog {
  Q_OBJECT
 public:
  explicit CBusyDlg(QWidget* parent = nullptr);
  ~CBusyDlg() override;
  virtual bool OnInitDialog();
  // Initialises and shows the note over `over` (the screen's centre when that is null or not
  // shown), without handling an event: the event loop of the step that follows paints it.
  bool Create(QWidget* over = nullptr);
  // The window that asked (null: none, or gone), whose close a close of the note is.
  QWidget* StandsFor() const { return m_standsFor; }
  // From now on a close of the note is one of window (the window its work makes), wherever the
  // note stands.
  void StandFor(QWidget* window) { m_standsFor = window; }
  // Off the screen, its work over: no busy pointer of its own any more (RetireBusyNote).
  void Retire();

 protected:
  bool event(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  QPointer<QWidget> m_standsFor;
  bool m_busyPointer = false;
  bool m_blocked = false;  // a modal window (a message box) is up over it
};

class CCOVDlg : public CBusyDlg {  // converting a LOG file
  Q_OBJECT
 public:
  using CBusyDlg::CBusyDlg;
  bool OnInitDialog() override;
};

class CRLDlg : public CBusyDlg {  // reading the LOG store
  Q_OBJECT
 public:
  using CBusyDlg::CBusyDlg;
  bool OnInitDialog() override;
};

class CDLGANAL : public CBusyDlg {  // analysing the LOG store before a tool window opens
  Q_OBJECT
 public:
  explicit CDLGANAL(QWidget* parent = nullptr);
};

// Takes a note whose work is over off the screen. It is kept, hidden, until the next note is
// retired: a close the window system was asked for just before (not yet read) is then still
// carried out, as a close of the window the note stood over, instead of being lost with it.
void RetireBusyNote(CBusyDlg* note);

// The busy note of a piece of work, kept in its global (g_pGeoAnalyzeDlg, ...): made and shown
// over `over` when the global holds none, and retired with the global cleared when the guard goes
// or Close() is called, whatever way the work ends. A null slot shows nothing (work without a
// note).
template <class Note>
class ShownBusyNote {
 public:
  explicit ShownBusyNote(Note** slot, QWidget* over = nullptr) : m_slot(slot) {
    if (m_slot && !*m_slot) {
      *m_slot = new Note(nullptr);
      (*m_slot)->Create(over);
    }
  }
  ~ShownBusyNote() { Close(); }
  ShownBusyNote(const ShownBusyNote&) = delete;
  ShownBusyNote& operator=(const ShownBusyNote&) = delete;
  void Close() {
    if (!m_slot) return;
    RetireBusyNote(*m_slot);
    *m_slot = nullptr;
    m_slot = nullptr;
  }

 private:
  Note** m_slot;
};

inline constexpr const char* kConvertingCaption = "KRV_Tool Converting LOG Data............";
inline constexpr const char* kReadingCaption = "KRV_Tool Reading LOG Data............";
inline constexpr const char* kAnalyzingCaption = "Analyzing LOG Data.......";

// The start-up PIN prompt: edit 1134 (digits only, masked, at most 4), "LOG IN" (IDOK), "EXIT"
// (IDCANCEL). The caller checks m_strPassword and then calls WipePassword.
class CDLGLOGIN1 : public KrvDialog {
  Q_OBJECT
 public:
  explicit CDLGLOGIN1(QWidget* parent = nullptr);
  ~CDLGLOGIN1() override;
  bool OnInitDialog();
  int DoModal();
  void ApplyTexts();  // language seam: the dialog's texts
  void OnBnClickedOk();
  // Overwrites and empties the typed PIN in the member and in the edit (undo history too).
  void WipePassword();

  QString m_strPassword;
};

// Editor of the three map-API version strings (g_strGmApiVersion, ...); not validated.
class DLGAPIVER : public KrvDialog {
  Q_OBJECT
 public:
  explicit DLGAPIVER(QWidget* parent = nullptr);
  bool OnInitDialog();
  int DoModal();
  void ApplyTexts();
  void OnBnClickedOk();

  QString m_strGm, m_strVe, m_strGe;
};

// Editor of a photo or URL description; Enter is swallowed, so no line break can be typed, while
// line breaks already in the text stay.
class DLGDESC : public KrvDialog {
  Q_OBJECT
 public:
  explicit DLGDESC(QWidget* parent = nullptr);
  bool OnInitDialog();
  int DoModal();
  void ApplyTexts();
  void OnBnClickedOk();

  QString m_strDescription;
};

// Control ids of these dialogs.
enum : int {
  IDC_LOGIN_PASSWORD = 1134,
  IDC_LOGIN_LABEL = 1136,
  IDC_APIVER_GM_LABEL = 1336,
  IDC_APIVER_VE_LABEL = 1337,
  IDC_APIVER_GE_LABEL = 1338,
  IDC_APIVER_GM = 1335,
  IDC_APIVER_VE = 1135,
  IDC_APIVER_GE = 1136,
  IDC_DESC_EDIT = 1327,
  IDC_DESC_LABEL = 1328,
};

// The dialogs' colour helpers (one per dialog, as every dialog with labels has).
extern CMyEdit g_labelLogin, g_labelApiVer, g_labelDesc;
