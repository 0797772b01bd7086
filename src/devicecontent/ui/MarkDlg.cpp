/*
 * The mark editor's window: it builds the controls, fills the icon list from the icon files, and
 * loads the device's marks into a five-column list, keeping each row's raw name bytes beside its
 * text. The list widget is the one store of marks. Add appends checked rows, Delete removes them,
 * Save turns the rows into records through ListRecords, and every change redraws the map through
 * ShowMarksOnMap. That method writes the data file and the page through StagedFiles and then
 * navigates the browser to the page. m_pageLoaded is cleared on each navigation and set on
 * DocumentComplete, and only while it is set does a page change read the body text as a drag
 * report, which ApplyDragReport uses to update the edits and the dragged row.
 */
#include "devicecontent/ui/MarkDlg.h"

#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QTreeWidget>
#include <cstring>

#include "app/base/CPictureListCtrl.h"
#include "app/base/UiGlobals.h"
#include "app/base/UiTextQt.h"
#include "common/Format.h"
#include "common/Settings.h"
#include "common/UiText.h"
#include "common/UiTextTools.h"
#include "devicecontent/MarkEditing.h"
#include "mapwriter/MapFileWriter.h"
#include "platform/FileLookup.h"
#include "platform/Notifier.h"
#include "platform/OutputFile.h"
#include "platform/StagedFiles.h"
#include "platform/qt/BrowserView.h"

namespace {

// The name is column 4 of a row. Its raw bytes are stored on that column under kNameFieldRole, so
// ListRecords can write back exactly what was read.
constexpr int kNameColumn = 4;
constexpr int kNameFieldRole = Qt::UserRole;  // the row's 19 name bytes

std::string Text(const QLineEdit* edit) {
  return edit->text().toStdString();
}

// Side lengths in pixels: 16 for icons in list rows, 48 for the preview label.
constexpr int kRowIcon = 16;
constexpr int kPreviewIcon = 48;

// Icon file n by the picture list's thumbnail maker (a square box of side size); null when it does
// not load.
QPixmap IconThumbnail(int number, int size) {
  // An out-of-range number gives a null pixmap, just as a file that does not load does. Every
  // caller checks isNull, so a row whose icon text parses to, say, -1 simply has no icon.
  if (number < 0 || number >= kMarkIconCount) return {};
  return CPictureListCtrl::MakeSizedThumbnail(QString::fromStdString(MarkIconPath(number)), size, size);
}

}  // namespace

// Only the widgets are built here. Texts, list columns and contents are filled in by Create.
DLGMARK::DLGMARK(QWidget* parent) : ToolWindow(kMarkCaption, &g_bMarkDlgOpen, nullptr, &g_pMarkDlg, parent) {
  BuildControls();
}

DLGMARK::~DLGMARK() = default;

