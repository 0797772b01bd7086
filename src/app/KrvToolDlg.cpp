#include "app/KrvToolDlg.h"

#include <QTabWidget>
#include <QVBoxLayout>

CKrvToolDlg::CKrvToolDlg(QWidget* parent) : QDialog(parent) {
  setWindowTitle("KRV_Tool");
  auto* layout = new QVBoxLayout(this);
  m_tab = new QTabWidget(this);
  for (const char* caption : {"LOG Data Manage", "LOG Data Transfer", "Device Setting", "LOG Mode", "GPS Behavior",
                              "GPS Parameter"})
    m_tab->addTab(new QWidget(m_tab), caption);
  layout->addWidget(m_tab);
  resize(760, 560);
}
