/*
 * A flat list built on a tree widget: rows are top-level items that never expand, and selection
 * takes whole rows. Photo rows are PhotoListItem objects that carry a PhotoRow, and
 * RefreshPhotoRow and SetShownImperial rebuild their cells from that row through PhotoCellText, in
 * the unit held in m_shownImperial. Pictures go into m_images, and a row takes its icon from there
 * by index when it is appended. Thumbnails are decoded from the file's bytes at their final size
 * and painted into a framed white box. The minimum height follows m_shownTextRows and is
 * recomputed when the font or style changes.
 */
#include "app/base/CPictureListCtrl.h"

#include <QBuffer>
#include <QByteArray>
#include <QFocusEvent>
#include <QHeaderView>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <algorithm>

#include "app/base/FitToText.h"
#include "app/base/UiTextQt.h"
#include "common/UiTextTools.h"
#include "platform/FileRead.h"

namespace {

// Tags photo rows so AsPhoto can tell them from items of any other type, which it answers with
// nullptr.
constexpr int kPhotoItemType = QTreeWidgetItem::UserType + 1;
constexpr size_t kMaxPictureBytes = size_t(1) << 30;  // as a photo's limit for tagging

class PhotoListItem : public QTreeWidgetItem {
 public:
  explicit PhotoListItem(const PhotoRow& row) : QTreeWidgetItem(kPhotoItemType), m_row(row) {}
  PhotoRow m_row;
};

// The static_cast is valid only because the type check passes just for items built by
// PhotoListItem's constructor.
PhotoListItem* AsPhoto(QTreeWidgetItem* item) {
  return item && item->type() == kPhotoItemType ? static_cast<PhotoListItem*>(item) : nullptr;
}

}  // namespace

CPictureListCtrl::CPictureListCtrl(QWidget* parent) : QTreeWidget(parent) {
  setRootIsDecorated(false);
  setItemsExpandable(false);
  setSelectionMode(QAbstractItemView::ExtendedSelection);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setAllColumnsShowFocus(true);
  setUniformRowHeights(false);
  header()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  header()->setStretchLastSection(false);
  // Hooks the model's signals now, so titles and rows set later still widen their columns.
  KeepColumnsWhole(this);
}

CPictureListCtrl::~CPictureListCtrl() = default;

void CPictureListCtrl::SetupPhotoColumns() {
  setColumnCount(kPhotoColumnCount);
  // kPhotoColumnWidths must hold kPhotoColumnCount entries.
  for (int i = 0; i < kPhotoColumnCount; ++i) setColumnWidth(i, kPhotoColumnWidths[i]);
  setIconSize(QSize(75, 75));
  // A long photo name is cut in its middle (whole in its tooltip), so the columns after it, the
  // GeoTag column with why a photo was not tagged among them, stay where they are.
  setTextElideMode(Qt::ElideMiddle);
  KeepColumnToTitle(this, PHOTO_COL_FILE_NAME);
}

namespace {

// The mark lists' look: a fitted last column, centred titles, one row height.
void MarkListLook(CPictureListCtrl& list, int cx, int cy) {
  list.setIconSize(QSize(cx, cy));
  list.setUniformRowHeights(true);
  list.setAllColumnsShowFocus(false);
  list.header()->setDefaultAlignment(Qt::AlignCenter);
  list.header()->setStretchLastSection(true);
}

}  // namespace

void CPictureListCtrl::SetupMarkColumns(int cx, int cy) {
  MarkListLook(*this, cx, cy);
  setColumnCount(5);
  // Widths first: the titles then widen a column they do not fit in.
  for (auto [column, width] : {std::pair{0, 90}, std::pair{1, 85}, std::pair{2, 90}, std::pair{3, 55}})
    setColumnWidth(column, width);
  setHeaderLabels({UiText(g_txtMarkColIcon), UiText(g_txtMarkColLatitude), UiText(g_txtMarkColLongitude),
                   UiText(g_txtMarkColAltitude), UiText(g_txtMarkColName)});
}

void CPictureListCtrl::SetupIconColumn(int cx, int cy) {
  MarkListLook(*this, cx, cy);
  setHeaderLabels({UiText(g_txtMarkColIcon)});
}

void CPictureListCtrl::SetShownTextRows(int rows) {
  m_shownTextRows = rows;
  // Makes the layout ask minimumSizeHint again with the new row count.
  updateGeometry();
}

