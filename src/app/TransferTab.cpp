// The LOG Data Transfer tab of the main window: the format combo, the output list of the chosen
// format and its open, copy, delete and mail commands, and the unit and zone combos. Every file
// these commands touch is the output folder plus a name taken from the list (or, for the data
// files a copied map page takes along, from the page), and a name that could reach outside that
// folder ("/" or "..") is refused, so nothing typed or planted in the list or a page leaves it.
#include <QAbstractButton>
#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <filesystem>
#include <span>
#include <string_view>

#include "app/KrvToolDlg.h"
#include "app/ZoneCombo.h"
#include "app/base/ListCopies.h"
#include "app/base/PopupMenu.h"
#include "app/base/SmallDialogs.h"
#include "app/base/UiGlobals.h"
#include "app/base/UiTextQt.h"
#include "common/Format.h"
#include "common/Settings.h"
#include "common/UiTextMain.h"
#include "convert/Dispatcher.h"
#include "mapwriter/TrackPageFiles.h"
#include "platform/FileCopy.h"
#include "platform/FileDialogs.h"
#include "platform/FileLookup.h"
#include "platform/FolderFiles.h"
#include "platform/Mailer.h"
#include "platform/Notifier.h"
#include "platform/PathWalk.h"
#include "platform/ShellOpener.h"

namespace fs = std::filesystem;

