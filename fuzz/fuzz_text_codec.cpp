// The text codecs: code page <-> UTF-8 (byte 0 picks the code page), the device character sets
// of mark and track names, composing, and the escapers. What reaches XML must be XML-safe.
#include <algorithm>
#include <cstring>
#include <string>

#include "FuzzSupport.h"
#include "common/Escape.h"
#include "common/TextCodec.h"
#include "devicecontent/MarkFile.h"
#include "devicecontent/MftFiles.h"
#include "platform/CodePage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  static const char* const kCodePages[] = {"CP1252", "CP950", "CP936", "CP932"};
  ResetGlobals();
  g_strCodePage = kCodePages[data[0] & 3];
  const std::string_view text = fuzz::Bytes(data + 1, size - 1);

  const std::string utf8 = AnsiToCString(text);
  if (!IsValidUtf8(utf8)) __builtin_trap();
  WideToAnsi(text);
  WideToAnsi(utf8);
  ComposeLatin(text);
  for (const std::string& s : {EscapeHtmlText(text), EscapeXmlText(text), XmlSafeText(text)})
    if (!IsXmlSafeText(s) || !IsValidUtf8(s)) __builtin_trap();
  if (IsXmlSafeText(text) && XmlSafeText(text) != text) __builtin_trap();

  uint8_t field[kMarkNameSize + kMftNameSize] = {};
  std::memcpy(field, data + 1, std::min(size - 1, sizeof field));
  DecodeMarkName(field);
  DecodeMftName(field);
  EncodeMarkName(text);
  EncodeMftName(text);
  return 0;
}
