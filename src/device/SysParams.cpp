/*
 * Defines the run-wide SYS.BIN image, which the globals reset clears, along with its text field
 * conversions and the repair of out-of-range fields. Text fields are read up to 19 bytes and
 * written in the device code page. RepairSysParams sets each invalid field to its default and
 * reports whether the file needs rewriting.
 */
#include "device/SysParams.h"

#include <algorithm>
#include <cstring>

#include "common/Format.h"
#include "common/Settings.h"
#include "common/TextCodec.h"

SysParamsImage SysParams;

namespace {
const bool kReset = RegisterGlobalsReset([] { SysParams = SysParamsImage{}; });
}

std::string SysParamsImage::TextBytes(size_t off) const {
  const char* p = reinterpret_cast<const char*>(bytes.data() + off);
  // At most 19 bytes are taken even when the field holds no NUL, so byte 19 never joins the text.
  return std::string(p, strnlen(p, kSysTextFieldSize - 1));
}

std::string SysParamsImage::deviceNameText() const {
  return AnsiToCString(deviceNameBytes());
}
std::string SysParamsImage::deviceInfoText() const {
  return AnsiToCString(deviceInfoBytes());
}

bool SysParamsImage::SetText(size_t off, std::string_view utf8) {
  std::string ansi = WideToAnsi(utf8);
  // A NUL inside the text would end it early on the device; store what the device would show.
  ansi.resize(strnlen(ansi.c_str(), ansi.size()));
  // A 19-byte text fits; at 20 bytes this returns false before anything is cleared.
  if (ansi.size() > kSysTextFieldSize - 1) return false;
  // All 20 bytes are cleared first, so the last byte stays a NUL and nothing of a longer earlier
  // text remains.
  std::fill_n(bytes.begin() + off, kSysTextFieldSize, uint8_t{0});
  std::memcpy(bytes.data() + off, ansi.data(), ansi.size());
  return true;
}

bool RepairSysParams(SysParamsImage& p) {
  bool repaired = false;
  auto fix = [&repaired](bool valid, auto&& store) {
    if (!valid) {
      store();
      repaired = true;
    }
  };
  fix(p.headMarker() == kSysHeadMarker, [&] { p.setHeadMarker(kSysHeadMarker); });
  fix(p.shakeMode() <= 1, [&] { p.setShakeMode(0); });
  const uint8_t s57 = p.setting57();
  // Only 1, 2, 4, 5 and 10 are kept; any other value becomes 1.
  fix(s57 == 1 || s57 == 2 || s57 == 4 || s57 == 5 || s57 == 10, [&] { p.setSetting57(1); });
  fix(p.noMotionSeconds() >= 60 && p.noMotionSeconds() <= 7200, [&] { p.setNoMotionSeconds(300); });
  fix(p.autoOffSeconds() <= 3600, [&] { p.setAutoOffSeconds(600); });
  // E.g. 1500 is reset to 0, while -1400 (-14:00) is kept.
  fix(p.zoneHundredths() >= -1400 && p.zoneHundredths() <= 1400, [&] { p.setZoneHundredths(0); });
  fix(p.language() <= 4, [&] { p.setLanguage(0); });
  fix(p.units() <= 1, [&] { p.setUnits(0); });
  fix(p.tailMarker() == kSysTailMarker, [&] { p.setTailMarker(kSysTailMarker); });
  return repaired;
}

std::string PidCidLabelText(const SysParamsImage& p) {
  return Format("PID: %x    CID: %x", static_cast<unsigned>(p.pid()), static_cast<unsigned>(p.cid()));
}
