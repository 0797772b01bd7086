#include "mapwriter/TrackPageFiles.h"

#include <filesystem>
#include <set>
#include <sstream>

#include "common/Format.h"
#include "mapwriter/DataTwin.h"
#include "platform/FileCopy.h"
#include "platform/FileRead.h"
#include "platform/PathWalk.h"

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kCaseDataKey = "nowxml=\"";
// A page names its data files in its first lines; no page of ours comes near this.
constexpr size_t kMaxPageBytes = 64u << 20;

std::string DataPrefix(bool googleMaps, std::string_view stamp) {
  std::string s = googleMaps ? "GTK_" : "VTK_";
  s += stamp;
  s += '_';
  return s;
}

std::string Stem(std::string_view name) {
  const size_t dot = name.rfind('.');
  return std::string(dot == std::string_view::npos ? name : name.substr(0, dot));
}

// Whole or not at all: a failed copy keeps what the target held.
bool CopyReplacing(const fs::path& from, const fs::path& to) {
  return CopyFileWhole(from.string(), to.string()) == FileCopyResult::Ok;
}

bool RemoveFile(const std::string& path) {
  std::error_code ec;
  return ReachedByOwnLinks(path) && fs::remove(path, ec);
}

}  // namespace

std::string TrackPageName(bool googleMaps, std::string_view stamp) {
  return (googleMaps ? "GM_" : "VE_") + std::string(stamp) + (googleMaps ? ".html" : ".htm");
}

std::string TrackPageDataName(bool googleMaps, std::string_view stamp, int track) {
  std::string s = DataPrefix(googleMaps, stamp);
  AppendInt(s, track);
  return s + ".xml";
}

std::string TrackPagePushName(bool googleMaps, std::string_view stamp) {
  return (googleMaps ? "GPH_" : "VPH_") + std::string(stamp) + ".xml";
}

std::string TrackPageStamp(std::string_view pageName) {
  const std::string stem = Stem(pageName);
  return stem.size() > 3 ? stem.substr(3) : std::string();
}

FileSetNames TrackPageOwnNames(bool googleMaps, std::string_view stamp, const std::string& folder) {
  const std::string push = TrackPagePushName(googleMaps, stamp);
  const std::string data = DataPrefix(googleMaps, stamp);
  return {folder, {push, DataTwinName(push)}, {{data, ".xml"}, {data, DataTwinName(".xml")}}};
}

void AppendTrackPageCaseHead(std::string& line, int index, std::string_view dataName) {
  line += "case \"";
  AppendInt(line, index);
  line += "\":";
  line += kCaseDataKey;
  line += dataName;
  line += "\";";
}

std::vector<std::string> TrackPageNamedFiles(bool googleMaps, std::string_view stamp, const std::string& pagePath) {
  const std::string push = TrackPagePushName(googleMaps, stamp);
  const std::string dataPrefix = DataPrefix(googleMaps, stamp);
  std::vector<std::string> names;
  std::set<std::string> seen;
  std::string page;
  if (!ReadWholeFile(pagePath, page, kMaxPageBytes)) return names;
  std::istringstream in(page);
  std::string line;
  while (names.size() <= static_cast<size_t>(g_nMaxPageDataFiles) && std::getline(in, line)) {
    for (size_t at = line.find(kCaseDataKey); at != std::string::npos; at = line.find(kCaseDataKey, at)) {
      at += kCaseDataKey.size();
      const size_t end = line.find('"', at);
      if (end == std::string::npos) break;
      std::string name = line.substr(at, end - at);
      unsigned long number = 0;
      const bool own = name == push || NumberedName(name, dataPrefix, ".xml", &number);
      if (own && seen.insert(name).second) names.push_back(std::move(name));
      at = end;
    }
  }
  return names;
}

bool CopyTrackPage(bool googleMaps, const std::string& folder, const std::string& pageName, const std::string& chosen) {
  const std::string base = Stem(pageName);
  const fs::path chosenPath(chosen);
  const fs::path into = chosenPath.parent_path() / base;
  WalkedPath walked;
  const bool haveFolder = MakeFoldersChecked(into.string(), &walked);
  if (walked.refusal != WalkRefusal::None) return false;  // another user's link at the name or on the way
  const fs::path page = haveFolder ? into / (base + (googleMaps ? ".html" : ".htm")) : chosenPath;
  const fs::path dataFolder = haveFolder ? into : chosenPath.parent_path();
  if (!CopyReplacing(folder + pageName, page)) return false;
  // Read from the copy, so the data files are those of the page that was copied. Each goes with
  // its script twin, which the page reads when it is opened from disk.
  for (const std::string& data : TrackPageNamedFiles(googleMaps, TrackPageStamp(pageName), page.string()))
    if (CopyReplacing(folder + data, dataFolder / data))
      CopyReplacing(folder + DataTwinName(data), dataFolder / DataTwinName(data));
  return true;
}

void DeleteTrackPage(bool googleMaps, const std::string& folder, const std::string& pageName) {
  RemoveFile(folder + pageName);
  const std::string stamp = TrackPageStamp(pageName);
  for (int i = 0; i < g_nMaxPageDataFiles && RemoveFile(folder + TrackPageDataName(googleMaps, stamp, i)); ++i)
    RemoveFile(folder + DataTwinName(TrackPageDataName(googleMaps, stamp, i)));
  RemoveFile(folder + TrackPagePushName(googleMaps, stamp));
  RemoveFile(folder + DataTwinName(TrackPagePushName(googleMaps, stamp)));
  RemoveFile(PageArchiveName(folder + pageName));
}