int CPictureListCtrl::TextRowHeight() const {
  // What the item delegate asks of the style for a row of text in this font.
  QStyleOptionViewItem option;
  initViewItemOption(&option);
  option.features |= QStyleOptionViewItem::HasDisplay;
  // "Ag" has both a tall letter and a descender, so the measured height covers a full line of
  // text.
  option.text = QStringLiteral("Ag");
  return style()->sizeFromContents(QStyle::CT_ItemViewItem, &option, QSize(), this).height();
}

QSize CPictureListCtrl::minimumSizeHint() const {
  QSize hint = QTreeWidget::minimumSizeHint();
  // With no rows to keep, the base hint stands. Otherwise, with a frame of 1, a header of 24, 5
  // rows of 20 and a scroll bar of 16, the height is 2 + 24 + 100 + 16 = 142. The hint is only
  // raised to this height, never lowered.
  if (m_shownTextRows <= 0) return hint;
  const int height = 2 * frameWidth() + header()->sizeHint().height() + m_shownTextRows * TextRowHeight() +
                     horizontalScrollBar()->sizeHint().height();
  hint.setHeight(std::max(hint.height(), height));
  return hint;
}

void CPictureListCtrl::changeEvent(QEvent* event) {
  QTreeWidget::changeEvent(event);
  // Both of these change TextRowHeight, so the layout must ask for the size again.
  if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) updateGeometry();
}

void CPictureListCtrl::SetColumnTitles(const QStringList& titles) {
  // Grows the column count to fit the titles and never shrinks it.
  if (columnCount() < titles.size()) setColumnCount(static_cast<int>(titles.size()));
  setHeaderLabels(titles);
}

QPixmap CPictureListCtrl::MakeThumbnail(const QString& path) {
  return MakeSizedThumbnail(path, 75, 75);
}

QPixmap CPictureListCtrl::MakeSizedThumbnail(const QString& path, int width, int height) {
  const QImage box = MakeSizedThumbnailImage(path, width, height);
  return box.isNull() ? QPixmap() : QPixmap::fromImage(box);
}

QImage CPictureListCtrl::MakeThumbnailImage(const QString& path) {
  return MakeSizedThumbnailImage(path, 75, 75);
}

// A 400 x 300 picture in a 75 x 75 box gives r = 0.75 and 56.25 ≤ 75, so h = 56 and y = 9. A 300 x
// 400 picture gives r = 1.33 and 100 > 75, so w = 56 and x = 9. std::max keeps even an extreme
// strip at least one pixel wide.
QImage CPictureListCtrl::MakeSizedThumbnailImage(const QString& path, int boxWidth, int boxHeight) {
  if (boxWidth <= 0 || boxHeight <= 0) return {};
  // Read as every photo is: regular files only, without waiting, another user's link refused.
  std::string bytes;
  if (!ReadWholeFile(path.toStdString(), bytes, kMaxPictureBytes)) return {};
  // fromRawData does not copy, so bytes must outlive the buffer and the reader; all three end in
  // this scope.
  QByteArray data = QByteArray::fromRawData(bytes.data(), static_cast<qsizetype>(bytes.size()));
  QBuffer buffer(&data);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer);
  // Reads the size from the header only. An unknown format or a missing size makes this check
  // return a null image.
  const QSize size = reader.size();
  if (!size.isValid() || size.width() <= 0 || size.height() <= 0) return {};
  // The longer side fills the box, the shorter one is centred (for a square box: the rule of a
  // portrait or landscape picture in the 75 x 75 list box).
  const double r = static_cast<double>(size.height()) / size.width();
  int w = boxWidth, h = boxHeight, x = 0, y = 0;
  if (r * boxWidth > boxHeight) {
    w = std::max(1, static_cast<int>(boxHeight / r));
    x = (boxWidth - w) / 2;
  } else {
    h = std::max(1, static_cast<int>(r * boxWidth));
    y = (boxHeight - h) / 2;
  }
  // Must come before read() for the reader to decode at the reduced size.
  reader.setScaledSize(QSize(w, h));  // decoded at the small size
  const QImage picture = reader.read();
  if (picture.isNull()) return {};
  QImage box(boxWidth, boxHeight, QImage::Format_RGB32);
  box.fill(QColor(255, 255, 255));
  QPainter p(&box);
  p.setPen(QColor(192, 192, 192));
  // Drawn one pixel short of each edge, so the frame stays inside the box.
  p.drawRect(0, 0, boxWidth - 1, boxHeight - 1);
  p.drawImage(QRect(x, y, w, h), picture);
  p.end();
  return box;
}

