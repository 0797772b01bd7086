/*
 * Adds menu entries, with null text as a separator, and runs a popup modally, deleting it
 * afterwards.
 */
#include "app/base/PopupMenu.h"

#include <QAction>
#include <QMenu>
#include <memory>

namespace popup_detail {

void AddEntry(QMenu& menu, int id, const char* text) {
  if (!text) {
    menu.addSeparator();
    return;
  }
  menu.addAction(QString::fromUtf8(text))->setData(id);
}

QMenu* NewMenu(QWidget* parent) {
  return new QMenu(parent);
}

int ExecAndDelete(QMenu* menu, const QPoint& globalPos) {
  const std::unique_ptr<QMenu> owned(menu);
  const QAction* chosen = owned->exec(globalPos);
  // No action chosen gives 0, the same value as "none".
  return chosen ? chosen->data().toInt() : 0;
}

}  // namespace popup_detail
