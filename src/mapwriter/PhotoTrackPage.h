// Pieces of the photo-track viewer page (CMapFileWriter::WritePhotoTrackPage): its map script
// address, the checks on what callers and data files hand it, and the script blocks of playback.
// The page shows outside text (descriptions, picture paths, links), so every such value is escaped
// for where it lands and only http(s) or relative addresses (IsSafePageUrl, common/Escape.h) are
// ever used as links or pictures.
#pragma once

#include <string>
#include <string_view>
#include <vector>

class CMapFileWriter;

// The map script address with "key=" and the URL-encoded key (when not empty) and
// "sensor=false"; "" when the address is empty. Without one, g_strGoogleMapsScriptUrl.
std::string PhotoTrackScriptUrl(std::string_view apiKey);
std::string PhotoTrackScriptUrl(std::string scriptUrl, std::string_view apiKey);

// What the page shows in the user's units and language: labels point at the program's fixed
// language tables, so a copy stays valid whatever language is chosen later.
struct PhotoTrackPageLook {
  bool imperial = false;
  const char *speed = "", *altitude = "", *trackTime = "", *trackDistance = "", *trackPoints = "";
  const char *stop = "", *run = "", *pause = "", *fast = "", *slow = "";
};
// From the settings and the language in force (the user-interface thread's).
PhotoTrackPageLook PhotoTrackPageLookFromSettings();

// "lat,lng" (blanks allowed around each number) into its two number texts, trimmed; false unless
// both are finite decimal numbers.
bool ParseCoordinatePair(std::string_view text, std::string& lat, std::string& lng);
// "new google.maps.LatLng(a,b), new google.maps.LatLng(c,d)" into a, b, c, d.
bool ParseBoundsText(std::string_view text, std::string corners[4]);
// "var nowPushTrack=[5,9];" (a trailing line end allowed) into its numbers; false when the text
// has another form or a number is not a positive integer.
bool ParsePushIndexScript(std::string_view text, std::vector<long>& numbers);

// The page functions from InfoControl to resizeMap, in the page's order; without a track the
// calls that draw the track and run the playback are left out (the functions stay defined).
void WritePhotoTrackFunctions(CMapFileWriter& writer, bool hasTrack);
// Playback script blocks, written where the page's function order puts them.
// InfoControl and TextTraceControl:
void WritePhotoTrackControls(CMapFileWriter& writer);
// Tracer, cal_distance, cal_course, checkPhoto, checkPhotoTime, GETPhoto:
void WritePhotoTrackPlayback(CMapFileWriter& writer);

// The pictures the page takes from its icon folder (IconFolder): track and video markers, the
// tracer and the playback buttons with their highlighted forms.
const std::vector<std::string>& PhotoTrackPageIconNames();
