/*
 * Escapes outside text for XML, markup, CDATA, JavaScript and URL contexts. The markup and CDATA
 * paths first check IsXmlSafeText and only copy the text through XmlSafeText when that fails, so
 * valid text is scanned without an extra string. Markup escaping is driven by a table: each
 * MarkupRule lists the bytes its variant changes, and the single loop in AppendMarkupSafe copies
 * the runs between them and writes each replacement. NextUnsafe is the shared scanner for bytes
 * XML cannot hold, while EscapeJsString decodes UTF-8 itself with the same Utf8Sequence and
 * IsXmlChar helpers.
 */
#include "common/Escape.h"

#include <cctype>
#include <cstdint>

#include "common/Format.h"
#include "common/Utf8.h"

namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD

// A markup rule: the bytes it changes, each as AppendMarkupSafe writes it (a line feed as lineFeed,
// a CR dropped, a blank as "&#160;", a "[" only where it starts the placeholder).
struct MarkupRule {
  // Used with find_first_of, so order does not matter; a byte missing here is copied as it is even
  // though the switch has a case for it.
  std::string_view specials;
  std::string_view lineFeed;
};

// LF and CR are not specials here, so lineFeed is never used and line ends pass unchanged.
constexpr MarkupRule kKmlText = {"&<>\"'", ""};
constexpr MarkupRule kKmlBalloon = {"&<>\"'\n\r", "<br>"};
constexpr MarkupRule kPageXml = {"&<>\"\n\r[", "&lt;br&gt;"};
// Differs from kPageXml only by the blank, which becomes "&#160;".
constexpr MarkupRule kPageHtml = {"&<>\"\n\r [", "&lt;br&gt;"};
constexpr MarkupRule kDataFileXml = {"&<>\"'\n\r[", "&lt;br&gt;"};
constexpr MarkupRule kDataFileHtml = {"&<>\"'\n\r [", "&lt;br&gt;"};
constexpr MarkupRule kHtmlLines = {"&<>\"\n\r [", "<br>"};

// Text already XML-safe.
void AppendMarkupSafe(std::string& out, std::string_view text, const MarkupRule& rule) {
  // Example: "a[IWillReplaceAnd]b" gives "a&amp;b", the whole 17-byte placeholder being skipped,
  // while "a[b" keeps its "[".
  static constexpr std::string_view kPlaceholder = "[IWillReplaceAnd]";
  size_t from = 0;
  for (;;) {
    const size_t at = text.find_first_of(rule.specials, from);
    if (at == std::string_view::npos) break;
    out.append(text.substr(from, at - from));
    // from already points past the special; only a matched placeholder moves it further.
    from = at + 1;
    switch (text[at]) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&#39;";
        break;
      case '\n':
        out += rule.lineFeed;
        break;
      // A CR is dropped, so "a\r\nb" under kKmlBalloon gives a single "a<br>b".
      case '\r':
        break;
      case ' ':
        out += "&#160;";
        break;
      // Only "[" reaches here, since every other byte that appears in any rule's specials has its
      // own case.
      default:  // '['
        if (text.substr(at, kPlaceholder.size()) == kPlaceholder) {
          out += "&amp;";
          from = at + kPlaceholder.size();
        } else {
          out += '[';
        }
        break;
    }
  }
  // The run after the last special, or the whole text when it held none.
  out.append(text.substr(from));
}

void AppendMarkup(std::string& out, std::string_view text, const MarkupRule& rule) {
  if (IsXmlSafeText(text))
    AppendMarkupSafe(out, text, rule);
  else
    AppendMarkupSafe(out, XmlSafeText(text), rule);
}

std::string Markup(std::string_view text, const MarkupRule& rule) {
  std::string out;
  // A guess of a quarter more plus 8 bytes; for 40 bytes it reserves 58, and the string still
  // grows beyond that when needed.
  out.reserve(text.size() + text.size() / 4 + 8);
  AppendMarkup(out, text, rule);
  return out;
}

