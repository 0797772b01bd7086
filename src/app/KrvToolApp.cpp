#include "app/KrvToolApp.h"

#include <QApplication>
#include <cstdio>
#include <cstring>

#include "app/KrvToolDlg.h"
#include "app/ProgramHooks.h"
#include "app/SettingsFile.h"
#include "app/base/LongStep.h"
#include "platform/Notifier.h"
#include "platform/qt/QtPlatform.h"

CKrvToolApp theApp;

const char kCommandLineUsage[] =
    "usage: krv_tool [OPTION] [DEVICE-FOLDER]\n"
    "The desktop companion of the KRV-505 GPS track logger, on the device's drive (found by\n"
    "itself when DEVICE-FOLDER is not given).\n"
    "  -h, --help  show this help\n"
    "Qt's own options (-platform NAME, -style NAME, ...) are taken as well.\n";

bool IsHelpOption(const char* arg) {
  return std::strcmp(arg, "--help") == 0 || std::strcmp(arg, "-h") == 0;
}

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
  // An option the program does not take is refused before anything is made or read.
  for (qsizetype i = 1; i < args.size(); ++i) {
    if (!args.at(i).startsWith('-')) continue;
    std::fprintf(stderr, "unknown option %s\n%s", args.at(i).toLocal8Bit().constData(), kCommandLineUsage);
    return 2;
  }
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
