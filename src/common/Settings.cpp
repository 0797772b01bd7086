/*
 * Defines the program-wide globals with their initial values; ResetGlobals puts every non-const
 * one back to those same values, then calls each function registered through RegisterGlobalsReset
 * in registration order. A new global therefore needs a matching line in ResetGlobals, or it keeps
 * its state across a reset.
 */
#include "common/Settings.h"

#include <vector>

std::string g_szStartDir;
char g_chDeviceDrive = 0;
bool g_bDeviceDriveValid = false;
const std::string g_strDeviceDir = "KRV505";
const std::string g_strOutputDirName = "KRV505";
std::string g_strOutputDir;
std::string g_strListDir;
std::string g_strWorkDir;
std::string g_strMyDocumentsDir;
double g_dZoneHours = 0;
std::string g_strZoneSuffix;
std::string g_strZoneText;
bool g_bZoneChosen = false;
bool g_bImperial = false;
int g_nLanguage = 0;
bool g_bLoggedIn = false;
bool g_bNoPassword = false;
std::string g_strLogPath;
int g_nLogPoints = 0;
std::string g_strNewestLog;
const int g_nTesRecordSize = 16;
bool g_bWatcherStarted = false;
std::string g_strDeviceName;
// These three defaults are repeated in ResetGlobals; a change here must be made there too.
std::string g_strGmApiVersion = "2.s";
std::string g_strVeApiVersion = "6.1";
std::string g_strGeApiVersion = "2.2";
std::string g_strManualPath;
std::string g_strTrackInfoName, g_strTrackInfoStart, g_strTrackInfoStop, g_strTrackInfoPoints, g_strTrackInfoStartPos,
    g_strTrackInfoStopPos;
bool g_bGeoLangChanged = false, g_bReportLangChanged = false, g_bMarkLangChanged = false,
     g_bShapefileLangChanged = false, g_bFavTrackLangChanged = false;

namespace {
// Shared by the definition below and by ResetGlobals, so both start from the same path.
constexpr const char* kDefaultSettingsFileName = "~/.config/KRV_Tool/KRV_Tool.ini";
}  // namespace
std::string g_strSettingsFileName = kDefaultSettingsFileName;
std::string g_strGoogleMapsScriptUrl;
std::string g_strGoogleMapsApiKey;
std::string g_strVirtualEarthScriptUrl;
std::string g_strIconBaseUrl;
std::string g_strCodePage;
std::string g_strMakerWebUrl;
std::string g_strGoogleEarthDownloadUrl;
std::string g_strVoyalumaInstallDir;
std::string g_strVoyalumaDbDir;
std::string g_strGeocodeServiceUrl;
std::string g_strDownloadServerUrl;

namespace {
// A function-local static is constructed on first use, so registrations made during static
// initialization of other files find the vector ready whatever order those files initialize in.
std::vector<GlobalsResetFn>& Resets() {
  static std::vector<GlobalsResetFn> fns;
  return fns;
}
}  // namespace

// There is no duplicate check, so a function registered twice runs twice per reset. The constant
// true lets a call initialize a variable at namespace scope.
bool RegisterGlobalsReset(GlobalsResetFn fn) {
  Resets().push_back(fn);
  return true;
}

void ResetGlobals() {
  g_szStartDir.clear();
  g_chDeviceDrive = 0;
  g_bDeviceDriveValid = false;
  g_strOutputDir.clear();
  g_strListDir.clear();
  g_strWorkDir.clear();
  g_strMyDocumentsDir.clear();
  g_dZoneHours = 0;
  g_strZoneSuffix.clear();
  g_strZoneText.clear();
  g_bZoneChosen = false;
  g_bImperial = false;
  g_nLanguage = 0;
  g_bLoggedIn = false;
  g_bNoPassword = false;
  g_strLogPath.clear();
  g_nLogPoints = 0;
  g_strNewestLog.clear();
  g_bWatcherStarted = false;
  g_strDeviceName.clear();
  g_strGmApiVersion = "2.s";
  g_strVeApiVersion = "6.1";
  g_strGeApiVersion = "2.2";
  g_strManualPath.clear();
  for (std::string* s : {&g_strTrackInfoName, &g_strTrackInfoStart, &g_strTrackInfoStop, &g_strTrackInfoPoints,
                         &g_strTrackInfoStartPos, &g_strTrackInfoStopPos})
    s->clear();
  g_bGeoLangChanged = g_bReportLangChanged = g_bMarkLangChanged = g_bShapefileLangChanged = g_bFavTrackLangChanged =
      false;
  g_strSettingsFileName = kDefaultSettingsFileName;
  g_strGoogleMapsScriptUrl.clear();
  g_strGoogleMapsApiKey.clear();
  g_strVirtualEarthScriptUrl.clear();
  g_strIconBaseUrl.clear();
  g_strCodePage.clear();
  g_strMakerWebUrl.clear();
  g_strGoogleEarthDownloadUrl.clear();
  g_strVoyalumaInstallDir.clear();
  g_strVoyalumaDbDir.clear();
  g_strGeocodeServiceUrl.clear();
  g_strDownloadServerUrl.clear();
  // Registered functions run after the globals above are reset, so they already see the defaults.
  for (GlobalsResetFn fn : Resets()) fn();
}
