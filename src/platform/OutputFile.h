// Buffered output file with a sticky error: once a write fails, every later call is a no-op and
// Close() reports the failure, so no writer can report success over a short file.
// Text mode ends lines with CR LF (the writer adds the CR), binary mode with LF.
// The content goes to a temporary file beside the target and is renamed over it only by a
// successful Close, so a failed or killed conversion never leaves a short file under the final
// name and a failed rewrite keeps the previous file. A file its user may not write (MayReplace of
// platform/FileReplacement.h) is refused by Open and asked again before the rename, as a device file
// is: the rename needs only the folder's permission. The new file keeps the old one's owner,
// group, mode and extended attributes, or Open fails; it is flushed to the disk before the
// rename, unless it is a work file the program makes again at every run. The replacement step is
// platform/FileReplacement.h: a link of the writer's own (or root's) is written through to the file it names and stays,
// another user's link is refused, and so is anything but a regular file at the name (a FIFO, a device like /dev/null, a
// folder).
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/FileReplacement.h"

class OutputFile {
 public:
  enum Mode { Text, Binary };
  OutputFile();
  ~OutputFile();  // an unclosed file is abandoned (Abort): only Close puts it in place
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // Takes the bytes and returns false when they could not be kept (the failure then sticks).
  using Sink = std::function<bool(const char* data, size_t size)>;

  // A work file (Durability::NotFlushed) is not flushed to the disk before its rename.
  bool Open(const std::string& path, Mode mode, Durability durability = Durability::Flushed);
  // The same text handling with the bytes going to `sink` in pieces of about 1 MiB instead of a
  // file (an archive entry written as it is generated); Close hands over the rest.
  bool OpenSink(Sink sink, Mode mode);
  bool IsOpen() const { return m_file != nullptr || m_sink != nullptr; }
  bool Failed() const { return m_failed; }

  // In text mode every "\n" becomes "\r\n" (an "\r\n" already present stays as it is).
  void Write(std::string_view text);
  // The text and a line end.
  void WriteLine(std::string_view text);
  // Every piece that reaches the file goes to `tee` as well (a file that is also an archive
  // entry, compressed while it is written). The tee keeps its own failures; Open, Close and Abort
  // drop it.
  using Tee = std::function<void(const char* data, size_t size)>;
  void SetTee(Tee tee) { m_tee = std::move(tee); }
  // Raw bytes, no translation.
  void WriteBytes(const void* data, size_t size);
  // Flushes, closes and renames the temporary file over the target; true only when every write,
  // the flush, the close and the rename succeeded. On failure the temporary file is removed and
  // the target is as it was before Open.
  bool Close();
  // Closes and removes the temporary file; the target stays as it was.
  void Abort();
  const std::string& Path() const { return m_path; }

 private:
  void FlushBuffer();
  bool WriteDirect(const char* data, size_t size);  // false: too small, buffer it
  bool WriteToFile(const char* data, size_t size);
  FILE* m_file = nullptr;
  Sink m_sink;  // set instead of m_file while writing to a sink
  Tee m_tee;
  Mode m_mode = Text;
  bool m_failed = false;
  bool m_endsInCr = false;  // the last text byte was a CR, even when the buffer was flushed since
  std::string m_buffer;
  std::string m_path;
  std::unique_ptr<FileReplacement> m_replacement;  // the temporary file and its target
  uint64_t m_written = 0;                          // bytes handed to the file
};
