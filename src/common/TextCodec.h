// Text in the device code page <-> the program's UTF-8. (Escaping for documents: common/Escape.h.)
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// Device code page (ActiveCodePage) to UTF-8. No length limit.
std::string AnsiToCString(std::string_view ansi);
// UTF-8 to the device code page: combining accents are first composed where a precomposed
// character exists; what the code page lacks becomes "?".
std::string WideToAnsi(std::string_view utf8);
// The characters of a UTF-8 text that WideToAnsi would turn into "?" (each once, in order);
// empty when the device code page holds the whole text.
std::string AnsiMissingCharacters(std::string_view utf8);

// True when the bytes are well-formed UTF-8 (no overlong forms, no surrogates, at most U+10FFFF).
bool IsValidUtf8(std::string_view bytes);

// Latin base letter + combining mark (U+0300..U+0327) to the precomposed Latin-1 letter.
std::string ComposeLatin(std::string_view utf8);
