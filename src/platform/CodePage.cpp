#include "platform/CodePage.h"

#include <iconv.h>

#include <cctype>
#include <cerrno>
#include <clocale>
#include <cstdlib>

#include "common/Settings.h"
#include "common/Utf8.h"

std::string CodePageForLocale(std::string_view name) {
  auto starts = [&](std::string_view p) { return name.substr(0, p.size()) == p; };
  if (starts("zh_TW") || starts("zh_HK") || starts("zh_MO")) return "CP950";
  if (starts("zh")) return "CP936";
  if (starts("ja")) return "CP932";
  return "CP1252";
}

std::string ActiveCodePage() {
  if (!g_strCodePage.empty()) return g_strCodePage;
  for (const char* var : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* v = std::getenv(var);
    if (v && *v) return CodePageForLocale(v);
  }
  return "CP1252";
}

namespace {
// A code page's name as the setting may spell it ("cp950" is CP950).
bool IsCodePage(std::string_view codePage, std::string_view name) {
  if (codePage.size() != name.size()) return false;
  for (size_t i = 0; i < name.size(); ++i)
    if (std::toupper(static_cast<unsigned char>(codePage[i])) != name[i]) return false;
  return true;
}

// Whether lead and trail form one two-byte code of a double-byte code page (defined or not): an
// undefined code is one character, so its trail byte (often an ASCII letter) must not come out on
// its own.
bool IsDoubleByteCode(std::string_view codePage, unsigned char lead, unsigned char trail) {
  auto is = [&](std::string_view name) { return IsCodePage(codePage, name); };
  if (is("CP932"))
    return ((lead >= 0x81 && lead <= 0x9F) || (lead >= 0xE0 && lead <= 0xFC)) && trail >= 0x40 && trail <= 0xFC &&
           trail != 0x7F;
  if (is("CP936")) return lead >= 0x81 && lead <= 0xFE && trail >= 0x40 && trail <= 0xFE && trail != 0x7F;
  if (is("CP950"))
    return lead >= 0x81 && lead <= 0xFE && ((trail >= 0x40 && trail <= 0x7E) || (trail >= 0xA1 && trail <= 0xFE));
  if (is("CP949"))
    return lead >= 0x81 && lead <= 0xFE &&
           ((trail >= 0x41 && trail <= 0x5A) || (trail >= 0x61 && trail <= 0x7A) || (trail >= 0x81 && trail <= 0xFE));
  return false;
}

// Whether the one character `unit` converts on its own (a fresh state, nothing else around it).
bool ConvertsAlone(iconv_t cd, std::string_view unit) {
  char* src = const_cast<char*>(unit.data());
  size_t srcLeft = unit.size();
  char buf[32];
  char* dst = buf;
  size_t dstLeft = sizeof buf;
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  const bool ok = iconv(cd, &src, &srcLeft, &dst, &dstLeft) != static_cast<size_t>(-1) && srcLeft == 0;
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  return ok;
}

// glibc's CP949 takes the two bytes of a code it cannot map (A2 E8) before it reports it, so the
// converter may have stopped after the bad character instead of at it: whether the characters
// taken since `start` (a character boundary) end exactly at `stop` with one that does not convert.
bool TookUnmappableCode(iconv_t cd, const char* codePage, const char* start, const char* stop) {
  const char* last = nullptr;
  const char* p = start;
  while (p < stop) {
    last = p;
    const bool pair =
        stop - p >= 2 && IsDoubleByteCode(codePage, static_cast<unsigned char>(p[0]), static_cast<unsigned char>(p[1]));
    p += pair ? 2 : 1;
  }
  return last && p == stop && !ConvertsAlone(cd, std::string_view(last, static_cast<size_t>(stop - last)));
}

// Converts with iconv; on a sequence that cannot be converted, writes "?" and skips one input
// unit (one byte, or one whole UTF-8 character when the input is UTF-8).
bool Convert(std::string_view in, const char* from, const char* to, bool inputIsUtf8, std::string& out) {
  iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) return false;
  out.clear();
  out.reserve(in.size() * 2 + 8);
  char* src = const_cast<char*>(in.data());
  size_t srcLeft = in.size();
  char buf[4096];
  while (srcLeft > 0) {
    char* dst = buf;
    size_t dstLeft = sizeof buf;
    const char* callStart = src;
    size_t r = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
    out.append(buf, static_cast<size_t>(dst - buf));
    if (r != static_cast<size_t>(-1)) continue;
    if (errno == E2BIG) continue;
    // EILSEQ (unmappable or invalid) or EINVAL (truncated at the end): one "?" per character,
    // UTF-8 read as DecodeUtf8 reads it (bytes that are no character: as many as it replaces).
    const int error = errno;
    size_t skip = 0;
    if (inputIsUtf8) {
      uint32_t cp = 0;
      if (srcLeft > 0) skip = DecodeUtf8(std::string_view(src, srcLeft), 0, cp);
    } else if (srcLeft > 0) {
      // An undefined double-byte code spans two bytes.
      skip = error == EILSEQ && srcLeft >= 2 &&
                     IsDoubleByteCode(from, static_cast<unsigned char>(src[0]), static_cast<unsigned char>(src[1]))
                 ? 2
                 : 1;
      if (error == EILSEQ && TookUnmappableCode(cd, from, callStart, src)) skip = 0;
    }
    out.push_back('?');
    src += skip;
    srcLeft -= skip;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
  }
  char* dst = buf;
  size_t dstLeft = sizeof buf;
  iconv(cd, nullptr, nullptr, &dst, &dstLeft);
  out.append(buf, static_cast<size_t>(dst - buf));
  iconv_close(cd);
  return true;
}
}  // namespace

