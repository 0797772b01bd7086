/*
 * GeneratedFilesPanel runs the window's generated-files list and its map-type combo, both found by
 * id on the dialog. The map type sets KMZ mode (item 0, or no combo at all), and that one flag
 * decides which options are visible, which file pattern refills the list from g_strWorkDir, and
 * whether copy and delete act on the listed file alone or also on its page archive. One command
 * table serves the popup menu, the right-click popup and command dispatch. Delete and F4 are
 * caught by the panel's own event filter before the list sees them. g_bAdvancedPhotoOptions, set
 * by F4, stays set for the run until the registered reset clears it.
 */
#include "geotag/ui/GeoDlgGenerated.h"

#include <unistd.h>

#include <QComboBox>
#include <QCursor>
#include <QKeyEvent>
#include <QListWidget>
#include <filesystem>

#include "app/base/FileListLook.h"
#include "app/base/KrvDialog.h"
#include "app/base/ListCopies.h"
#include "app/base/PopupMenu.h"
#include "common/Settings.h"
#include "geotag/GeneratedFiles.h"
#include "geotag/ui/GeoDlgOutputIds.h"
#include "mapwriter/PageFiles.h"
#include "platform/FileCopy.h"
#include "platform/FileDialogs.h"
#include "platform/Notifier.h"
#include "platform/PathWalk.h"
#include "platform/ShellOpener.h"

bool g_bAdvancedPhotoOptions = false;

namespace {

// The flag only forces the registration to happen during static initialisation; the lambda sets
// the option back to false whenever the registered globals are reset.
[[maybe_unused]] const bool kResetRegistered = RegisterGlobalsReset([] { g_bAdvancedPhotoOptions = false; });

constexpr char kCopyFailed[] = "Copy File failed.";

// unlink, not remove: a folder that happens to carry an output's name is not ours to delete; and
// nothing through another user's folder link, as every removal.
void UnlinkFileOrLink(const std::string& path) {
  // If ReachedByOwnLinks says no, the path is left on disk and no error is reported.
  if (ReachedByOwnLinks(path)) unlink(path.c_str());
}

bool Copied(FileCopyResult r) {
  return r == FileCopyResult::Ok || r == FileCopyResult::SameFile;  // onto itself: already there
}

}  // namespace

GeneratedFilesPanel::GeneratedFilesPanel(KrvDialog& dlg)
    : m_dlg(dlg), m_list(dlg.Ctl<QListWidget>(geoout::kGeneratedList)) {
  // Without list 1099 no signals or filter are set up; the open, copy and delete handlers below
  // also return early on a null m_list.
  if (m_list) {
    m_list->setViewMode(QListView::ListMode);
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_list->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_list, &QWidget::customContextMenuRequested, this, [this] { OnNMRclickOutputList(); });
    connect(m_list, &QListWidget::itemDoubleClicked, this, [this] { OnNMDblclkOutputList(); });
    // The panel filters the list's key presses, so Delete and F4 are handled in eventFilter and
    // never reach the list.
    m_list->installEventFilter(this);
  }
  if (auto* type = dlg.Ctl<QComboBox>(geoout::kMapType))
    connect(type, &QComboBox::activated, this, [this] { OnCbnSelchangeOutputType(); });
}

bool GeneratedFilesPanel::KmzMode() const {
  const auto* type = m_dlg.Ctl<QComboBox>(geoout::kMapType);
  // For example, a combo on item 1 gives map-page mode, so Pattern() gives "P*.html" and copies
  // use .zip archives.
  return !type || type->currentIndex() == 0;
}

void GeneratedFilesPanel::Show(std::initializer_list<int> ids, bool visible) const {
  m_dlg.Controls().SetVisible(ids, visible);
}

bool GeneratedFilesPanel::RefreshGeneratedFilesList(const std::string& pattern) {
  if (!m_list) return false;
  m_list->clear();
  // The look is applied again after each clear, before the rows are added.
  SetFileListLook(m_list);
  const GeneratedListing listing = ListGeneratedFiles(g_strWorkDir, pattern);
  // Names that were found are added even when listing.ok is false; the flag is only passed back.
  for (const std::string& name : listing.names) m_list->addItem(QString::fromStdString(name));
  return listing.ok;
}

void GeneratedFilesPanel::OnCbnSelchangeOutputType() {
  const bool kmz = KmzMode();
  // Opacity and the 3D track show only for KMZ, while the API key and hybrid map show only for map
  // pages. The icon link shows only in map-page mode once F4 has set the flag. The refill then
  // lists only files of the new kind.
  Show({geoout::k3dTrack, geoout::kOpacityLabel, geoout::kOpacity}, kmz);
  Show({geoout::kApiKeyLabel, geoout::kApiKey, geoout::kHybridMap}, !kmz);
  Show({geoout::kUrlIconLabel, geoout::kUrlIcon}, !kmz && g_bAdvancedPhotoOptions);
  RefreshGeneratedFilesList(Pattern());
}

namespace {

// This one table feeds FillMenu, the right-click popup and RunCommand, so an entry added here
// appears and runs in all three.
const PopupCommand<GeneratedFilesPanel> kListPopup[] = {
    {geoout::kCmdCopyTo, "Copy to...", &GeneratedFilesPanel::OnCommandCopyTo},
    {geoout::kCmdCopyAllTo, "Copy all to...", &GeneratedFilesPanel::OnCommandCopyAllTo},
    kPopupSeparator,
    {geoout::kCmdDelete, "Delete...", &GeneratedFilesPanel::OnCommandDelete},
    {geoout::kCmdDeleteAll, "Delete all...", &GeneratedFilesPanel::OnCommandDeleteAll},
};

}  // namespace

