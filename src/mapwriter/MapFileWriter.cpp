#include "mapwriter/MapFileWriter.h"

#include "mapwriter/TrackPage.h"

#include "common/Settings.h"

int Utf16ToUtf8(const char16_t** source, const char16_t* sourceEnd, unsigned char** target, unsigned char* targetEnd,
                int flags) {
  const char16_t* src = *source;
  unsigned char* dst = *target;
  int result = UTF_CONVERSION_OK;
  while (src < sourceEnd) {
    const char16_t* unitStart = src;
    char32_t cp = *src++;
    if (cp >= 0xD800 && cp <= 0xDBFF) {
      if (src == sourceEnd) {
        src = unitStart;
        result = UTF_SOURCE_EXHAUSTED;
        break;
      }
      const char32_t low = *src;
      if (low >= 0xDC00 && low <= 0xDFFF) {
        cp = ((cp - 0xD800) << 10) + (low - 0xDC00) + 0x10000;
        ++src;
      } else if (flags == kStrictConversion) {
        src = unitStart;
        result = UTF_SOURCE_ILLEGAL;
        break;
      }
    } else if (cp >= 0xDC00 && cp <= 0xDFFF && flags == kStrictConversion) {
      src = unitStart;
      result = UTF_SOURCE_ILLEGAL;
      break;
    }
    const ptrdiff_t length = cp < 0x80 ? 1 : cp < 0x800 ? 2 : cp < 0x10000 ? 3 : 4;
    if (targetEnd - dst < length) {
      src = unitStart;
      result = UTF_TARGET_EXHAUSTED;
      break;
    }
    switch (length) {
      case 1:
        *dst++ = static_cast<unsigned char>(cp);
        break;
      case 2:
        *dst++ = static_cast<unsigned char>(0xC0 | (cp >> 6));
        *dst++ = static_cast<unsigned char>(0x80 | (cp & 0x3F));
        break;
      case 3:
        *dst++ = static_cast<unsigned char>(0xE0 | (cp >> 12));
        *dst++ = static_cast<unsigned char>(0x80 | ((cp >> 6) & 0x3F));
        *dst++ = static_cast<unsigned char>(0x80 | (cp & 0x3F));
        break;
      default:
        *dst++ = static_cast<unsigned char>(0xF0 | (cp >> 18));
        *dst++ = static_cast<unsigned char>(0x80 | ((cp >> 12) & 0x3F));
        *dst++ = static_cast<unsigned char>(0x80 | ((cp >> 6) & 0x3F));
        *dst++ = static_cast<unsigned char>(0x80 | (cp & 0x3F));
    }
  }
  *source = src;
  *target = dst;
  return result;
}

bool WriteUtf8Text(std::u16string_view text, OutputFile* stream) {
  if (!stream) return false;
  unsigned char buffer[4096];
  const char16_t* src = text.data();
  const char16_t* const end = src + text.size();
  while (src < end) {
    unsigned char* dst = buffer;
    const int result = Utf16ToUtf8(&src, end, &dst, buffer + sizeof buffer, kStrictConversion);
    stream->Write(std::string_view(reinterpret_cast<const char*>(buffer), static_cast<size_t>(dst - buffer)));
    // An unpaired surrogate (in the middle or at the end) is dropped; the rest still goes out.
    if (result == UTF_SOURCE_ILLEGAL || result == UTF_SOURCE_EXHAUSTED) ++src;
  }
  return !stream->Failed();
}

CMapFileWriter::~CMapFileWriter() {
  Abort();
}

void CMapFileWriter::Abort() {
  if (!m_pFile) return;
  m_pFile->Abort();
  m_pFile.reset();
  m_bFailed = true;
}

bool CMapFileWriter::OpenMode(const std::string& path, OutputFile::Mode mode) {
  Close();
  m_bFailed = false;
  auto file = std::make_unique<OutputFile>();
  if (!file->Open(path, mode)) return false;
  m_pFile = std::move(file);
  return true;
}

bool CMapFileWriter::Open(const std::string& path) {
  return OpenMode(path, OutputFile::Text);
}
bool CMapFileWriter::OpenBinary(const std::string& path) {
  return OpenMode(path, OutputFile::Binary);
}
bool CMapFileWriter::OpenSink(OutputFile::Sink sink, OutputFile::Mode mode) {
  Close();
  m_bFailed = false;
  auto file = std::make_unique<OutputFile>();
  if (!file->OpenSink(std::move(sink), mode)) return false;
  m_pFile = std::move(file);
  return true;
}

bool CMapFileWriter::Close() {
  if (m_pFile) {
    if (!m_pFile->Close()) m_bFailed = true;
    m_pFile.reset();
  }
  return !m_bFailed;
}

bool CMapFileWriter::Failed() const {
  return m_bFailed || (m_pFile && m_pFile->Failed());
}

void CMapFileWriter::WriteLine(unsigned indent, std::string_view text) {
  if (!m_pFile) {
    m_bFailed = true;
    return;
  }
  static constexpr std::string_view kTabs = "\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t";
  while (indent > 0) {
    const unsigned n = indent < kTabs.size() ? indent : static_cast<unsigned>(kTabs.size());
    m_pFile->Write(kTabs.substr(0, n));
    indent -= n;
  }
  m_pFile->WriteLine(text);
}

std::string MapIconUrl(std::string_view fileName) {
  // An empty setting means the program's own icon folder, as on the map pages.
  std::string url = CurrentIconBase();
  url += "/img/";
  url += fileName;
  return url;
}