void DLGMARK::BuildControls() {
  CMyEdit().OnCtlColor(this);
  auto* outer = new QGridLayout(this);
  QGroupBox* group = AddGroup(IDC_MARK_GROUP, "[ Mark ]");
  group->setMinimumWidth(500);
  outer->addWidget(group, 0, 0);
  auto* browser = new BrowserView(this);
  browser->setMinimumSize(420, 400);
  m_ctl.Add(IDC_MARK_BROWSER, browser);
  outer->addWidget(browser, 0, 1);
  // Column 1 holds the browser and takes all extra width, so the mark group on the left keeps its
  // minimum of 500.
  outer->setColumnStretch(1, 1);

  auto* grid = new QGridLayout(group);
  grid->addWidget(AddLabel(IDC_MARK_ICON_LABEL, "Icon List:", group), 0, 0, 1, 2);
  auto* icons = new CPictureListCtrl(group);
  icons->setSelectionMode(QAbstractItemView::SingleSelection);
  icons->setMaximumHeight(130);
  m_ctl.Add(IDC_MARK_ICON_LIST, icons);
  // The icon list spans rows 1 to 3 of column 0. The number label and the preview sit at rows 1
  // and 2 of column 1.
  grid->addWidget(icons, 1, 0, 3, 1);
  QLabel* number = AddLabel(IDC_MARK_ICON_NUMBER, "Now Icon Num", group);
  number->setAlignment(Qt::AlignCenter);
  grid->addWidget(number, 1, 1);
  QLabel* preview = AddLabel(IDC_MARK_PREVIEW, "", group);
  preview->setFixedSize(kPreviewIcon, kPreviewIcon);
  preview->setAlignment(Qt::AlignCenter);
  grid->addWidget(preview, 2, 1, Qt::AlignCenter);
  // The four field rows therefore start at row 4, below the rows the icon list spans.
  int row = 4;
  for (auto [labelId, text, editId] : {std::tuple{IDC_MARK_LAT_LABEL, "Latitude:", IDC_MARK_LATITUDE},
                                       std::tuple{IDC_MARK_LON_LABEL, "Longitude:", IDC_MARK_LONGITUDE},
                                       std::tuple{IDC_MARK_ALT_LABEL, "Altitude:", IDC_MARK_ALTITUDE},
                                       std::tuple{IDC_MARK_NAME_LABEL, "Name:", IDC_MARK_NAME}}) {
    grid->addWidget(AddLabel(labelId, text, group), row, 0);
    grid->addWidget(AddEdit(editId, group), row++, 1);
  }
  grid->addWidget(AddButton(IDC_MARK_ADD, "Add Mark to device mark list", group), row++, 0, 1, 2);
  grid->addWidget(AddLabel(IDC_MARK_LIST_LABEL, "Device Mark List:", group), row++, 0, 1, 2);
  auto* marks = new CPictureListCtrl(group);
  marks->setSelectionMode(QAbstractItemView::ExtendedSelection);
  m_ctl.Add(IDC_MARK_LIST, marks);
  grid->addWidget(marks, row++, 0, 1, 2);
  // row was already advanced past the mark list, so row - 1 is the list's row. It takes the spare
  // height.
  grid->setRowStretch(row - 1, 1);
  grid->addWidget(AddButton(IDC_MARK_SAVE, "Save Marks to Device", group), row, 0);
  grid->addWidget(AddButton(IDC_MARK_RELOAD, "Reload Marks from Device", group), row, 1);

  browser->SetWatchedElements({QStringLiteral("Active")});
  // DocumentComplete and PageChanged together gate the drag-report reading, as described in
  // OnStatusTextChangeBrowser.
  connect(browser, &BrowserView::DocumentComplete, this, [this] { OnDocumentCompleteBrowser(); });
  connect(browser, &BrowserView::PageChanged, this, [this] { OnStatusTextChangeBrowser(); });
  // Only a click updates the number and preview. Moving the selection with the keyboard leaves
  // them as they were.
  connect(icons, &QTreeWidget::itemClicked, this, [this] { OnNMClickIconList(); });
  connect(marks, &QTreeWidget::itemDoubleClicked, this, [this] { OnNMDblclkMarkList(); });
  connect(Ctl<QPushButton>(IDC_MARK_ADD), &QPushButton::clicked, this, [this] { OnBnClickedAddMark(); });
  connect(Ctl<QPushButton>(IDC_MARK_SAVE), &QPushButton::clicked, this, [this] { OnBnClickedSaveMarks(); });
  connect(Ctl<QPushButton>(IDC_MARK_RELOAD), &QPushButton::clicked, this, [this] { OnBnClickedReloadMarks(); });
  resize(1000, 560);
}

bool DLGMARK::Create(int templateId, QWidget* parent) {
  // The parent first: the map page below starts the browser (ToolWindow.h).
  ToolWindow::Create(templateId, parent);
  ApplyLanguage(g_nLanguage);
  // Both lists get their columns before any rows are added. Otherwise AppendMarkRow's five texts
  // and the icon rows would have nowhere to go.
  Ctl<CPictureListCtrl>(IDC_MARK_LIST)->SetupMarkColumns(kRowIcon, kRowIcon);
  auto* icons = Ctl<CPictureListCtrl>(IDC_MARK_ICON_LIST);
  icons->SetupIconColumn(kRowIcon, kRowIcon);
  // One column that fills the list: the list itself is as wide as the column's title.
  icons->setMinimumWidth(icons->header()->sectionSizeHint(0) + 2 * icons->frameWidth());
  LoadMarkIcons();
  // The marks are loaded before the first map draw, because ShowMarksOnMap builds the page from
  // the list rows.
  LoadMarks();
  ShowIcon(0);
  // Centre 0,0 at zoom 1 is the overview used after a load, reload or delete. Added or
  // double-clicked marks use zoom 14 on the mark.
  ShowMarksOnMap(0, 0, 1);
  return true;
}

