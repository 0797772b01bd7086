// The Reference Zone combo on its own: a zone typed with the blanks a pasted text brings (a
// no-break space, a thin space) is still a number, so the keys step from its value and the end of
// the typing chooses its entry, as for the same text without them.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include "app/ZoneCombo.h"
#include "support/ui/UiTestSupport.h"
#include "support/ui/UserInput.h"

using namespace krvui;

namespace {

TEST(ZoneCombo, TypedZoneWithUnicodeBlanksStepsAndChoosesByItsValue) {
  const QString nbsp(QChar(0x00A0)), thin(QChar(0x2009));
  const struct {
    QString typed;
    int key;  // Tab leaves the field: the typing ends
    const char* shown;
  } cases[] = {
      {nbsp + "+10.58", Qt::Key_Down, "+10.5"},
      {nbsp + "+10.58", Qt::Key_Up, "+11"},
      {"+10.58" + nbsp, Qt::Key_PageDown, "+10.5"},
      {thin + "-3.2", Qt::Key_Down, "-3.5"},
      {nbsp + "8", Qt::Key_Tab, "+8"},
      {"5,5" + thin, Qt::Key_Tab, "+5.5"},
      {nbsp + nbsp, Qt::Key_Down, "+14"},  // no number: the combo's own step, from no entry
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed.toStdString());
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto& zone = *new ZoneCombo(&window);
    layout->addWidget(&zone);
    layout->addWidget(new QLineEdit(&window));  // where Tab goes
    window.show();
    window.activateWindow();
    ASSERT_TRUE(WaitFor([&] { return window.isActiveWindow(); }));
    QSignalSpy chosen(&zone, &QComboBox::activated);
    QLineEdit* field = zone.lineEdit();
    QTest::mouseClick(field, Qt::LeftButton, Qt::NoModifier, field->rect().center());
    TypeText(field, c.typed);
    ASSERT_EQ(zone.currentText(), c.typed);
    TypeKey(field, c.key);
    EXPECT_EQ(zone.currentText().toStdString(), c.shown);
    EXPECT_EQ(zone.currentIndex(), zone.findText(c.shown));
    ASSERT_EQ(chosen.count(), 1);
    EXPECT_EQ(chosen.at(0).at(0).toInt(), zone.findText(c.shown));
  }
}

}  // namespace
