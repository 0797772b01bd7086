/*
 * Keeps the run's GPS.BIN image and checks, repairs and edits its seven u-blox frames.
 * RepairGpsParams replaces a bad preset and each frame that fails CheckUbxMessage, the latter
 * through a per-slot table of default makers. CopyUbxPayloads and StoreUbxPayload move payloads
 * between the image and g_ubxEdit, and each store recomputes that slot's checksum. The image
 * returns to a default-constructed one through RegisterGlobalsReset.
 */
#include "device/GpsParams.h"

#include <cstring>

#include "common/Settings.h"

GpsParamsImage GpsParams;

namespace {
const bool kReset = RegisterGlobalsReset([] { GpsParams = GpsParamsImage{}; });
}

bool UbxChecksum(GpsParamsImage& p, unsigned slot) {
  if (slot >= kUbxSlotCount) return false;
  uint8_t* f = p.slot(slot);
  const size_t size = kUbxSlots[slot].size;
  // The little-endian length at bytes 4..5 must make the frame fill its slot exactly, so the
  // checksum lands in the slot's last two bytes.
  const size_t len = GetLe16(f + 4);
  if (len + kUbxFrameOverhead != size) return false;
  UbxFletcher(f, len, &f[size - 2], &f[size - 1]);
  return true;
}

bool UbxChecksum(unsigned slot) {
  return UbxChecksum(GpsParams, slot);
}

void MakeDefaultUbxFrame(GpsParamsImage& p, unsigned slot) {
  const uint8_t* frame = DefaultUbxFrame(slot);
  // A slot without a default frame stays as it is.
  if (frame) std::memcpy(p.slot(slot), frame, kUbxSlots[slot].size);
}

void MakeDefaultUbxGll(GpsParamsImage& p) {
  MakeDefaultUbxFrame(p, UBX_SLOT_GLL);
}
void MakeDefaultUbxVtg(GpsParamsImage& p) {
  MakeDefaultUbxFrame(p, UBX_SLOT_VTG);
}
void MakeDefaultUbxZda(GpsParamsImage& p) {
  MakeDefaultUbxFrame(p, UBX_SLOT_ZDA);
}
void MakeDefaultUbxNavx5(GpsParamsImage& p) {
  MakeDefaultUbxFrame(p, UBX_SLOT_NAVX5);
}
void MakeDefaultUbxNav5(GpsParamsImage& p) {
  MakeDefaultUbxFrame(p, UBX_SLOT_NAV5);
}
void MakeDefaultUbxTp(GpsParamsImage& p) {
  MakeDefaultUbxFrame(p, UBX_SLOT_TP);
}
void MakeDefaultUbxSbas(GpsParamsImage& p) {
  MakeDefaultUbxFrame(p, UBX_SLOT_SBAS);
}

namespace {
// Slot order, as kUbxSlots.
void (*const kMakeDefaultUbx[kUbxSlotCount])(GpsParamsImage&) = {
    MakeDefaultUbxGll,  MakeDefaultUbxVtg, MakeDefaultUbxZda, MakeDefaultUbxNavx5,
    MakeDefaultUbxNav5, MakeDefaultUbxTp,  MakeDefaultUbxSbas};
}  // namespace

bool RepairGpsParams(GpsParamsImage& p) {
  bool repaired = false;
  // Presets run 0..5, and any higher value becomes the factory preset 2.
  if (p.gpsPreset() > kGpsPresetUser) {
    p.setGpsPreset(kGpsPresetFactory);
    repaired = true;
  }
  for (unsigned i = 0; i < kUbxSlotCount; ++i) {
    // A frame that passes is kept; a failing one is replaced by index into the slot-ordered table.
    if (CheckUbxMessage(p.slot(i), static_cast<uint16_t>(kUbxSlots[i].size))) continue;
    kMakeDefaultUbx[i](p);
    repaired = true;
  }
  return repaired;
}

void CopyUbxPayloads() {
  // All seven payloads are copied whether or not their frames are valid.
  for (unsigned i = 0; i < kUbxSlotCount; ++i)
    std::memcpy(g_ubxEdit.payload(i), GpsParams.slotPayload(i), kUbxSlots[i].payloadSize());
}

bool StoreUbxPayload(unsigned slot) {
  if (slot >= kUbxSlotCount) return false;
  // Checked before copying, so a false return leaves the image unchanged and a copy is always
  // followed by a successful checksum.
  if (GetLe16(GpsParams.slot(slot) + 4) + kUbxFrameOverhead != kUbxSlots[slot].size) return false;
  std::memcpy(GpsParams.slotPayload(slot), g_ubxEdit.payload(slot), kUbxSlots[slot].payloadSize());
  return UbxChecksum(slot);
}