void DLGMARK::ApplyLanguage(int language) {
  // The text variables are loaded for the language first, and then copied onto the controls by id.
  LoadMarkTexts(language);
  m_ctl.SetTexts({
      {IDC_MARK_GROUP, g_txtMarkEditorGroup},
      {IDC_MARK_ICON_LABEL, g_txtMarkIconList},
      {IDC_MARK_LAT_LABEL, g_txtMarkLatitude},
      {IDC_MARK_LON_LABEL, g_txtMarkLongitude},
      {IDC_MARK_ALT_LABEL, g_txtMarkAltitude},
      {IDC_MARK_NAME_LABEL, g_txtMarkName},
      {IDC_MARK_LIST_LABEL, g_txtMarkDeviceList},
      {IDC_MARK_ADD, g_txtMarkAdd},
      {IDC_MARK_SAVE, g_txtMarkSave},
      {IDC_MARK_RELOAD, g_txtMarkReload},
  });
}

void DLGMARK::LoadMarkIcons() {
  auto* icons = Ctl<QTreeWidget>(IDC_MARK_ICON_LIST);
  icons->clear();
  for (int n = 0; n < kMarkIconCount; ++n) {
    const QPixmap image = IconThumbnail(n, kRowIcon);
    if (image.isNull()) continue;  // a missing icon file gives no row
    // A row's text is its icon number. OnNMClickIconList reads it back from there, not from the
    // row's position.
    auto* item = new QTreeWidgetItem(icons, {QString::number(n)});
    item->setIcon(0, QIcon(image));
  }
  // Scrolls back to the top after a refill.
  if (icons->topLevelItemCount() > 0) icons->scrollToItem(icons->topLevelItem(0));
  icons->setFocus();
}

void DLGMARK::ShowIcon(int number) {
  Ctl<QLabel>(IDC_MARK_ICON_NUMBER)->setText(QString::number(number));
  const QPixmap image = IconThumbnail(number, kPreviewIcon);
  if (!image.isNull()) Ctl<QLabel>(IDC_MARK_PREVIEW)->setPixmap(image);
}

// The row's own number, not its position: with an icon file missing, positions and numbers part.
void DLGMARK::OnNMClickIconList() {
  const QList<QTreeWidgetItem*> selected = Ctl<QTreeWidget>(IDC_MARK_ICON_LIST)->selectedItems();
  if (selected.isEmpty()) return;
  ShowIcon(selected.first()->text(0).toInt());
}

void DLGMARK::AppendMarkRow(const MarkRow& row, const std::array<uint8_t, kMarkNameSize>& nameField) {
  auto* list = Ctl<QTreeWidget>(IDC_MARK_LIST);
  auto* item = new QTreeWidgetItem(list, {QString::fromStdString(row.icon), QString::fromStdString(row.latitude),
                                          QString::fromStdString(row.longitude), QString::fromStdString(row.altitude),
                                          QString::fromStdString(row.name)});
  // The name bytes go into the item as a QByteArray of exactly kMarkNameSize bytes. ListRecords
  // only uses a stored field of that size.
  item->setData(kNameColumn, kNameFieldRole,
                QByteArray(reinterpret_cast<const char*>(nameField.data()), static_cast<int>(nameField.size())));
  const QPixmap image = IconThumbnail(static_cast<int>(ParseInt(row.icon)), kRowIcon);
  if (!image.isNull()) item->setIcon(0, QIcon(image));
}

// Reads the rows back from the widget's texts in display order. This is what the map page and Save
// both see.
std::vector<MarkRow> DLGMARK::ListRows() const {
  const auto* list = Ctl<QTreeWidget>(IDC_MARK_LIST);
  std::vector<MarkRow> rows;
  rows.reserve(static_cast<size_t>(list->topLevelItemCount()));
  for (int i = 0; i < list->topLevelItemCount(); ++i) {
    const QTreeWidgetItem* item = list->topLevelItem(i);
    rows.push_back({item->text(0).toStdString(), item->text(1).toStdString(), item->text(2).toStdString(),
                    item->text(3).toStdString(), item->text(4).toStdString()});
  }
  return rows;
}

