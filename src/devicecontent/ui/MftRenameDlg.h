// The small modal dialog that takes a favourite track's new name: 1 to 18 characters of digits,
// ASCII letters and " ,.-!?=", so the name is ASCII and fits the device's 20-byte field with room
// for its terminator. A rejected entry shows its message and keeps the dialog open.
#pragma once

#include <QString>

#include "app/base/KrvDialog.h"

enum : int {
  IDC_MFT_RENAME_LABEL = 1449,
  IDC_MFT_RENAME_EDIT = 1450,
};

inline constexpr int kMftRenameMaxChars = 18;

class CDLG_MFT_RENAME : public KrvDialog {
  Q_OBJECT
 public:
  explicit CDLG_MFT_RENAME(const QString& currentName, QWidget* parent = nullptr);
  bool OnInitDialog();
  void OnBnClickedOk();
  int DoModal();

  QString m_strName;      // the accepted name
  QString m_strPrevious;  // the name the dialog opened with

 private:
  void RestorePrevious();
};

// The character rule of a favourite-track name.
bool IsMftNameChar(QChar c);
