/*
 * Checks a laid-out window for captions that do not fit. CutCaptions walks the visible buttons,
 * labels, group boxes, tab bars, read-only fields, combo boxes, tree views and charts. For each
 * text it compares the pixels needed, from font metrics and the style's margins, with the room the
 * widget has, and adds one readable line per cut text. An empty result means every caption fits.
 * MaybeSaveShot saves an image of the window for inspection when KRV_SHOT_DIR is set.
 */
#include "support/ui/CaptionFit.h"

#include <QAbstractAxis>
#include <QAbstractButton>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QStyleOptionGroupBox>
#include <QTabBar>
#include <QToolButton>
#include <QTreeWidget>
#include <algorithm>
#include <cstdlib>

namespace krvui {

namespace {

std::string Name(const QWidget* w) {
  const QString name = w->objectName();
  // Falls back to the class name when the widget has no object name.
  return (name.isEmpty() ? QString(w->metaObject()->className()) : name).toStdString();
}

// Shown in `window` itself, not in a window of its own that it owns.
bool Shown(const QWidget* w, const QWidget* window) {
  // isVisible also needs every ancestor shown. A zero-sized widget is skipped because nothing of
  // it is on screen.
  return w->window() == window && w->isVisible() && w->width() > 0 && w->height() > 0;
}

}  // namespace

std::vector<std::string> CutCaptions(QWidget* window) {
  std::vector<std::string> cut;
  const auto note = [&](const QWidget* w, const QString& text, int need, int room) {
    // A line is kept only when the text needs more than its room, for example "save \"Save\" needs
    // 80 px, has 72".
    if (need > room)
      cut.push_back(Name(w) + " \"" + text.toStdString() + "\" needs " + std::to_string(need) + " px, has " +
                    std::to_string(room));
  };
  for (QAbstractButton* b : window->findChildren<QAbstractButton*>()) {
    // Tool buttons are skipped.
    if (!Shown(b, window) || b->text().isEmpty() || qobject_cast<QToolButton*>(b)) continue;
    note(b, b->text(), b->sizeHint().width(), b->width());  // the caption with the style's margins
  }
  for (QLabel* l : window->findChildren<QLabel*>()) {
    if (!Shown(l, window) || l->text().isEmpty()) continue;
    const QRect room = l->contentsRect();
    if (l->wordWrap()) {
      // A wrapped label is measured by height: the height its text needs at the room's width
      // against the room's height.
      const int need = l->heightForWidth(room.width());
      if (need > room.height()) cut.push_back(Name(l) + " \"" + l->text().toStdString() + "\" is cut below");
      continue;
    }
    // Each line of an unwrapped label is measured on its own against the contents width.
    for (const QString& line : l->text().split('\n'))
      note(l, line, l->fontMetrics().horizontalAdvance(line), room.width());
  }
  for (QGroupBox* g : window->findChildren<QGroupBox*>()) {
    if (!Shown(g, window) || g->title().isEmpty()) continue;
    QStyleOptionGroupBox option;
    option.initFrom(g);
    option.text = g->title();
    option.subControls = QStyle::SC_GroupBoxLabel;
    const QRect label = g->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, g);
    // The style sizes the label to its text; what counts is whether the box holds it.
    note(g, g->title(), label.x() + g->fontMetrics().horizontalAdvance(g->title()), g->width());
  }
  for (QTabBar* bar : window->findChildren<QTabBar*>()) {
    if (!Shown(bar, window)) continue;
    for (const QToolButton* arrow : bar->findChildren<QToolButton*>())
      if (arrow->isVisible()) cut.push_back(Name(bar) + " scrolls: not all tabs fit");
    const int space = bar->style()->pixelMetric(QStyle::PM_TabBarTabHSpace, nullptr, bar);
    for (int i = 0; i < bar->count(); ++i) {
      // A tab needs its text width plus the style's horizontal tab space.
      note(bar, bar->tabText(i), bar->fontMetrics().horizontalAdvance(bar->tabText(i)) + space,
           bar->tabRect(i).width());
      // Whole only inside what shows it: its bar, and every widget around the bar up to the window.
      int room = bar->width();
      // The room is narrowed to the gap between the bar's left edge and each ancestor's right
      // edge, in window coordinates. For a bar at x 10 inside a parent whose right edge is at 300,
      // the room is 290, so a tab ending at 310 is reported.
      for (const QWidget* w = bar; w != window && w->parentWidget(); w = w->parentWidget())
        room = std::min(room, w->parentWidget()->mapTo(window, QPoint(w->parentWidget()->width(), 0)).x() -
                                  bar->mapTo(window, QPoint(0, 0)).x());
      note(bar, bar->tabText(i) + " (right edge)", bar->tabRect(i).right() + 1, room);
    }
  }
  for (QLineEdit* e : window->findChildren<QLineEdit*>()) {
    // Fields the program fills for the user to read; what a user types may scroll.
    if (!Shown(e, window) || e->text().isEmpty() || (!e->isReadOnly() && e->isEnabled())) continue;
    // The frame width is counted on both sides.
    const int frame = e->hasFrame() ? 2 * e->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, e) : 0;
    const QMargins m = e->textMargins();
    // QLineEdit keeps 2 px each side of the text inside its frame.
    note(e, e->text(), e->fontMetrics().horizontalAdvance(e->text()) + frame + m.left() + m.right() + 4, e->width());
  }
  for (QComboBox* c : window->findChildren<QComboBox*>()) {
    if (!Shown(c, window)) continue;
    QStyleOptionComboBox option;
    option.initFrom(c);
    option.editable = c->isEditable();
    option.subControls = QStyle::SC_ComboBoxEditField;
    const QRect field = c->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, c);
    // Every item is measured, not only the current one, because any of them can be shown in the
    // field.
    for (int i = 0; i < c->count(); ++i)
      note(c, c->itemText(i), c->fontMetrics().horizontalAdvance(c->itemText(i)), field.width());
  }
  for (QTreeView* t : window->findChildren<QTreeView*>()) {
    if (!Shown(t, window)) continue;
    QHeaderView* header = t->header();
    // A view without a model has no columns to check.
    const int columns = t->model() ? t->model()->columnCount() : 0;
    for (int c = 0; c < columns; ++c) {
      if (t->isColumnHidden(c)) continue;
      const QString title = t->model()->headerData(c, Qt::Horizontal).toString();
      // sizeHintForColumn measures the rows the view has laid out (all of them for short lists).
      note(t, title,
           std::max(header->sectionSizeHint(c), static_cast<const QAbstractItemView*>(t)->sizeHintForColumn(c)),
           t->columnWidth(c));
    }
  }
  for (QChartView* v : window->findChildren<QChartView*>()) {
    if (!Shown(v, window) || !v->chart()) continue;
    for (const QAbstractAxis* axis : v->chart()->axes())
      if (axis->labelsTruncated())
        cut.push_back(Name(v) + " \"" + v->chart()->title().toStdString() + "\" cuts its axis labels");
  }
  return cut;
}

void MaybeSaveShot(QWidget* window, const QString& name) {
  // The image is saved as `name`.png in the given folder, and only when the variable is set.
  if (const char* dir = std::getenv("KRV_SHOT_DIR")) window->grab().save(QString::fromUtf8(dir) + "/" + name + ".png");
}

}  // namespace krvui