namespace {

constexpr size_t kMailBodyLimit = 2048;
constexpr const char* kCopyFailed = "Copy File failed.";
constexpr const char* kMailSubject = "My trajectory.";
constexpr const char* kMailBody = "\n\n\nNote:\nAdvance browser: Internet Explorer (IE).";

// The output list's popups, their texts the same in every language: menu 145 "popGM" for the
// two map-page formats, menu 139 "popKMZ" for the others.
const PopupCommand<CKrvToolDlg> kPagesPopup[] = {
    {ID_PAGE_COPY_ZIP, "Copy to...(zip)", &CKrvToolDlg::OnCommandCopyToZip},
    {ID_PAGE_COPY_HTML, "Copy to...(html)", &CKrvToolDlg::OnCommandCopyToHtml},
    kPopupSeparator,
    {ID_PAGE_DELETE, "Delete...", &CKrvToolDlg::OnCommandDeletePage},
    {ID_PAGE_DELETE_ALL, "Delete all...", &CKrvToolDlg::OnCommandDeleteAllPages},
    kPopupSeparator,
    {ID_PAGE_MAIL, "Mail to friend", &CKrvToolDlg::OnCommandMailToFriend},
};
const PopupCommand<CKrvToolDlg> kFilesPopup[] = {
    {ID_OUT_COPY_TO, "Copy to...", &CKrvToolDlg::OnCommandCopyTo},
    {ID_OUT_COPY_ALL_TO, "Copy all to... ", &CKrvToolDlg::OnCommandCopyAllTo},
    kPopupSeparator,
    {ID_OUT_DELETE, "Delete...", &CKrvToolDlg::OnCommandDelete},
    {ID_OUT_DELETE_ALL, "Delete all...", &CKrvToolDlg::OnCommandDeleteAll},
};

std::span<const PopupCommand<CKrvToolDlg>> OutputListPopup(bool pages) {
  if (pages) return kPagesPopup;
  return kFilesPopup;
}

// What the output list shows of a type and what its Save-As dialog offers: a row for each format
// of the dispatcher's table, and the two map pages' archives.
struct OutputFormat {
  int type;
  const char* pattern;  // one "*"; "" for the archives, which are never listed
  const char* extension;
  FileFilter filter;
};

const OutputFormat kOutputFormats[] = {
    {FMT_GOOGLE_MAPS, "GM*.html", "html", {"Google Maps File (*.html)", "*.html"}},
    {FMT_GOOGLE_EARTH, "GE*.kmz", "kmz", {"Google Earth File (*.kmz)", "*.kmz"}},
    {FMT_VIRTUAL_EARTH, "VE_*.htm", "htm", {"Virtual Earth File (*.htm)", "*.htm"}},
    {FMT_TK2, "*.tk2", "tk2", {"Voyaluma File (*.tk2)", "*.tk2"}},
    {FMT_OZI_PLT, "*.plt", "plt", {"OziExplorer File (*.plt)", "*.plt"}},
    {FMT_PAPAGO, "PPG_*.txt", "txt", {"PaPaGO File (*.txt)", "*.txt"}},
    {FMT_GPX, "*.gpx", "gpx", {"GPX File (*.gpx)", "*.gpx"}},
    {FMT_NMEA, "*.nmea", "nmea", {"NMEA Format File (*.nmea)", "*.nmea"}},
    {FMT_CSV, "*.csv", "csv", {"Excel Format File (*.csv)", "*.csv"}},
    {FMT_UTM, "UTM_*.txt", "txt", {"UTM File (*.txt)", "*.txt"}},
    {FMT_TWD67, "TWD67TM2_*.txt", "txt", {"TWD67TM2 File (*.txt)", "*.txt"}},
    {FMT_GOOGLE_MAPS_ZIP, "", "zip", {"Google Maps File (*.zip)", "*.zip"}},
    {FMT_VIRTUAL_EARTH_ZIP, "", "zip", {"Virtual Earth File (*.zip)", "*.zip"}},
};

const OutputFormat* FindOutputFormat(int type) {
  for (const OutputFormat& f : kOutputFormats)
    if (f.type == type) return &f;
  return nullptr;
}

// As the device's and the PC's file systems match names: one "*", without regard to case.
bool MatchesPattern(std::string_view name, std::string_view pattern) {
  const size_t star = pattern.find('*');
  if (star == std::string_view::npos) return EqualsIgnoreAsciiCase(name, pattern);
  const std::string_view prefix = pattern.substr(0, star), suffix = pattern.substr(star + 1);
  if (name.size() < prefix.size() + suffix.size()) return false;
  return EqualsIgnoreAsciiCase(name.substr(0, prefix.size()), prefix) &&
         EqualsIgnoreAsciiCase(name.substr(name.size() - suffix.size()), suffix);
}

// A list row names a file of the output folder only when it is a plain file name.
bool IsPlainFileName(const std::string& name) {
  return !name.empty() && name.find('/') == std::string::npos && name.find("..") == std::string::npos &&
         name.find('\0') == std::string::npos;
}

std::string ListedPath(const std::string& name) {
  return g_strListDir + name;
}

// A listed file and, for a map page, its data files, push file and archive. Failures are silent.
void DeleteOutput(int type, const std::string& name) {
  if (type == FMT_GOOGLE_MAPS || type == FMT_VIRTUAL_EARTH)
    DeleteTrackPage(type == FMT_GOOGLE_MAPS, g_strListDir, name);
  else
    RemoveFile(ListedPath(name));
}

// Keys of the output list (F4, F10 and Delete) reach the tab's key handler before the list.
class OutputListKeys : public QObject {
 public:
  explicit OutputListKeys(CKrvToolDlg* dlg) : QObject(dlg), m_dlg(dlg) {}
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::KeyPress) return QObject::eventFilter(watched, event);
    const int key = static_cast<QKeyEvent*>(event)->key();
    m_dlg->OnLvnKeydownOutputList(key);
    return key == Qt::Key_F4 || key == Qt::Key_F10 || key == Qt::Key_Delete;
  }

 private:
  CKrvToolDlg* m_dlg;
};

int FormatIndex(const CKrvToolDlg& dlg) {
  return dlg.Ctl<QComboBox>(IDC_TARGET_FORMAT)->currentIndex();
}

QListWidget* OutputList(const CKrvToolDlg& dlg) {
  return dlg.Ctl<QListWidget>(IDC_OUTPUT_LIST);
}

// The four file commands serve every format but the two map pages, the page commands only those.
int PageTypeOfIndex(int index) {
  return index == 0 ? FMT_GOOGLE_MAPS : index == 2 ? FMT_VIRTUAL_EARTH : 0;
}
bool IsFileFormatIndex(int index) {
  return index >= 0 && index < TargetFormatCount() && !PageTypeOfIndex(index);
}

