/*
 * Runs the shapefile tool window: it splits the device's LOG files into .tap sections in the
 * output folder, shows the chosen section's header, and exports it through RunShapefileTransfer on
 * a worker. Scans and transfers run via RunLongStep, with the settings and zone taken on this
 * thread first; the windows kept in KeptCloses are closed only after the resulting notes are
 * shown. The archive list on the right shows the output folder's zips whose prefix matches the
 * chosen type and point kind, and offers copy and delete commands. The type combo and the point
 * radios decide the kind, and every change of them refreshes the list.
 */
#include "shapefile/ui/ShapefileDlg.h"

#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QWindowStateChangeEvent>
#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>

#include "app/base/FileListLook.h"
#include "app/base/FitToText.h"
#include "app/base/LanguageSwitch.h"
#include "app/base/ListCopies.h"
#include "app/base/LongStep.h"
#include "app/base/SmallDialogs.h"
#include "app/base/UiGlobals.h"
#include "app/base/UiTextQt.h"
#include "common/Format.h"
#include "common/Settings.h"
#include "common/TextCodec.h"
#include "common/UiText.h"
#include "common/UiTextTools.h"
#include "convert/ConvertCommon.h"
#include "device/LogStore.h"
#include "platform/FileCopy.h"
#include "platform/FileDialogs.h"
#include "platform/FolderFiles.h"
#include "platform/Notifier.h"
#include "sections/TrackSection.h"
#include "shapefile/TrackShapefiles.h"

namespace fs = std::filesystem;

