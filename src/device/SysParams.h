// SYS.BIN (149 bytes): device name and information, power saving, password, time zone, language
// and units. Held as the raw image so reserved bytes go back to the device exactly as read.
// The product id and the PIN scramble are this program's fixed constants for the KRV-505.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "device/ParamBytes.h"

// Product id of the KRV-505 (SYS.BIN `pid`); any other value stops the program.
constexpr uint16_t kKrvProductId = 0x0505;

constexpr uint32_t kSysHeadMarker = 0x11111111;
constexpr uint32_t kSysTailMarker = 0x22222222;
constexpr int32_t kNoPassword = -1;       // `password` when no PIN is set
constexpr size_t kSysTextFieldSize = 20;  // deviceName, deviceInfo: 19 bytes and a NUL

// The PIN scramble: the stored `password` is PIN * multiplier + offset in 32-bit unsigned
// arithmetic. An odd multiplier makes it one-to-one; no PIN 0..9999 maps to -1 (checked below).
constexpr uint32_t kPinScrambleMultiplier = 0x9E3779B1u;
constexpr uint32_t kPinScrambleOffset = 0x5A17C0DEu;
// Any entered number goes through the same arithmetic (the login compares, the password change
// stores); only 0..9999 are ever stored.
constexpr int32_t ScramblePin(long long pin) {
  return static_cast<int32_t>(static_cast<uint32_t>(pin) * kPinScrambleMultiplier + kPinScrambleOffset);
}
constexpr bool PinScrambleNeverGivesNoPassword() {
  for (int pin = 0; pin <= 9999; ++pin)
    if (ScramblePin(pin) == kNoPassword) return false;
  return true;
}
static_assert(PinScrambleNeverGivesNoPassword());
// A typed PIN: exactly four digits (ASCII), else no PIN at all.
constexpr bool ReadPin(std::string_view text, int& pin) {
  if (text.size() != 4) return false;
  int value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
  }
  pin = value;
  return true;
}

struct SysParamsImage : ParamBytes<149> {
  uint32_t headMarker() const { return u32<0>(); }
  void setHeadMarker(uint32_t v) { setU32<0>(v); }
  // Text fields: raw bytes in the device code page up to the first NUL (at most 19 bytes).
  std::string deviceNameBytes() const { return TextBytes(4); }
  std::string deviceInfoBytes() const { return TextBytes(24); }
  // The same converted to UTF-8 (no "KRV-505" default here: that is the window's rule).
  std::string deviceNameText() const;
  std::string deviceInfoText() const;
  // UTF-8 text stored in the device code page: the 20 bytes are cleared, the text and a NUL
  // copied. False, with nothing changed, when the converted text needs more than 19 bytes.
  bool setDeviceNameText(std::string_view utf8) { return SetText(4, utf8); }
  bool setDeviceInfoText(std::string_view utf8) { return SetText(24, utf8); }
  // Puts the terminating NUL into the last byte of both text fields (device access does this
  // before it shows them, so a full field can never run into the next one on the device).
  void terminateTexts() {
    bytes[4 + kSysTextFieldSize - 1] = 0;
    bytes[24 + kSysTextFieldSize - 1] = 0;
  }
  uint8_t gpsRestart() const { return u8<44>(); }  // 1 cold, 2 warm, 3 hot
  void setGpsRestart(uint8_t v) { setU8<44>(v); }
  uint16_t cid() const { return u16<45>(); }
  void setCid(uint16_t v) { setU16<45>(v); }
  uint16_t pid() const { return u16<47>(); }
  void setPid(uint16_t v) { setU16<47>(v); }
  uint32_t deviceNumber() const { return u32<49>(); }
  void setDeviceNumber(uint32_t v) { setU32<49>(v); }
  uint16_t firmwareVersion() const { return u16<53>(); }
  void setFirmwareVersion(uint16_t v) { setU16<53>(v); }
  uint8_t shakeMode() const { return u8<55>(); }  // 0 off, 1 on
  void setShakeMode(uint8_t v) { setU8<55>(v); }
  uint8_t setting57() const { return u8<57>(); }
  void setSetting57(uint8_t v) { setU8<57>(v); }
  uint16_t noMotionSeconds() const { return u16<58>(); }
  void setNoMotionSeconds(uint16_t v) { setU16<58>(v); }
  uint16_t autoOffSeconds() const { return u16<60>(); }  // 0 = never
  void setAutoOffSeconds(uint16_t v) { setU16<60>(v); }
  int32_t password() const { return static_cast<int32_t>(u32<66>()); }  // kNoPassword or ScramblePin(pin)
  void setPassword(int32_t v) { setU32<66>(static_cast<uint32_t>(v)); }
  uint8_t writtenByPc() const { return u8<140>(); }
  void setWrittenByPc(uint8_t v) { setU8<140>(v); }
  int16_t zoneHundredths() const { return static_cast<int16_t>(u16<141>()); }  // +8:00 = 800
  void setZoneHundredths(int16_t v) { setU16<141>(static_cast<uint16_t>(v)); }
  uint8_t language() const { return u8<143>(); }  // 0..4
  void setLanguage(uint8_t v) { setU8<143>(v); }
  uint8_t units() const { return u8<144>(); }  // 0 metric, 1 imperial
  void setUnits(uint8_t v) { setU8<144>(v); }
  uint32_t tailMarker() const { return u32<145>(); }
  void setTailMarker(uint32_t v) { setU32<145>(v); }

 private:
  std::string TextBytes(size_t off) const;
  bool SetText(size_t off, std::string_view utf8);
};

// The image of SYS.BIN for the whole run.
extern SysParamsImage SysParams;

// Checks every field but `pid` and stores its repair value where it fails. True when anything
// was repaired (the file must then be rewritten).
bool RepairSysParams(SysParamsImage& p);
// "PID: %x    CID: %x" for the main window's information label.
std::string PidCidLabelText(const SysParamsImage& p);
