// GPX file -> favourite-track file. Byte 0 is the distance filter's index.
#include "FuzzSupport.h"
#include "devicecontent/GpxImport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  ResetGlobals();
  const GpxImportOutcome out = BuildMftFromGpx(fuzz::Bytes(data + 1, size - 1), data[0] % 12, 3);
  if (out.result == GpxImportResult::Ok && out.pointCount > kGpxImportMaxPoints) __builtin_trap();
  GpxImportMessage(out.result);
  return 0;
}
