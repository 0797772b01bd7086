// Fields and list columns that grow with what they show: titles and cells widen a column (a very
// long cell only up to a limit), nothing narrows one, and a read-only field is as wide as its text.
#include <gtest/gtest.h>

#include <QHeaderView>
#include <QLineEdit>
#include <QTreeWidget>

#include "app/base/FitToText.h"

namespace {

TEST(FitToText, ColumnsWidenToTitlesAndCellsButNeverNarrow) {
  const QString longCell = "https://example.com/" + QString(300, 'x') + ".jpg";
  struct Case {
    const char* what;
    QString title, cell;
    int setWidth;
    bool capped;  // the column stops at the limit, short of the cell
  };
  const Case cases[] = {
      {"title wider than the column", "A rather long column title", "", 20, false},
      {"cell wider than the column", "T", "25.0338698 N", 20, false},
      {"a very long link", "T", longCell, 20, true},
      {"a column the user made wide", "T", "short", 900, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QTreeWidget list;
    list.setRootIsDecorated(false);
    list.setColumnCount(2);
    KeepColumnsWhole(&list);
    list.setColumnWidth(0, c.setWidth);
    list.setHeaderLabels({c.title, "second"});
    if (!c.cell.isEmpty()) list.addTopLevelItem(new QTreeWidgetItem(QStringList{c.cell, "x"}));
    const int width = list.columnWidth(0);
    EXPECT_GE(width, list.header()->sectionSizeHint(0));
    EXPECT_GE(width, c.setWidth);
    if (!c.cell.isEmpty()) {
      const int cell = list.sizeHintForIndex(list.model()->index(0, 0)).width();
      if (c.capped) {
        EXPECT_LT(width, cell);
        EXPECT_LT(width, 600);
      } else {
        EXPECT_GE(width, cell);
      }
    }
    // A later, shorter cell leaves the column as it is.
    if (list.topLevelItemCount()) list.topLevelItem(0)->setText(0, "a");
    EXPECT_EQ(list.columnWidth(0), width);
  }
}

TEST(FitToText, AReadOnlyFieldIsAsWideAsItsText) {
  QLineEdit field;
  field.setReadOnly(true);
  KeepTextWhole(&field);
  EXPECT_EQ(field.minimumWidth(), 0);
  for (const char* text : {"450", "2013_04_02T18:02:13Z+08:00"}) {
    field.setText(text);
    EXPECT_GT(field.minimumWidth(), field.fontMetrics().horizontalAdvance(text)) << text;
  }
}

}  // namespace
