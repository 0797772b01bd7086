/*
 * Builds the value a conversion runs on by copying the zone, units, folders, page settings and
 * SysParams' device fields from the globals as they stand at the call.
 */
#include "convert/ConvertRequest.h"

#include "common/Settings.h"
#include "common/Time.h"
#include "device/ParamFiles.h"

void ConvertRequest::SetZone(double hours) {
  zoneHours = hours;
  char buf[kZoneSuffixSize];
  // PutZoneSuffix writes the suffix into the buffer and returns its length, so the suffix always
  // matches the new hours.
  zoneSuffix.assign(buf, PutZoneSuffix(buf, hours));
}

ConvertRequest ConvertRequestFromSettings(int type, const std::string& logPath, int threeD) {
  ConvertRequest r;
  r.type = type;
  r.logPath = logPath;
  r.threeD = threeD;
  r.logPoints = g_nLogPoints;
  // The zone is copied as it stands, not refreshed here.
  r.zoneHours = g_dZoneHours;
  r.zoneSuffix = g_strZoneSuffix;
  r.imperial = g_bImperial;
  r.outputDir = g_strOutputDir;
  r.makerWebUrl = g_strMakerWebUrl;
  r.deviceName = g_strDeviceName;
  r.addresses = PageAddressesFromSettings();
  r.pageLook = TrackPageLookFromSettings();
  r.myDocumentsDir = g_strMyDocumentsDir;
  r.voyalumaInstallDir = g_strVoyalumaInstallDir;
  r.voyalumaDbDir = g_strVoyalumaDbDir;
  r.firmwareVersion = SysParams.firmwareVersion();
  r.deviceNumber = SysParams.deviceNumber();
  r.deviceNameBytes = SysParams.deviceNameBytes();
  r.deviceInfoBytes = SysParams.deviceInfoBytes();
  return r;
}
