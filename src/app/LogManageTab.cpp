// The LOG Data Manage tab of the main window: the LOG list and its copy, delete and import
// commands. The store work is in device/LogStore; these handlers ask, call it and report.
#include <QListWidget>
#include <QMenu>
#include <filesystem>

#include "app/KrvToolDlg.h"
#include "app/base/UiGlobals.h"
#include "common/Settings.h"
#include "device/LogStore.h"
#include "platform/FileDialogs.h"
#include "platform/Notifier.h"

namespace fs = std::filesystem;

namespace {

const FileFilter kTesFilter{"KRV-505 LOG File (*.TES)", "*.TES"};
const FileFilter kTk2Filter{"VYL_TK2 LOG File (*.tk2)", "*.tk2"};
constexpr const char* kSaveFailed = "Save LOG File failed.";

std::vector<std::string> Rows(const QListWidget* list, bool selectedOnly) {
  std::vector<std::string> rows;
  for (int i = 0; i < list->count(); ++i)
    if (!selectedOnly || list->item(i)->isSelected()) rows.push_back(list->item(i)->text().toStdString());
  return rows;
}

}  // namespace

void CKrvToolDlg::RefreshLogList() {
  QListWidget* list = LogList();
  list->clear();
  const LogListing listing = ScanLogStore();
  QStringList rows;
  rows.reserve(static_cast<qsizetype>(listing.rows.size()));
  for (const std::string& row : listing.rows) rows << QString::fromStdString(row);
  list->addItems(rows);
  if (listing.ok && list->count() > 0) g_strNewestLog = list->item(list->count() - 1)->text().toStdString();
}

void CKrvToolDlg::OnCommandCopyLogTo() {
  for (const std::string& row : Rows(LogList(), true)) {
    FileDialogRequest req;
    req.owner = this;
    req.title = "Save As...";
    req.filters = {kTesFilter};
    req.defaultExtension = "TES";
    req.initialName = LogRowSaveName(row);
    const FileDialogResult chosen = TheFileDialogs().GetSaveFileName(req);
    if (!chosen.accepted) continue;
    if (!CopyLogRow(row, chosen.path)) ShowMessage(this, kSaveFailed, "Error", MsgIcon::Error);
    return;
  }
}

void CKrvToolDlg::OnCommandCopyAllLogTo() {
  const std::vector<std::string> rows = Rows(LogList(), false);
  if (rows.empty()) return;
  FileDialogRequest req;
  req.owner = this;
  req.title = "Select Save Path only (save file name the same as origin file)...";
  req.filters = {kTesFilter};
  req.defaultExtension = "TES";
  req.initialName = LogRowSaveName(rows.front());
  const FileDialogResult chosen = TheFileDialogs().GetSaveFileName(req);
  if (!chosen.accepted) return;
  const fs::path folder = fs::path(chosen.path).parent_path();  // the typed name is not used
  for (const std::string& row : rows) {
    if (!CopyLogRow(row, folder / LogRowSaveName(row))) {
      ShowMessage(this, kSaveFailed, "Error", MsgIcon::Error);
      return;
    }
  }
}

void CKrvToolDlg::OnCommandDeleteLog() {
  if (!AskYesNo(this, "Are you sure?", "Delete LOG file")) return;
  const std::vector<std::string> rows = Rows(LogList(), true);
  if (rows.empty()) {
    ShowMessage(this, "Please select file first.", "NOTE", MsgIcon::Warning);
    return;
  }
  for (const std::string& row : rows) DeleteLogRow(row);
  // Files that could not be deleted come back as rows.
  RefreshLogList();
}

void CKrvToolDlg::OnCommandDeleteAllLog() {
  const std::vector<std::string> rows = Rows(LogList(), false);
  if (rows.empty()) return;
  if (!AskYesNo(this, "Are you sure to delete all LOG data? ", "Delete all LOG data")) return;
  for (const std::string& row : rows) DeleteLogRow(row);
  // Rebuilt rather than emptied, so a file that could not be deleted stays visible.
  RefreshLogList();
}

void CKrvToolDlg::OnCommandCopyLogFrom() {
  FileDialogRequest req;
  req.owner = this;
  req.title = "Open...";
  req.filters = {kTesFilter, kTk2Filter};
  req.initialFilter = 1;
  req.defaultExtension = "TES";
  const FileDialogResult chosen = TheFileDialogs().GetOpenFileName(req);
  if (!chosen.accepted) return;
  const LogImport import = PrepareLogImport(chosen.path, chosen.filterIndex);
  if (import.result == LOGIMP_SAME_FILE) return;
  LogImportResult result = import.result;
  if (result == LOGIMP_OK) {
    if (import.targetDiffers && !AskYesNo(this, LogImportReplaceQuestion(import), "NOTE")) return;
    result = CommitLogImport(import);
  }
  if (result != LOGIMP_OK) {
    ShowMessage(this, LogImportMessage(result), "Error", MsgIcon::Error);
    return;
  }
  RefreshLogList();
}

QMenu* CKrvToolDlg::BuildLogListMenu(QWidget* parent) {
  auto* menu = new QMenu(parent);
  auto add = [menu](int id, const char* text) { menu->addAction(text)->setData(id); };
  add(ID_LOG_COPY_TO, "Copy LOG data to...");
  add(ID_LOG_COPY_ALL_TO, "Copy all LOG data to...");
  menu->addSeparator();
  add(ID_LOG_DELETE, "Delete this LOG data");
  add(ID_LOG_DELETE_ALL, "Delete all LOG data");
  menu->addSeparator();
  add(ID_LOG_COPY_FROM, "Copy LOG data from...");
  return menu;
}

void CKrvToolDlg::OnNMRclickLogList(const QPoint& globalPos) {
  QMenu* menu = BuildLogListMenu(this);
  QAction* chosen = menu->exec(globalPos);
  const int id = chosen ? chosen->data().toInt() : 0;
  delete menu;
  if (id) OnCommand(id);
}

void CKrvToolDlg::OnLvnKeydownLogList(int key) {
  if (key == Qt::Key_Delete && LogList()->count() > 0) OnCommandDeleteLog();
}
