// The settings file $XDG_CONFIG_HOME/KRV_Tool/KRV_Tool.ini (~/.config when unset): what the device
// does not hold, i.e. the outside server addresses, the map key and the code page. Created with the
// defaults when missing; a key missing from an existing file takes its default.
#pragma once

#include <string>

inline constexpr const char* kDefaultGoogleMapsScriptUrl = "https://maps.googleapis.com/maps/api/js";
inline constexpr const char* kDefaultVirtualEarthScriptUrl =
    "https://ecn.dev.virtualearth.net/mapcontrol/mapcontrol.ashx";
inline constexpr const char* kDefaultGoogleEarthDownloadUrl = "https://www.google.com/earth/versions/";

std::string SettingsFilePath();
// Fills g_strGoogleMapsScriptUrl, g_strGoogleMapsApiKey, g_strVirtualEarthScriptUrl,
// g_strIconBaseUrl, g_strCodePage, g_strVoyalumaInstallDir, g_strVoyalumaDbDir and
// g_strGeocodeServiceUrl and g_strDownloadServerUrl, and names the file in
// g_strSettingsFileName. False when the file could be neither read nor created (the defaults are
// in force then).
bool LoadSettingsFile();
