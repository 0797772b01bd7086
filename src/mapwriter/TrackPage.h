// Shared pieces of the track viewer page: the addresses it loads (map script, icon folder). The
// page is opened from disk as often as from a server, so the icon folder defaults to a file URL
// of the icons installed beside the program.
#pragma once

#include <string>
#include <string_view>

// The folder of the running program (from /proc/self/exe); "" when it cannot be found.
std::string ProgramDir();

// The program's own icon folder: "icons" beside the program (the build tree), else the installed
// one, programDir/../share/krv_tool/icons; "icons" beside the program when neither exists.
std::string ProgramIconDir(const std::string& programDir);
// The icon base of the pages: the setting without trailing "/" when it is not empty, else the
// file URL of the program's own icon folder. Icons are then at base + "/img/" + name.
std::string EffectiveIconBase(std::string_view setting, const std::string& programDir);
// The same for the current settings and the running program.
std::string CurrentIconBase();

// The addresses and versions a page or KML document names, as one value: a run on a worker
// takes them with it instead of reading the settings.
struct PageAddresses {
  std::string googleMapsScriptUrl, googleMapsApiKey, virtualEarthScriptUrl;
  std::string veApiVersion, geApiVersion;
  std::string iconBase;          // EffectiveIconBase of the setting, without trailing "/"
  std::string settingsFileName;  // where the addresses are set, as a page's message names it
};
// From the settings (the user-interface thread's).
PageAddresses PageAddressesFromSettings();

// The track viewer page's labels in the language in force. They point at the program's fixed
// language tables, so a copy stays valid whatever language is chosen later.
struct TrackPageLook {
  const char *trackInfo = "", *deviceName = "", *totalTrack = "", *totalPoints = "", *trackName = "";
  const char *trackPoints = "", *trackTime = "", *trackDistance = "", *selectedTrack = "", *pointTour = "";
  const char *goTo = "", *numberSign = "", *point = "", *pointsManager = "", *showEvery = "", *points = "";
  const char *hideAll = "", *showPush = "", *lineManager = "", *color = "", *width = "";
};
// From the language in force (the user-interface thread's).
TrackPageLook TrackPageLookFromSettings();

// Address of the map script of a page, from the settings: Google Maps: g_strGoogleMapsScriptUrl
// with "sensor=false" and, when set, "key=" and the URL-encoded g_strGoogleMapsApiKey; Virtual
// Earth: g_strVirtualEarthScriptUrl with "v=" and g_strVeApiVersion. "" when the address
// setting is empty (the page then says that the map service is unavailable).
std::string TrackPageScriptUrl(bool googleMaps);
std::string TrackPageScriptUrl(bool googleMaps, const PageAddresses& addresses);

class CMapFileWriter;
// The track page's fixed text: WritePageBlock (mapwriter/PageHelpers.h) from depth 0, each
// leading pair of blanks one tab deeper.
void WriteTrackPageBlock(CMapFileWriter& writer, std::string_view block);