std::vector<MarkRecord> DLGMARK::ListRecords() const {
  const std::vector<MarkRow> rows = ListRows();
  const auto* list = Ctl<QTreeWidget>(IDC_MARK_LIST);
  std::vector<MarkRecord> records;
  records.reserve(rows.size());
  for (size_t i = 0; i < rows.size(); ++i) {
    // Each record is made from the row's texts and its position i in the list.
    MarkRecord r = MarkRecordFromRow(rows[i], static_cast<int16_t>(i));
    // The name bytes the row stands for: its text is their decoding, which need not encode back
    // to them (0xE9 reads as the lead byte of a pair).
    const QByteArray field = list->topLevelItem(static_cast<int>(i))->data(kNameColumn, kNameFieldRole).toByteArray();
    // A row without a full stored field keeps the name that MarkRecordFromRow made from its text.
    if (field.size() == static_cast<int>(kMarkNameSize)) std::memcpy(r.name.data(), field.constData(), kMarkNameSize);
    records.push_back(r);
  }
  return records;
}

// The edits are reset to their defaults and the list is cleared before reading. A failed read
// therefore leaves an empty list and the default edits.
void DLGMARK::LoadMarks() {
  Ctl<QLineEdit>(IDC_MARK_LATITUDE)->setText("0.0");
  Ctl<QLineEdit>(IDC_MARK_LONGITUDE)->setText("0.0");
  Ctl<QLineEdit>(IDC_MARK_ALTITUDE)->setText("0");
  Ctl<QLineEdit>(IDC_MARK_NAME)->setText("NULL");
  auto* list = Ctl<QTreeWidget>(IDC_MARK_LIST);
  list->clear();
  std::vector<MarkRecord> records;
  UnusableFile unusable;
  const MarkReadResult read = ReadMarkFile(records, &unusable);
  if (read != MarkReadResult::Ok) {
    // The details of an unusable file take precedence over the general read message.
    ShowMessage(this, unusable ? MarkUnusableMessage(unusable) : MarkReadMessage(read), kMarkErrorCaption,
                MsgIcon::Error);
    return;
  }
  // Each row keeps the bytes read from the file, not a re-encoding of the decoded text.
  for (const MarkRecord& r : records) AppendMarkRow(MarkRowFromRecord(r), r.name);
  if (list->topLevelItemCount() > 0) list->scrollToItem(list->topLevelItem(0));
  list->setFocus();
}

void DLGMARK::OnBnClickedAddMark() {
  // The icon comes from the number label, set by a click, a double-click or a drag report, and not
  // from the icon list's selection.
  MarkRow row{Ctl<QLabel>(IDC_MARK_ICON_NUMBER)->text().toStdString(), Text(Ctl<QLineEdit>(IDC_MARK_LATITUDE)),
              Text(Ctl<QLineEdit>(IDC_MARK_LONGITUDE)), Text(Ctl<QLineEdit>(IDC_MARK_ALTITUDE)),
              Text(Ctl<QLineEdit>(IDC_MARK_NAME))};
  bool altitudeClamped = false;
  // Each failure resets only the field at fault and adds nothing. On Ok, CheckNewMark may have
  // changed row.altitude and set altitudeClamped.
  switch (CheckNewMark(row, altitudeClamped)) {
    case NewMarkCheck::NameNotHeld:
      ShowMessage(this, MarkNameNotHeldText(row.name), "ERROR", MsgIcon::Error);
      Ctl<QLineEdit>(IDC_MARK_NAME)->clear();
      return;
    case NewMarkCheck::NameTooLong:
      ShowMessage(this, kMarkNameTooLongText, "ERROR", MsgIcon::Error);
      Ctl<QLineEdit>(IDC_MARK_NAME)->clear();
      return;
    case NewMarkCheck::LatitudeOutOfRange:
      ShowMessage(this, kMarkLatitudeRangeText, "ERROR", MsgIcon::Error);
      Ctl<QLineEdit>(IDC_MARK_LATITUDE)->setText("0.0");
      return;
    case NewMarkCheck::LongitudeOutOfRange:
      ShowMessage(this, kMarkLongitudeRangeText, "ERROR", MsgIcon::Error);
      Ctl<QLineEdit>(IDC_MARK_LONGITUDE)->setText("0.0");
      return;
    case NewMarkCheck::AltitudeNotANumber:
      ShowMessage(this, kMarkAltitudeNumberText, "ERROR", MsgIcon::Error);
      Ctl<QLineEdit>(IDC_MARK_ALTITUDE)->setText("0");
      return;
    case NewMarkCheck::Ok:
      break;
  }
  // Shows the clamped altitude, so the edit matches the row about to be added.
  if (altitudeClamped) Ctl<QLineEdit>(IDC_MARK_ALTITUDE)->setText(QString::fromStdString(row.altitude));
  // The list shows the name as the device will hold it, so a save and reload change nothing.
  const std::array<uint8_t, kMarkNameSize> nameField = EncodeMarkName(row.name);
  row.name = DecodeMarkName(nameField.data());
  AppendMarkRow(row, nameField);
  auto* list = Ctl<QTreeWidget>(IDC_MARK_LIST);
  // The new row is always the last one. Scrolling to it keeps it in view.
  list->scrollToItem(list->topLevelItem(list->topLevelItemCount() - 1));
  list->setFocus();
  // Centres the map on the new mark at close zoom.
  ShowMarksOnMap(ParseDouble(row.latitude), ParseDouble(row.longitude), 14);
}

