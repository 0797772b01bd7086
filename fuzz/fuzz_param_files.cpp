// The three parameter files (SYS.BIN 149, LOG.BIN 88, GPS.BIN 206 bytes, in that order; a short
// input gives short files): read, checked and repaired, the UBX payloads copied out and back.
#include "FuzzSupport.h"
#include "device/ParamFiles.h"
#include "device/Ubx.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::FreshDevice();
  std::string_view rest = fuzz::Bytes(data, size);
  for (int kind : {PARAM_SYS, PARAM_LOG, PARAM_GPS})
    fuzz::WriteBytes(fuzz::Device() / "SYS" / ParamFileName(kind), fuzz::Take(rest, ParamImageSize(kind)));
  bool all = true;
  for (int kind : {PARAM_SYS, PARAM_LOG, PARAM_GPS}) all = ReadParamImage(kind) == PARAM_OK && all;
  if (!all) return 0;
  PidCidLabelText(SysParams);
  const ParamValidation v = ValidateParamImages();
  if (v.pidMismatch) return 0;
  CopyUbxPayloads();
  for (unsigned slot = 0; slot < kUbxSlotCount; ++slot) {
    g_ubxEdit.outputRate(slot);
    StoreUbxPayload(slot);
  }
  return 0;
}