// Text already XML-safe.
void AppendCdataSafe(std::string& out, std::string_view text) {
  static constexpr std::string_view kEnd = "]]>";
  size_t from = 0;
  for (;;) {
    const size_t at = text.find(kEnd, from);
    if (at == std::string_view::npos) break;
    out.append(text.substr(from, at - from));
    // The section is closed after "]]" and a new one opened before ">", so "a]]>b" becomes
    // "a]]]]><![CDATA[>b", which a reader joins back to "a]]>b".
    out += "]]]]><![CDATA[>";
    from = at + kEnd.size();
  }
  out.append(text.substr(from));
}

// The unreserved characters of URI syntax; every other byte, including each byte of a UTF-8
// sequence, is encoded.
bool IsUnreserved(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
         c == '_' || c == '~';
}

void AppendPercentEncoded(std::string& out, std::string_view text, bool keepSlash) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  for (unsigned char c : text) {
    if (IsUnreserved(c) || (keepSlash && c == '/')) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      // High nibble, then low nibble: a blank 0x20 gives "%20", and "é" (bytes C3 A9) gives
      // "%C3%A9".
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
}

// Only blanks and tabs are trimmed; other control bytes stay and are then refused by
// IsSafePageUrl.
std::string_view TrimBlanksAndTabs(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// The first position from i on whose bytes XML text cannot keep as they are (s.size() when none);
// n: the length of the sequence there, 0 when the byte starts no UTF-8 sequence.
size_t NextUnsafe(std::string_view s, size_t i, size_t& n) {
  uint32_t cp = 0;
  while (i < s.size()) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    // Bytes 0x20 to 0x7F pass without decoding; every other byte, control bytes included, is
    // judged by Utf8Sequence and IsXmlChar.
    if (c >= 0x20 && c < 0x80) {
      ++i;
      continue;
    }
    n = Utf8Sequence(s, i, cp);
    // n is left set for the caller: 0 means a byte that starts no sequence, otherwise the length
    // of the disallowed character.
    if (n == 0 || !IsXmlChar(cp)) return i;
    i += n;
  }
  n = 0;
  return i;
}

}  // namespace

bool IsXmlSafeText(std::string_view s) {
  size_t n = 0;
  return NextUnsafe(s, 0, n) == s.size();
}

void AppendXmlSafeText(std::string& out, std::string_view s) {
  size_t n = 0;
  size_t from = 0;  // start of the run copied unchanged
  // Each scan restarts at from, past what was just replaced or dropped; the run before each unsafe
  // position is copied first, and the run after the last one after the loop.
  for (size_t i = NextUnsafe(s, 0, n); i < s.size(); i = NextUnsafe(s, from, n)) {
    out.append(s.substr(from, i - from));
    if (n == 0) {
      out += kReplacement;  // one replacement per byte that starts no sequence
      from = i + 1;
    } else {
      from = i + n;  // a character XML does not allow: dropped
    }
  }
  out.append(s.substr(from));
}

std::string XmlSafeText(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  AppendXmlSafeText(out, s);
  return out;
}

void AppendKmlText(std::string& out, std::string_view text) {
  AppendMarkup(out, text, kKmlText);
}

bool IsPlainKmlText(std::string_view text) {
  // The cheap search for specials runs before the UTF-8 scan.
  return text.find_first_of(kKmlText.specials) == std::string_view::npos && IsXmlSafeText(text);
}

std::string KmlBalloonText(std::string_view text) {
  return Markup(text, kKmlBalloon);
}

std::string EscapeHtmlText(std::string_view text) {
  return Markup(text, kPageHtml);
}

std::string EscapeXmlText(std::string_view text) {
  return Markup(text, kPageXml);
}

std::string DataFileAttributeText(std::string_view text, bool blanksAsNbsp) {
  return Markup(text, blanksAsNbsp ? kDataFileHtml : kDataFileXml);
}

std::string EscapeHtmlLines(std::string_view text) {
  return Markup(text, kHtmlLines);
}

void AppendCdataText(std::string& out, std::string_view text) {
  if (IsXmlSafeText(text))
    AppendCdataSafe(out, text);
  else
    AppendCdataSafe(out, XmlSafeText(text));
}

