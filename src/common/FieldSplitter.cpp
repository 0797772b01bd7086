/*
 * Finds the last position of a character, or -1 when absent.
 */
#include "common/FieldSplitter.h"

int CFieldSplitter::LastIndexOf(std::string_view text, char ch) const {
  const size_t pos = text.rfind(ch);
  return pos == std::string_view::npos ? -1 : static_cast<int>(pos);
}
