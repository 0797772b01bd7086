// u-blox UBX frames as GPS.BIN stores them: seven slots of fixed place and size, each one whole
// frame (sync, class, id, length, payload, Fletcher checksum). A slot is valid only when its
// length field fills it exactly, so the checksum always sits in the slot's last two bytes.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "device/ParamBytes.h"

constexpr uint8_t kUbxSync1 = 0xB5;
constexpr uint8_t kUbxSync2 = 0x62;
constexpr size_t kUbxFrameOverhead = 8;  // sync 2, class, id, length 2, checksum 2
constexpr unsigned kUbxSlotCount = 7;

enum UbxSlotIndex : unsigned {
  UBX_SLOT_GLL = 0,    // CFG-MSG, NMEA GLL
  UBX_SLOT_VTG = 1,    // CFG-MSG, NMEA VTG
  UBX_SLOT_ZDA = 2,    // CFG-MSG, NMEA ZDA
  UBX_SLOT_NAVX5 = 3,  // CFG-NAVX5
  UBX_SLOT_NAV5 = 4,   // CFG-NAV5
  UBX_SLOT_TP = 5,     // CFG-TP (LED cycle)
  UBX_SLOT_SBAS = 6,   // CFG-SBAS
};

// Where a slot lies in GPS.BIN and how big it is (payload length + 8).
struct UbxSlot {
  size_t offset;
  size_t size;
  size_t payloadSize() const { return size - kUbxFrameOverhead; }
};
constexpr std::array<UbxSlot, kUbxSlotCount> kUbxSlots = {{
    {22, 16},
    {38, 16},
    {54, 16},
    {70, 48},
    {118, 44},
    {162, 28},
    {190, 16},
}};

// True when the `slotSize` bytes at `frame` hold one valid UBX frame that fills them exactly:
// sync characters, class 1..13, length + 8 == slotSize, checksum in the last two bytes.
bool CheckUbxMessage(const uint8_t frame[], uint16_t slotSize);
// CK_A, CK_B over class, id, both length bytes and `payloadLength` payload bytes.
void UbxFletcher(const uint8_t* frame, size_t payloadLength, uint8_t* ckA, uint8_t* ckB);
// The default frame of slot 0..6 (nullptr for any other slot); kUbxSlots[slot].size bytes.
const uint8_t* DefaultUbxFrame(unsigned slot);

// g_ubxEdit: the GPS tabs' editable copies of the seven payloads. A copy reaches GPS.BIN only
// through StoreUbxPayload, so a refused command never changes the image.
struct UbxEditCopies {
  std::array<uint8_t, 8> gll{};
  std::array<uint8_t, 8> vtg{};
  std::array<uint8_t, 8> zda{};
  std::array<uint8_t, 40> navx5{};
  std::array<uint8_t, 36> nav5{};
  std::array<uint8_t, 20> tp{};
  std::array<uint8_t, 8> sbas{};

  // Payload copy of slot 0..6 (nullptr otherwise); its size is kUbxSlots[slot].payloadSize().
  uint8_t* payload(unsigned slot);
  const uint8_t* payload(unsigned slot) const;

  // Output rate on I/O port 1 of the GLL, VTG or ZDA message (slots 0..2; 0 for other slots).
  uint8_t outputRate(unsigned slot) const;
  void setOutputRate(unsigned slot, uint8_t v);
  // CFG-NAVX5
  uint8_t minSVs() const { return navx5[10]; }
  void setMinSVs(uint8_t v) { navx5[10] = v; }
  uint8_t minCNO() const { return navx5[12]; }  // dBHz
  void setMinCNO(uint8_t v) { navx5[12] = v; }
  uint8_t iniFix3D() const { return navx5[14]; }
  void setIniFix3D(uint8_t v) { navx5[14] = v; }
  // CFG-NAV5
  uint8_t fixMode() const { return nav5[3]; }  // 1 2D, 2 3D, 3 auto
  void setFixMode(uint8_t v) { nav5[3] = v; }
  int32_t fixedAlt() const { return static_cast<int32_t>(GetLe32(&nav5[4])); }  // cm
  void setFixedAlt(int32_t v) { PutLe32(&nav5[4], static_cast<uint32_t>(v)); }
  uint16_t pDop() const { return GetLe16(&nav5[14]); }  // x 10
  void setPDop(uint16_t v) { PutLe16(&nav5[14], v); }
  uint16_t tDop() const { return GetLe16(&nav5[16]); }  // x 10
  void setTDop(uint16_t v) { PutLe16(&nav5[16], v); }
  uint16_t pAcc() const { return GetLe16(&nav5[18]); }  // m
  void setPAcc(uint16_t v) { PutLe16(&nav5[18], v); }
  uint16_t tAcc() const { return GetLe16(&nav5[20]); }  // m
  void setTAcc(uint16_t v) { PutLe16(&nav5[20], v); }
  // CFG-TP, microseconds
  uint32_t tpInterval() const { return GetLe32(&tp[0]); }
  void setTpInterval(uint32_t v) { PutLe32(&tp[0], v); }
  uint32_t tpLength() const { return GetLe32(&tp[4]); }
  void setTpLength(uint32_t v) { PutLe32(&tp[4], v); }
  // CFG-SBAS
  uint8_t sbasMode() const { return sbas[0]; }  // 1 on, 0 off
  void setSbasMode(uint8_t v) { sbas[0] = v; }
};

extern UbxEditCopies g_ubxEdit;
