/*
 * Shows the tracks in the device's My Favorite Track slots as a list, one row per slot, and runs
 * the list's popup commands: copy tracks out, install from an MFT or GPX file, delete and rename.
 * TheMftStore holds the index and the track files, and m_rows mirrors the list items row for row.
 * LoadMftList rebuilds both from the index, so row k always stands for slot k. Create must run
 * before the commands, since it loads the list and fills the filter combo box. Each command turns
 * the store's outcome into messages through ShowDeleteOutcome or FinishInstall and reloads the
 * list only where that is needed.
 */
#include "devicecontent/ui/FavTrackDlg.h"

#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/base/FileListLook.h"
#include "app/base/ListCopies.h"
#include "app/base/UiGlobals.h"
#include "app/base/UiTextQt.h"
#include "common/Settings.h"
#include "common/UiText.h"
#include "common/UiTextTools.h"
#include "devicecontent/GpxImport.h"
#include "devicecontent/ui/MftRenameDlg.h"
#include "platform/AtomicFile.h"
#include "platform/FileCopy.h"
#include "platform/FileDialogs.h"
#include "platform/Notifier.h"
#include "platform/OutputFile.h"

namespace fs = std::filesystem;

namespace {

// Handed to ListCopies as its failure text when copying a track out to a file fails.
constexpr const char* kSaveFailed = "Save My Favorite Track failed.";
const FileFilter kMftSaveFilter{"My Favorite Track (*.MFT)", "*.MFT"};
const FileFilter kMftOpenFilter{"My Faviate Track (*.MFT)", "*.MFT"};
const FileFilter kGpxFilter{"GPX File (*.GPX)", "*.GPX"};
// Popup menu popQFT of the track list.
const PopupCommand<DLG_QFT> kListPopup[] = {
    {ID_QFT_COPY_TO, "Copy to...", &DLG_QFT::OnCommandCopyTo},
    {ID_QFT_COPY_ALL_TO, "Copy all to... ", &DLG_QFT::OnCommandCopyAllTo},
    kPopupSeparator,
    {ID_QFT_COPY_FROM_MFT, "Copy from...(MFT)", &DLG_QFT::OnCommandCopyFromMft},
    {ID_QFT_COPY_FROM_GPX, "Copy from...(GPX)", &DLG_QFT::OnCommandCopyFromGpx},
    kPopupSeparator,
    {ID_QFT_DELETE, "Delete...", &DLG_QFT::OnCommandDelete},
    {ID_QFT_DELETE_ALL, "Delete all...", &DLG_QFT::OnCommandDeleteAll},
    kPopupSeparator,
    {ID_QFT_RENAME, "ReName", &DLG_QFT::OnCommandRename},
};
// Eleven entries, so the combo box index runs from 0 to 10; OnCommandCopyFromGpx keeps the index
// in that range and passes it to BuildMftFromGpxFile as the filter choice.
constexpr const char* kFilterTexts[] = {" Non ",  " < 10 ", " < 20 ", " < 30 ", " < 40 ", " < 50 ",
                                        " < 60 ", " < 70 ", " < 80 ", " < 90 ", " < 100 "};

// The "Open..." dialog of the Copy from commands, owned by the window.
FileDialogResult AskOpenFile(QWidget* owner, const FileFilter& filter, const char* extension) {
  FileDialogRequest request;
  request.owner = owner;
  request.title = "Open...";
  request.filters = {filter};
  request.defaultExtension = extension;
  return TheFileDialogs().GetOpenFileName(request);
}

}  // namespace

// Only the controls are built here; the combo box entries and the track list are filled in Create.
DLG_QFT::DLG_QFT(QWidget* parent)
    : ToolWindow(kFavTrackCaption, &g_bFavTrackDlgOpen, nullptr, &g_pFavTrackDlg, parent), m_listPopup(kListPopup) {
  BuildControls();
}

DLG_QFT::~DLG_QFT() = default;

