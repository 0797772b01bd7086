// What one conversion reads, as a value. The window builds it on its own thread from the
// settings (ConvertRequestFromSettings); the core then reads no setting and writes no global, so
// the conversion may run on a worker while the window thread goes on.
#pragma once

#include <cstdint>
#include <string>

#include "mapwriter/TrackPage.h"

struct ConvertRequest {
  int type = 0;            // TargetFormat
  std::string logPath;     // the LOG file
  int threeD = 0;          // 1 lifts the Google Earth geometry relative to the ground
  int logPoints = 0;       // records to read; 0 reads every whole record
  double zoneHours = 0;    // the zone of the times written, hours east of UTC
  std::string zoneSuffix;  // "+08:00", as written after those times
  bool imperial = false;
  std::string outputDir;    // ends in "/"
  std::string makerWebUrl;  // the creator of GPX files; "" for none
  std::string deviceName;   // shown on the map pages
  PageAddresses addresses;  // map script, icon folder and API versions of pages and KML
  TrackPageLook pageLook;   // the map pages' labels
  // Where TK2 copies go: the documents folder ("" = unknown) and the desktop application's folders.
  std::string myDocumentsDir, voyalumaInstallDir, voyalumaDbDir;
  // The device fields of a TK2 header (SysParams as read from the device).
  uint16_t firmwareVersion = 0;
  uint32_t deviceNumber = 0;
  std::string deviceNameBytes, deviceInfoBytes;

  // Both zone fields for a zone of hours.
  void SetZone(double hours);
};

// The request of a conversion from the settings as they are now (the zone in g_dZoneHours, the
// count in g_nLogPoints): for the user-interface thread only.
ConvertRequest ConvertRequestFromSettings(int type, const std::string& logPath, int threeD);

// What a conversion gives back besides its files.
struct ConvertOutcome {
  int result = 0;     // ConvertResult
  int logPoints = 0;  // rows kept from the LOG (0 when it was not read)
  // With CONV_ERR_OPEN_TARGET: the output name refused as another user's link or as no regular
  // file ("" for any other failure), and why.
  std::string refusedName;
  bool refusedAsLink = false;
};
