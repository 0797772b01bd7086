// Splits a delimited narrow line (a track row, a CSV line) into fields addressed by index.
// Up to 510 delimiters are honoured; any further ones stay inside the last field, so a long line
// can never run past the start table.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

class CFieldSplitter {
 public:
  static constexpr size_t kMaxStarts = 512;
  static constexpr size_t kFieldSize = 512;

  CFieldSplitter();  // serves only LastIndexOf
  CFieldSplitter(std::string_view line, char delimiter);
  virtual ~CFieldSplitter() = default;

  unsigned Split();
  // Field text (valid until the next GetField); nullptr when index > count. An empty field, an
  // index equal to the count, a field of 512 or more characters and every field of a line
  // without a delimiter give "".
  const char* GetField(int index);
  unsigned Count() const { return m_nCount; }
  int LastIndexOf(std::string_view text, char ch) const;

 private:
  std::string m_pszField;
  std::string m_pszLine;
  char m_chDelim = ' ';
  bool m_bValid = false;
  unsigned m_nCount = 0;
  size_t m_nStart[kMaxStarts] = {};
};
