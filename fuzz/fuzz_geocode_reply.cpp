// The reverse-geocoding service's reply.
#include <string>

#include "FuzzSupport.h"
#include "common/GeocodeReply.h"
#include "common/TextCodec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string address;
  if (ParseGeocodeReply(fuzz::Bytes(data, size), &address)) {
    // A successful parse must give a non-empty address that is valid UTF-8 and holds no '?'.
    if (address.empty() || !IsValidUtf8(address) || address.find('?') != std::string::npos) __builtin_trap();
    // No control byte below 0x20 and no DEL may remain.
    for (unsigned char c : address)
      if (c < 0x20 || c == 0x7F) __builtin_trap();
  }
  return 0;
}
