// A fixed-size little-endian byte image of a device file, with typed access at byte offsets.
// The device files are kept as raw bytes rather than as C++ structs so that odd offsets, reserved
// bytes and unknown values survive a read-write round trip byte for byte.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

template <size_t N>
struct ParamBytes {
  static constexpr size_t kSize = N;
  std::array<uint8_t, N> bytes{};

  uint8_t* data() { return bytes.data(); }
  const uint8_t* data() const { return bytes.data(); }

  template <size_t Off>
  uint8_t u8() const {
    static_assert(Off + 1 <= N);
    return bytes[Off];
  }
  template <size_t Off>
  void setU8(uint8_t v) {
    static_assert(Off + 1 <= N);
    bytes[Off] = v;
  }
  template <size_t Off>
  uint16_t u16() const {
    static_assert(Off + 2 <= N);
    return static_cast<uint16_t>(bytes[Off] | (bytes[Off + 1] << 8));
  }
  template <size_t Off>
  void setU16(uint16_t v) {
    static_assert(Off + 2 <= N);
    bytes[Off] = static_cast<uint8_t>(v);
    bytes[Off + 1] = static_cast<uint8_t>(v >> 8);
  }
  template <size_t Off>
  uint32_t u32() const {
    static_assert(Off + 4 <= N);
    return static_cast<uint32_t>(bytes[Off]) | (static_cast<uint32_t>(bytes[Off + 1]) << 8) |
           (static_cast<uint32_t>(bytes[Off + 2]) << 16) | (static_cast<uint32_t>(bytes[Off + 3]) << 24);
  }
  template <size_t Off>
  void setU32(uint32_t v) {
    static_assert(Off + 4 <= N);
    for (size_t i = 0; i < 4; ++i) bytes[Off + i] = static_cast<uint8_t>(v >> (8 * i));
  }
};

// Little-endian helpers for byte ranges whose offset is only known at run time (u-blox payloads,
// favourite-track and mark records).
// The caller has checked that [off, off + width) lies inside the range.
inline uint16_t GetLe16(const uint8_t* p) {
  return static_cast<uint16_t>(p[0] | (p[1] << 8));
}
inline uint32_t GetLe32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
         (static_cast<uint32_t>(p[3]) << 24);
}
inline void PutLe16(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}
inline void PutLe32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}
inline void PutLe64(uint8_t* p, uint64_t v) {
  for (int i = 0; i < 8; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}