void DLG_QFT::BuildControls() {
  CMyEdit().OnCtlColor(this);
  auto* layout = new QVBoxLayout(this);
  QLabel* heading = AddLabel(IDC_QFT_HEADING, "My Favorite Track Manage");
  heading->setWordWrap(true);
  layout->addWidget(heading);
  auto* list = new QListWidget(this);
  list->setViewMode(QListView::ListMode);
  list->setSelectionMode(QAbstractItemView::SingleSelection);
  list->setContextMenuPolicy(Qt::CustomContextMenu);
  SetFileListLook(list);
  // Registered under its id so that later code can reach it through
  // Ctl<QListWidget>(IDC_QFT_LIST).
  m_ctl.Add(IDC_QFT_LIST, list);
  layout->addWidget(list, 1);
  QGroupBox* group = AddGroup(IDC_QFT_GPX_GROUP, "Add MFT file from GPX format file, filter parameter (m)");
  auto* groupLayout = new QVBoxLayout(group);
  auto* filter = new QComboBox(group);
  filter->setEditable(true);  // typed text is ignored: only the chosen entry counts
  filter->setInsertPolicy(QComboBox::NoInsert);
  m_ctl.Add(IDC_QFT_FILTER, filter);
  groupLayout->addWidget(filter);
  layout->addWidget(group);
  // The position arrives in viewport coordinates and is mapped to global ones, so the popup opens
  // at the cursor.
  connect(list, &QListWidget::customContextMenuRequested, this,
          [this, list](const QPoint& pos) { OnNMRclickTrackList(list->viewport()->mapToGlobal(pos)); });
  resize(440, 330);
}

bool DLG_QFT::Create(int templateId, QWidget* parent) {
  // What a killed run of ours left in MFT (this run's own files would be a writer at work).
  RemoveStaleTempFiles(MftDir());
  // Marks the store as not loaded before LoadMftList asks it to load its index.
  TheMftStore().SetNotLoaded();
  auto* filter = Ctl<QComboBox>(IDC_QFT_FILTER);
  filter->clear();
  // Entry 0 (" Non ") is selected by default.
  for (const char* text : kFilterTexts) filter->addItem(QString::fromLatin1(text));
  filter->setCurrentIndex(0);
  LoadMftList();
  ReadSystemBin();
  ApplyLanguage(g_nLanguage);
  return ToolWindow::Create(templateId, parent);
}

void DLG_QFT::ApplyLanguage(int language) {
  LoadFavTrackTexts(language);
  Ctl<QLabel>(IDC_QFT_HEADING)->setText(UiText(g_txtFavListLabel));
  Ctl<QGroupBox>(IDC_QFT_GPX_GROUP)->setTitle(UiText(g_txtFavGpxFilter));
}

// If the index cannot be loaded, the list and m_rows keep what they already held. Otherwise both
// are cleared and refilled in slot order.
void DLG_QFT::LoadMftList() {
  MftStore& store = TheMftStore();
  if (!store.LoadIndex()) return;
  m_rows.clear();
  Ctl<QListWidget>(IDC_QFT_LIST)->clear();
  for (size_t k = 0; k < store.ListedSlots(); ++k) AddMftTrackToList(store.SlotFileName(k));
}

void DLG_QFT::AddMftTrackToList(const std::string& fileName) {
  ::AddMftTrackToList(m_rows, fileName);
  const MftListRow& row = m_rows.back();
  // A slot whose track cannot be read keeps its row (rows and slots stay aligned), named by file.
  Ctl<QListWidget>(IDC_QFT_LIST)->addItem(QString::fromStdString(row.readable ? row.name : row.fileName));
}

void DLG_QFT::ReadSystemBin() {
  TheMftStore().ReadSystemBin();
}

// Out of range gives an empty name. For an unreadable row with file name "T003.MFT", the stem
// "T003" is passed through MftSafeFileName. A readable name that sanitises to nothing falls back
// to the file's stem; a name with no '.' is taken whole, because rfind returns npos.
std::string DLG_QFT::RowFileName(size_t row) const {
  if (row >= m_rows.size()) return {};
  const MftListRow& r = m_rows[row];
  std::string name = MftSafeFileName(r.readable ? r.name : r.fileName.substr(0, r.fileName.rfind('.')));
  return name.empty() ? MftSafeFileName(r.fileName.substr(0, r.fileName.rfind('.'))) : name;
}

// ---- commands ----

