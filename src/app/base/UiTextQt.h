// Reading a text slot in a window: slots are UTF-8 `const char*` (or std::string for the report's
// chart titles) so the table stays free of Qt; this is the one conversion point.
#pragma once

#include <QString>
#include <string>

inline QString UiText(const char* slot) {
  return QString::fromUtf8(slot ? slot : "");
}
inline QString UiText(const std::string& copy) {
  return QString::fromStdString(copy);
}