bool IsPlainCdataText(std::string_view text) {
  return text.find("]]>") == std::string_view::npos && IsXmlSafeText(text);
}

std::string EscapeJsString(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 8);
  uint32_t cp = 0;
  for (size_t i = 0; i < text.size();) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    // Only bytes from 0x80 up are decoded; ASCII goes to the switch, so ASCII control bytes are
    // escaped rather than dropped.
    if (c >= 0x80) {
      const size_t n = Utf8Sequence(text, i, cp);
      if (n == 0) {
        out += kReplacement;  // invalid UTF-8 is repaired as in every page text
        ++i;
        continue;
      }
      if (cp == 0x2028 || cp == 0x2029)  // they end a line inside a script
        out += cp == 0x2028 ? "\\u2028" : "\\u2029";
      else if (IsXmlChar(cp))
        out.append(text.substr(i, n));
      i += n;
      continue;
    }
    ++i;
    switch (c) {
      case '\\':
        out += "\\\\";
        break;
      case '"':
        out += "\\\"";
        break;
      case '\'':
        out += "\\'";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      // Hex escapes keep "</script" and "<!--" out of the script text while the string's value
      // stays the same.
      case '<':
        out += "\\x3C";
        break;
      case '>':
        out += "\\x3E";
        break;
      case '&':
        out += "\\x26";
        break;
      default:
        // Example: byte 0x1B gives "\x1B" and DEL gives "\x7F".
        if (c < 0x20 || c == 0x7F)
          AppendFormat(out, "\\x%02X", c);
        else
          out += static_cast<char>(c);
        break;
    }
  }
  return out;
}

std::string QuotedJsString(std::string_view text) {
  return "\"" + EscapeJsString(text) + "\"";
}

std::string ScriptDataText(std::string_view xml) {
  std::string out;
  out.reserve(xml.size());
  for (size_t i = 0; i < xml.size(); ++i) {
    if (xml[i] == '<') {
      const std::string_view rest = xml.substr(i + 1);
      // rest must hold "/" and six more bytes, compared lowercased with "script", so "</Script>"
      // becomes "&lt;/Script>" while "</scrip" stays.
      bool closesScript = rest.size() >= 7 && rest[0] == '/';
      for (size_t k = 0; closesScript && k < 6; ++k)
        closesScript = std::tolower(static_cast<unsigned char>(rest[k + 1])) == "script"[k];
      // Only the "<" is replaced; the bytes after it are copied by the following iterations.
      if (closesScript || rest.substr(0, 3) == "!--") {
        out += "&lt;";
        continue;
      }
    }
    out += xml[i];
  }
  return out;
}

std::string UrlEncode(std::string_view text) {
  std::string out;
  AppendPercentEncoded(out, text, false);
  return out;
}

std::string UrlEncodePath(std::string_view path) {
  std::string out;
  AppendPercentEncoded(out, path, true);
  return out;
}

std::string FileUrl(std::string_view absolutePath) {
  std::string out = "file://";
  AppendPercentEncoded(out, absolutePath, true);
  return out;
}

bool IsSafePageUrl(std::string_view url) {
  url = TrimBlanksAndTabs(url);
  if (url.empty()) return false;
  for (unsigned char c : url)
    if (c < 0x20 || c == 0x7F) return false;
  auto startsNoCase = [&](std::string_view prefix) {
    if (url.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i)
      if (std::tolower(static_cast<unsigned char>(url[i])) != prefix[i]) return false;
    return true;
  };
  if (startsNoCase("http://") || startsNoCase("https://")) return true;
  // A colon before any "/", "?" or "#" marks a scheme such as "mailto:"; a later colon, as in
  // "a/b:c", belongs to a relative name.
  const size_t stop = url.find_first_of(":/?#");
  if (stop != std::string_view::npos && url[stop] == ':') return false;  // another scheme
  const bool slash0 = url[0] == '/' || url[0] == '\\';
  const bool slash1 = url.size() > 1 && (url[1] == '/' || url[1] == '\\');
  // Refuses two leading slashes or backslashes in any mix, such as "//host" or "\\host"; a single
  // leading "/" passes.
  return !(slash0 && slash1);
}
