// The field splitters: byte 0 is the delimiter, the rest the line (as UTF-16 units for the wide
// splitter). Every field from -1 to one past the count is asked for.
#include <string>

#include "FuzzSupport.h"
#include "common/FieldSplitter.h"
#include "geotag/WideFieldSplitter.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const char delimiter = static_cast<char>(data[0]);
  const std::string_view line = fuzz::Bytes(data + 1, size - 1);
  CFieldSplitter narrow(line, delimiter);
  for (int i = -1; i <= static_cast<int>(narrow.Count()) + 1; ++i) {
    const char* field = narrow.GetField(i);
    if (field && std::char_traits<char>::length(field) >= CFieldSplitter::kFieldSize) __builtin_trap();
  }
  narrow.LastIndexOf(line, delimiter);

  std::u16string wide((size - 1) / 2, u'\0');
  for (size_t i = 0; i < wide.size(); ++i) wide[i] = static_cast<char16_t>(data[1 + 2 * i] | (data[2 + 2 * i] << 8));
  CWideFieldSplitter w(wide, static_cast<char16_t>(static_cast<unsigned char>(delimiter)));
  for (int i = -1; i <= w.GetCount() + 1; ++i) w.GetField(i);
  return 0;
}