void GeneratedFilesPanel::FillMenu(QMenu& menu) const {
  AddPopupEntries(menu, kListPopup);
}

void GeneratedFilesPanel::OnNMRclickOutputList() {
  ShowPopupCommands(kListPopup, *this, &m_dlg, QCursor::pos());
}

void GeneratedFilesPanel::RunCommand(int command) {
  RunPopupCommand(kListPopup, *this, command);
}

void GeneratedFilesPanel::OnNMDblclkOutputList() {
  if (!m_list) return;
  // Each selected row is opened in turn. The install note appears only when no program is
  // registered for that file, once for each such row, and the download link opens only if one is
  // set.
  for (int i = 0; i < m_list->count(); ++i) {
    if (!m_list->item(i)->isSelected()) continue;
    const std::string path = g_strWorkDir + m_list->item(i)->text().toStdString();
    if (TheShellOpener().Open(path) != ShellOpenResult::NoProgram) continue;
    ShowMessage(&m_dlg, "Please Download and Install Google Earth program, first", "NOTE", MsgIcon::Warning);
    if (!g_strGoogleEarthDownloadUrl.empty()) TheShellOpener().Open(g_strGoogleEarthDownloadUrl);
  }
}

// A KMZ file is copied itself; a map page as its archive (the page alone is of no use elsewhere).
ListCopies GeneratedFilesPanel::OutputCopies(const std::vector<std::string>& rows) const {
  const bool kmz = KmzMode();
  // Rows are indexed by list row, so rows must hold the list's texts in list order.
  const auto nameOf = [kmz, &rows](int row) { return kmz ? rows[row] : PageArchiveName(rows[row]); };
  ListCopies copies;
  copies.owner = &m_dlg;
  copies.filter =
      kmz ? FileFilter{"Google Earth File (*.kmz)", "*.kmz"} : FileFilter{"Google Maps File (*.zip)", "*.zip"};
  copies.extension = kmz ? "kmz" : "zip";
  copies.failedText = kCopyFailed;
  copies.offeredName = nameOf;
  const std::string workDir = g_strWorkDir;  // the copies run on a worker
  copies.copyTo = [nameOf, workDir](int row, const std::filesystem::path& target) {
    return Copied(CopyFileWhole(workDir + nameOf(row), target.string()));
  };
  // The source name is kept inside the chosen folder: a listed "P1.kmz" copied into /tmp becomes
  // /tmp/P1.kmz.
  copies.copyInto = [nameOf, workDir](int row, const std::filesystem::path& folder) {
    const std::string name = nameOf(row);
    return Copied(CopyFileWhole(workDir + name, folder.string() + "/" + name));
  };
  return copies;
}

void GeneratedFilesPanel::OnCommandCopyTo() {
  if (!m_list) return;
  const std::vector<std::string> rows = ListRowTexts(m_list, false);
  CopySelectedRowTo(m_list, OutputCopies(rows));
}

void GeneratedFilesPanel::OnCommandCopyAllTo() {
  if (!m_list) return;
  const std::vector<std::string> rows = ListRowTexts(m_list, false);
  CopyAllRowsTo(m_list, OutputCopies(rows));
}

void GeneratedFilesPanel::OnCommandDelete() {
  if (!m_list || m_list->count() == 0) return;
  if (m_list->selectedItems().isEmpty()) {
    ShowMessage(&m_dlg, "Please select file first.", "NOTE", MsgIcon::Warning);
    return;
  }
  // A KMZ file has no archive of ours beside it: a .zip of the same stem there is someone else's.
  const bool kmz = KmzMode();
  // Walks backwards so that takeItem does not shift rows the loop has yet to visit.
  for (int i = m_list->count() - 1; i >= 0; --i) {
    if (!m_list->item(i)->isSelected()) continue;
    const std::string name = m_list->item(i)->text().toStdString();
    UnlinkFileOrLink(g_strWorkDir + name);
    if (!kmz) UnlinkFileOrLink(g_strWorkDir + PageArchiveName(name));
    delete m_list->takeItem(i);
  }
  // The refill lists again any file whose removal was skipped, so the list matches the folder.
  RefreshGeneratedFilesList(Pattern());
}

void GeneratedFilesPanel::OnCommandDeleteAll() {
  if (!m_list || m_list->count() == 0) return;
  if (!AskYesNo(&m_dlg, kDeleteAllQuestion, "NOTE")) return;
  const bool kmz = KmzMode();
  // Rows are only read here and the list is cleared after the loop, so a forward walk is fine.
  for (int i = 0; i < m_list->count(); ++i) {
    const std::string name = m_list->item(i)->text().toStdString();
    UnlinkFileOrLink(g_strWorkDir + name);
    if (!kmz) UnlinkFileOrLink(g_strWorkDir + PageArchiveName(name));
  }
  // Cleared without a refill: a file that was left in place stays unlisted until the next refresh.
  m_list->clear();
}

void GeneratedFilesPanel::ShowAdvancedOptions() {
  g_bAdvancedPhotoOptions = true;
  // The time filter box shows in either mode. The icon link is also shown later by
  // OnCbnSelchangeOutputType through the flag when the map type changes to map pages.
  Show({geoout::kTimeFilter}, true);
  if (!KmzMode()) Show({geoout::kUrlIconLabel, geoout::kUrlIcon}, true);
}

bool GeneratedFilesPanel::eventFilter(QObject* watched, QEvent* event) {
  if (watched == m_list && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Delete) {
      OnCommandDelete();
      return true;
    }
    if (key == Qt::Key_F4) {
      ShowAdvancedOptions();
      return true;
    }
  }
  // Every other event, or another key, goes on to the list as usual.
  return QObject::eventFilter(watched, event);
}