void DLGMARK::OnBnClickedSaveMarks() {
  UnusableFile unusable;
  // The rows are written in list order. The outcome is reported in a message either way.
  const MarkWriteResult written = WriteMarkFile(ListRecords(), &unusable);
  if (written == MarkWriteResult::Ok)
    ShowMessage(this, MarkWriteMessage(written), kMarkSavedCaption, MsgIcon::None);
  else
    ShowMessage(this, unusable ? MarkUnusableMessage(unusable) : MarkWriteMessage(written), kMarkErrorCaption,
                MsgIcon::Error);
}

void DLGMARK::OnBnClickedReloadMarks() {
  // Any unsaved adds, deletes or drags in the list are discarded by the reload.
  LoadMarks();
  ShowMarksOnMap(0, 0, 1);
}

void DLGMARK::OnNMDblclkMarkList() {
  // Only the first selected row is copied into the edits. Nothing is copied when no row is
  // selected.
  const QList<QTreeWidgetItem*> selected = Ctl<QTreeWidget>(IDC_MARK_LIST)->selectedItems();
  if (selected.isEmpty()) return;
  const QTreeWidgetItem* item = selected.first();
  Ctl<QLineEdit>(IDC_MARK_LATITUDE)->setText(item->text(1));
  Ctl<QLineEdit>(IDC_MARK_LONGITUDE)->setText(item->text(2));
  Ctl<QLineEdit>(IDC_MARK_ALTITUDE)->setText(item->text(3));
  Ctl<QLineEdit>(IDC_MARK_NAME)->setText(item->text(4));
  Ctl<QLabel>(IDC_MARK_ICON_NUMBER)->setText(item->text(0));
  // The number label changes even when the icon file does not load. In that case the preview keeps
  // its old picture.
  const QPixmap image = IconThumbnail(item->text(0).toInt(), kPreviewIcon);
  if (!image.isNull()) Ctl<QLabel>(IDC_MARK_PREVIEW)->setPixmap(image);
  ShowMarksOnMap(ParseDouble(item->text(1).toStdString()), ParseDouble(item->text(2).toStdString()), 14);
}

void DLGMARK::OnLvnKeydownMarkList(int key) {
  auto* list = Ctl<QTreeWidget>(IDC_MARK_LIST);
  // From the bottom up, so each index stays valid: the selected rows go, once each, in one pass.
  if (key == Qt::Key_Delete)
    for (int i = list->topLevelItemCount() - 1; i >= 0; --i)
      if (list->topLevelItem(i)->isSelected()) delete list->takeTopLevelItem(i);
  // Runs for every key, not only Delete, so the map always matches the list.
  ShowMarksOnMap(0, 0, 1);
}

