// Splits a delimited line (a track row, a CSV line; UTF-16 text in the wide form) into fields
// addressed by index. Up to 510 delimiters are honoured; any further ones stay inside the last
// field, so a long line can never run past the start table.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

template <typename Char>
class BasicFieldSplitter {
 public:
  static constexpr size_t kMaxStarts = 512;
  static constexpr size_t kFieldSize = 512;

  BasicFieldSplitter() = default;
  BasicFieldSplitter(std::basic_string_view<Char> line, Char delimiter)
      : m_bValid(true), m_pszField(kFieldSize, Char()), m_pszLine(line), m_chDelim(delimiter) {
    Split();
  }
  virtual ~BasicFieldSplitter() = default;

  unsigned Split() {
    if (!m_bValid) return 0;
    unsigned delimiters = 0;
    for (size_t j = 0; j < m_pszLine.size() && delimiters < kMaxStarts - 2; ++j) {
      if (m_pszLine[j] == m_chDelim) m_nStart[++delimiters] = j + 1;
    }
    m_nCount = 0;
    if (delimiters > 0) {
      m_nStart[delimiters + 1] = m_pszLine.size() + 2;
      m_nCount = delimiters + 1;
    }
    return m_nCount;
  }

  // Field text (valid until the next GetField); nullptr when index > count. An empty field, an
  // index equal to the count, a field of 512 or more characters and every field of a line
  // without a delimiter give "".
  const Char* GetField(int index) {
    static constexpr Char kEmpty[1] = {};
    if (index < 0 || static_cast<unsigned>(index) > m_nCount) return nullptr;
    if (!m_bValid) return kEmpty;
    m_pszField.assign(kFieldSize, Char());
    if (m_nCount == 0 || static_cast<unsigned>(index) >= m_nCount) return m_pszField.c_str();
    const size_t start = m_nStart[index];
    const size_t next = m_nStart[index + 1];
    if (next <= start + 1) return m_pszField.c_str();
    const size_t n = next - start - 1;  // the last field's n counts its terminator
    if (n >= kFieldSize) return m_pszField.c_str();
    const size_t avail = m_pszLine.size() - start;
    const size_t take = n < avail ? n : avail;
    m_pszField.replace(0, take, m_pszLine, start, take);
    return m_pszField.c_str();
  }

  unsigned Count() const { return m_nCount; }

 protected:
  bool m_bValid = false;
  unsigned m_nCount = 0;

 private:
  std::basic_string<Char> m_pszField;
  std::basic_string<Char> m_pszLine;
  Char m_chDelim = Char(' ');
  size_t m_nStart[kMaxStarts] = {};
};

class CFieldSplitter : public BasicFieldSplitter<char> {
 public:
  CFieldSplitter() = default;  // serves only LastIndexOf
  CFieldSplitter(std::string_view line, char delimiter) : BasicFieldSplitter<char>(line, delimiter) {}
  int LastIndexOf(std::string_view text, char ch) const;
};
