// Splits a line of UTF-16 text (open-dialog file lists, EXIF date-times, photo-list cells, page
// status texts) at one delimiter and hands out its fields by index: the wide twin of
// CFieldSplitter, with the same limits (510 delimiters honoured, positions not 16-bit).
#pragma once

#include <string_view>

#include "common/FieldSplitter.h"

class CWideFieldSplitter : public BasicFieldSplitter<char16_t> {
 public:
  CWideFieldSplitter(std::u16string_view text, char16_t delimiter) : BasicFieldSplitter<char16_t>(text, delimiter) {}
  // Number of fields; 0 when the text holds no delimiter.
  int GetCount() const { return m_bValid ? static_cast<int>(m_nCount) : -1; }
};
