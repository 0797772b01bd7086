// GPS.BIN (206 bytes): the GPS preset and seven u-blox configuration frames for the receiver.
// Functions without an image argument work on the run's image GpsParams, as the GPS tabs do.
#pragma once

#include <cstdint>

#include "device/ParamBytes.h"
#include "device/Ubx.h"

// gpsPreset values: index of the GPS Parameter tab's preset combo.
constexpr uint8_t kGpsPresetFactory = 2;  // "3. Factory setting"
constexpr uint8_t kGpsPresetUser = 5;     // "6. User define"

struct GpsParamsImage : ParamBytes<206> {
  uint8_t writtenByPc() const { return u8<0>(); }
  void setWrittenByPc(uint8_t v) { setU8<0>(v); }
  uint8_t gpsPreset() const { return u8<1>(); }  // 0..5
  void setGpsPreset(uint8_t v) { setU8<1>(v); }
  // The whole frame of slot 0..6 (kUbxSlots[slot].size bytes); nullptr for other slots.
  uint8_t* slot(unsigned i) { return i < kUbxSlotCount ? bytes.data() + kUbxSlots[i].offset : nullptr; }
  const uint8_t* slot(unsigned i) const { return i < kUbxSlotCount ? bytes.data() + kUbxSlots[i].offset : nullptr; }
  // The payload of slot 0..6 (kUbxSlots[slot].payloadSize() bytes); nullptr for other slots.
  uint8_t* slotPayload(unsigned i) { return i < kUbxSlotCount ? slot(i) + 6 : nullptr; }
  const uint8_t* slotPayload(unsigned i) const { return i < kUbxSlotCount ? slot(i) + 6 : nullptr; }
};

// The image of GPS.BIN for the whole run.
extern GpsParamsImage GpsParams;

// Recomputes CK_A, CK_B of slot 0..6 into the slot's last two bytes. False, with nothing
// changed, for any other slot or when the slot's length field does not fill the slot.
bool UbxChecksum(GpsParamsImage& p, unsigned slot);
bool UbxChecksum(unsigned slot);
// Copies the default frame of slot 0..6 into the image (other slots: nothing).
void MakeDefaultUbxFrame(GpsParamsImage& p, unsigned slot);
// The same for one slot each, GLL to SBAS in slot order.
void MakeDefaultUbxGll(GpsParamsImage& p = GpsParams);
void MakeDefaultUbxVtg(GpsParamsImage& p = GpsParams);
void MakeDefaultUbxZda(GpsParamsImage& p = GpsParams);
void MakeDefaultUbxNavx5(GpsParamsImage& p = GpsParams);
void MakeDefaultUbxNav5(GpsParamsImage& p = GpsParams);
void MakeDefaultUbxTp(GpsParamsImage& p = GpsParams);
void MakeDefaultUbxSbas(GpsParamsImage& p = GpsParams);

// Checks gpsPreset, then every slot; a failing slot gets its default frame. True when anything
// was repaired. (The factory preset that goes with a rewrite is set by ValidateParamImages.)
bool RepairGpsParams(GpsParamsImage& p);

// g_ubxEdit <- the seven payloads of GpsParams (device access, after the check).
void CopyUbxPayloads();
// The payload copy of slot 0..6 into GpsParams, then UbxChecksum of that slot. False for other
// slots or when the slot's length field does not match (cannot happen after the check).
bool StoreUbxPayload(unsigned slot);
