// Small helpers the settings tabs share: numbers read from and written to edits, radio groups
// where none may be checked, and combo refills that keep the selection. Numbers are read as the
// device program always did (leading number, empty or other text is 0) but saturate instead of
// wrapping, so a long row of digits is refused by the range checks rather than taken as 0.
#pragma once

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QString>
#include <QStringList>
#include <initializer_list>
#include <string>

#include "app/ControlTable.h"
#include "common/Format.h"

namespace settingstab {

inline constexpr long long kEditIntLimit = 1000000000000LL;  // beyond every range checked here

// Leading blanks, an optional sign, then digits; saturates at +-kEditIntLimit.
inline long long EditInt(const QString& text) {
  const std::string s = text.toStdString();
  size_t i = 0;
  while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
  bool negative = false;
  if (i < s.size() && (s[i] == '-' || s[i] == '+')) negative = s[i++] == '-';
  long long v = 0;
  for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
    v = v * 10 + (s[i] - '0');
    if (v > kEditIntLimit) v = kEditIntLimit;
  }
  return negative ? -v : v;
}

inline double EditDouble(const QString& text) {
  return ParseDouble(text.toStdString());
}

inline long long EditInt(const ControlTable& ctl, int id) {
  auto* e = ctl.Get<QLineEdit>(id);
  return e ? EditInt(e->text()) : 0;
}
inline double EditDouble(const ControlTable& ctl, int id) {
  auto* e = ctl.Get<QLineEdit>(id);
  return e ? EditDouble(e->text()) : 0;
}

inline void SetEditText(const ControlTable& ctl, int id, const std::string& text) {
  if (auto* e = ctl.Get<QLineEdit>(id)) e->setText(QString::fromStdString(text));
}
inline void SetEditInt(const ControlTable& ctl, int id, long long v) {
  SetEditText(ctl, id, Format("%lld", v));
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
