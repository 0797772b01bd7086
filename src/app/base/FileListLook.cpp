/*
 * Sets one fixed font and blue text on the list and returns that font. The palette is copied from
 * the widget first, so its other colours stay.
 */
#include "app/base/FileListLook.h"

#include <QColor>
#include <QPalette>
#include <QWidget>

QFont SetFileListLook(QWidget* list, bool underline) {
  QFont font("Arial");
  font.setPixelSize(14);
  font.setUnderline(underline);
  list->setFont(font);
  QPalette pal = list->palette();
  pal.setColor(QPalette::Text, QColor(0, 0, 255));
  list->setPalette(pal);
  return font;
}
