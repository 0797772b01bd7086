/*
 * Cuts a UTF-16 line at one delimiter. Split records where each field after a delimiter starts,
 * and GetField copies one field into a single reused buffer, so each call overwrites the text the
 * last returned pointer showed.
 */
#include "geotag/WideFieldSplitter.h"

CWideFieldSplitter::CWideFieldSplitter(std::u16string_view text, char16_t delimiter)
    : m_pszField(kFieldSize, u'\0'), m_pszLine(text), m_chDelim(delimiter), m_bValid(true) {
  Split();
}

unsigned CWideFieldSplitter::Split() {
  if (!m_bValid) return 0;
  unsigned delimiters = 0;
  for (size_t j = 0; j < m_pszLine.size() && delimiters < kMaxStarts - 2; ++j) {
    if (m_pszLine[j] == m_chDelim) m_nStart[++delimiters] = j + 1;
  }
  m_nCount = 0;
  if (delimiters > 0) {
    // The end mark lies two past the text: for "ab,c" the starts after slot 0 are 3 and 6, so
    // field 1 gets n = 2, clamped to the 1 unit left, giving "c".
    m_nStart[delimiters + 1] = m_pszLine.size() + 2;
    m_nCount = delimiters + 1;
  }
  return m_nCount;
}

const char16_t* CWideFieldSplitter::GetField(int index) {
  // An index equal to the count passes and yields an empty field; with no delimiter, index 0 is
  // the only one that does.
  if (index < 0 || static_cast<unsigned>(index) > m_nCount) return nullptr;
  m_pszField.assign(kFieldSize, u'\0');
  if (m_nCount == 0 || static_cast<unsigned>(index) >= m_nCount) return m_pszField.c_str();
  const size_t start = m_nStart[index];
  const size_t next = m_nStart[index + 1];
  if (next <= start + 1) return m_pszField.c_str();
  const size_t n = next - start - 1;  // the last field's n counts its terminator
  // A field of kFieldSize units or more comes back empty rather than cut.
  if (n >= kFieldSize) return m_pszField.c_str();
  const size_t avail = m_pszLine.size() - start;
  const size_t take = n < avail ? n : avail;
  m_pszField.replace(0, take, m_pszLine, start, take);
  return m_pszField.c_str();
}
