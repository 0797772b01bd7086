/*
 * Builds the demo device's three parameter images in memory from fixed values, each between its
 * head and tail markers, and writes them into the SYS folder as the SYS, LOG and GPS files.
 * Writing stops at the first failed file and its message is returned; an empty string means all
 * three were written.
 */
#include "demo/DemoParams.h"

#include <filesystem>

#include "device/ParamFiles.h"
#include "platform/AtomicFile.h"

namespace {

// Local images: the generator must not touch the program's own SysParams/LogParams/GpsParams.
SysParamsImage DemoSys() {
  SysParamsImage s;
  s.setHeadMarker(kSysHeadMarker);
  s.setDeviceNameText("KRV-505");
  s.setDeviceInfoText("Demo logger");
  s.setGpsRestart(0);
  s.setCid(0x0001);
  s.setPid(kKrvProductId);
  s.setDeviceNumber(505000123u);
  s.setFirmwareVersion(3);
  s.setShakeMode(0);
  s.setSetting57(1);
  s.setNoMotionSeconds(300);
  s.setAutoOffSeconds(600);
  s.setPassword(kNoPassword);
  s.setWrittenByPc(0);  // as the logger leaves it
  s.setZoneHundredths(800);
  s.setLanguage(0);
  s.setUnits(0);
  s.setTailMarker(kSysTailMarker);
  return s;
}

LogParamsImage DemoLog() {
  LogParamsImage l;
  l.setHeadMarker(kLogHeadMarker);
  l.setLogType(0);
  l.setLogMethod(LOG_METHOD_TIME);
  l.setLowestSpeed(1);
  l.setHighestSpeed(100);
  l.setHeadingDegrees(10);
  l.setLowSpeed(10);
  l.setMiddleSpeed(40);
  l.setHighSpeed(70);
  l.setLowestBandSeconds(2);
  l.setLowBandSeconds(5);
  l.setMiddleBandSeconds(8);
  l.setHighBandSeconds(10);
  l.setTimeIntervalSeconds(5);
  l.setDistanceMetres(100);
  l.setWrittenByPc(0);
  l.setTailMarker(kLogTailMarker);
  return l;
}

GpsParamsImage DemoGps() {
  GpsParamsImage g;
  g.setWrittenByPc(0);
  g.setGpsPreset(kGpsPresetFactory);
  // Every UBX slot below kUbxSlotCount gets its default frame.
  for (unsigned i = 0; i < kUbxSlotCount; ++i) MakeDefaultUbxFrame(g, i);
  return g;
}

std::string Write(const std::string& sysDir, const char* name, const uint8_t* data, size_t size) {
  const std::string path = (std::filesystem::path(sysDir) / name).string();
  // Each file goes through WriteFileAtomically; any result other than Ok becomes a message naming
  // the path.
  return WriteFileAtomically(path, data, size) == AtomicWriteResult::Ok ? std::string() : "cannot write " + path;
}

}  // namespace

std::string WriteDemoParameterFiles(const std::string& sysDir) {
  const SysParamsImage sys = DemoSys();
  const LogParamsImage log = DemoLog();
  const GpsParamsImage gps = DemoGps();
  // SYS is written first, then LOG, then GPS; once one fails the later ones are skipped and that
  // failure's message is returned.
  std::string err = Write(sysDir, ParamFileName(PARAM_SYS), sys.data(), sys.kSize);
  if (err.empty()) err = Write(sysDir, ParamFileName(PARAM_LOG), log.data(), log.kSize);
  if (err.empty()) err = Write(sysDir, ParamFileName(PARAM_GPS), gps.data(), gps.kSize);
  return err;
}