// A row's track is copied from its slot; a slot the index does not name fails. The copies run on
// a worker: each row's track and name are taken here, on this thread.
ListCopies DLG_QFT::TrackCopies() {
  const int count = Ctl<QListWidget>(IDC_QFT_LIST)->count();
  std::vector<std::string> tracks;  // empty: no slot
  std::vector<std::string> names;
  for (int row = 0; row < count; ++row) {
    // A negative slot number means the index names no slot for this row, so its track path stays
    // empty.
    const long number = TheMftStore().index.SlotNumber(static_cast<size_t>(row));
    tracks.push_back(number < 0 ? std::string() : MftTrackPath(static_cast<uint32_t>(number)));
    names.push_back(RowFileName(static_cast<size_t>(row)));
  }
  // Shared between the worker's copy callback and sayFailure. Each copy attempt that reaches the
  // check overwrites it, so sayFailure reports what the last check found.
  const auto unusable = std::make_shared<UnusableFile>();
  const auto copySlot = [tracks, unusable](int row, const std::string& target) {
    const std::string& track = tracks[static_cast<size_t>(row)];
    if (track.empty()) return false;
    // Not read through another user's link: said, then the copy's own failure.
    if ((*unusable = UnusableDeviceFile(track))) return false;
    return CopyFileWhole(track, target) == FileCopyResult::Ok;
  };
  ListCopies copies;
  copies.owner = this;
  copies.filter = kMftSaveFilter;
  copies.extension = "MFT";
  copies.failedText = kSaveFailed;
  // These lambdas capture the vectors by value, so the worker reads its own copies and never
  // touches m_rows or the list.
  copies.offeredName = [names](int row) { return names[static_cast<size_t>(row)]; };
  copies.copyTo = [copySlot](int row, const fs::path& target) { return copySlot(row, target.string()); };
  copies.copyInto = [names, copySlot](int row, const fs::path& folder) {
    const std::string& name = names[static_cast<size_t>(row)];
    // A row without a usable name is refused; otherwise the target is folder/name.MFT.
    return !name.empty() && copySlot(row, (folder / (name + ".MFT")).string());
  };
  copies.sayFailure = [this, unusable] {
    if (*unusable) ShowMessage(this, MftUnusableMessage(*unusable), kMftWriteCaption, MsgIcon::Error);
  };
  return copies;
}

void DLG_QFT::OnCommandCopyTo() {
  CopySelectedRowTo(Ctl<QListWidget>(IDC_QFT_LIST), TrackCopies());
}

void DLG_QFT::OnCommandCopyAllTo() {
  CopyAllRowsTo(Ctl<QListWidget>(IDC_QFT_LIST), TrackCopies());
}

// Order matters: an unusable file or a refused list is reported on its own, and false is returned
// before any index or system.bin message. Otherwise the index and system.bin messages are shown
// (both, if both are non-empty), and the result is outcome.Done().
bool DLG_QFT::ShowDeleteOutcome(const MftStore::DeleteOutcome& outcome) {
  if (outcome.unusable) {
    ShowMessage(this, MftUnusableMessage(outcome.unusable), kMftWriteCaption, MsgIcon::Error);
    return false;
  }
  if (!outcome.refused.empty()) {
    ShowMessage(this, MftRefusedMessage(outcome.refused), kMftWriteCaption, MsgIcon::None);
    return false;
  }
  const std::string index = MftIndexWriteMessage(outcome.index);
  if (!index.empty()) ShowMessage(this, index, kMftWriteCaption, MsgIcon::None);
  const std::string sys = SystemBinWriteMessage(outcome.systemBin);
  if (!sys.empty()) ShowMessage(this, sys, kMftWriteCaption, MsgIcon::None);
  return outcome.Done();
}

