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

// True when the bytes are well-formed UTF-8 (no overlong forms, no surrogates, at most U+10FFFF).
bool IsValidUtf8(std::string_view bytes);
// Length of the well-formed UTF-8 sequence at bytes[i] (1..4) with its code point; 0 when the
// bytes there are not one (overlong, surrogate, above U+10FFFF, cut short).
size_t Utf8SequenceAt(std::string_view bytes, size_t i, uint32_t& cp);

// Latin base letter + combining mark (U+0300..U+0327) to the precomposed Latin-1 letter.
std::string ComposeLatin(std::string_view utf8);
