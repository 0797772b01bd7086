// Small helpers the settings tabs share: numbers read from and written to edits, radio groups
// where none may be checked, and combo refills that keep the selection. Numbers are read by the
// typed-number reader (common/TypedNumber.h); an empty edit is 0. A text that is no number, like
// a long row of digits, reads as a value beyond every range checked here, so each field's own
// range check refuses it with its message and nothing is written.
#pragma once

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <initializer_list>
#include <string>

#include "app/base/ControlTable.h"
#include "common/Format.h"
#include "common/TypedNumber.h"

namespace settingstab {

inline constexpr long long kEditIntLimit = kTypedWholeLimit;  // beyond every range checked here

inline long long EditInt(const QString& text) {
  const TypedWhole n = ReadTypedWhole(text.toStdString());
  return n.kind == TypedKind::NotANumber ? kEditIntLimit : n.value;
}

// Finite, so that a conversion or a truncation before the range check stays defined.
inline double EditDouble(const QString& text) {
  const TypedDecimal n = ReadTypedDecimal(text.toStdString());
  return n.kind == TypedKind::NotANumber ? static_cast<double>(kEditIntLimit) : n.value;
}

inline long long EditInt(const ControlTable& ctl, int id) {
  auto* e = ctl.Get<QLineEdit>(id);
  return e ? EditInt(e->text()) : 0;
}
inline double EditDouble(const ControlTable& ctl, int id) {
  auto* e = ctl.Get<QLineEdit>(id);
  return e ? EditDouble(e->text()) : 0;
}

// A device value shown in imperial units is rounded for the eye; converting the shown text back
// would change the device on a Set without any edit (100 km/h -> 62 mph -> 99 km/h). Such a field
// remembers the device value with the text it showed; while the text is unchanged, Set keeps the
// value. Any other text put into the field (a preset, a reset, the user's typing) converts.
inline constexpr const char* kShownTextProperty = "krvShownText";
inline constexpr const char* kDeviceValueProperty = "krvDeviceValue";

inline void SetEditText(const ControlTable& ctl, int id, const std::string& text) {
  if (auto* e = ctl.Get<QLineEdit>(id)) {
    e->setText(QString::fromStdString(text));
    e->setProperty(kShownTextProperty, QVariant());
  }
}
// Shows `text` for the device's value `deviceValue` (in the device's own unit).
inline void SetDeviceValueText(const ControlTable& ctl, int id, const std::string& text, double deviceValue) {
  if (auto* e = ctl.Get<QLineEdit>(id)) {
    e->setText(QString::fromStdString(text));
    e->setProperty(kShownTextProperty, e->text());
    e->setProperty(kDeviceValueProperty, deviceValue);
  }
}
// Whether the field still shows the device value it was filled with (the user left it alone).
inline bool ShowsDeviceValue(const ControlTable& ctl, int id) {
  auto* e = ctl.Get<QLineEdit>(id);
  const QVariant shown = e ? e->property(kShownTextProperty) : QVariant();
  return shown.isValid() && shown.toString() == e->text();
}
// The device value the field was shown for while its text is unchanged, else `converted`.
inline double KeptDeviceValue(const ControlTable& ctl, int id, double converted) {
  if (!ShowsDeviceValue(ctl, id)) return converted;
  return ctl.Get<QLineEdit>(id)->property(kDeviceValueProperty).toDouble();
}
inline void SetEditInt(const ControlTable& ctl, int id, long long v) {
  SetEditText(ctl, id, Format("%lld", v));
}
inline void SetDeviceValueInt(const ControlTable& ctl, int id, long long shown, double deviceValue) {
  SetDeviceValueText(ctl, id, Format("%lld", shown), deviceValue);
}
inline std::string Text(const ControlTable& ctl, int id) {
  auto* e = ctl.Get<QLineEdit>(id);
  return e ? e->text().toStdString() : std::string();
}

inline bool IsChecked(const ControlTable& ctl, int id) {
  auto* b = ctl.Get<QAbstractButton>(id);
  return b && b->isChecked();
}
inline void SetChecked(const ControlTable& ctl, int id, bool checked) {
  if (auto* b = ctl.Get<QAbstractButton>(id)) {
    // Auto-exclusive radios refuse to be unchecked directly.
    const bool exclusive = b->autoExclusive();
    b->setAutoExclusive(false);
    b->setChecked(checked);
    b->setAutoExclusive(exclusive);
  }
}
// Checks `checkedId` among `ids` and unchecks the others (checkedId 0: none checked).
inline void CheckOnly(const ControlTable& ctl, std::initializer_list<int> ids, int checkedId) {
  for (int id : ids) SetChecked(ctl, id, id == checkedId);
}

// Refills a combo box with entries, keeping the selected index (none stays none).
inline void RefillCombo(QComboBox* combo, const QStringList& entries) {
  if (!combo) return;
  const int selected = combo->currentIndex();
  const QSignalBlocker block(combo);
  combo->clear();
  combo->addItems(entries);
  combo->setCurrentIndex(selected < combo->count() ? selected : -1);
}

}  // namespace settingstab
