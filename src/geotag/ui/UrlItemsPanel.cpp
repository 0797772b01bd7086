/*
 * Runs the URL list of the geotagging window: adding a checked link as a row, removing rows,
 * editing a row's description, geotagging a row from the typed coordinates, and previewing its
 * position on the map. As with the position picker, a panel is built for each event over the
 * window's list, link field and type box, each possibly null, and it stores nothing itself. The
 * list's cells are the only store: Rows reads every column back into UrlRow values, the inverse of
 * SetRow. One popup table maps each menu id to its handler, and the key handler reaches the same
 * handlers.
 */
#include "geotag/ui/UrlItemsPanel.h"

#include <QComboBox>
#include <QCursor>
#include <QLineEdit>
#include <QTreeWidget>

#include "app/base/KrvDialog.h"
#include "app/base/PopupMenu.h"
#include "app/base/SmallDialogs.h"
#include "geotag/ui/GEODlg.h"
#include "geotag/ui/PositionPicker.h"
#include "platform/Notifier.h"

namespace {

constexpr char kSelectUrlFirst[] = "Please select one URL item first.";

QString Q(const std::string& s) {
  return QString::fromStdString(s);
}

}  // namespace

UrlItemsPanel::UrlItemsPanel(KrvDialog& dlg)
    : m_dlg(dlg),
      m_list(dlg.Ctl<QTreeWidget>(IDC_GEO_URL_LIST)),
      m_link(dlg.Ctl<QLineEdit>(IDC_GEO_URL_LINK)),
      m_type(dlg.Ctl<QComboBox>(IDC_GEO_URL_TYPE)) {}

// A linear scan from the top returns -1 when the list is missing or nothing is selected; with
// several rows selected, only the topmost one counts.
int UrlItemsPanel::FirstSelectedRow() const {
  if (!m_list) return -1;
  for (int i = 0; i < m_list->topLevelItemCount(); ++i)
    if (m_list->topLevelItem(i)->isSelected()) return i;
  return -1;
}

// Writes columns 0 up to kColumnCount - 1 in order, the same range that Rows reads back.
void UrlItemsPanel::SetRow(QTreeWidgetItem* item, const UrlRow& row) const {
  for (int column = 0; column < UrlRow::kColumnCount; ++column) item->setText(column, Q(row.Cell(column)));
}

std::vector<UrlRow> UrlItemsPanel::Rows() const {
  std::vector<UrlRow> rows;
  if (!m_list) return rows;
  rows.reserve(static_cast<size_t>(m_list->topLevelItemCount()));
  for (int i = 0; i < m_list->topLevelItemCount(); ++i) {
    const QTreeWidgetItem* item = m_list->topLevelItem(i);
    UrlRow& row = rows.emplace_back();
    for (int column = 0; column < UrlRow::kColumnCount; ++column) row.Cell(column) = item->text(column).toStdString();
  }
  return rows;
}

// Type box index 1 means video; any other index, or a missing box, means a JPEG picture. An empty
// link is ignored without a message. An invalid link stays in the field so it can be corrected,
// and only an accepted link clears the field.
void UrlItemsPanel::OnBnClickedAddUrl() {
  if (!m_link || !m_list) return;
  const std::string link = m_link->text().toStdString();
  const UrlLinkType type = m_type && m_type->currentIndex() == 1 ? UrlLinkType::Video : UrlLinkType::JpegPicture;
  switch (CheckUrlLink(link, type)) {
    case UrlLinkCheck::Empty:
      return;
    case UrlLinkCheck::Invalid:
      ShowMessage(&m_dlg, InvalidUrlLinkText(link), "Error", MsgIcon::Error);
      return;
    case UrlLinkCheck::Ok:
      break;
  }
  // The item is created with the list as its parent, so the list owns it and appends it at the
  // bottom.
  auto* item = new QTreeWidgetItem(m_list);
  SetRow(item, MakeUrlRow(link, type));
  m_link->clear();
}

void UrlItemsPanel::OnCommandCancelSelectedUrl() {
  if (!m_list || m_list->topLevelItemCount() == 0) return;
  bool removed = false;
  // From the bottom up, so each index stays valid: the same rows go as with a rescan from the top.
  for (int i = m_list->topLevelItemCount() - 1; i >= 0; --i) {
    if (!m_list->topLevelItem(i)->isSelected()) continue;
    // takeTopLevelItem only detaches the item from the list; the delete frees it.
    delete m_list->takeTopLevelItem(i);
    removed = true;
  }
  // The note appears only when no row was selected; for example, three selected rows are removed
  // without any message.
  if (!removed) ShowMessage(&m_dlg, kSelectUrlFirst, "NOTE", MsgIcon::Warning);
}

void UrlItemsPanel::OnCommandCancelAllUrls() {
  if (m_list && m_list->topLevelItemCount() > 0) m_list->clear();
}

