// The LOG Data Manage tab of the main window: the LOG list and its copy, delete and import
// commands. The store work is in device/LogStore; these handlers ask, call it and report.
#include <QListWidget>
#include <filesystem>

#include "app/KrvToolDlg.h"
#include "app/base/ListCopies.h"
#include "app/base/PopupMenu.h"
#include "app/base/UiGlobals.h"
#include "common/Settings.h"
#include "device/LogStore.h"
#include "platform/FileCopy.h"
#include "platform/FileDialogs.h"
#include "platform/Notifier.h"

namespace fs = std::filesystem;

namespace {

const FileFilter kTesFilter{"KRV-505 LOG File (*.TES)", "*.TES"};
const FileFilter kTk2Filter{"VYL_TK2 LOG File (*.tk2)", "*.tk2"};
constexpr const char* kSaveFailed = "Save LOG File failed.";
// Popup menu 170 "popLOGList" of the LOG list; its texts are the same in every language.
const PopupCommand<CKrvToolDlg> kLogListPopup[] = {
    {ID_LOG_COPY_TO, "Copy LOG data to...", &CKrvToolDlg::OnCommandCopyLogTo},
    {ID_LOG_COPY_ALL_TO, "Copy all LOG data to...", &CKrvToolDlg::OnCommandCopyAllLogTo},
    kPopupSeparator,
    {ID_LOG_DELETE, "Delete this LOG data", &CKrvToolDlg::OnCommandDeleteLog},
    {ID_LOG_DELETE_ALL, "Delete all LOG data", &CKrvToolDlg::OnCommandDeleteAllLog},
    kPopupSeparator,
    {ID_LOG_COPY_FROM, "Copy LOG data from...", &CKrvToolDlg::OnCommandCopyLogFrom},
};

// The LOG files of the rows, taken before the first dialog, saved under their row's name.
ListCopies LogCopies(QWidget* owner, const std::vector<std::string>& rows) {
  ListCopies copies;
  copies.owner = owner;
  copies.filter = kTesFilter;
  copies.extension = "TES";
  copies.failedText = kSaveFailed;
  copies.offeredName = [&rows](int row) { return LogRowSaveName(rows[row]); };
  const fs::path device = LogDeviceFolder();  // taken on this thread: the copies run on a worker
  const auto copy = [&rows, device](int row, const fs::path& target) {
    return CopyReplacing(device / rows[row], target);
  };
  copies.copyTo = copy;
  copies.copyInto = [&rows, copy](int row, const fs::path& folder) {
    return copy(row, folder / LogRowSaveName(rows[row]));
  };
  return copies;
}

}  // namespace

void CKrvToolDlg::RefreshLogList() {
  ShowLogListing(ScanLogStore(LogDeviceFolder()));  // the folder taken on this thread
}

void CKrvToolDlg::ShowLogListing(const LogListing& listing) {
  QListWidget* list = LogList();
  list->clear();
  QStringList rows;
  rows.reserve(static_cast<qsizetype>(listing.rows.size()));
  for (const std::string& row : listing.rows) rows << QString::fromStdString(row);
  list->addItems(rows);
  if (listing.ok && list->count() > 0) g_strNewestLog = list->item(list->count() - 1)->text().toStdString();
}

void CKrvToolDlg::OnCommandCopyLogTo() {
  const std::vector<std::string> rows = ListRowTexts(LogList(), false);
  CopySelectedRowTo(LogList(), LogCopies(this, rows));
}

void CKrvToolDlg::OnCommandCopyAllLogTo() {
  const std::vector<std::string> rows = ListRowTexts(LogList(), false);
  CopyAllRowsTo(LogList(), LogCopies(this, rows));
}

void CKrvToolDlg::OnCommandDeleteLog() {
  if (!AskYesNo(this, "Are you sure?", "Delete LOG file")) return;
  const std::vector<std::string> rows = ListRowTexts(LogList(), true);
  if (rows.empty()) {
    ShowMessage(this, "Please select file first.", "NOTE", MsgIcon::Warning);
    return;
  }
  for (const std::string& row : rows) DeleteLogRow(row);
  // Files that could not be deleted come back as rows.
  RefreshLogList();
}

void CKrvToolDlg::OnCommandDeleteAllLog() {
  const std::vector<std::string> rows = ListRowTexts(LogList(), false);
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
  return BuildPopupMenu(kLogListPopup, parent);
}

bool CKrvToolDlg::OnLogListCommand(int id) {
  return RunPopupCommand(kLogListPopup, *this, id);
}

void CKrvToolDlg::OnNMRclickLogList(const QPoint& globalPos) {
  ShowPopupCommands(kLogListPopup, *this, this, globalPos);
}

void CKrvToolDlg::OnLvnKeydownLogList(int key) {
  if (key == Qt::Key_Delete && LogList()->count() > 0) OnCommandDeleteLog();
}
