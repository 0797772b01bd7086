#include "app/KrvToolApp.h"

#include <QApplication>

#include "app/KrvToolDlg.h"
#include "app/ProgramHooks.h"
#include "app/SettingsFile.h"
#include "app/base/LongStep.h"
#include "platform/Notifier.h"
#include "platform/qt/QtPlatform.h"

CKrvToolApp theApp;

bool CKrvToolApp::InitInstance() {
  if (g_instanceMutex.AlreadyExists()) {
    ShowMessage(nullptr, "Another KRV_Tool is running at the system.", "Error", MsgIcon::Error);
    m_nExitCode = 1;
    return false;
  }
  LoadSettingsFile();
  return true;
}

bool OpenMainWindow(CKrvToolDlg& dlg) {
  const WindowMaking making;
  if (!dlg.OnInitDialog()) return false;
  dlg.show();
  return true;
}

int CKrvToolApp::Run() {
  // Qt has taken its own options out; what is left first is the start folder.
  const QStringList args = QCoreApplication::arguments();
  if (args.size() > 1) m_strCommandLineFolder = args.at(1).toStdString();
  InstallQtPlatform();
  if (auto hook = TheProgramHooks().afterPlatform) hook();
  if (!InitInstance()) return m_nExitCode;
  CKrvToolDlg dlg;
  bool closed = false;
  QObject::connect(&dlg, &QDialog::finished, qApp, [&closed] {
    closed = true;
    QApplication::quit();
  });
  if (!OpenMainWindow(dlg)) return dlg.ExitCode();
  ProgramEvent("started");
  if (closed) return 0;  // closed as it was made: no loop runs yet that quit could end
  return QApplication::exec();
}
