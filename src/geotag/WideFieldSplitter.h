// Splits a line of UTF-16 text (open-dialog file lists, EXIF date-times, photo-list cells, page
// status texts) at one delimiter and hands out its fields by index: the wide twin of CFieldSplitter.
// Up to 510 delimiters are honoured; further ones stay inside the last field, so no text can run
// past the start table, and positions are not limited to 16 bits.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

class CWideFieldSplitter {
 public:
  static constexpr size_t kMaxStarts = 512;
  static constexpr size_t kFieldSize = 512;

  CWideFieldSplitter(std::u16string_view text, char16_t delimiter);
  virtual ~CWideFieldSplitter() = default;

  unsigned Split();
  // Number of fields; 0 when the text holds no delimiter.
  int GetCount() const { return m_bValid ? static_cast<int>(m_nCount) : -1; }
  // Field text (valid until the next GetField); nullptr when index > count. An empty field, an
  // index equal to the count, a field of 512 or more units and every field of a text without a
  // delimiter give u"".
  const char16_t* GetField(int index);

 private:
  std::u16string m_pszField;
  std::u16string m_pszLine;
  char16_t m_chDelim = u' ';
  bool m_bValid = false;
  unsigned m_nCount = 0;
  size_t m_nStart[kMaxStarts] = {};
};