// The copies of the output list's rows (taken before the first dialog) as files of the type: a
// map page with its data files, a page's archive (types 15, 16) offered under its full path, any
// other file under its name. Rows that are no plain file name are passed over.
ListCopies OutputCopies(QWidget* owner, int type, const std::vector<std::string>& rows) {
  const OutputFormat* format = FindOutputFormat(type);
  const bool archive = type == FMT_GOOGLE_MAPS_ZIP || type == FMT_VIRTUAL_EARTH_ZIP;
  const bool page = type == FMT_GOOGLE_MAPS || type == FMT_VIRTUAL_EARTH;
  ListCopies copies;
  copies.owner = owner;
  copies.filter = format->filter;
  copies.extension = format->extension;
  copies.failedText = kCopyFailed;
  copies.passOver = [&rows](int row) { return !IsPlainFileName(rows[row]); };
  const std::string listDir = g_strListDir;  // the copies run on a worker
  const auto source = [&rows, archive, listDir](int row) {
    return listDir + (archive ? PageArchiveName(rows[row]) : rows[row]);
  };
  copies.offeredName = [&rows, archive, source](int row) { return archive ? source(row) : rows[row]; };
  copies.copyTo = [&rows, type, page, source, listDir](int row, const fs::path& target) {
    return page ? CopyTrackPage(type == FMT_GOOGLE_MAPS, listDir, rows[row], target.string())
                : CopyReplacing(source(row), target);
  };
  copies.copyInto = [&rows, listDir](int row, const fs::path& folder) {
    return CopyReplacing(listDir + rows[row], folder / rows[row]);
  };
  return copies;
}

}  // namespace

// ---- building ----

void CKrvToolDlg::BuildTransferTab(QWidget* page) {
  auto* layout = qobject_cast<QVBoxLayout*>(page->layout());
  auto* access = AddGroup(IDC_ACCESS_GROUP, "[ LOG Data Access ]", page);
  auto* grid = new QGridLayout(access);
  grid->addWidget(AddLabel(IDC_TARGET_FORMAT_LABEL, "Target File Format:", access), 0, 0);
  auto* format = new QComboBox(access);
  m_ctl.Add(IDC_TARGET_FORMAT, format);
  for (int type = 1; type <= TargetFormatCount(); ++type) format->addItem(TargetFormatText(type));
  format->setCurrentIndex(0);
  grid->addWidget(format, 0, 1);
  auto* threeD = new QCheckBox("3D Track", access);
  m_ctl.Add(IDC_THREE_D_TRACK, threeD);
  threeD->hide();
  grid->addWidget(threeD, 0, 2);

  auto* source = AddGroup(IDC_SOURCE_GROUP, "[ LOG data source ]", access);
  auto* sourceRow = new QHBoxLayout(source);
  auto* device = new QRadioButton("Device :", source);
  m_ctl.Add(IDC_SOURCE_DEVICE, device);
  device->setChecked(true);
  sourceRow->addWidget(device);
  auto* logCombo = new QComboBox(source);
  logCombo->setEditable(true);
  logCombo->setInsertPolicy(QComboBox::NoInsert);
  m_ctl.Add(IDC_LOG_COMBO, logCombo);
  sourceRow->addWidget(logCombo, 1);
  grid->addWidget(source, 1, 0, 1, 2);
  grid->addWidget(AddButton(IDC_TRANSFER, "Transfer", access), 1, 2);
  grid->setColumnStretch(1, 1);
  layout->insertWidget(0, access);

  auto* settings = new QHBoxLayout;
  auto* unitGroup = AddGroup(IDC_REFERENCE_UNIT_GROUP, "[ Reference Unit ]", page);
  auto* units = new QComboBox(unitGroup);
  m_ctl.Add(IDC_REFERENCE_UNIT, units);
  units->addItems({"1. Metric System", "2. Imperial System"});
  (new QVBoxLayout(unitGroup))->addWidget(units);
  auto* zoneGroup = AddGroup(IDC_REFERENCE_ZONE_GROUP, "[ Reference Zone ]", page);
  auto* zone = new ZoneCombo(zoneGroup);
  m_ctl.Add(IDC_REFERENCE_ZONE, zone);
  (new QVBoxLayout(zoneGroup))->addWidget(zone);
  settings->addWidget(unitGroup);
  settings->addWidget(zoneGroup);
  layout->addLayout(settings);

  // The status line sits just below the tab strip, outside the tabs.
  auto* status = AddLabel(IDC_STATUS_LINE, "", this);
  if (auto* outer = qobject_cast<QBoxLayout*>(this->layout())) outer->insertWidget(outer->indexOf(m_tabs) + 1, status);

  connect(format, &QComboBox::activated, this, [this] { OnCbnSelchangeTargetFormat(); });
  ConnectButtons({{IDC_TRANSFER, &CKrvToolDlg::OnBnClickedTransfer}});
  connect(units, &QComboBox::activated, this, [this] { OnCbnSelchangeReferenceUnit(); });
  // A pick from the list, a step by key or wheel, or a typed text equal to an entry in value.
  connect(zone, &QComboBox::activated, this, [this] { OnCbnSelchangeReferenceZone(); });
  connect(zone, &ZoneCombo::typedZoneRefused, this, [this](const QString& text) { OnReferenceZoneRefused(text); });
  // The zone text is a setting the core reads (RefreshZoneOffset), shown or chosen; a text being
  // typed is none until its typing ends in a choice.
  connect(zone, &QComboBox::editTextChanged, this, [this, zone](const QString& text) {
    m_zoneTextBefore = m_zoneText;
    m_zoneText = text;
    const QString inForce = zone->Typing() ? QString() : ZoneInForce(text);
    if (g_hMainWnd == this && !inForce.isEmpty()) g_strZoneText = inForce.toStdString();
    // Once this event is handled the text counts as shown; a pick that leaves the text as it was
    // then finds nothing to put back.
    QMetaObject::invokeMethod(
        this, [this] { m_zoneTextBefore = m_zoneText; }, Qt::QueuedConnection);
  });
  QListWidget* output = OutputList(*this);
  connect(output, &QListWidget::itemDoubleClicked, this, [this] { OnNMDblclkOutputList(); });
  connect(output, &QListWidget::customContextMenuRequested, this,
          [this, output](const QPoint& pos) { OnNMRclickOutputList(output->viewport()->mapToGlobal(pos)); });
  output->installEventFilter(new OutputListKeys(this));
}

