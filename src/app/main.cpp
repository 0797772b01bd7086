#include <QApplication>

#include <clocale>

#include "app/KrvToolDlg.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  // Qt applies the user's locale to the C library; numbers in files must not follow it.
  std::setlocale(LC_NUMERIC, "C");
  CKrvToolDlg dlg;
  dlg.show();
  return app.exec();
}