void DLGMARK::ShowMarksOnMap(double latitude, double longitude, int zoom) {
  const std::string iconFolder = ResolveDevicePath(g_szStartDir, {g_strDeviceDir, "SYS", "ICON"});
  // The page data is built from the current rows and the device's SYS/ICON folder.
  const std::string data = MarkPageData(ListRows(), iconFolder);
  // The page and its data file take their names together, the data file first, so a failure of
  // either leaves the earlier pair as it was.
  StagedFiles staged;
  // Stage gives a temporary path for the final name. An empty path counts as a failure before
  // anything is written.
  const std::string xmlTemp = staged.Stage(g_strOutputDir + kMarkDataName);
  OutputFile xml;
  if (xmlTemp.empty() || !xml.Open(xmlTemp, OutputFile::Binary)) {
    ShowMessage(this, "Show Mark on the Map failed!(1)", "ERROR", MsgIcon::Error);
    return;
  }
  xml.WriteBytes(data.data(), data.size());
  // Returns before the page is staged, so nothing is committed.
  if (!xml.Close()) {
    ShowMessage(this, "Show Mark on the Map failed!(1)", "ERROR", MsgIcon::Error);
    return;
  }
  const std::string page = g_strOutputDir + kMarkPageName;
  const std::string pageTemp = staged.Stage(page);
  CMapFileWriter writer;
  if (pageTemp.empty() || !writer.Open(pageTemp)) {
    ShowMessage(this, "Show Mark on the Map failed!(2)", "ERROR", MsgIcon::Error);
    return;
  }
  // The page gets the same data as the data file, along with the centre and zoom.
  writer.WriteMarkPage(zoom, latitude, longitude, data);
  // Commit runs only after both files are closed without error.
  if (!writer.Close() || !staged.Commit()) {
    ShowMessage(this, "Show Mark on the Map failed!(2)", "ERROR", MsgIcon::Error);
    return;
  }
  // This is cleared before navigating, so page changes during the load are not read as drag
  // reports until DocumentComplete sets it again.
  m_pageLoaded = false;
  Ctl<BrowserView>(IDC_MARK_BROWSER)->Navigate(QString::fromStdString(page));
}

void DLGMARK::OnDocumentCompleteBrowser() {
  m_pageLoaded = true;
}

void DLGMARK::OnStatusTextChangeBrowser() {
  if (!m_pageLoaded) return;
  // The body text arrives later through the callback. The flag is checked again there, because a
  // newer ShowMarksOnMap may have started a load in the meantime.
  Ctl<BrowserView>(IDC_MARK_BROWSER)->GetBodyText([this](const QString& text) {
    if (m_pageLoaded) ApplyDragReport(text);
  });
}

void DLGMARK::ApplyDragReport(const QString& pageText) {
  const auto report = ParseMarkDragReport(pageText.toStdString());
  if (!report) return;  // nothing of a malformed or out-of-range report is used
  const QPixmap image = IconThumbnail(report->icon, kPreviewIcon);
  if (!image.isNull()) Ctl<QLabel>(IDC_MARK_PREVIEW)->setPixmap(image);
  Ctl<QLineEdit>(IDC_MARK_LATITUDE)->setText(QString::fromStdString(report->latitude));
  Ctl<QLineEdit>(IDC_MARK_LONGITUDE)->setText(QString::fromStdString(report->longitude));
  Ctl<QLineEdit>(IDC_MARK_NAME)->setText(QString::fromStdString(report->name));
  Ctl<QLabel>(IDC_MARK_ICON_NUMBER)->setText(QString::number(report->icon));
  auto* list = Ctl<QTreeWidget>(IDC_MARK_LIST);
  // A report for row n updates the edits whether or not row n exists.
  if (report->row >= list->topLevelItemCount()) return;  // no such row: only the edits change
  QTreeWidgetItem* item = list->topLevelItem(report->row);
  // Only the row's latitude and longitude change. Its icon, altitude and name stay as they were.
  item->setText(1, QString::fromStdString(report->latitude));
  item->setText(2, QString::fromStdString(report->longitude));
}

bool DLGMARK::eventFilter(QObject* watched, QEvent* event) {
  if (watched == Ctl(IDC_MARK_LIST) && event->type() == QEvent::KeyPress) {
    // Every key redraws the map, Enter and Esc too (the window below keeps them from closing it);
    // keys other than Delete go on to the list as usual (the map does not depend on the selection).
    const int key = static_cast<QKeyEvent*>(event)->key();
    OnLvnKeydownMarkList(key);
    // Delete is consumed so the list does not handle it too. Other keys go on to the list after
    // the map redraw.
    if (key == Qt::Key_Delete) return true;
  }
  return ToolWindow::eventFilter(watched, event);
}
