// A TES or TK2 file chosen on the PC -> a LOG file in the device's store. Byte 0 picks the
// dialog's filter and the file's extension; the rest is the file.
#include "FuzzSupport.h"
#include "device/LogStore.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const uint8_t mode = data[0];
  fuzz::FreshDevice();
  static const char* const kNames[] = {"in.TES", "in.tes", "in.TK2", "in.tk2"};
  const fuzz::fs::path chosen = fuzz::Output() / kNames[mode & 3];
  fuzz::WriteBytes(chosen, fuzz::Bytes(data + 1, size - 1));
  const int filter = (mode & 4) ? kLogImportFilterTk2 : kLogImportFilterTes;
  const LogImport import = PrepareLogImport(chosen.string(), filter);
  if (import.result == LOGIMP_OK) CommitLogImport(import);
  LogImportMessage(import.result);
  return 0;
}
