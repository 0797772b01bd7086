#include "platform/qt/QtPlatform.h"

#include <QDir>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>

namespace {

QMessageBox::Icon ToQt(MsgIcon icon) {
  switch (icon) {
    case MsgIcon::Error:
      return QMessageBox::Critical;
    case MsgIcon::Warning:
      return QMessageBox::Warning;
    case MsgIcon::Question:
      return QMessageBox::Question;
    case MsgIcon::Information:
      return QMessageBox::Information;
    case MsgIcon::None:
      break;
  }
  return QMessageBox::NoIcon;
}

// "Label (*.x)" as QFileDialog wants it: the label already names its pattern in most cases.
// Qt separates patterns by blanks and lists nothing for "*.jpg;*.jpeg", so ";" becomes a blank.
QString FilterText(const FileFilter& f) {
  QString label = QString::fromStdString(f.label);
  const QString pattern = QString::fromStdString(f.pattern);
  QString qtPattern = pattern;
  qtPattern.replace(';', ' ');
  if (label.contains("(" + pattern + ")")) return label.replace("(" + pattern + ")", "(" + qtPattern + ")");
  return label + " (" + qtPattern + ")";
}

void Configure(QFileDialog& dlg, const FileDialogRequest& r) {
  dlg.setWindowTitle(QString::fromStdString(r.title));
  QStringList filters;
  for (const FileFilter& f : r.filters) filters << FilterText(f);
  dlg.setNameFilters(filters);
  if (r.initialFilter >= 1 && r.initialFilter <= filters.size()) dlg.selectNameFilter(filters[r.initialFilter - 1]);
  dlg.setDefaultSuffix(QString::fromStdString(r.defaultExtension));
  dlg.setDirectory(QDir::current());
  if (!r.initialName.empty()) dlg.selectFile(QString::fromStdString(r.initialName));
}

FileDialogResult Run(QFileDialog& dlg) {
  FileDialogResult result;
  if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return result;
  result.accepted = true;
  result.path = QDir::cleanPath(QDir::current().absoluteFilePath(dlg.selectedFiles().first())).toStdString();
  result.filterIndex = static_cast<int>(dlg.nameFilters().indexOf(dlg.selectedNameFilter())) + 1;
  return result;
}

}  // namespace

MsgAnswer QtNotifier::Show(QWidget* owner, const std::string& text, const std::string& caption, MsgIcon icon,
                           MsgButtons buttons) {
  QMessageBox box(ToQt(icon), QString::fromStdString(caption), QString::fromStdString(text), QMessageBox::NoButton,
                  owner);
  box.setTextFormat(Qt::PlainText);
  switch (buttons) {
    case MsgButtons::Ok:
      box.setStandardButtons(QMessageBox::Ok);
      box.exec();
      return MsgAnswer::Ok;
    case MsgButtons::YesNo:
      box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
      box.setDefaultButton(QMessageBox::No);
      box.setEscapeButton(QMessageBox::No);
      return box.exec() == QMessageBox::Yes ? MsgAnswer::Yes : MsgAnswer::No;
    case MsgButtons::OkCancel:
      box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
      box.setDefaultButton(QMessageBox::Ok);
      return box.exec() == QMessageBox::Ok ? MsgAnswer::Ok : MsgAnswer::Cancel;
  }
  return MsgAnswer::Ok;
}

FileDialogResult QtFileDialogs::GetOpenFileName(const FileDialogRequest& request) {
  QFileDialog dlg(request.owner);
  dlg.setAcceptMode(QFileDialog::AcceptOpen);
  dlg.setFileMode(QFileDialog::ExistingFile);
  Configure(dlg, request);
  return Run(dlg);
}

FileDialogMultiResult QtFileDialogs::GetOpenFileNames(const FileDialogRequest& request) {
  QFileDialog dlg(request.owner);
  dlg.setAcceptMode(QFileDialog::AcceptOpen);
  dlg.setFileMode(QFileDialog::ExistingFiles);
  Configure(dlg, request);
  FileDialogMultiResult result;
  if (dlg.exec() != QDialog::Accepted) return result;
  result.accepted = true;
  for (const QString& file : dlg.selectedFiles())
    result.paths.push_back(QDir::cleanPath(QDir::current().absoluteFilePath(file)).toStdString());
  return result;
}

FileDialogResult QtFileDialogs::GetSaveFileName(const FileDialogRequest& request) {
  QFileDialog dlg(request.owner);
  dlg.setAcceptMode(QFileDialog::AcceptSave);
  dlg.setFileMode(QFileDialog::AnyFile);
  dlg.setOption(QFileDialog::DontConfirmOverwrite, !request.overwritePrompt);
  Configure(dlg, request);
  return Run(dlg);
}

void InstallQtPlatform() {
  static QtNotifier notifier;
  static QtFileDialogs dialogs;
  SetNotifier(&notifier);
  SetFileDialogs(&dialogs);
}