int CPictureListCtrl::AddImage(const QPixmap& picture) {
  m_images.push_back(picture);
  // The index stays valid because DeleteRow and DeleteAllRows never touch m_images.
  return static_cast<int>(m_images.size()) - 1;
}

QString CPictureListCtrl::ItemText(int row, int column) const {
  const QTreeWidgetItem* item = topLevelItem(row);
  return item ? item->text(column) : QString();
}

std::vector<int> CPictureListCtrl::SelectedRows() const {
  std::vector<int> rows;
  // Scanning by top-level index gives the rows in top-to-bottom order.
  for (int i = 0, n = topLevelItemCount(); i < n; ++i)
    if (topLevelItem(i)->isSelected()) rows.push_back(i);
  return rows;
}

int CPictureListCtrl::FirstSelectedRow() const {
  for (int i = 0, n = topLevelItemCount(); i < n; ++i)
    if (topLevelItem(i)->isSelected()) return i;
  return -1;
}

void CPictureListCtrl::SelectOnly(int row) {
  clearSelection();
  if (QTreeWidgetItem* item = topLevelItem(row)) {
    item->setSelected(true);
    // NoUpdate moves the current item without changing the selection just made.
    setCurrentItem(item, 0, QItemSelectionModel::NoUpdate);
    scrollToItem(item);
  }
}

void CPictureListCtrl::DeleteRow(int row) {
  // takeTopLevelItem gives nullptr for a row out of range, and deleting nullptr does nothing.
  delete takeTopLevelItem(row);
}

void CPictureListCtrl::DeleteAllRows() {
  clear();
}

int CPictureListCtrl::AppendPhotoRow(const PhotoRow& row, int imageIndex) {
  auto* item = new PhotoListItem(row);
  for (int i = 0; i < kPhotoColumnCount; ++i) item->setTextAlignment(i, Qt::AlignLeft | Qt::AlignVCenter);
  // An index outside the image list leaves the row without an icon.
  if (imageIndex >= 0 && imageIndex < m_images.size()) item->setIcon(0, QIcon(m_images[imageIndex]));
  addTopLevelItem(item);
  const int index = topLevelItemCount() - 1;
  // The cells are filled after the item is added, because RefreshPhotoRow finds it by its row
  // index.
  RefreshPhotoRow(index);
  return index;
}

PhotoRow* CPictureListCtrl::Photo(int row) {
  PhotoListItem* item = AsPhoto(topLevelItem(row));
  return item ? &item->m_row : nullptr;
}

const PhotoRow* CPictureListCtrl::Photo(int row) const {
  const PhotoListItem* item = AsPhoto(topLevelItem(row));
  return item ? &item->m_row : nullptr;
}

void CPictureListCtrl::RefreshPhotoRow(int row) {
  PhotoListItem* item = AsPhoto(topLevelItem(row));
  if (!item) return;
  for (int c = 0; c < kPhotoColumnCount; ++c)
    item->setText(c, QString::fromStdString(PhotoCellText(item->m_row, c, m_shownImperial)));
  // The file name column elides in the middle, so the tooltip carries the whole name.
  item->setToolTip(PHOTO_COL_FILE_NAME, item->text(PHOTO_COL_FILE_NAME));
}

void CPictureListCtrl::SetShownImperial(bool imperial) {
  if (imperial == m_shownImperial) return;
  m_shownImperial = imperial;
  // Only the altitude cells depend on the unit, so no other column is remade.
  for (int i = 0, n = topLevelItemCount(); i < n; ++i)
    if (PhotoListItem* item = AsPhoto(topLevelItem(i)))
      item->setText(PHOTO_COL_ALTITUDE,
                    QString::fromStdString(PhotoCellText(item->m_row, PHOTO_COL_ALTITUDE, imperial)));
}

void CPictureListCtrl::focusInEvent(QFocusEvent* event) {
  QTreeWidget::focusInEvent(event);
  emit FocusIn();
}
