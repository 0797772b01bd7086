// Shared pieces of the track viewer page: the addresses it loads (map script, icon folder) and
// the escaping of outside text for the script. The page is opened from disk as often as from a
// server, so the icon folder defaults to a file URL of the icons installed beside the program.
#pragma once

#include <string>
#include <string_view>

// Text placed inside a double- or single-quoted JavaScript string: backslash, quotes, "<", ">",
// "&", control characters and U+2028/U+2029 escaped, so it can neither end the string nor the
// script element. Other UTF-8 bytes pass unchanged.
std::string EscapeJsString(std::string_view text);

// Every byte outside A-Z a-z 0-9 - . _ ~ as %XX (a query value).
std::string UrlEncode(std::string_view text);

// "file://" and the absolute path, each byte outside the unreserved set and "/" as %XX.
std::string FileUrl(std::string_view absolutePath);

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

// Address of the map script of a page, from the settings: Google Maps: g_strGoogleMapsScriptUrl
// with "sensor=false" and, when set, "key=" and the URL-encoded g_strGoogleMapsApiKey; Virtual
// Earth: g_strVirtualEarthScriptUrl with "v=" and g_strVeApiVersion. "" when the address
// setting is empty (the page then says that the map service is unavailable).
std::string TrackPageScriptUrl(bool googleMaps);

class CMapFileWriter;
// Writes fixed page text line by line through WriteLine: each line's leading pairs of blanks
// give its indentation depth; empty lines are left out.
void WriteTrackPageBlock(CMapFileWriter& writer, std::string_view block);