void CKrvToolDlg::ApplyTransferTexts() {
  m_ctl.SetTexts({
      {IDC_ACCESS_GROUP, g_txtLogDataAccessGroup},
      {IDC_TARGET_FORMAT_LABEL, g_txtTargetFormatLabel},
      {IDC_THREE_D_TRACK, g_txtThreeDTrack},
      {IDC_SOURCE_GROUP, g_txtLogSourceGroup},
      {IDC_SOURCE_DEVICE, g_txtDeviceLabel},
      {IDC_TRANSFER, g_txtTransfer},
      {IDC_REFERENCE_UNIT_GROUP, g_txtReferenceUnitGroup},
      {IDC_REFERENCE_ZONE_GROUP, g_txtReferenceZoneGroup},
  });
  auto* units = Ctl<QComboBox>(IDC_REFERENCE_UNIT);
  const QSignalBlocker block(units);
  units->setItemText(0, UiText(g_txtUnitMetric));
  units->setItemText(1, UiText(g_txtUnitImperial));
}

// ---- format combo and output list ----

int CKrvToolDlg::SelectedFormatIndex() {
  auto* format = Ctl<QComboBox>(IDC_TARGET_FORMAT);
  const int index = format->currentIndex();
  if (index >= 0 && index < TargetFormatCount()) return index;
  const QSignalBlocker block(format);
  format->setCurrentIndex(0);
  return 0;
}

void CKrvToolDlg::OnCbnSelchangeTargetFormat() {
  const int index = SelectedFormatIndex();
  Ctl(IDC_THREE_D_TRACK)->setVisible(index == 1);
  ListOutputFiles(index + 1);
}

