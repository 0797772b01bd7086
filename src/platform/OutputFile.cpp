/*
 * Bytes collect in m_buffer (text mode turning LF into CR LF) and leave in pieces of about 1 MiB,
 * through fwrite on the temporary file FileReplacement keeps beside the target or through the
 * sink; each piece kept also goes to the tee. m_failed is sticky: later writes only keep it set,
 * FlushBuffer drops the buffer, and Close abandons the temporary file instead of renaming it. Open
 * and OpenSink first Close what is open, so a file left open is put in place, not dropped.
 */
#include "platform/OutputFile.h"

#include <cstdio>
#include <cstring>
#include <memory>

#include "platform/FileReplacement.h"
#include "platform/WriteSteps.h"

namespace {
constexpr size_t kFlushAt = 1 << 20;
}

OutputFile::OutputFile() = default;

OutputFile::~OutputFile() {
  Abort();
}

bool OutputFile::Open(const std::string& path, Mode mode, Durability durability) {
  Close();
  m_tee = nullptr;
  m_failed = false;
  m_endsInCr = false;
  m_mode = mode;
  m_path = path;
  m_buffer.clear();
  m_buffer.reserve(kFlushAt + 4096);
  m_written = 0;
  if (!m_replacement) m_replacement = std::make_unique<FileReplacement>();
  if (m_replacement->Begin(path, durability)) {
    // The stream takes over the descriptor and ReleaseFd leaves fclose as its only closer; when
    // fdopen fails, Abandon removes the temporary file. A failed Begin leaves m_file null as well.
    m_file = ::fdopen(m_replacement->Fd(), "wb");
    if (m_file)
      m_replacement->ReleaseFd();  // the stream closes it
    else
      m_replacement->Abandon();
  }
  if (!m_file) {
    m_failed = true;
    return false;
  }
  return true;
}

bool OutputFile::WriteToFile(const char* data, size_t size) {
  if (std::fwrite(data, 1, size, m_file) != size) return false;
  m_written += size;
  NoteWriteStep(WriteStep::Written, m_replacement->TempPath(), m_replacement->Target(), m_written);
  return true;
}

void OutputFile::FlushBuffer() {
  // The buffer is emptied on every path, so bytes written after a failure are dropped, never
  // written later.
  if (!IsOpen() || m_failed || m_buffer.empty()) {
    m_buffer.clear();
    return;
  }
  if (m_sink) {
    if (!m_sink(m_buffer.data(), m_buffer.size())) m_failed = true;
  } else if (!WriteToFile(m_buffer.data(), m_buffer.size())) {
    m_failed = true;
  }
  // The tee sees only pieces that reached the file or the sink.
  if (m_tee && !m_failed) m_tee(m_buffer.data(), m_buffer.size());
  m_buffer.clear();
}

// A piece as large as the buffer goes to the file as it is: copying it into the buffer first
// would only cost time (a map page's data files are written in such pieces).
bool OutputFile::WriteDirect(const char* data, size_t size) {
  if (size < kFlushAt) return false;
  FlushBuffer();
  // True after a failure too: the piece counts as handled, so the caller does not buffer it.
  if (m_failed) return true;
  if (m_sink) {
    if (!m_sink(data, size)) m_failed = true;
  } else if (!WriteToFile(data, size)) {
    m_failed = true;
  }
  if (m_tee && !m_failed) m_tee(data, size);
  return true;
}

void OutputFile::Write(std::string_view text) {
  if (!IsOpen() || m_failed) {
    m_failed = true;
    return;
  }
  if (m_mode == Binary) {
    if (WriteDirect(text.data(), text.size())) {
      if (!text.empty()) m_endsInCr = text.back() == '\r';
      return;
    }
    m_buffer.append(text);
  } else {
    size_t from = 0;
    while (const void* nl = std::memchr(text.data() + from, '\n', text.size() - from)) {
      const size_t i = static_cast<size_t>(static_cast<const char*>(nl) - text.data());
      // The CR may end an earlier call: "a\r" then "\nb" leaves "a\r" with m_endsInCr set, then
      // adds only "\n", giving "a\r\nb"; "x\ny" gives "x\r\ny".
      const bool hasCr = i > 0 ? text[i - 1] == '\r' : m_endsInCr;
      m_buffer.append(text.data() + from, i - from);
      if (hasCr)
        m_buffer.push_back('\n');
      else
        m_buffer.append("\r\n", 2);
      from = i + 1;
    }
    m_buffer.append(text.data() + from, text.size() - from);
    if (!text.empty()) m_endsInCr = text.back() == '\r';
  }
  if (m_buffer.size() >= kFlushAt) FlushBuffer();
}

void OutputFile::WriteLine(std::string_view text) {
  Write(text);
  if (!IsOpen() || m_failed) return;
  m_buffer.append(m_mode == Text ? "\r\n" : "\n");
  m_endsInCr = false;
  if (m_buffer.size() >= kFlushAt) FlushBuffer();
}

void OutputFile::WriteBytes(const void* data, size_t size) {
  if (!IsOpen() || m_failed) {
    m_failed = true;
    return;
  }
  // Raw bytes set m_endsInCr too, so a text LF right after a raw CR gets no second CR.
  if (size > 0) m_endsInCr = static_cast<const char*>(data)[size - 1] == '\r';
  if (WriteDirect(static_cast<const char*>(data), size)) return;
  m_buffer.append(static_cast<const char*>(data), size);
  if (m_buffer.size() >= kFlushAt) FlushBuffer();
}

bool OutputFile::OpenSink(Sink sink, Mode mode) {
  Close();
  m_tee = nullptr;
  m_failed = false;
  m_endsInCr = false;
  m_mode = mode;
  m_path.clear();
  m_buffer.clear();
  m_buffer.reserve(kFlushAt + 4096);
  m_sink = std::move(sink);
  if (!m_sink) m_failed = true;
  return !m_failed;
}

bool OutputFile::Close() {
  if (m_sink) {
    FlushBuffer();
    m_tee = nullptr;
    m_sink = nullptr;
    return !m_failed;
  }
  // With nothing open, returns the sticky state: false after an Abort or a failed Open.
  if (!m_file) return !m_failed;
  FlushBuffer();
  m_tee = nullptr;
  // fclose runs even after an earlier failure, so the stream and its descriptor are released
  // either way.
  if (std::fflush(m_file) != 0) m_failed = true;
  if (std::ferror(m_file)) m_failed = true;
  if (std::fclose(m_file) != 0) m_failed = true;
  m_file = nullptr;
  // The file is on the disk before it takes the name; the folder's entry may follow later (the
  // old file or the new one, each whole).
  if (m_failed)
    m_replacement->Abandon();
  else if (!m_replacement->Finish(false))
    m_failed = true;
  return !m_failed;
}

void OutputFile::Abort() {
  m_tee = nullptr;
  if (m_sink) {
    m_sink = nullptr;
    m_buffer.clear();
    m_failed = true;
    return;
  }
  if (!m_file) return;
  std::fclose(m_file);
  m_file = nullptr;
  m_buffer.clear();
  m_failed = true;
  m_replacement->Abandon();
}
