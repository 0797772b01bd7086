// Program-lifetime settings shared by every subsystem, with the names the program has always used.
// Only the user-interface thread writes them; the drive watch reads values written before it starts.
// Window links (control tables, tool-window pointers) live with the windows in app/base/UiGlobals.h.
#pragma once

#include <string>

extern std::string g_szStartDir;              // start folder (absolute, no trailing "/")
extern char g_chDeviceDrive;                  // kept for the drive watch; '/' on this platform
extern bool g_bDeviceDriveValid;              // the start folder is usable
extern const std::string g_strDeviceDir;      // "KRV505", relative to the start folder
extern const std::string g_strOutputDirName;  // "KRV505", under the Documents folder
extern std::string g_strOutputDir;            // output folder, ends in "/"
extern std::string g_strListDir;              // same folder, for the output list
extern std::string g_strWorkDir;              // same folder, for the tool windows
extern std::string g_strMyDocumentsDir;       // the documents folder (no trailing "/"); "" = unknown
extern double g_dZoneHours;                   // hours east of UTC
extern std::string g_strZoneSuffix;           // "+08:00"
extern std::string g_strZoneText;             // edit text of the Reference Zone combo (1089)
extern bool g_bZoneChosen;                    // a zone from the device or the user is in force
extern bool g_bImperial;
extern int g_nLanguage;  // 0..4
extern bool g_bLoggedIn;
extern bool g_bNoPassword;
extern std::string g_strLogPath;    // LOG file of the conversion under way
extern int g_nLogPoints;            // its record count
extern std::string g_strNewestLog;  // row text of the newest LOG file
extern const int g_nTesRecordSize;  // 16
extern bool g_bWatcherStarted;
extern std::string g_strDeviceName;
extern std::string g_strGmApiVersion;  // "2.s"
extern std::string g_strVeApiVersion;  // "6.1"
extern std::string g_strGeApiVersion;  // "2.2"
extern std::string g_strManualPath;
extern std::string g_strTrackInfoName, g_strTrackInfoStart, g_strTrackInfoStop, g_strTrackInfoPoints,
    g_strTrackInfoStartPos, g_strTrackInfoStopPos;
extern bool g_bGeoLangChanged, g_bReportLangChanged, g_bMarkLangChanged, g_bShapefileLangChanged,
    g_bFavTrackLangChanged;

// Values of the settings file ($XDG_CONFIG_HOME/KRV_Tool/KRV_Tool.ini). The application reads the
// file and fills these; core only reads them. An empty address turns its feature off.
// The file itself as messages name it: its path, "~/" for the home folder
// ("~/.config/KRV_Tool/KRV_Tool.ini" until the file is read).
extern std::string g_strSettingsFileName;
extern std::string g_strGoogleMapsScriptUrl;
extern std::string g_strGoogleMapsApiKey;
extern std::string g_strVirtualEarthScriptUrl;
extern std::string g_strIconBaseUrl;
extern std::string g_strCodePage;                // "" = from the user's locale
extern std::string g_strMakerWebUrl;             // the maker's web address (creator of GPX files)
extern std::string g_strGoogleEarthDownloadUrl;  // offered when no program opens a KMZ file
// Folders of the maker's desktop application (its registry values VYL_PATH and sProgramPath);
// "" = not installed. TK2 files are copied into their TK2 sub-folders.
extern std::string g_strVoyalumaInstallDir;
extern std::string g_strVoyalumaDbDir;
// Reverse-geocoding service of the track information (scheme and host, e.g. "https://host"); "" = off.
extern std::string g_strGeocodeServiceUrl;
// The maker's download server (scheme and host) of the manuals and downloads; "" = those items off.
extern std::string g_strDownloadServerUrl;

// Resets every core global to its start value. Tests call it between cases; a reset hook lets
// each subsystem that owns globals register its own reset (see RegisterGlobalsReset).
void ResetGlobals();
using GlobalsResetFn = void (*)();
// Registers a reset for globals owned elsewhere; returns true so it can initialise a static.
bool RegisterGlobalsReset(GlobalsResetFn fn);
