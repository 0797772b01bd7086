// Conversion between UTF-8 and the narrow code page that device files and some formats use
// (the "ANSI code page" of the original platform), over glibc iconv.
#pragma once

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