void CKrvToolDlg::OnShowTransferTab() {
  auto* logCombo = Ctl<QComboBox>(IDC_LOG_COMBO);
  logCombo->clear();
  QStringList rows;
  const QListWidget* logs = LogList();
  rows.reserve(logs->count());
  for (int i = 0; i < logs->count(); ++i) rows << logs->item(i)->text();
  logCombo->addItems(rows);
  logCombo->setCurrentIndex(logCombo->count() - 1);
  Ctl(IDC_THREE_D_TRACK)->setVisible(FormatIndex(*this) == 1);
}

void CKrvToolDlg::ListOutputFiles(int type) {
  QListWidget* list = OutputList(*this);
  list->clear();
  const OutputFormat* format = FindOutputFormat(type);
  if (!format || !*format->pattern || g_strListDir.empty()) return;
  const std::string_view pattern = format->pattern;
  QStringList names;
  for (const std::string& name :
       ListFolderFiles(g_strListDir, [pattern](std::string_view n) { return MatchesPattern(n, pattern); }).names)
    names << QString::fromStdString(name);
  list->addItems(names);  // the list sorts itself
}

// ---- popup menus and keys ----

QMenu* CKrvToolDlg::BuildOutputListMenu(QWidget* parent, bool pages) {
  return BuildPopupMenu(OutputListPopup(pages), parent);
}

void CKrvToolDlg::OnNMRclickOutputList(const QPoint& globalPos) {
  const int index = FormatIndex(*this);
  ShowPopupCommands(OutputListPopup(index == 0 || index == 2), *this, this, globalPos);
}

bool CKrvToolDlg::OnTransferCommand(int id) {
  return RunPopupCommand(kPagesPopup, *this, id) || RunPopupCommand(kFilesPopup, *this, id);
}

void CKrvToolDlg::OnLvnKeydownOutputList(int key) {
  if (key == Qt::Key_F4) {
    Ctl(IDC_INFO_LABEL)->show();
  } else if (key == Qt::Key_Delete) {
    DeleteSelectedOutputFiles(FormatIndex(*this) + 1);
  } else if (key == Qt::Key_F10) {
    DLGAPIVER dlg;
    dlg.m_strGm = QString::fromStdString(g_strGmApiVersion);
    dlg.m_strVe = QString::fromStdString(g_strVeApiVersion);
    dlg.m_strGe = QString::fromStdString(g_strGeApiVersion);
    if (dlg.DoModal() != QDialog::Accepted) return;
    g_strGmApiVersion = dlg.m_strGm.toStdString();
    g_strVeApiVersion = dlg.m_strVe.toStdString();
    g_strGeApiVersion = dlg.m_strGe.toStdString();
  }
}

void CKrvToolDlg::OnCommandCopyTo() {
  const int index = FormatIndex(*this);
  if (IsFileFormatIndex(index)) CopyOutputFile(index + 1);
}

void CKrvToolDlg::OnCommandCopyAllTo() {
  const int index = FormatIndex(*this);
  if (IsFileFormatIndex(index)) CopyAllOutputFiles(index + 1);
}

void CKrvToolDlg::OnCommandDelete() {
  const int index = FormatIndex(*this);
  if (IsFileFormatIndex(index) && OutputList(*this)->count() > 0) DeleteSelectedOutputFiles(index + 1);
}

void CKrvToolDlg::OnCommandDeleteAll() {
  const int index = FormatIndex(*this);
  if (IsFileFormatIndex(index) && OutputList(*this)->count() > 0) DeleteAllOutputFiles(index + 1);
}

void CKrvToolDlg::OnCommandCopyToHtml() {
  if (const int type = PageTypeOfIndex(FormatIndex(*this))) CopyOutputFile(type);
}

void CKrvToolDlg::OnCommandCopyToZip() {
  if (const int type = PageTypeOfIndex(FormatIndex(*this)))
    CopyOutputFile(type == FMT_GOOGLE_MAPS ? FMT_GOOGLE_MAPS_ZIP : FMT_VIRTUAL_EARTH_ZIP);
}

void CKrvToolDlg::OnCommandDeletePage() {
  const int type = PageTypeOfIndex(FormatIndex(*this));
  if (type && OutputList(*this)->count() > 0) DeleteSelectedOutputFiles(type);
}

