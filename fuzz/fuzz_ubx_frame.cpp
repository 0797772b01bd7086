// One UBX frame as a GPS.BIN slot holds it: the input is the slot, its size the slot size.
#include <vector>

#include "FuzzSupport.h"
#include "device/Ubx.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 0xFFFF) return 0;
  // A copy of exactly the slot's size, so a read past the slot is caught.
  const std::vector<uint8_t> slot(data, data + size);
  if (CheckUbxMessage(slot.data(), static_cast<uint16_t>(size))) {
    uint8_t a = 0, b = 0;
    UbxFletcher(slot.data(), size - kUbxFrameOverhead, &a, &b);
    if (a != slot[size - 2] || b != slot[size - 1]) __builtin_trap();  // accepted with a bad checksum
  }
  return 0;
}
