#include "mapwriter/TrackPage.h"

#include <filesystem>
#include <system_error>

#include "common/Format.h"
#include "common/Settings.h"
#include "common/TextCodec.h"
#include "mapwriter/MapFileWriter.h"

namespace {
bool IsUnreserved(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
         c == '_' || c == '~';
}

void AppendPercent(std::string& out, unsigned char c) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  out += '%';
  out += kHex[c >> 4];
  out += kHex[c & 15];
}

std::string WithoutTrailingSlashes(std::string_view text) {
  while (!text.empty() && text.back() == '/') text.remove_suffix(1);
  return std::string(text);
}

// Appends "?" or "&" and key=value to an address.
void AppendQuery(std::string& url, std::string_view key, std::string_view value) {
  url += url.find('?') == std::string::npos ? '?' : '&';
  url += key;
  url += '=';
  url += value;
}
}  // namespace

std::string EscapeJsString(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 8);
  for (size_t i = 0; i < text.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    switch (c) {
      case '\\':
        out += "\\\\";
        continue;
      case '"':
        out += "\\\"";
        continue;
      case '\'':
        out += "\\'";
        continue;
      case '\n':
        out += "\\n";
        continue;
      case '\r':
        out += "\\r";
        continue;
      case '\t':
        out += "\\t";
        continue;
      case '<':
        out += "\\x3C";
        continue;
      case '>':
        out += "\\x3E";
        continue;
      case '&':
        out += "\\x26";
        continue;
      default:
        break;
    }
    if (c < 0x20 || c == 0x7F) {
      AppendFormat(out, "\\x%02X", c);
    } else if (c == 0xE2 && i + 2 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0x80 &&
               (static_cast<unsigned char>(text[i + 2]) == 0xA8 || static_cast<unsigned char>(text[i + 2]) == 0xA9)) {
      // U+2028 and U+2029 end a line inside a script.
      out += static_cast<unsigned char>(text[i + 2]) == 0xA8 ? "\\u2028" : "\\u2029";
      i += 2;
    } else {
      out += static_cast<char>(c);
    }
  }
  // Controls are escaped by now; invalid UTF-8 is repaired as in every page text.
  return IsXmlSafeText(out) ? out : XmlSafeText(out);
}

std::string UrlEncode(std::string_view text) {
  std::string out;
  for (unsigned char c : text) {
    if (IsUnreserved(c))
      out += static_cast<char>(c);
    else
      AppendPercent(out, c);
  }
  return out;
}

std::string FileUrl(std::string_view absolutePath) {
  std::string out = "file://";
  for (unsigned char c : absolutePath) {
    if (IsUnreserved(c) || c == '/')
      out += static_cast<char>(c);
    else
      AppendPercent(out, c);
  }
  return out;
}

std::string ProgramDir() {
  std::error_code ec;
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return {};
  return exe.parent_path().string();
}

std::string ProgramIconDir(const std::string& programDir) {
  if (programDir.empty()) return {};
  const std::string dir = WithoutTrailingSlashes(programDir);
  const std::string besideProgram = dir + "/icons";
  std::error_code ec;
  if (std::filesystem::is_directory(besideProgram, ec)) return besideProgram;
  // Installed: <prefix>/bin/krv_tool and <prefix>/share/krv_tool/icons.
  const std::filesystem::path installed =
      (std::filesystem::path(dir).parent_path() / "share" / "krv_tool" / "icons").lexically_normal();
  if (std::filesystem::is_directory(installed, ec)) return installed.string();
  return besideProgram;
}

std::string EffectiveIconBase(std::string_view setting, const std::string& programDir) {
  if (!setting.empty()) return WithoutTrailingSlashes(setting);
  if (programDir.empty()) return {};
  return FileUrl(ProgramIconDir(programDir));
}

std::string CurrentIconBase() {
  return EffectiveIconBase(g_strIconBaseUrl, ProgramDir());
}

std::string TrackPageScriptUrl(bool googleMaps) {
  std::string url = googleMaps ? g_strGoogleMapsScriptUrl : g_strVirtualEarthScriptUrl;
  if (url.empty()) return url;
  if (googleMaps) {
    AppendQuery(url, "sensor", "false");
    if (!g_strGoogleMapsApiKey.empty()) AppendQuery(url, "key", UrlEncode(g_strGoogleMapsApiKey));
  } else {
    AppendQuery(url, "v", UrlEncode(g_strVeApiVersion));
  }
  return url;
}

void WriteTrackPageBlock(CMapFileWriter& writer, std::string_view block) {
  while (!block.empty()) {
    const size_t end = block.find('\n');
    std::string_view line = block.substr(0, end);
    block = end == std::string_view::npos ? std::string_view() : block.substr(end + 1);
    size_t blanks = 0;
    while (blanks < line.size() && line[blanks] == ' ') ++blanks;
    if (blanks == line.size()) continue;
    writer.WriteLine(static_cast<unsigned>(blanks / 2), line.substr(blanks));
  }
}