bool CodePageToUtf8(std::string_view bytes, const std::string& codePage, std::string& out) {
  return Convert(bytes, codePage.c_str(), "UTF-8", false, out);
}

bool Utf8ToCodePage(std::string_view utf8, const std::string& codePage, std::string& out) {
  return Convert(utf8, "UTF-8", codePage.c_str(), true, out);
}

namespace {
// The whole of `in` through cd from a fresh state, the state's last bytes included (a converter
// may hold back a letter for an accent that could follow); false on any error.
bool ConvertWhole(iconv_t cd, std::string_view in, char* out, size_t outSize, size_t& written) {
  char* src = const_cast<char*>(in.data());
  size_t srcLeft = in.size();
  char* dst = out;
  size_t dstLeft = outSize;
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  bool ok = iconv(cd, &src, &srcLeft, &dst, &dstLeft) != static_cast<size_t>(-1) && srcLeft == 0;
  ok = ok && iconv(cd, nullptr, nullptr, &dst, &dstLeft) != static_cast<size_t>(-1);
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  written = static_cast<size_t>(dst - out);
  return ok;
}

// Whether one character comes back as itself: converted on its own to bytes (at least one) and
// those read back. Some code pages give a character the code of a look-alike (CP932's yen sign
// becomes its fullwidth form), and glibc drops some characters without an error (the tag
// characters of flag emoji), which a conversion alone does not tell.
bool RoundTripsAlone(iconv_t to, iconv_t back, std::string_view unit) {
  char bytes[32], again[64];
  size_t n = 0, m = 0;
  if (!ConvertWhole(to, unit, bytes, sizeof bytes, n) || n == 0) return false;
  if (!ConvertWhole(back, std::string_view(bytes, n), again, sizeof again, m)) return false;
  return std::string_view(again, m) == unit;
}
}  // namespace

std::string CharactersMissingFromCodePage(std::string_view utf8, const std::string& codePage) {
  std::string missing;
  iconv_t cd = iconv_open(codePage.c_str(), "UTF-8");
  if (cd == reinterpret_cast<iconv_t>(-1)) return missing;
  iconv_t back = iconv_open("UTF-8", codePage.c_str());
  if (back == reinterpret_cast<iconv_t>(-1)) {
    iconv_close(cd);
    return missing;
  }
  for (size_t i = 0; i < utf8.size();) {
    uint32_t cp = 0;
    const size_t n = DecodeUtf8(utf8, i, cp);
    const std::string_view unit = utf8.substr(i, n);
    i += n;
    uint32_t checked = 0;
    const bool wellFormed = Utf8Sequence(unit, 0, checked) == n;
    if (wellFormed && cp < 0x80) continue;  // every code page here holds ASCII as it is
    if (wellFormed && RoundTripsAlone(cd, back, unit)) continue;
    std::string shown;
    AppendUtf8(shown, cp);  // U+FFFD for bytes that are no character
    if (missing.find(shown) == std::string::npos) missing += shown;
  }
  iconv_close(back);
  iconv_close(cd);
  return missing;
}

bool IsLeadByte(unsigned char c, std::string_view codePage) {
  if (IsCodePage(codePage, "CP932")) return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
  if (IsCodePage(codePage, "CP936") || IsCodePage(codePage, "CP949") || IsCodePage(codePage, "CP950"))
    return c >= 0x81 && c <= 0xFE;
  return false;
}

size_t FitCodePageText(std::string_view bytes, std::string_view codePage, size_t maxBytes) {
  const bool utf8 = IsCodePage(codePage, "UTF-8") || IsCodePage(codePage, "UTF8");
  if (bytes.size() <= maxBytes) return bytes.size();
  size_t i = 0;
  while (i < bytes.size()) {
    uint32_t cp = 0;
    const size_t width = utf8 ? DecodeUtf8(bytes, i, cp)
                         : IsLeadByte(static_cast<unsigned char>(bytes[i]), codePage) && i + 1 < bytes.size() ? 2
                                                                                                              : 1;
    if (i + width > maxBytes) break;
    i += width;
  }
  return i;
}
