/*
 * Turns a ListCopies description into its two list commands: rows are filtered through passOver, a
 * save dialog is asked through AskSaveName, and only an accepted path reaches CopyOnWorker. That
 * runs the copy callbacks as one long step and reports every outcome but success.
 */
#include "app/base/ListCopies.h"

#include <QListWidget>

#include "app/base/LongStep.h"
#include "platform/Notifier.h"

namespace {

// The request's initial name is offeredName(row); copy-all passes row 0.
FileDialogResult AskSaveName(const ListCopies& copies, const char* title, int row) {
  FileDialogRequest request;
  request.owner = copies.owner;
  request.title = title;
  request.filters = {copies.filter};
  request.defaultExtension = copies.extension;
  request.initialName = copies.offeredName(row);
  return TheFileDialogs().GetSaveFileName(request);
}

// A null passOver passes over no row.
bool PassedOver(const ListCopies& copies, int row) {
  return copies.passOver && copies.passOver(row);
}

// The copies run as one step on a worker; a step that did not run is the copy's failure. The
// closes asked meanwhile wait until the result is said.
void CopyOnWorker(const ListCopies& copies, const std::function<bool()>& copy) {
  // Stays false when the step was Busy, NotStarted or Failed, so each counts as the copy's
  // failure.
  bool copied = false;
  KeptCloses closes;
  const StepRun run = RunLongStep([&] { copied = copy(); }, &closes);
  if (run != StepRun::Ran || !copied) {
    // sayFailure comes before the message box, so its text is said first.
    if (copies.sayFailure) copies.sayFailure();
    ShowMessage(copies.owner, copies.failedText, "Error", MsgIcon::Error);
  }
  CloseKeptWindows(closes);
}

}  // namespace

// With selectedOnly false, every row is taken.
std::vector<std::string> ListRowTexts(const QListWidget* list, bool selectedOnly) {
  std::vector<std::string> rows;
  for (int i = 0; i < list->count(); ++i)
    if (!selectedOnly || list->item(i)->isSelected()) rows.push_back(list->item(i)->text().toStdString());
  return rows;
}

void CopySelectedRowTo(const QListWidget* list, const ListCopies& copies) {
  std::vector<int> selected;
  for (int r = 0; r < list->count(); ++r)
    if (list->item(r)->isSelected() && !PassedOver(copies, r)) selected.push_back(r);
  for (const int r : selected) {
    const FileDialogResult chosen = AskSaveName(copies, "Save As...", r);
    // A cancelled dialog moves on to the next selected row. If rows 1 and 3 are selected and row
    // 1's dialog is cancelled, only row 3 is copied.
    if (!chosen.accepted) continue;
    CopyOnWorker(copies, [&] { return copies.copyTo(r, chosen.path); });
    return;
  }
}

void CopyAllRowsTo(const QListWidget* list, const ListCopies& copies) {
  const int rows = list->count();
  // An empty list shows no dialog.
  if (rows == 0) return;
  const FileDialogResult chosen =
      AskSaveName(copies, "Select Save Path only (save file name the same as origin file)...", 0);
  if (!chosen.accepted) return;
  // For example, /out/a.log gives /out.
  const std::filesystem::path folder = std::filesystem::path(chosen.path).parent_path();
  std::vector<int> toCopy;
  for (int r = 0; r < rows; ++r)
    if (!PassedOver(copies, r)) toCopy.push_back(r);
  CopyOnWorker(copies, [&] {
    for (const int r : toCopy)
      if (!copies.copyInto(r, folder)) return false;  // the first failure stops the copies
    return true;
  });
}