void DLG_QFT::OnCommandDelete() {
  if (!AskYesNo(this, "Are you sure?", "Delete My Favorite Track")) return;
  auto* list = Ctl<QListWidget>(IDC_QFT_LIST);
  if (list->selectedItems().isEmpty()) {
    ShowMessage(this, "Please select file first.", "NOTE", MsgIcon::Warning);
    return;
  }
  // The slots the user selected, taken before anything changes: removing a row moves the current
  // row, and with it the selection, onto the next track. Deleting from the highest slot down keeps
  // the lower slot numbers valid, so each selected track goes once and no other.
  std::vector<int> chosen;
  for (int r = 0; r < list->count(); ++r)
    if (list->item(r)->isSelected()) chosen.push_back(r);
  // A delete that failed changed nothing on the device: its row stays and the rest are kept.
  for (auto it = chosen.rbegin(); it != chosen.rend(); ++it) {
    // A failed delete shows its message and stops the loop, so the lower selected slots stay
    // untouched.
    if (!ShowDeleteOutcome(TheMftStore().DeleteMftTrack(static_cast<size_t>(*it)))) break;
    delete list->takeItem(*it);
    // The bounds check keeps m_rows from being erased past its end if it is shorter than the list.
    if (static_cast<size_t>(*it) < m_rows.size()) m_rows.erase(m_rows.begin() + *it);
  }
  // The list is rebuilt from the index whether every delete succeeded or not.
  LoadMftList();
}

void DLG_QFT::OnCommandDeleteAll() {
  auto* list = Ctl<QListWidget>(IDC_QFT_LIST);
  // An empty list returns without asking the user.
  if (list->count() == 0) return;
  if (!AskYesNo(this, "Are you sure to delete all My Favorite Track? ", "Delete all My Favorite Track")) return;
  if (!ShowDeleteOutcome(TheMftStore().DeleteAllMftTracks())) {
    LoadMftList();  // the tracks are still there
    return;
  }
  // On success the list is cleared directly, without reloading the index.
  list->clear();
  m_rows.clear();
}

// Every result except Ok returns false. Each one shows its own message, except Cancelled, which is
// silent. Ok can still carry an index write message, which is shown before the list reloads.
bool DLG_QFT::FinishInstall(const MftInstallOutcome& outcome) {
  switch (outcome.result) {
    case MftInstallResult::FolderFailed:
      ShowMessage(this, kMftFolderFailedText, "Error", MsgIcon::Error);
      return false;
    case MftInstallResult::IndexWriteFailed:
      ShowMessage(this, MftIndexWriteMessage(outcome.indexWrite), kMftWriteCaption, MsgIcon::None);
      return false;
    case MftInstallResult::Full:
      ShowMessage(this, kMftFullText, "NOTE", MsgIcon::Warning);
      return false;
    case MftInstallResult::Cancelled:
      return false;
    case MftInstallResult::CopyFailed:
      ShowMessage(this, kMftCopyFailedText, "Error", MsgIcon::Error);
      return false;
    case MftInstallResult::Refused:
      ShowMessage(this, MftRefusedMessage(outcome.refused), kMftWriteCaption, MsgIcon::None);
      return false;
    case MftInstallResult::Unusable:
      ShowMessage(this, MftUnusableMessage(outcome.unusable), kMftWriteCaption, MsgIcon::Error);
      return false;
    case MftInstallResult::Ok:
      break;
  }
  const std::string index = MftIndexWriteMessage(outcome.indexWrite);
  if (!index.empty()) ShowMessage(this, index, kMftWriteCaption, MsgIcon::None);
  LoadMftList();
  return true;
}

void DLG_QFT::OnCommandCopyFromMft() {
  // InstallMftFile is given a callback that supplies the source path. This one returns an empty
  // string when the dialog is cancelled or the chosen file is not a track file.
  FinishInstall(TheMftStore().InstallMftFile([this]() -> std::string {
    const FileDialogResult chosen = AskOpenFile(this, kMftOpenFilter, "MFT");
    if (!chosen.accepted) return {};
    // Whatever the user picked reaches the device only when the device can read it.
    if (!IsMftTrackFile(chosen.path)) {
      ShowMessage(this, kMftNotTrackFileText, "Error", MsgIcon::Error);
      return {};
    }
    return chosen.path;
  }));
}