void CKrvToolDlg::OnCommandDeleteAllPages() {
  const int type = PageTypeOfIndex(FormatIndex(*this));
  if (type && OutputList(*this)->count() > 0) DeleteAllOutputFiles(type);
}

void CKrvToolDlg::OnNMDblclkOutputList() {
  OpenOutputFile(FormatIndex(*this) + 1);
}

// ---- the list actions ----

void CKrvToolDlg::CopyOutputFile(int type) {
  if (!FindOutputFormat(type)) return;
  const std::vector<std::string> rows = ListRowTexts(OutputList(*this), false);
  CopySelectedRowTo(OutputList(*this), OutputCopies(this, type, rows));
}

void CKrvToolDlg::CopyAllOutputFiles(int type) {
  if (!FindOutputFormat(type)) return;
  const std::vector<std::string> rows = ListRowTexts(OutputList(*this), false);
  CopyAllRowsTo(OutputList(*this), OutputCopies(this, type, rows));
}

void CKrvToolDlg::DeleteSelectedOutputFiles(int type) {
  const std::vector<std::string> rows = ListRowTexts(OutputList(*this), true);
  if (rows.empty()) {
    ShowMessage(this, "Please select file first.", "NOTE", MsgIcon::Warning);
    return;
  }
  for (const std::string& row : rows)
    if (IsPlainFileName(row)) DeleteOutput(type, row);
  ListOutputFiles(type);
}

void CKrvToolDlg::DeleteAllOutputFiles(int type) {
  const std::vector<std::string> rows = ListRowTexts(OutputList(*this), false);
  if (rows.empty()) return;
  for (const std::string& row : rows)
    if (IsPlainFileName(row)) DeleteOutput(type, row);
  // Rebuilt rather than emptied, so a file that could not be deleted stays visible.
  ListOutputFiles(type);
}

void CKrvToolDlg::OpenOutputFile(int type) {
  for (const std::string& row : ListRowTexts(OutputList(*this), true))
    if (IsPlainFileName(row)) OpenOutputPath(type, ListedPath(row));
}

void CKrvToolDlg::OpenOutputPath(int type, const std::string& path) {
  const ShellOpenResult result = TheShellOpener().Open(path);
  if (result == ShellOpenResult::Opened) return;
  if (type == FMT_GOOGLE_EARTH && result == ShellOpenResult::NoProgram) {
    ShowMessage(this, "Please Download and Install Google Earth program, first", "NOTE", MsgIcon::Warning);
    if (!g_strGoogleEarthDownloadUrl.empty()) TheShellOpener().Open(g_strGoogleEarthDownloadUrl);
    return;
  }
  // Without a word the user would be left waiting for a window that never comes.
  ShowMessage(this, kOpenFailedMessage + path, "NOTE", MsgIcon::Warning);
}

// ---- mail ----

void CKrvToolDlg::OnCommandMailToFriend() {
  if (OutputList(*this)->count() == 0) return;
  for (const std::string& row : ListRowTexts(OutputList(*this), true)) {
    if (!IsPlainFileName(row)) continue;
    const std::string attachment = ListedPath(PageArchiveName(row));
    ShowMessage(this, "Mail Client must be running first.", "NOTE!!", MsgIcon::Information);
    if (!SendMailWithAttachments(g_hMainWnd, attachment, kMailSubject, kMailBody))
      ShowMessage(this,
                  "Mail to friend fail.\nPlease copy this HTML file and then mail it via your Mail Client.\n"
                  "Note:\nAdvance browser: Internet Explorer (IE).",
                  "Error", MsgIcon::Error);
  }
}

bool CKrvToolDlg::SendMailWithAttachments(QWidget* parent, const std::string& path, const std::string& subject,
                                          const std::string& body) {
  return MapiSendFiles(parent, {path}, subject, body);
}

bool CKrvToolDlg::MapiSendFiles(QWidget* parent, const std::vector<std::string>& paths, const std::string& subject,
                                const std::string& body) {
  if (paths.empty() || !parent) return false;
  MailRequest request;
  request.subject = subject;
  request.body = body.substr(0, kMailBodyLimit);
  request.attachments = paths;
  return TheMailer().Send(request);
}
