// The main window: six tabs over the device's LOG store and settings.
#pragma once

#include <QDialog>

class QTabWidget;

class CKrvToolDlg : public QDialog {
  Q_OBJECT
 public:
  explicit CKrvToolDlg(QWidget* parent = nullptr);

 private:
  QTabWidget* m_tab = nullptr;
};
