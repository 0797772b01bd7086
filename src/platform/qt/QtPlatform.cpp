#include "platform/qt/QtPlatform.h"

#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGridLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <algorithm>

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

void Configure(QFileDialog& dlg, const FileDialogRequest& r, const QString& startFolder) {
  dlg.setWindowTitle(QString::fromStdString(r.title));
  QStringList filters;
  for (const FileFilter& f : r.filters) filters << FilterText(f);
  dlg.setNameFilters(filters);
  if (r.initialFilter >= 1 && r.initialFilter <= filters.size()) dlg.selectNameFilter(filters[r.initialFilter - 1]);
  dlg.setDefaultSuffix(QString::fromStdString(r.defaultExtension));
  dlg.setDirectory(startFolder);
  if (!r.initialName.empty()) dlg.selectFile(QFileInfo(QString::fromStdString(r.initialName)).fileName());
}

// QMessageBox sizes itself on show from its layout's minimum width, so a spacer across its grid
// is what holds. It is added last: setting the icon or texts builds a new layout.
void KeepCaptionWhole(QMessageBox& box) {
  auto* grid = qobject_cast<QGridLayout*>(box.layout());
  if (!grid) return;
  const int room = CaptionWidth(box.windowTitle());
  // The box never grows past this (as QMessageBox limits itself), nor past the screen.
  const QScreen* screen = QGuiApplication::screenAt(QCursor::pos());
  if (!screen) screen = QGuiApplication::primaryScreen();
  const int screenWidth = screen ? screen->availableGeometry().width() : room;
  const int limit = screenWidth <= 1024 ? screenWidth : std::min(screenWidth - 480, 1000);
  const QMargins margins = grid->contentsMargins();
  const int width = std::min(room, limit) - margins.left() - margins.right();
  if (width <= 0) return;
  grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Fixed, QSizePolicy::Minimum), 0, 0, grid->rowCount(),
                grid->columnCount());
}

std::vector<std::string> Chosen(const QFileDialog& dlg) {
  std::vector<std::string> paths;
  for (const QString& file : dlg.selectedFiles())
    paths.push_back(QDir::cleanPath(QDir::current().absoluteFilePath(file)).toStdString());
  return paths;
}

}  // namespace

int CaptionWidth(const QString& caption) {
  // Title bars are drawn in their manager's font, often bold and larger than ours: ours in bold
  // and a quarter wider is the estimate. Beside it an icon, three buttons and the margins, each
  // about a line and a half of that font: eight lines in all.
  QFont font = QApplication::font("QMdiSubWindowTitleBar");
  font.setBold(true);
  const QFontMetrics metrics(font);
  return metrics.horizontalAdvance(caption) * 5 / 4 + 8 * metrics.height();
}

MsgAnswer QtNotifier::Show(QWidget* owner, const std::string& text, const std::string& caption, MsgIcon icon,
                           MsgButtons buttons) {
  QMessageBox box(ToQt(icon), QString::fromStdString(caption), QString::fromStdString(text), QMessageBox::NoButton,
                  owner);
  box.setTextFormat(Qt::PlainText);
  switch (buttons) {
    case MsgButtons::Ok:
      box.setStandardButtons(QMessageBox::Ok);
      KeepCaptionWhole(box);
      box.exec();
      return MsgAnswer::Ok;
    case MsgButtons::YesNo:
      box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
      box.setDefaultButton(QMessageBox::No);
      box.setEscapeButton(QMessageBox::No);
      KeepCaptionWhole(box);
      return box.exec() == QMessageBox::Yes ? MsgAnswer::Yes : MsgAnswer::No;
    case MsgButtons::OkCancel:
      box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
      box.setDefaultButton(QMessageBox::Ok);
      KeepCaptionWhole(box);
      return box.exec() == QMessageBox::Ok ? MsgAnswer::Ok : MsgAnswer::Cancel;
  }
  return MsgAnswer::Ok;
}

QString QtFileDialogs::StartFolder(const FileDialogRequest& request) const {
  return QString::fromStdString(m_folders.StartFolder(request, QDir::homePath().toStdString()));
}

FileDialogResult QtFileDialogs::Run(QFileDialog& dlg, const FileDialogRequest& request) {
  FileDialogResult result;
  if (dlg.exec() != QDialog::Accepted) return result;
  const std::vector<std::string> paths = Chosen(dlg);
  if (paths.empty()) return result;
  result.accepted = true;
  result.path = paths.front();
  result.filterIndex = static_cast<int>(dlg.nameFilters().indexOf(dlg.selectedNameFilter())) + 1;
  m_folders.Remember(request, result.path);
  return result;
}

FileDialogResult QtFileDialogs::GetOpenFileName(const FileDialogRequest& request) {
  QFileDialog dlg(request.owner);
  dlg.setAcceptMode(QFileDialog::AcceptOpen);
  dlg.setFileMode(QFileDialog::ExistingFile);
  Configure(dlg, request, StartFolder(request));
  return Run(dlg, request);
}

FileDialogMultiResult QtFileDialogs::GetOpenFileNames(const FileDialogRequest& request) {
  QFileDialog dlg(request.owner);
  dlg.setAcceptMode(QFileDialog::AcceptOpen);
  dlg.setFileMode(QFileDialog::ExistingFiles);
  Configure(dlg, request, StartFolder(request));
  FileDialogMultiResult result;
  if (dlg.exec() != QDialog::Accepted) return result;
  result.accepted = true;
  result.paths = Chosen(dlg);
  if (!result.paths.empty()) m_folders.Remember(request, result.paths.front());
  return result;
}

FileDialogResult QtFileDialogs::GetSaveFileName(const FileDialogRequest& request) {
  QFileDialog dlg(request.owner);
  dlg.setAcceptMode(QFileDialog::AcceptSave);
  dlg.setFileMode(QFileDialog::AnyFile);
  dlg.setOption(QFileDialog::DontConfirmOverwrite, !request.overwritePrompt);
  Configure(dlg, request, StartFolder(request));
  return Run(dlg, request);
}

void InstallQtPlatform() {
  static QtNotifier notifier;
  static QtFileDialogs dialogs;
  SetNotifier(&notifier);
  SetFileDialogs(&dialogs);
}
