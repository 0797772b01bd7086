#include <unistd.h>

#include <QApplication>
#include <clocale>
#include <cstdio>
#include <cstdlib>

#include "app/KrvToolApp.h"

// Its lock is taken as the program's run starts (CKrvToolApp::InitInstance).
CSingleInstanceMutex g_instanceMutex(kInstanceMutexName);

int main(int argc, char** argv) {
  // Answered before Qt starts: the help needs no display.
  for (int i = 1; i < argc; ++i) {
    if (IsHelpOption(argv[i])) {
      std::fputs(kCommandLineUsage, stdout);
      return 0;
    }
  }
  // The embedded browser refuses to start as root unless its sandbox is off.
  if (geteuid() == 0) setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 0);
  QApplication app(argc, argv);
  // Qt applies the user's locale to the C library; numbers in files must not follow it.
  std::setlocale(LC_NUMERIC, "C");
  // The window hides in the notification area; closing a message box then must not end the program.
  app.setQuitOnLastWindowClosed(false);
  return theApp.Run();
}
