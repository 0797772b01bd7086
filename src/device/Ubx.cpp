/*
 * Builds the seven default UBX frames at compile time, checks a stored frame against its slot size
 * and checksum, and keeps the GPS tabs' editable payload copies in g_ubxEdit. DefaultUbxFrame and
 * UbxEditCopies::payload map the same slot numbers, one to the constant frames and one to the
 * editable arrays.
 */
#include "device/Ubx.h"

#include <initializer_list>

#include "common/Settings.h"

UbxEditCopies g_ubxEdit;

namespace {

// The registration runs during static initialization; when the lambda runs, value-initializing
// UbxEditCopies sets every payload copy back to zeros.
const bool kReset = RegisterGlobalsReset([] { g_ubxEdit = UbxEditCopies{}; });

// A frame of `Size` bytes: header, the given leading payload bytes (the rest zero) and the
// checksum bytes as the receiver's documentation lists them.
template <size_t Size>
constexpr std::array<uint8_t, Size> Frame(uint8_t cls, uint8_t id, std::initializer_list<uint8_t> payloadStart,
                                          uint8_t ckA, uint8_t ckB) {
  // Payload bytes that are not listed stay zero. The checksum pair is taken as given, not
  // computed, so a wrong pair only shows up when CheckUbxMessage rejects the frame.
  std::array<uint8_t, Size> f{};
  const size_t len = Size - kUbxFrameOverhead;
  f[0] = kUbxSync1;
  f[1] = kUbxSync2;
  f[2] = cls;
  f[3] = id;
  f[4] = static_cast<uint8_t>(len);
  f[5] = static_cast<uint8_t>(len >> 8);
  size_t i = 6;
  for (uint8_t b : payloadStart) f[i++] = b;
  f[Size - 2] = ckA;
  f[Size - 1] = ckB;
  return f;
}

constexpr auto kGll = Frame<16>(0x06, 0x01, {0xF0, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01}, 0x01, 0x2B);
constexpr auto kVtg = Frame<16>(0x06, 0x01, {0xF0, 0x05, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01}, 0x05, 0x47);
constexpr auto kZda = Frame<16>(0x06, 0x01, {0xF0, 0x08, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}, 0x07, 0x5B);
constexpr auto kNavx5 = Frame<48>(
    0x06, 0x23, {0x00, 0x00, 0x4C, 0x06, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x03, 0x10, 0x14, 0x00}, 0xCA, 0xF9);
constexpr auto kNav5 = Frame<44>(0x06, 0x24, {0xFF, 0xFF, 0x00, 0x03, 0x00, 0x00, 0x00, 0x00, 0x10, 0x27, 0x00, 0x00,
                                              0x05, 0x00, 0xFA, 0x00, 0xFA, 0x00, 0x64, 0x00, 0x2C, 0x01, 0x1C, 0x00},
                                 0x2C, 0x98);
constexpr auto kTp = Frame<28>(0x06, 0x07, {0x40, 0x42, 0x0F, 0x00, 0x00, 0x35, 0x0C, 0x00, 0x01, 0x01,
                                            0x00, 0x00, 0x32, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00},
                               0x27, 0x47);
constexpr auto kSbas = Frame<16>(0x06, 0x16, {0x00, 0x03, 0x03, 0x00, 0x00, 0x00, 0x00, 0x00}, 0x2A, 0xB1);

// Ties each default frame's size to its slot in kUbxSlots, so DefaultUbxFrame hands back exactly
// kUbxSlots[slot].size bytes.
static_assert(kGll.size() == kUbxSlots[0].size && kVtg.size() == kUbxSlots[1].size &&
              kZda.size() == kUbxSlots[2].size && kNavx5.size() == kUbxSlots[3].size &&
              kNav5.size() == kUbxSlots[4].size && kTp.size() == kUbxSlots[5].size &&
              kSbas.size() == kUbxSlots[6].size);

}  // namespace

// The sync bytes are skipped, and both sums are kept modulo 256. Example over bytes 06 01: after
// 06, a = 6 and b = 6; after 01, a = 7 and b = 13.
void UbxFletcher(const uint8_t* frame, size_t payloadLength, uint8_t* ckA, uint8_t* ckB) {
  unsigned a = 0, b = 0;
  const uint8_t* p = frame + 2;  // class, id, length low, length high, payload
  for (size_t i = 0; i < 4 + payloadLength; ++i) {
    a = (a + p[i]) & 0xFF;
    b = (b + a) & 0xFF;
  }
  *ckA = static_cast<uint8_t>(a);
  *ckB = static_cast<uint8_t>(b);
}

bool CheckUbxMessage(const uint8_t frame[], uint16_t slotSize) {
  // The caller must supply slotSize readable bytes; a slot smaller than the 8 bytes of overhead
  // cannot hold a frame.
  if (frame == nullptr || slotSize < kUbxFrameOverhead) return false;
  if (frame[0] != kUbxSync1 || frame[1] != kUbxSync2) return false;
  if (frame[2] == 0 || frame[2] > 13) return false;
  const size_t len = GetLe16(frame + 4);
  // The length must fill the slot: a shorter frame would leave the checksum before the slot's
  // end, where the GPS tabs never look, and the payload copies would not match the frame.
  if (len + kUbxFrameOverhead != slotSize) return false;
  // Once the length check has passed, offsets 6 + len and 7 + len are the slot's last two bytes: a
  // 16-byte slot needs length 8 and has its checksum at 14 and 15.
  uint8_t a, b;
  UbxFletcher(frame, len, &a, &b);
  return frame[6 + len] == a && frame[7 + len] == b;
}

// The pointers lead into constexpr arrays with static storage, so they stay valid for the whole
// run and must not be written through.
const uint8_t* DefaultUbxFrame(unsigned slot) {
  switch (slot) {
    case UBX_SLOT_GLL:
      return kGll.data();
    case UBX_SLOT_VTG:
      return kVtg.data();
    case UBX_SLOT_ZDA:
      return kZda.data();
    case UBX_SLOT_NAVX5:
      return kNavx5.data();
    case UBX_SLOT_NAV5:
      return kNav5.data();
    case UBX_SLOT_TP:
      return kTp.data();
    case UBX_SLOT_SBAS:
      return kSbas.data();
    default:
      return nullptr;
  }
}

uint8_t* UbxEditCopies::payload(unsigned slot) {
  switch (slot) {
    case UBX_SLOT_GLL:
      return gll.data();
    case UBX_SLOT_VTG:
      return vtg.data();
    case UBX_SLOT_ZDA:
      return zda.data();
    case UBX_SLOT_NAVX5:
      return navx5.data();
    case UBX_SLOT_NAV5:
      return nav5.data();
    case UBX_SLOT_TP:
      return tp.data();
    case UBX_SLOT_SBAS:
      return sbas.data();
    default:
      return nullptr;
  }
}

const uint8_t* UbxEditCopies::payload(unsigned slot) const {
  // Reuses the switch of the non-const overload, which only returns a pointer and writes nothing.
  return const_cast<UbxEditCopies*>(this)->payload(slot);
}

uint8_t UbxEditCopies::outputRate(unsigned slot) const {
  // Slots 0..2 are the GLL, VTG and ZDA slots, whose rate is payload byte 3. Any larger slot
  // number returns 0 without touching an array, and setOutputRate ignores it.
  return slot <= UBX_SLOT_ZDA ? payload(slot)[3] : 0;
}

void UbxEditCopies::setOutputRate(unsigned slot, uint8_t v) {
  if (slot <= UBX_SLOT_ZDA) payload(slot)[3] = v;
}
