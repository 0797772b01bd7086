// Text in the device code page <-> the program's UTF-8, and escaping of user or device text for
// the HTML pages and XML data files.
#pragma once

#include <string>
#include <string_view>

// Device code page (ActiveCodePage) to UTF-8. No length limit.
std::string AnsiToCString(std::string_view ansi);
// UTF-8 to the device code page: combining accents are first composed where a precomposed
// character exists; what the code page lacks becomes "?".
std::string WideToAnsi(std::string_view utf8);

// Text first made XML-safe (below); then & " < > escaped, CR removed, LF as "&lt;br&gt;", blank
// as "&#160;". A pre-existing "[IWillReplaceAnd]" also becomes "&amp;" (the placeholder of the
// two-pass ampersand step).
std::string EscapeHtmlText(std::string_view text);
// The same, blanks kept.
std::string EscapeXmlText(std::string_view text);

// Text as XML 1.0 allows it: control characters other than tab, LF and CR, U+FFFE and U+FFFF
// are dropped, each byte of invalid UTF-8 becomes U+FFFD. Every writer of XML or HTML passes
// outside text through here (the escapers above and the KML writer do), so no document is
// malformed by a device name, a file name or typed text.
bool IsXmlSafeText(std::string_view text);  // true: AppendXmlSafeText would copy it unchanged
void AppendXmlSafeText(std::string& out, std::string_view text);
std::string XmlSafeText(std::string_view text);
// True when the bytes are well-formed UTF-8 (no overlong forms, no surrogates, at most U+10FFFF).
bool IsValidUtf8(std::string_view bytes);

// Latin base letter + combining mark (U+0300..U+0327) to the precomposed Latin-1 letter.
std::string ComposeLatin(std::string_view utf8);
