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

int CKrvToolApp::Run() {
  // Qt has taken its own options out; what is left first is the start folder.
  const QStringList args = QCoreApplication::arguments();
  if (args.size() > 1) m_strCommandLineFolder = args.at(1).toStdString();
  InstallQtPlatform();
  if (auto hook = TheProgramHooks().afterPlatform) hook();
  if (!InitInstance()) return m_nExitCode;
  CKrvToolDlg dlg;
  {
    // A close asked during device access (of the reading note) is carried out once it is shown.
    const WindowMaking making;
    if (!dlg.OnInitDialog()) return dlg.ExitCode();
    QObject::connect(&dlg, &QDialog::finished, qApp, [] { QApplication::quit(); });
    dlg.show();
  }
  ProgramEvent("started");
  return QApplication::exec();
}
