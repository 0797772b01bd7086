/*
 * A modal dialog for a favourite track's new name. The constructor builds the controls and then
 * calls OnInitDialog, which sets the language's texts and fills the edit with the given name, also
 * kept as m_strPrevious. Complete runs OnBnClickedOk, which either stores the text in m_strName
 * and accepts, or shows an error and keeps the dialog open. Cancel rejects.
 */
#include "devicecontent/ui/MftRenameDlg.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "app/base/UiTextQt.h"
#include "common/Settings.h"
#include "common/UiText.h"
#include "common/UiTextMain.h"
#include "common/UiTextTools.h"
#include "platform/Notifier.h"

// The UTF-16 code unit is compared with ASCII ranges, so an accented or other non-ASCII letter is
// refused like any other character outside the list.
bool IsMftNameChar(QChar c) {
  const char16_t u = c.unicode();
  if ((u >= '0' && u <= '9') || (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z')) return true;
  return u == ' ' || u == ',' || u == '.' || u == '-' || u == '!' || u == '?' || u == '=';
}

CDLG_MFT_RENAME::CDLG_MFT_RENAME(const QString& currentName, QWidget* parent)
    : KrvDialog(parent), m_strName(currentName) {
  setWindowTitle("My Favorite Track Re-Name");
  setModal(true);
  CMyEdit().OnCtlColor(this);
  auto* grid = new QGridLayout(this);
  grid->addWidget(AddLabel(IDC_MFT_RENAME_LABEL, "New File Name"), 0, 0);
  QLineEdit* edit = AddEdit(IDC_MFT_RENAME_EDIT);
  edit->setMaxLength(kMftRenameMaxChars);
  grid->addWidget(edit, 0, 1, 1, 2);
  QPushButton* ok = AddButton(IDOK, "Complete");
  QPushButton* cancel = AddButton(IDCANCEL, "Cancel");
  grid->addWidget(ok, 1, 1);
  grid->addWidget(cancel, 1, 2);
  connect(ok, &QPushButton::clicked, this, [this] { OnBnClickedOk(); });
  connect(cancel, &QPushButton::clicked, this, [this] { reject(); });
  // Called last because it reaches the label, edit and buttons through Ctl by their ids, so they
  // must already have been added above.
  OnInitDialog();
}

bool CDLG_MFT_RENAME::OnInitDialog() {
  LoadFavTrackTexts(g_nLanguage);
  Ctl<QLabel>(IDC_MFT_RENAME_LABEL)->setText(UiText(g_txtFavNewName));
  Ctl<QPushButton>(IDOK)->setText(UiText(g_txtOk));
  Ctl<QPushButton>(IDCANCEL)->setText(UiText(g_txtCancel));
  m_strPrevious = m_strName;
  Ctl<QLineEdit>(IDC_MFT_RENAME_EDIT)->setText(m_strName);
  return true;
}

void CDLG_MFT_RENAME::RestorePrevious() {
  m_strName = m_strPrevious;
  Ctl<QLineEdit>(IDC_MFT_RENAME_EDIT)->setText(m_strPrevious);
}

void CDLG_MFT_RENAME::OnBnClickedOk() {
  auto* edit = Ctl<QLineEdit>(IDC_MFT_RENAME_EDIT);
  const QString text = edit->text();
  if (text.size() > kMftRenameMaxChars) {
    ShowMessage(this, "MFT File Name length max: 18 characters", "Error", MsgIcon::Error);
    // An over-long entry empties the field, while an empty or badly formed entry gets the opening
    // name back through RestorePrevious.
    edit->clear();
    return;
  }
  if (text.isEmpty()) {
    ShowMessage(this, "MFT File Name length min: 1 character", "Error", MsgIcon::Error);
    RestorePrevious();
    return;
  }
  for (QChar c : text) {
    if (!IsMftNameChar(c)) {
      ShowMessage(this,
                  "MFT File Name must make up of:\n'A'~'Z', 'a'~'z', '0'~'9',\nand ' ', ',', '.', '-', '!', '?', '='",
                  "ERROR", MsgIcon::Error);
      RestorePrevious();
      return;
    }
  }
  m_strName = text;
  accept();
}

int CDLG_MFT_RENAME::DoModal() {
  return RunModal(*this);
}
