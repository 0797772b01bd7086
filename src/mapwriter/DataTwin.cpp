/*
 * Builds the script twin of a data file three ways: as one string (DataTwinText), written straight
 * to a file (WriteDataTwin), or streamed beside a data file while it is written (DataTwinFile). It
 * also adds a data file and its twin to an archive. Each way first checks whether the text can sit
 * unchanged between DataTwinHead and kDataTwinTail; only then are its bytes copied as they are,
 * otherwise the whole text is escaped into a script string. DataTwinFile needs Open, then writes
 * through Tee, then Close, which decides at the end whether the streamed text fitted the frame.
 */
#include "mapwriter/DataTwin.h"

#include "common/Escape.h"
#include "platform/ZipWriter.h"

namespace {
constexpr std::string_view kEndComment = "*/";
}  // namespace

std::string DataTwinName(std::string_view dataName) {
  std::string name(dataName);
  name += ".js";
  return name;
}

bool DataTwinFramed(std::string_view text) {
  return text.find(kEndComment) == std::string_view::npos;
}

std::string DataTwinHead(std::string_view dataName) {
  return "DataFileText(\"" + EscapeJsString(dataName) + "\", function(){/*";
}

std::string DataTwinText(std::string_view dataName, std::string_view text) {
  if (DataTwinFramed(text)) {
    std::string out = DataTwinHead(dataName);
    // Reserving head, text and tail together lets the whole twin be built with one allocation.
    out.reserve(out.size() + text.size() + kDataTwinTail.size());
    out += text;
    out += kDataTwinTail;
    return out;
  }
  // The escaped form no longer has the data file's bytes unchanged, so it cannot share the data
  // file's compressed stream.
  return "DataFileText(\"" + EscapeJsString(dataName) + "\", \"" + EscapeJsString(text) + "\");\n";
}

bool WriteDataTwin(const std::string& twinPath, std::string_view dataName, std::string_view text) {
  OutputFile out;
  if (!out.Open(twinPath, OutputFile::Binary)) return false;
  if (DataTwinFramed(text)) {
    // Not built as one string: the text may be a long track.
    const std::string head = DataTwinHead(dataName);
    out.WriteBytes(head.data(), head.size());
    out.WriteBytes(text.data(), text.size());
    out.WriteBytes(kDataTwinTail.data(), kDataTwinTail.size());
  } else {
    const std::string twin = DataTwinText(dataName, text);
    out.WriteBytes(twin.data(), twin.size());
  }
  return out.Close();
}

bool DataTwinFile::Open(const std::string& twinPath, std::string_view dataName) {
  // Both fields are reset on each Open, so a reused object starts framed, with no last byte
  // carried over from an earlier twin.
  m_framed = true;
  m_last = 0;
  if (!m_file.Open(twinPath, OutputFile::Binary)) return false;
  const std::string head = DataTwinHead(dataName);
  m_file.WriteBytes(head.data(), head.size());
  return true;
}

OutputFile::Tee DataTwinFile::Tee() {
  return [this](const char* data, size_t size) {
    if (size == 0) return;
    const std::string_view piece(data, size);
    if ((m_last == '*' && piece.front() == '/') || piece.find(kEndComment) != std::string_view::npos) m_framed = false;
    m_last = piece.back();
    m_file.WriteBytes(data, size);
  };
}

bool DataTwinFile::Close() {
  // Streamed bytes cannot be rewritten as an escaped string afterwards, so an unframed twin is
  // dropped whole and Close reports false.
  if (!m_framed) {
    m_file.Abort();
    return false;
  }
  m_file.WriteBytes(kDataTwinTail.data(), kDataTwinTail.size());
  return m_file.Close();
}

bool AddDataFileAndTwin(ZipWriter& zip, const std::string& dataPath, const std::string& twinPath,
                        const std::string& dataName, bool framed) {
  const std::string twinName = DataTwinName(dataName);
  // When framed, the twin file at twinPath is not read: the archive builds the twin entry from the
  // data file with the head and tail around it.
  if (framed) return zip.AddFileWithFramedCopy(dataPath, dataName, twinName, DataTwinHead(dataName), kDataTwinTail);
  return zip.AddFile(dataPath, dataName) && zip.AddFile(twinPath, twinName);
}
