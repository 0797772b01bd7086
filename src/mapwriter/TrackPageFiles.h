// The files of a track page package in its folder, and what a page names: the page
// GM_<stamp>.html or VE_<stamp>.htm, its data files GTK_/VTK_<stamp>_<n>.xml (n from 0), the push
// file GPH_/VPH_<stamp>.xml, each data file's script twin, and the archive (PageArchiveName). The
// writer names its files here and the output list copies and deletes a page's files from here, so
// the two cannot drift apart. <stamp> is the fourteen digits of the page's first point.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "mapwriter/PageFiles.h"
#include "platform/StagedFiles.h"

// A page's data files are numbered below this.
inline constexpr int g_nMaxPageDataFiles = 100000;

std::string TrackPageName(bool googleMaps, std::string_view stamp);
std::string TrackPageDataName(bool googleMaps, std::string_view stamp, int track);
std::string TrackPagePushName(bool googleMaps, std::string_view stamp);
// The stamp of a page's file name: the name less its first three characters and its extension.
std::string TrackPageStamp(std::string_view pageName);

// The data files, push file and twins a package of this stamp and kind may have in folder: what an
// earlier package had beyond a new one's goes, or a copy would take it along.
FileSetNames TrackPageOwnNames(bool googleMaps, std::string_view stamp, const std::string& folder);

// A page's case for entry `index` starts case "<index>":nowxml="<data name>"; which names the
// data file the entry loads.
void AppendTrackPageCaseHead(std::string& line, int index, std::string_view dataName);
// The data files and push file the page at pagePath names in its cases, once each in the page's
// order. Only the names of the page's own files (of this stamp and kind) count, so a page takes
// along nothing else of its folder.
std::vector<std::string> TrackPageNamedFiles(bool googleMaps, std::string_view stamp, const std::string& pagePath);

// Copy to...(html): the page pageName of folder goes into a folder named after it beside
// `chosen` (chosen only gives the folder; the page itself goes to `chosen` when that folder cannot
// be made), with the data files it names and their twins beside it. The files take their names
// together once all of them are written; true only then. Otherwise what the chosen folder held
// stays as it was (a folder made for the copy goes again); with another user's link at the
// folder's name or on the way to it nothing is copied.
bool CopyTrackPage(bool googleMaps, const std::string& folder, const std::string& pageName, const std::string& chosen);
// The page pageName of folder with its data files (up to the first missing one), their twins,
// the push file and the archive. Failures are silent.
void DeleteTrackPage(bool googleMaps, const std::string& folder, const std::string& pageName);