// Only the first selected row is edited. The dialog starts from that row's current description,
// and a cancelled dialog leaves the cell unchanged.
void UrlItemsPanel::OnCommandUrlDescription() {
  if (!m_list || m_list->topLevelItemCount() == 0) return;
  const int row = FirstSelectedRow();
  if (row < 0) {
    ShowMessage(&m_dlg, kSelectUrlFirst, "NOTE", MsgIcon::Warning);
    return;
  }
  QTreeWidgetItem* item = m_list->topLevelItem(row);
  DLGDESC desc(&m_dlg);
  desc.m_strDescription = item->text(UrlRow::kDescription);
  if (desc.DoModal() == QDialog::Accepted) item->setText(UrlRow::kDescription, desc.m_strDescription);
}

// The typed coordinates are checked before the list, so a bad field is reported even when there
// are no rows. The latitude cell gets S or N and the longitude cell W or E from the hemisphere
// boxes, and the geotag cell is set to Y.
void UrlItemsPanel::OnCommandManualGeotagUrl() {
  PositionPicker picker(m_dlg);
  TypedCoordinates at;
  if (!picker.ReadTypedPosition(at)) return;
  if (!m_list || m_list->topLevelItemCount() == 0) return;
  const int row = FirstSelectedRow();
  if (row < 0) {
    ShowMessage(&m_dlg, "Please select one URL item first!.\n", "NOTE", MsgIcon::Error);
    return;
  }
  QTreeWidgetItem* item = m_list->topLevelItem(row);
  item->setText(UrlRow::kLatitude, Q(PositionCell(at.latitude, picker.South() ? 'S' : 'N')));
  item->setText(UrlRow::kLongitude, Q(PositionCell(at.longitude, picker.West() ? 'W' : 'E')));
  item->setText(UrlRow::kGeoTag, QStringLiteral("Y"));
  picker.SetCurrentItem(Q(UrlItemLabel(row)));
}

// The cells are read only when a row is selected; PreviewCommand then deals with the empty list
// and the missing selection.
void UrlItemsPanel::OnCommandPreviewUrlPosition() {
  const int count = m_list ? m_list->topLevelItemCount() : 0;
  const int row = FirstSelectedRow();
  PreviewCells cells;
  if (row >= 0) {
    const QTreeWidgetItem* item = m_list->topLevelItem(row);
    cells.latitude = item->text(UrlRow::kLatitude).toStdString();
    cells.longitude = item->text(UrlRow::kLongitude).toStdString();
    cells.label = Q(UrlItemLabel(row));
  }
  PositionPicker(m_dlg).PreviewCommand(false, count, row >= 0 ? &cells : nullptr);
}

namespace {

// The shapefile command is the window's own (it writes every geotagged URL): no handler here.
const PopupCommand<UrlItemsPanel> kUrlPopup[] = {
    {ID_URL_CANCEL_SELECTED, "Cancel Selected URL Item ", &UrlItemsPanel::OnCommandCancelSelectedUrl},
    {ID_URL_CANCEL_ALL, "Cancel All URL Items ", &UrlItemsPanel::OnCommandCancelAllUrls},
    kPopupSeparator,
    {ID_URL_PREVIEW, "Pre-view/Check URL Position", &UrlItemsPanel::OnCommandPreviewUrlPosition},
    kPopupSeparator,
    {ID_URL_DESCRIPTION, "Add/Change URL Description ", &UrlItemsPanel::OnCommandUrlDescription},
    kPopupSeparator,
    {ID_URL_MANUAL_POSITION, "Manual Geotaging (URL)", &UrlItemsPanel::OnCommandManualGeotagUrl},
    kPopupSeparator,
    {ID_URL_SHAPEFILE, "Make Shapefile (All Geotagging URL)", nullptr},
};

}  // namespace

// The menu is built from the same table as the right-click choice and RunCommand, so ids, labels
// and handlers stay together in one place.
void UrlItemsPanel::FillUrlMenu(QMenu& menu) {
  AddPopupEntries(menu, kUrlPopup);
}

// Only picks the entry. The window runs the returned id through OnCommand and treats zero as no
// choice.
int UrlItemsPanel::OnNMRclickUrlList() {
  return ChoosePopupEntry(kUrlPopup, &m_dlg, QCursor::pos());
}

// Dispatches the id through the shared table; the shapefile entry has no handler in this table.
bool UrlItemsPanel::RunCommand(int command) {
  return RunPopupCommand(kUrlPopup, *this, command);
}

// Delete acts whatever the modifiers; the letter keys need Control. The result tells the caller
// whether the key was used.
bool UrlItemsPanel::OnLvnKeydownUrlList(int key, Qt::KeyboardModifiers modifiers) {
  if (key == Qt::Key_Delete) {
    OnCommandCancelSelectedUrl();
    return true;
  }
  if (!(modifiers & Qt::ControlModifier)) return false;
  switch (key) {
    case Qt::Key_A:
      OnCommandUrlDescription();
      return true;
    case Qt::Key_P:
      OnCommandPreviewUrlPosition();
      return true;
    case Qt::Key_M:
      OnCommandManualGeotagUrl();
      return true;
    default:
      return false;
  }
}
