/*
 * Buffers output in memory and writes it to a file opened in binary, flushing once about a
 * megabyte has piled up and at Close. Text mode turns each bare "\n" into "\r\n" itself, carrying
 * across calls whether the last byte written was '\r'. A failed open or write sets a sticky
 * failure that silences later writes and is reported by Close.
 */
#include "common/OutputFile.h"

#include <cstring>

namespace {
constexpr size_t kFlushAt = 1 << 20;
}

OutputFile::~OutputFile() { Close(); }

bool OutputFile::Open(const std::string& path, Mode mode) {
  Close();
  m_failed = false;
  m_endsInCr = false;
  m_mode = mode;
  m_path = path;
  m_buffer.clear();
  // The extra room lets the buffer grow past the flush threshold by a small write without
  // reallocating.
  m_buffer.reserve(kFlushAt + 4096);
  m_file = std::fopen(path.c_str(), "wb");
  if (!m_file) {
    m_failed = true;
    return false;
  }
  return true;
}

void OutputFile::FlushBuffer() {
  if (!m_file || m_failed || m_buffer.empty()) {
    m_buffer.clear();
    return;
  }
  if (std::fwrite(m_buffer.data(), 1, m_buffer.size(), m_file) != m_buffer.size()) m_failed = true;
  m_buffer.clear();
}

void OutputFile::Write(std::string_view text) {
  if (!m_file || m_failed) {
    m_failed = true;
    return;
  }
  if (m_mode == Binary) {
    m_buffer.append(text);
  } else {
    size_t from = 0;
    // A '\r' ending the previous Write or WriteBytes counts too: "a\r" then "\nb" gives "a\r\nb",
    // not "a\r\r\nb".
    while (const void* nl = std::memchr(text.data() + from, '\n', text.size() - from)) {
      const size_t i = static_cast<size_t>(static_cast<const char*>(nl) - text.data());
      const bool hasCr = i > 0 ? text[i - 1] == '\r' : m_endsInCr;
      m_buffer.append(text.data() + from, i - from);
      if (hasCr) m_buffer.push_back('\n');
      else m_buffer.append("\r\n", 2);
      from = i + 1;
    }
    m_buffer.append(text.data() + from, text.size() - from);
    if (!text.empty()) m_endsInCr = text.back() == '\r';
  }
  if (m_buffer.size() >= kFlushAt) FlushBuffer();
}

void OutputFile::WriteLine(std::string_view text) {
  Write(text);
  if (!m_file || m_failed) return;
  m_buffer.append(m_mode == Text ? "\r\n" : "\n");
  m_endsInCr = false;
  if (m_buffer.size() >= kFlushAt) FlushBuffer();
}

void OutputFile::WriteBytes(const void* data, size_t size) {
  if (!m_file || m_failed) {
    m_failed = true;
    return;
  }
  m_buffer.append(static_cast<const char*>(data), size);
  if (size > 0) m_endsInCr = static_cast<const char*>(data)[size - 1] == '\r';
  if (m_buffer.size() >= kFlushAt) FlushBuffer();
}

bool OutputFile::Close() {
  // After a Close or a failed Open this only reports the earlier result again.
  if (!m_file) return !m_failed;
  FlushBuffer();
  if (std::fflush(m_file) != 0) m_failed = true;
  if (std::ferror(m_file)) m_failed = true;
  if (std::fclose(m_file) != 0) m_failed = true;
  m_file = nullptr;
  return !m_failed;
}
