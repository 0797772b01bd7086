#include "app/ZoneCombo.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QWheelEvent>
#include <array>
#include <string>

#include "common/Format.h"
#include "common/TypedNumber.h"

namespace {

double EntryValue(int index) {
  static const std::array<double, kZoneEntryCount> values = [] {
    std::array<double, kZoneEntryCount> v{};
    for (int i = 0; i < kZoneEntryCount; ++i) v[i] = ParseDouble(kZoneEntries[i]);
    return v;
  }();
  return values[static_cast<size_t>(index)];
}

// The value of a text that is a typed number as a whole (common/TypedNumber.h). "8h", "" or a
// number beyond a double's range has none.
bool ZoneValue(const QString& text, double& value) {
  const TypedDecimal n = ReadTypedDecimal(text.toStdString());
  if (!n.IsNumber()) return false;
  value = n.value;
  return true;
}

int EntryOfValue(double value) {
  for (int i = 0; i < kZoneEntryCount; ++i)
    if (EntryValue(i) == value) return i;
  return -1;
}

}  // namespace

int ZoneEntryOfText(const QString& text) {
  double value = 0;
  return ZoneValue(text, value) ? EntryOfValue(value) : -1;
}

ZoneCombo::ZoneCombo(QWidget* parent) : QComboBox(parent) {
  setEditable(true);
  setInsertPolicy(QComboBox::NoInsert);
  setCompleter(nullptr);  // "+1" stays "+1", never "+14"
  for (const char* entry : kZoneEntries) addItem(QString::fromLatin1(entry));
  setCurrentIndex(-1);
  connect(lineEdit(), &QLineEdit::textEdited, this, [this] { m_typed = true; });
  // The field left, or Enter. Not when its window only stops being the active one (the user
  // looks at another window): the typing goes on when the user comes back.
  connect(lineEdit(), &QLineEdit::editingFinished, this, [this] {
    if (window()->isActiveWindow()) EndTyping();
  });
  // A pick from the list ends the typing too. Connected first, so it runs before the handlers.
  connect(this, &QComboBox::activated, this, [this] { m_typed = false; });
}

void ZoneCombo::ShowZone(const QString& text) {
  m_typed = false;
  const int index = findText(text);
  if (currentIndex() != index) setCurrentIndex(index);
  setEditText(text);
}

bool ZoneCombo::EndTyping() {
  if (!m_typed) return true;
  m_typed = false;
  const QString text = currentText();
  const int entry = ZoneEntryOfText(text);
  if (entry >= 0) {
    Choose(entry);
    return true;
  }
  emit typedZoneRefused(text);
  return false;
}

void ZoneCombo::Choose(int index) {
  m_typed = false;
  if (currentIndex() != index) setCurrentIndex(index);
  if (currentText() != itemText(index)) setEditText(itemText(index));
  emit activated(index);
  emit textActivated(itemText(index));
}

bool ZoneCombo::Step(int direction) {
  double value = 0;
  if (!ZoneValue(currentText(), value)) return false;
  int target = -1;
  const int entry = EntryOfValue(value);
  if (entry >= 0) {
    target = entry + direction;
  } else if (direction > 0) {  // the list runs from +14 down
    for (int i = 0; i < kZoneEntryCount && target < 0; ++i)
      if (EntryValue(i) < value) target = i;
  } else {
    for (int i = kZoneEntryCount - 1; i >= 0 && target < 0; --i)
      if (EntryValue(i) > value) target = i;
  }
  if (target >= 0 && target < kZoneEntryCount) Choose(target);  // else nothing beyond the ends
  return true;
}

void ZoneCombo::keyPressEvent(QKeyEvent* event) {
  const Qt::KeyboardModifiers modifiers = event->modifiers();
  int direction = 0;
  switch (event->key()) {
    case Qt::Key_Up:
      if (!(modifiers & (Qt::ControlModifier | Qt::AltModifier))) direction = -1;
      break;
    case Qt::Key_Down:
      if (!(modifiers & (Qt::ControlModifier | Qt::AltModifier))) direction = 1;
      break;
    case Qt::Key_PageUp:
      direction = -1;
      break;
    case Qt::Key_PageDown:
      direction = 1;
      break;
    default:
      break;
  }
  if (direction != 0 && Step(direction)) {
    event->accept();
    return;
  }
  QComboBox::keyPressEvent(event);
}

void ZoneCombo::wheelEvent(QWheelEvent* event) {
  QStyleOptionComboBox option;
  initStyleOption(&option);
  const int delta = event->angleDelta().y();
  if (delta != 0 && style()->styleHint(QStyle::SH_ComboBox_AllowWheelScrolling, &option, this) &&
      Step(delta > 0 ? -1 : 1)) {
    event->accept();
    return;
  }
  QComboBox::wheelEvent(event);
}
