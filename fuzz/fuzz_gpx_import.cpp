// GPX file -> favourite-track file. Byte 0 is the distance filter's index and the size of the
// pieces the file arrives in: however it is cut, the outcome is the same.
#include <cstring>

#include "FuzzSupport.h"
#include "common/TextCodec.h"
#include "devicecontent/GpxImport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  ResetGlobals();
  const std::string_view bytes = fuzz::Bytes(data + 1, size - 1);
  const GpxImportOutcome out = BuildMftFromGpx(bytes, data[0] % 12, 3);
  if (out.result == GpxImportResult::Ok && out.pointCount > kGpxImportMaxPoints) __builtin_trap();
  // The name is text: UTF-8, no NUL (references to characters XML lacks are refused).
  if (out.name.find('\0') != std::string::npos || !IsValidUtf8(out.name)) __builtin_trap();
  GpxImportMessage(out.result);

  const size_t piece = 1 + data[0] / 12;  // 1..22 bytes
  size_t at = 0;
  const GpxByteSource source = [&](char* buffer, size_t room) {
    const size_t n = std::min({room, piece, bytes.size() - at});
    std::memcpy(buffer, bytes.data() + at, n);
    at += n;
    return static_cast<long>(n);
  };
  const GpxImportOutcome cut = BuildMftFromGpx(source, bytes.size(), data[0] % 12, 3);
  if (cut.result != out.result || cut.trackFile != out.trackFile || cut.name != out.name) __builtin_trap();
  return 0;
}
