// Conversion between UTF-8 and the narrow code page that device files and some formats use
// (the "ANSI code page" of the original platform), over glibc iconv.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// The code page in force: the CodePage setting, or derived from the user's locale
// (zh_TW CP950, zh_CN CP936, ja CP932, otherwise CP1252).
std::string ActiveCodePage();
std::string CodePageForLocale(std::string_view localeName);

// Bytes in `codePage` to UTF-8; invalid input bytes become "?". False only when the code page
// is unknown.
bool CodePageToUtf8(std::string_view bytes, const std::string& codePage, std::string& out);
// UTF-8 to `codePage`; characters the code page lacks, and invalid UTF-8, become "?".
bool Utf8ToCodePage(std::string_view utf8, const std::string& codePage, std::string& out);

// The characters of a UTF-8 text that `codePage` cannot give back (each once, in the order they
// first appear; bytes that are no UTF-8 character count as U+FFFD), as UTF-8: each character is
// converted on its own and read back, and is missing unless it comes back as itself (what
// Utf8ToCodePage turns into "?", into another character's code, or into nothing). Empty when
// every character comes back, or when the code page is unknown (the text is then kept as it is).
std::string CharactersMissingFromCodePage(std::string_view utf8, const std::string& codePage);
inline bool ConvertsWithoutLoss(std::string_view utf8, const std::string& codePage) {
  return CharactersMissingFromCodePage(utf8, codePage).empty();
}

// Whether byte c begins a two-byte character of codePage (the double-byte code pages CP932,
// CP936, CP949 and CP950; never in a single-byte one).
bool IsLeadByte(unsigned char c, std::string_view codePage);
// How many bytes of a codePage text fit maxBytes without splitting a character: a double-byte
// one, or under UTF-8 a sequence (an ill-formed stretch counts as one, as DecodeUtf8 reads it).
size_t FitCodePageText(std::string_view bytes, std::string_view codePage, size_t maxBytes);