void DLG_QFT::OnCommandCopyFromGpx() {
  const FileDialogResult chosen = AskOpenFile(this, kGpxFilter, "GPX");
  if (!chosen.accepted) return;
  auto* filter = Ctl<QComboBox>(IDC_QFT_FILTER);
  int filterIndex = filter->currentIndex();
  // A combo box with no entry chosen gives -1; like any index outside 0 to 10, it falls back to 0
  // and the box is reset to match.
  if (filterIndex < 0 || filterIndex > 10) {
    filterIndex = 0;
    filter->setCurrentIndex(0);
  }
  const auto rows = static_cast<size_t>(Ctl<QListWidget>(IDC_QFT_LIST)->count());
  const GpxImportOutcome outcome = BuildMftFromGpxFile(chosen.path, filterIndex, rows);
  if (outcome.result != GpxImportResult::Ok) {
    // No track point in the file is reported as a note with a warning icon; every other failure is
    // reported as an error.
    const bool note = outcome.result == GpxImportResult::NoTrackPoint;
    ShowMessage(this, GpxImportMessage(outcome.result), note ? "NOTE" : "ERROR",
                note ? MsgIcon::Warning : MsgIcon::Error);
    return;
  }
  // The built track is written to a fixed name in the output directory, so each import overwrites
  // the previous temporary file.
  const std::string temp = g_strOutputDir + kGpxTempFileName;
  OutputFile file;
  // Read back at once by the install, which flushes the device's copy.
  bool written = file.Open(temp, OutputFile::Binary, Durability::NotFlushed);
  if (written) {
    file.WriteBytes(outcome.trackFile.data(), outcome.trackFile.size());
    // The result of Close decides success, so an error that only shows up when the file is closed
    // still counts as a failed write.
    written = file.Close();
  }
  if (!written) {
    ShowMessage(this, kGpxTempFailedText, "ERROR", MsgIcon::Error);
    return;
  }
  // The callback always returns the temporary path, so the user is not asked for a file again.
  if (!FinishInstall(TheMftStore().InstallMftFile([&temp] { return temp; }))) return;
  // Installed as the device takes it; what it leaves of the file is said, not hidden.
  const std::string loss = GpxImportLossMessage(outcome);
  if (!loss.empty()) ShowMessage(this, loss, "NOTE", MsgIcon::Information);
}

void DLG_QFT::OnCommandRename() {
  auto* list = Ctl<QListWidget>(IDC_QFT_LIST);
  if (list->count() == 0) return;
  int row = -1;
  // Only the first selected row is used.
  for (int r = 0; r < list->count() && row < 0; ++r)
    if (list->item(r)->isSelected()) row = r;
  if (row < 0) {
    ShowMessage(this, "Please select one file first.", "NOTE", MsgIcon::Warning);
    return;
  }
  // The rename dialog opens with the row's current text.
  CDLG_MFT_RENAME dlg(list->item(row)->text(), this);
  if (dlg.DoModal() != QDialog::Accepted) return;
  const char* failure = nullptr;
  UnusableFile unusable;
  // The numbers in the failure texts tell apart which step failed: open (1), read (2) or write
  // (4). Only a successful rename reloads the list.
  switch (TheMftStore().Rename(static_cast<size_t>(row), dlg.m_strName.toStdString(), &unusable)) {
    case MftRenameResult::Ok:
      break;
    case MftRenameResult::Unusable:
      ShowMessage(this, MftUnusableMessage(unusable), kMftWriteCaption, MsgIcon::Error);
      return;
    case MftRenameResult::OpenFailed:
      failure = "Can't access the selected My Favorite Track file.(1)";
      break;
    case MftRenameResult::ReadFailed:
      failure = "Can't access the selected My Favorite Track file.(2)";
      break;
    case MftRenameResult::WriteFailed:
      failure = "Can't access the selected My Favorite Track file.(4)";
      break;
  }
  if (failure) {
    ShowMessage(this, failure, "ERROR", MsgIcon::Error);
    return;
  }
  LoadMftList();
}

bool DLG_QFT::OnLvnKeydownTrackList(int key) {
  // Returning true tells eventFilter the key was handled; any other key is passed on.
  if (key != Qt::Key_Delete) return false;
  OnCommandDelete();
  return true;
}

bool DLG_QFT::eventFilter(QObject* watched, QEvent* event) {
  // Only a key press on the track list that OnLvnKeydownTrackList handles is consumed; every other
  // event goes to the base class.
  if (watched == Ctl(IDC_QFT_LIST) && event->type() == QEvent::KeyPress &&
      OnLvnKeydownTrackList(static_cast<QKeyEvent*>(event)->key()))
    return true;
  return ToolWindow::eventFilter(watched, event);
}
