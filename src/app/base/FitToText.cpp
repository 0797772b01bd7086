/*
 * Makes fields and tree columns grow to fit their content, using change signals and a font-change
 * event filter. KeepTextWhole re-fits the field on every text change. KeepColumnsWhole widens
 * columns when titles, columns, rows or data change, and redoes every column on a font change.
 * Columns named through KeepColumnToTitle are kept in a dynamic property on the view and are not
 * widened for their cells. Widen only ever grows a column.
 */
#include "app/base/FitToText.h"

#include <QAbstractItemModel>
#include <QEvent>
#include <QHeaderView>
#include <QLineEdit>
#include <QList>
#include <QStyle>
#include <QTreeView>
#include <QVariant>
#include <algorithm>

namespace {

// A cell widens its column up to this; a longer link or folder stays cut rather than push every
// other column out of sight.
constexpr int kMaxCellWidth = 480;

void FitEdit(QLineEdit* edit) {
  const int frame = edit->hasFrame() ? 2 * edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, edit) : 0;
  const QMargins m = edit->textMargins();
  // QLineEdit keeps 2 px of room either side of its text inside the frame.
  const int need = edit->fontMetrics().horizontalAdvance(edit->text()) + frame + m.left() + m.right() + 4 + 2;
  // An empty text drops the minimum to 0. A text 100 px wide with a frame width of 1 and no
  // margins needs 100 + 2 + 0 + 4 + 2 = 108.
  edit->setMinimumWidth(edit->text().isEmpty() ? 0 : need);
}

// The columns of a view that widen to their titles only (KeepColumnToTitle), as a property of it.
constexpr char kTitleOnlyColumns[] = "krvTitleOnlyColumns";

bool WidensToTitleOnly(const QTreeView* view, int column) {
  // If the property was never set, the list is empty and every column widens to its cells.
  return view->property(kTitleOnlyColumns).value<QList<int>>().contains(column);
}

void Widen(QTreeView* view, int column, int need) {
  if (need > view->columnWidth(column)) view->setColumnWidth(column, need);
}

void WidenToTitles(QTreeView* view) {
  QAbstractItemModel* model = view->model();
  for (int c = 0, n = model->columnCount(); c < n; ++c) Widen(view, c, view->header()->sectionSizeHint(c));
}

void WidenToCells(QTreeView* view, const QModelIndex& parent, int firstRow, int lastRow, int firstColumn,
                  int lastColumn) {
  QAbstractItemModel* model = view->model();
  for (int c = firstColumn; c <= lastColumn; ++c) {
    // Such a column still widens to its title in WidenToTitles.
    if (WidensToTitleOnly(view, c)) continue;
    int need = 0;
    for (int r = firstRow; r <= lastRow; ++r) {
      const QModelIndex index = model->index(r, c, parent);
      if (index.isValid()) need = std::max(need, view->sizeHintForIndex(index).width());
    }
    // Makes room for the indentation of the first column when the root is decorated.
    if (c == 0 && view->rootIsDecorated()) need += view->indentation();
    // A cell needing 600 px asks for only 480; a column already wider than that keeps its width.
    Widen(view, c, std::min(need, kMaxCellWidth));
  }
}

void WidenToAll(QTreeView* view) {
  WidenToTitles(view);
  QAbstractItemModel* model = view->model();
  // With no rows, only the titles count.
  if (model->rowCount() > 0) WidenToCells(view, {}, 0, model->rowCount() - 1, 0, model->columnCount() - 1);
}

// Refits its target when the target's font changes (a language switch changes the font family).
class FontWatch : public QObject {
 public:
  // Parented to its target, so the watch and its filter go when the target is deleted.
  FontWatch(QObject* target, void (*refit)(QObject*)) : QObject(target), m_refit(refit) {
    target->installEventFilter(this);
  }
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::FontChange) m_refit(watched);
    // Returns false so the font change still reaches the target itself.
    return false;
  }

 private:
  void (*m_refit)(QObject*);
};

}  // namespace

void KeepTextWhole(QLineEdit* edit) {
  QObject::connect(edit, &QLineEdit::textChanged, edit, [edit] { FitEdit(edit); });
  new FontWatch(edit, [](QObject* o) { FitEdit(static_cast<QLineEdit*>(o)); });
  FitEdit(edit);
}

void KeepColumnsWhole(QTreeView* view) {
  QAbstractItemModel* model = view->model();
  QObject::connect(model, &QAbstractItemModel::headerDataChanged, view, [view] { WidenToTitles(view); });
  QObject::connect(model, &QAbstractItemModel::columnsInserted, view, [view] { WidenToTitles(view); });
  QObject::connect(model, &QAbstractItemModel::rowsInserted, view,
                   [view](const QModelIndex& parent, int first, int last) {
                     // Measures the inserted rows across every column.
                     WidenToCells(view, parent, first, last, 0, view->model()->columnCount() - 1);
                   });
  QObject::connect(model, &QAbstractItemModel::dataChanged, view,
                   [view](const QModelIndex& topLeft, const QModelIndex& bottomRight) {
                     WidenToCells(view, topLeft.parent(), topLeft.row(), bottomRight.row(), topLeft.column(),
                                  bottomRight.column());
                   });
  new FontWatch(view, [](QObject* o) { WidenToAll(static_cast<QTreeView*>(o)); });
  WidenToAll(view);
}

void KeepColumnToTitle(QTreeView* view, int column) {
  QList<int> columns = view->property(kTitleOnlyColumns).value<QList<int>>();
  if (!columns.contains(column)) columns.append(column);
  // Affects only later widening; a width the column has already reached stays.
  view->setProperty(kTitleOnlyColumns, QVariant::fromValue(columns));
}