namespace {

// Shown by the ListCopies helpers when a copy does not complete.
constexpr const char* kCopyFailed = "Copy File failed.";

// Archive list kinds and the names they show.
const char* KindPrefix(int kind) {
  // Kinds 1 and 21 to 23 are the listKind values Transfer returns; any other kind, such as 0 from
  // CurrentListKind, gives no prefix and an empty list.
  switch (kind) {
    case 1:
      return "SH_POLYLINE_";
    case 21:
      return "SH_POINT_ALL_";
    case 22:
      return "SH_POINT_PUSH_";
    case 23:
      return "SH_POINT_SHAKE_";
    default:
      return nullptr;
  }
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  // Compared through unsigned char, because std::tolower is undefined for negative char values
  // other than EOF.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

// "<prefix>*.zip", matched as the device's file system would (case does not count).
bool MatchesKind(std::string_view name, const char* prefix) {
  // The name must be at least prefix plus 4 long, so ".zip" is checked only after the prefix:
  // "sh_point_all_x.ZIP" matches kind 21, while "SH_POINT_ALL.zip" does not.
  const size_t p = std::strlen(prefix);
  return name.size() >= p + 4 && EqualsIgnoringCase(name.substr(0, p), prefix) &&
         EqualsIgnoringCase(name.substr(name.size() - 4), ".zip");
}

const FileFilter kZipFilter{"Shapefile (*.zip)", "*.zip"};

// Popup menu 172 of the archive list.
const PopupCommand<CSHPDLG> kListPopup[] = {
    {ID_SHP_COPY_TO, "Copy to...", &CSHPDLG::OnCommandCopyTo},
    {ID_SHP_COPY_ALL_TO, "Copy all to... ", &CSHPDLG::OnCommandCopyAllTo},
    kPopupSeparator,
    {ID_SHP_DELETE, "Delete...", &CSHPDLG::OnCommandDelete},
    {ID_SHP_DELETE_ALL, "Delete all...", &CSHPDLG::OnCommandDeleteAll},
};

// Reached through g_pfnShapefileLanguage; it does nothing while no shapefile window exists.
void ApplyShapefileLanguage(int language) {
  if (g_pShapefileDlg) g_pShapefileDlg->ApplyLanguage(language);
}

}  // namespace

CSHPDLG::CSHPDLG(QWidget* parent)
    : ToolWindow(kShapefileCaption, &g_bShapefileDlgOpen, &g_pShapefileAnalyzeDlg, &g_pShapefileDlg, parent),
      m_listPopup(kListPopup) {
  // The controls must exist before the language hook is registered, because ApplyLanguage sets
  // their texts through m_ctl.
  BuildControls();
  g_pfnShapefileLanguage = ApplyShapefileLanguage;
}

CSHPDLG::~CSHPDLG() = default;

// Every field starts read-only and disabled; the section combo and the Transfer button are enabled
// only once a scan finds a section that split cleanly.
void CSHPDLG::BuildControls() {
  CMyEdit().OnCtlColor(this);
  auto* grid = new QGridLayout(this);
  int row = 0;
  auto addField = [&](int labelId, const char* text, int editId) {
    grid->addWidget(AddLabel(labelId, text), row, 0);
    QLineEdit* edit = AddEdit(editId);
    edit->setReadOnly(true);
    KeepTextWhole(edit);
    edit->setEnabled(false);
    grid->addWidget(edit, row, 1);
    ++row;
  };
  grid->addWidget(AddLabel(IDC_SHP_SECTION_LABEL, "Selected LOG Section"), row, 0);
  auto* sections = new QComboBox(this);
  sections->setEditable(true);
  // Typed text is not added to the list, but it is still what currentText returns, so
  // OnCbnSelchangeLogSection and Transfer must accept any text the user types.
  sections->setInsertPolicy(QComboBox::NoInsert);
  sections->setEnabled(false);
  m_ctl.Add(IDC_SHP_SECTION, sections);
  grid->addWidget(sections, row++, 1);
  addField(IDC_SHP_FIRST_LABEL, "Time of First Point", IDC_SHP_FIRST_TIME);
  addField(IDC_SHP_LAST_LABEL, "Time of Last Point", IDC_SHP_LAST_TIME);
  addField(IDC_SHP_TOTAL_LABEL, "Total points", IDC_SHP_TOTAL);
  addField(IDC_SHP_PUSH_LABEL, "Push points", IDC_SHP_PUSH);
  addField(IDC_SHP_SHAKE_LABEL, "Shake on points", IDC_SHP_SHAKE);

  QGroupBox* group = AddGroup(IDC_SHP_TYPE_GROUP, "Shapefile Type");
  auto* groupGrid = new QGridLayout(group);
  auto* type = new QComboBox(group);
  type->setEditable(true);
  type->setInsertPolicy(QComboBox::NoInsert);
  m_ctl.Add(IDC_SHP_TYPE, type);
  groupGrid->addWidget(type, 0, 0, 1, 3);
  int column = 0;
  for (auto [id, text] : {std::pair{IDC_SHP_ALL_POINTS, "All points"}, std::pair{IDC_SHP_PUSH_ONLY, "Push points only"},
                          std::pair{IDC_SHP_SHAKE_ONLY, "Shake on points only"}}) {
    auto* radio = new QRadioButton(QString::fromUtf8(text), group);
    // Hidden until the Point type is chosen, because the PolyLine export uses every row.
    radio->setVisible(false);
    m_ctl.Add(id, radio);
    groupGrid->addWidget(radio, 1, column++);
    connect(radio, &QRadioButton::clicked, this, [this] { OnBnClickedPointKind(); });
  }
  grid->addWidget(group, row++, 0, 1, 2);

  QPushButton* transfer = AddButton(IDC_SHP_TRANSFER, "Transfer");
  transfer->setEnabled(false);
  grid->addWidget(transfer, row++, 0, 1, 2);
  grid->addWidget(AddLabel(IDC_SHP_STATUS, ""), row++, 0, 1, 2);

  auto* list = new QListWidget(this);
  list->setViewMode(QListView::ListMode);
  list->setSelectionMode(QAbstractItemView::ExtendedSelection);
  list->setContextMenuPolicy(Qt::CustomContextMenu);
  m_ctl.Add(IDC_SHP_LIST, list);
  // The list spans every row built so far in column 2, and the stretch gives it all spare width.
  grid->addWidget(list, 0, 2, row, 1);
  grid->setColumnStretch(2, 1);

  connect(sections, &QComboBox::activated, this, [this] { OnCbnSelchangeLogSection(); });
  connect(type, &QComboBox::activated, this, [this] { OnCbnSelchangeShapeType(); });
  connect(transfer, &QPushButton::clicked, this, [this] { OnBnClickedTransfer(); });
  connect(list, &QListWidget::customContextMenuRequested, this,
          [this, list](const QPoint& pos) { OnNMRclickShapefileList(list->viewport()->mapToGlobal(pos)); });
  resize(700, 380);
}

// Resets the controls for a fresh open: both type entries, PolyLine selected, all points checked,
// then a scan of the LOG store before the texts are applied.
bool CSHPDLG::Create(int templateId, QWidget* parent) {
  Ctl<QLabel>(IDC_SHP_STATUS)->clear();
  Ctl<QComboBox>(IDC_SHP_SECTION)->clear();
  auto* type = Ctl<QComboBox>(IDC_SHP_TYPE);
  type->clear();
  type->addItems({UiText("1. PolyLine"), UiText("2. Point")});
  type->setCurrentIndex(0);
  Ctl<QRadioButton>(IDC_SHP_ALL_POINTS)->setChecked(true);
  ScanLogStore();
  ApplyLanguage(g_nLanguage);
  return ToolWindow::Create(templateId, parent);  // removes the busy window
}

void CSHPDLG::ApplyLanguage(int language) {
  LoadShapefileTexts(language);
  m_ctl.SetTexts({
      {IDC_SHP_SECTION_LABEL, g_txtShpSection},
      {IDC_SHP_FIRST_LABEL, g_txtShpFirstTime},
      {IDC_SHP_LAST_LABEL, g_txtShpLastTime},
      {IDC_SHP_TOTAL_LABEL, g_txtShpTotalPoints},
      {IDC_SHP_PUSH_LABEL, g_txtShpPushPoints},
      {IDC_SHP_SHAKE_LABEL, g_txtShpShakePoints},
      {IDC_SHP_TYPE_GROUP, g_txtShpType},
      {IDC_SHP_ALL_POINTS, g_txtShpAllPoints},
      {IDC_SHP_PUSH_ONLY, g_txtShpPushOnly},
      {IDC_SHP_SHAKE_ONLY, g_txtShpShakeOnly},
      {IDC_SHP_TRANSFER, g_txtShpTransfer},
  });
  auto* type = Ctl<QComboBox>(IDC_SHP_TYPE);
  {
    // Keeps the combo quiet while its items are replaced, and restores the selected index
    // afterwards, so a language switch neither loses the chosen type nor triggers a list refresh.
    const QSignalBlocker block(type);
    const int selected = type->currentIndex();
    type->clear();
    type->addItems({UiText(g_txtShpPolyLine), UiText(g_txtShpPoint)});
    type->setCurrentIndex(selected);
  }
  g_bShapefileLangChanged = false;
}

// Splits every LOG file of the device folder into .tap sections in the output folder on a worker,
// then fills the section combo from the results.
void CSHPDLG::ScanLogStore() {
  SectionSplitOptions options;
  options.extension = ".tap";
  options.maxPoints = 0;  // a shapefile section has no upper limit
  options.countShake = true;
  // Taken here, so the splits themselves read no setting.
  const RunZone zone = CurrentZone();
  const fs::path device = LogDeviceFolder();
  const fs::path output(g_strOutputDir);
  std::vector<fs::path> logs;
  std::vector<SectionSplit> splits;
  KeptCloses closes;
  const StepRun run = RunLongStep(
      [&] {
        // Shared by every split of this scan, so two sections from different files that start in
        // the same second still get distinct names.
        OutputNameClaims names;  // two sections of one second keep two files
        for (const std::string& row : ListSectionLogRows(device)) {
          logs.push_back(device / row);
          splits.push_back(SplitTesFile(logs.back(), output, options, zone, names));
        }
      },
      &closes);
  // When another long step's worker is busy, the scan is retried once that step ends; the QPointer
  // skips the retry if the window has been destroyed meanwhile.
  if (run == StepRun::Busy) {
    // Another step's worker reads the store meanwhile (a restore during a conversion).
    const QPointer<CSHPDLG> self(this);
    AfterLongStep([self] {
      if (self) self->OnQueryOpen();
    });
    return;
  }
  if (run != StepRun::Ran) {  // no worker, or the scan failed on it
    ShowMessage(this, "Can't access LOG data!", "NOTE", MsgIcon::Warning);
    CloseKeptWindows(closes);
    return;
  }
  auto* sections = Ctl<QComboBox>(IDC_SHP_SECTION);
  {
    const QSignalBlocker block(sections);
    sections->clear();
  }
  // Sections of a split that failed are still listed, but only a clean split selects its last
  // section, enables the controls and loads that section's header; after the loop the last clean
  // split's last section is shown.
  for (size_t i = 0; i < splits.size(); ++i) {
    const SectionSplit& split = splits[i];
    if (split.statusUnreadable)
      ShowMessage(this, "Can't access LOG data!\n\n" + logs[i].string() + "\ncannot be read.", "NOTE",
                  MsgIcon::Warning);
    {
      const QSignalBlocker block(sections);
      for (const LogSection& s : split.sections) sections->addItem(QString::fromStdString(s.fileName));
    }
    if (split.result != SPLIT_OK) continue;
    {
      const QSignalBlocker block(sections);
      sections->setCurrentIndex(sections->count() - 1);
    }
    sections->setEnabled(true);
    Ctl<QPushButton>(IDC_SHP_TRANSFER)->setEnabled(true);
    OnCbnSelchangeLogSection();
  }
  CloseKeptWindows(closes);  // once the scan's notes are answered
}

void CSHPDLG::OnCbnSelchangeLogSection() {
  const std::string name = Ctl<QComboBox>(IDC_SHP_SECTION)->currentText().toStdString();
  // Only a bare name inside the output folder is read; an empty text, a text containing a slash,
  // or an unreadable header leaves the previous values in the fields.
  if (name.empty() || name.find('/') != std::string::npos) return;
  TrackFileHeader header;
  if (ReadTrackFileHeader(fs::path(g_strOutputDir) / name, header) != TrackFileHeaderRead::Ok) return;
  Ctl<QLineEdit>(IDC_SHP_FIRST_TIME)->setText(QString::fromStdString(AnsiToCString(header.startText)));
  Ctl<QLineEdit>(IDC_SHP_LAST_TIME)->setText(QString::fromStdString(AnsiToCString(header.endText)));
  Ctl<QLineEdit>(IDC_SHP_TOTAL)->setText(QString::number(header.pointCount));
  Ctl<QLineEdit>(IDC_SHP_PUSH)->setText(QString::number(header.pushCount));
  Ctl<QLineEdit>(IDC_SHP_SHAKE)->setText(QString::number(header.shakeCount));
}

void CSHPDLG::ShowPointKinds(bool visible) {
  m_ctl.SetVisible({IDC_SHP_ALL_POINTS, IDC_SHP_PUSH_ONLY, IDC_SHP_SHAKE_ONLY}, visible);
}

// Returns 1 for PolyLine or for no type, 21 to 23 for the checked point radio, and 0 when no radio
// is checked, which empties the list.
int CSHPDLG::CurrentListKind() const {
  const int type = Ctl<QComboBox>(IDC_SHP_TYPE)->currentIndex();
  if (type != 1) return 1;
  if (Ctl<QRadioButton>(IDC_SHP_ALL_POINTS)->isChecked()) return 21;
  if (Ctl<QRadioButton>(IDC_SHP_PUSH_ONLY)->isChecked()) return 22;
  if (Ctl<QRadioButton>(IDC_SHP_SHAKE_ONLY)->isChecked()) return 23;
  return 0;
}

void CSHPDLG::OnCbnSelchangeShapeType() {
  auto* type = Ctl<QComboBox>(IDC_SHP_TYPE);
  // A combo with no current index falls back to PolyLine, so the radios and list always follow a
  // real type.
  if (type->currentIndex() < 0) {
    const QSignalBlocker block(type);
    type->setCurrentIndex(0);
  }
  ShowPointKinds(type->currentIndex() == 1);
  RefreshShapefileList(CurrentListKind());
}

void CSHPDLG::OnBnClickedPointKind() {
  RefreshShapefileList(CurrentListKind());
}

// Gathers the controls into a request on this thread, runs the export on a worker, then applies
// its outcome here.
void CSHPDLG::OnBnClickedTransfer() {
  ShapefileTransferRequest request;
  request.sectionName = Ctl<QComboBox>(IDC_SHP_SECTION)->currentText().toStdString();
  request.pointCountText = Ctl<QLineEdit>(IDC_SHP_TOTAL)->text().toStdString();
  request.pushCountText = Ctl<QLineEdit>(IDC_SHP_PUSH)->text().toStdString();
  request.shakeCountText = Ctl<QLineEdit>(IDC_SHP_SHAKE)->text().toStdString();
  request.shapeType = Ctl<QComboBox>(IDC_SHP_TYPE)->currentIndex();
  request.pointKind = Ctl<QRadioButton>(IDC_SHP_ALL_POINTS)->isChecked()   ? SHP_POINTS_ALL
                      : Ctl<QRadioButton>(IDC_SHP_PUSH_ONLY)->isChecked()  ? SHP_POINTS_PUSH
                      : Ctl<QRadioButton>(IDC_SHP_SHAKE_ONLY)->isChecked() ? SHP_POINTS_SHAKE
                                                                           : -1;
  // Taken here: the worker reads no setting and touches no control.
  const ShapefileSettings settings = ShapefileSettingsNow();
  auto* status = Ctl<QLabel>(IDC_SHP_STATUS);
  // The status text is computed from the same request as the worker's plan, so it is empty
  // whenever the export would show none.
  status->setText(QString::fromStdString(ShapefileTransferStatusText(request)));
  ShapefileTransferOutcome outcome;
  KeptCloses closes;
  const StepRun run = RunLongStep([&] { outcome = RunShapefileTransfer(request, settings); }, &closes);
  status->clear();
  // The long step did not run the transfer, so outcome holds nothing; the type's failure text is
  // shown instead.
  if (run != StepRun::Ran) {
    ShowMessage(this, ShapefileTransferFailedText(request), "Error", MsgIcon::Error);
    CloseKeptWindows(closes);
    return;
  }
  if (outcome.selectPolyLine) {
    auto* type = Ctl<QComboBox>(IDC_SHP_TYPE);
    const QSignalBlocker block(type);
    type->setCurrentIndex(0);
    ShowPointKinds(false);
  }
  // On success the list shows the kind that was written (from outcome.listKind), which may differ
  // from the currently selected radio.
  if (!outcome.message.empty())
    ShowMessage(this, outcome.message, "Error", MsgIcon::Error);
  else
    RefreshShapefileList(outcome.listKind);
  CloseKeptWindows(closes);  // once the archive is listed or the failure said
}

void CSHPDLG::RefreshShapefileList(int kind) {
  auto* list = Ctl<QListWidget>(IDC_SHP_LIST);
  // Cleared even when the kind has no prefix, so a kind of 0 leaves the list empty rather than
  // stale.
  list->clear();
  SetFileListLook(list);
  const char* prefix = KindPrefix(kind);
  if (!prefix) return;
  const FolderFiles files =
      ListFolderFiles(g_strOutputDir, [prefix](std::string_view name) { return MatchesKind(name, prefix); });
  for (const std::string& name : files.names) list->addItem(QString::fromStdString(name));
}

// ---- archive list commands ----

// An archive is copied from the output folder under the name the list shows.
ListCopies CSHPDLG::ArchiveCopies(const std::vector<std::string>& rows) {
  // The lambdas capture rows by reference, so the rows vector must stay alive for as long as the
  // returned copies' callbacks may run.
  const auto nameOf = [&rows](int row) { return rows[row]; };
  ListCopies copies;
  copies.owner = this;
  copies.filter = kZipFilter;
  copies.extension = "zip";
  copies.failedText = kCopyFailed;
  copies.offeredName = nameOf;
  // Copied by value so the worker that runs the copies does not read g_strOutputDir.
  const std::string outputDir = g_strOutputDir;  // the copies run on a worker
  copies.copyTo = [nameOf, outputDir](int row, const fs::path& target) {
    return CopyFileWhole(outputDir + nameOf(row), target.string()) == FileCopyResult::Ok;
  };
  copies.copyInto = [nameOf, outputDir](int row, const fs::path& folder) {
    const std::string name = nameOf(row);
    return CopyFileWhole(outputDir + name, (folder / name).string()) == FileCopyResult::Ok;
  };
  return copies;
}

void CSHPDLG::OnCommandCopyTo() {
  const auto* list = Ctl<QListWidget>(IDC_SHP_LIST);
  const std::vector<std::string> rows = ListRowTexts(list, false);
  CopySelectedRowTo(list, ArchiveCopies(rows));
}

void CSHPDLG::OnCommandCopyAllTo() {
  const auto* list = Ctl<QListWidget>(IDC_SHP_LIST);
  const std::vector<std::string> rows = ListRowTexts(list, false);
  CopyAllRowsTo(list, ArchiveCopies(rows));
}

void CSHPDLG::OnCommandDelete() {
  auto* list = Ctl<QListWidget>(IDC_SHP_LIST);
  if (list->count() == 0) return;
  const QList<QListWidgetItem*> selected = list->selectedItems();
  if (selected.isEmpty()) {
    ShowMessage(this, "Please select file first.", "NOTE", MsgIcon::Warning);
    return;
  }
  // Each selected archive is removed from the output folder, then the list is rebuilt from the
  // folder, so a name that could not be removed still shows.
  for (QListWidgetItem* item : selected) RemoveFile((fs::path(g_strOutputDir) / item->text().toStdString()).string());
  RefreshShapefileList(CurrentListKind());
}

void CSHPDLG::OnCommandDeleteAll() {
  auto* list = Ctl<QListWidget>(IDC_SHP_LIST);
  if (list->count() == 0) return;
  // Every listed archive goes at once, so the user is asked first.
  if (!AskYesNo(this, "Are you sure to delete all Shapefile? ", "Delete all Shapefile")) return;
  // Every listed archive is removed, then the list is emptied without rescanning the folder.
  for (int r = 0; r < list->count(); ++r)
    RemoveFile((fs::path(g_strOutputDir) / list->item(r)->text().toStdString()).string());
  list->clear();
}

bool CSHPDLG::eventFilter(QObject* watched, QEvent* event) {
  // The Delete key on the archive list runs the same command as the popup's "Delete...", and the
  // key is consumed.
  if (watched == Ctl(IDC_SHP_LIST) && event->type() == QEvent::KeyPress &&
      static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete) {
    OnCommandDelete();
    return true;
  }
  return ToolWindow::eventFilter(watched, event);
}

// ---- restore ----

void CSHPDLG::OnQueryOpen() {
  // The busy note gets the analyze-window slot only while no long step runs; during one it gets
  // none.
  const ShownBusyNote note(LongStepRunning() ? nullptr : &g_pShapefileAnalyzeDlg, this);
  ScanLogStore();
}

void CSHPDLG::changeEvent(QEvent* event) {
  if (event->type() == QEvent::WindowStateChange) {
    const auto* change = static_cast<QWindowStateChangeEvent*>(event);
    // Rescans only when the window leaves the minimized state, so LOG data changed while minimized
    // shows on restore.
    if ((change->oldState() & Qt::WindowMinimized) && !(windowState() & Qt::WindowMinimized)) OnQueryOpen();
  }
  ToolWindow::changeEvent(event);
}
