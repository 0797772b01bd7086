/*
 * Works out the addresses a track page loads: the running program's folder and its icon folder,
 * the icon base from the setting or a file URL of that folder, and the map script address with its
 * query. PageAddressesFromSettings and TrackPageLookFromSettings copy the settings and labels into
 * plain values. TrackPageScriptUrl has one form that reads the settings and one that works from
 * such a copy.
 */
#include "mapwriter/TrackPage.h"

#include <filesystem>
#include <system_error>

#include "common/Escape.h"
#include "common/Settings.h"
#include "common/UiTextMain.h"
#include "mapwriter/PageHelpers.h"

namespace {
std::string WithoutTrailingSlashes(std::string_view text) {
  while (!text.empty() && text.back() == '/') text.remove_suffix(1);
  return std::string(text);
}

// Appends "?" or "&" and key=value to an address.
void AppendQuery(std::string& url, std::string_view key, std::string_view value) {
  // The first key gets "?" and later ones "&", so "s.js" becomes "s.js?sensor=false&key=...".
  url += url.find('?') == std::string::npos ? '?' : '&';
  url += key;
  url += '=';
  url += value;
}
}  // namespace

std::string ProgramDir() {
  std::error_code ec;
  // With an error code the read does not throw; any failure gives "".
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return {};
  return exe.parent_path().string();
}

std::string ProgramIconDir(const std::string& programDir) {
  if (programDir.empty()) return {};
  const std::string dir = WithoutTrailingSlashes(programDir);
  const std::string besideProgram = dir + "/icons";
  std::error_code ec;
  // The folder beside the program wins over the installed one; when neither exists, the path
  // beside the program is still returned.
  if (std::filesystem::is_directory(besideProgram, ec)) return besideProgram;
  // Installed: <prefix>/bin/krv_tool and <prefix>/share/krv_tool/icons.
  const std::filesystem::path installed =
      (std::filesystem::path(dir).parent_path() / "share" / "krv_tool" / "icons").lexically_normal();
  if (std::filesystem::is_directory(installed, ec)) return installed.string();
  return besideProgram;
}

std::string EffectiveIconBase(std::string_view setting, const std::string& programDir) {
  // A set icon base wins even when the program folder is unknown; "x/icons//" gives "x/icons".
  if (!setting.empty()) return WithoutTrailingSlashes(setting);
  if (programDir.empty()) return {};
  return FileUrl(ProgramIconDir(programDir));
}

std::string CurrentIconBase() {
  return EffectiveIconBase(g_strIconBaseUrl, ProgramDir());
}

PageAddresses PageAddressesFromSettings() {
  return {g_strGoogleMapsScriptUrl, g_strGoogleMapsApiKey, g_strVirtualEarthScriptUrl, g_strVeApiVersion,
          g_strGeApiVersion,        CurrentIconBase(),     g_strSettingsFileName};
}

TrackPageLook TrackPageLookFromSettings() {
  return {g_txtPageTrackInfo,   g_txtPageDeviceName, g_txtPageTotalTrack,    g_txtPageTotalPoints,   g_txtPageTrackName,
          g_txtPageTrackPoints, g_txtPageTrackTime,  g_txtPageTrackDistance, g_txtPageSelectedTrack, g_txtPagePointTour,
          g_txtPageGoTo,        g_txtPageNumberSign, g_txtPagePoint,         g_txtPagePointsManager, g_txtPageShowEvery,
          g_txtPagePoints,      g_txtPageHideAll,    g_txtPageShowPush,      g_txtPageLineManager,   g_txtPageColor,
          g_txtPageWidth};
}

std::string TrackPageScriptUrl(bool googleMaps) {
  return TrackPageScriptUrl(googleMaps, PageAddressesFromSettings());
}

std::string TrackPageScriptUrl(bool googleMaps, const PageAddresses& a) {
  std::string url = googleMaps ? a.googleMapsScriptUrl : a.virtualEarthScriptUrl;
  // An empty address gets no query; the Virtual Earth version is added even when it is empty.
  if (url.empty()) return url;
  if (googleMaps) {
    AppendQuery(url, "sensor", "false");
    if (!a.googleMapsApiKey.empty()) AppendQuery(url, "key", UrlEncode(a.googleMapsApiKey));
  } else {
    AppendQuery(url, "v", UrlEncode(a.veApiVersion));
  }
  return url;
}

void WriteTrackPageBlock(CMapFileWriter& writer, std::string_view block) {
  WritePageBlock(writer, 0, block, BlockIndent::Nested);
}
