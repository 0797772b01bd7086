/*
 * Derives every file name of a track page package from its kind and stamp, finds which data files
 * a page's text names, and copies or deletes a page together with those files. The name helpers
 * are shared by writer and file list, so NamedInPage can parse back exactly what
 * AppendTrackPageCaseHead writes. CopyTrackPage reads the page once and scans those bytes. It
 * stages each named file, its twin and then the page in one StagedFiles set, and commits or aborts
 * them together.
 */
#include "mapwriter/TrackPageFiles.h"

#include <filesystem>
#include <set>
#include <sstream>

#include "common/Format.h"
#include "mapwriter/DataTwin.h"
#include "platform/AtomicFile.h"
#include "platform/FileCopy.h"
#include "platform/FileRead.h"
#include "platform/FolderFiles.h"
#include "platform/PathWalk.h"

namespace fs = std::filesystem;

namespace {

// The marker written before each data name and searched for when reading a page back; a name runs
// from just after it to the next double quote, so both sides must keep this exact text.
constexpr std::string_view kCaseDataKey = "nowxml=\"";
// A page names its data files in its first lines; no page of ours comes near this.
constexpr size_t kMaxPageBytes = 64u << 20;

// Common head of every data file of a stamp: googleMaps with stamp S gives GTK_S_, to which the
// track number and .xml are added.
std::string DataPrefix(bool googleMaps, std::string_view stamp) {
  std::string s = googleMaps ? "GTK_" : "VTK_";
  s += stamp;
  s += '_';
  return s;
}

// Drops only the last extension: GM_S.html gives GM_S, and a name with no dot comes back whole.
std::string Stem(std::string_view name) {
  const size_t dot = name.rfind('.');
  return std::string(dot == std::string_view::npos ? name : name.substr(0, dot));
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

// Relies on each page prefix (GM_, VE_) being three characters; a stem of three characters or
// fewer yields an empty stamp.
std::string TrackPageStamp(std::string_view pageName) {
  const std::string stem = Stem(pageName);
  return stem.size() > 3 ? stem.substr(3) : std::string();
}

// The push file and its twin are named exactly, while the numbered data files and their twins are
// given by the shared prefix with the .xml ending and its twin form, so any count of them matches.
FileSetNames TrackPageOwnNames(bool googleMaps, std::string_view stamp, const std::string& folder) {
  const std::string push = TrackPagePushName(googleMaps, stamp);
  const std::string data = DataPrefix(googleMaps, stamp);
  return {folder, {push, DataTwinName(push)}, {{data, ".xml"}, {data, DataTwinName(".xml")}}};
}

// With index 3 and data name D this appends case "3":nowxml="D"; which is the text NamedInPage
// looks for.
void AppendTrackPageCaseHead(std::string& line, int index, std::string_view dataName) {
  line += "case \"";
  AppendInt(line, index);
  line += "\":";
  line += kCaseDataKey;
  line += dataName;
  line += "\";";
}

namespace {

// The names a page's cases give, as TrackPageNamedFiles reads them from its file.
std::vector<std::string> NamedInPage(bool googleMaps, std::string_view stamp, const std::string& page) {
  const std::string push = TrackPagePushName(googleMaps, stamp);
  const std::string dataPrefix = DataPrefix(googleMaps, stamp);
  std::vector<std::string> names;
  std::set<std::string> seen;
  std::istringstream in(page);
  std::string line;
  // Stops reading lines once more than g_nMaxPageDataFiles names are held, or at the page's end.
  while (names.size() <= static_cast<size_t>(g_nMaxPageDataFiles) && std::getline(in, line)) {
    // Every occurrence on a line is taken; after each name the search resumes at its closing
    // quote.
    for (size_t at = line.find(kCaseDataKey); at != std::string::npos; at = line.find(kCaseDataKey, at)) {
      at += kCaseDataKey.size();
      const size_t end = line.find('"', at);
      // An unclosed value ends the scan of this line only; later lines are still read.
      if (end == std::string::npos) break;
      std::string name = line.substr(at, end - at);
      unsigned long number = 0;
      // Only this stamp's push file or a name of the data prefix, a number and .xml counts, so
      // other names in the page are ignored.
      const bool own = name == push || NumberedName(name, dataPrefix, ".xml", &number);
      // The set keeps the first occurrence and drops repeats, so page order is preserved.
      if (own && seen.insert(name).second) names.push_back(std::move(name));
      at = end;
    }
  }
  return names;
}

}  // namespace

std::vector<std::string> TrackPageNamedFiles(bool googleMaps, std::string_view stamp, const std::string& pagePath) {
  std::string page;
  // When ReadWholeFile fails, the page names nothing and the result is empty.
  if (!ReadWholeFile(pagePath, page, kMaxPageBytes)) return {};
  return NamedInPage(googleMaps, stamp, page);
}

bool CopyTrackPage(bool googleMaps, const std::string& folder, const std::string& pageName, const std::string& chosen) {
  const std::string base = Stem(pageName);
  const fs::path chosenPath(chosen);
  // The target folder is named after the page's stem, beside the chosen file: chosen /out/x.html
  // with page GM_S.html gives /out/GM_S.
  const fs::path into = chosenPath.parent_path() / base;
  std::error_code ec;
  // Remembered so that a failed copy removes only a folder this call made.
  const bool hadFolder = fs::is_directory(into, ec);
  WalkedPath walked;
  const bool haveFolder = MakeFoldersChecked(into.string(), &walked);
  if (walked.refusal != WalkRefusal::None) return false;  // another user's link at the name or on the way
  // Inside the new folder the page takes the stem plus its kind's extension; without that folder
  // the page goes to chosen itself and its data files sit beside it.
  const fs::path page = haveFolder ? into / (base + (googleMaps ? ".html" : ".htm")) : chosenPath;
  const fs::path dataFolder = haveFolder ? into : chosenPath.parent_path();
  // The page is read once: the bytes copied are those of the page whose named files go along.
  std::string pageBytes;
  // A failed read leaves whole false, so nothing is staged and the call returns false.
  bool whole = ReadWholeFile(folder + pageName, pageBytes, kMaxPageBytes);
  // Staged as one set, so a copy that fails half way leaves an earlier copy whole. Each data file
  // goes with its script twin, which the page reads when it is opened from disk.
  StagedFiles staged;
  const std::vector<std::string> named =
      whole ? NamedInPage(googleMaps, TrackPageStamp(pageName), pageBytes) : std::vector<std::string>();
  for (size_t i = 0; whole && i < named.size(); ++i) {
    for (const std::string& name : {named[i], DataTwinName(named[i])}) {
      const std::string temp = staged.Stage((dataFolder / name).string());
      // Stage gives an empty temp path on failure; that or a copy that is not Ok ends both loops.
      whole = !temp.empty() && CopyFileWhole(folder + name, temp) == FileCopyResult::Ok;
      if (!whole) break;
    }
  }
  if (whole) {
    // The page is staged last, written from the bytes already read rather than copied again, so it
    // matches the names that went along.
    const std::string temp = staged.Stage(page.string());
    whole = !temp.empty() && WriteFileAtomically(temp, pageBytes.data(), pageBytes.size()) == AtomicWriteResult::Ok;
  }
  // Commit runs only when every stage, copy and write succeeded.
  whole = whole && staged.Commit();
  if (!whole) {
    staged.Abort();
    if (haveFolder && !hadFolder) fs::remove(into, ec);  // only while it is still empty
  }
  return whole;
}

// Data files are removed from number 0 upward, stopping at the first for which RemoveFile returns
// false; each removed data file's twin follows it.
void DeleteTrackPage(bool googleMaps, const std::string& folder, const std::string& pageName) {
  RemoveFile(folder + pageName);
  const std::string stamp = TrackPageStamp(pageName);
  for (int i = 0; i < g_nMaxPageDataFiles && RemoveFile(folder + TrackPageDataName(googleMaps, stamp, i)); ++i)
    RemoveFile(folder + DataTwinName(TrackPageDataName(googleMaps, stamp, i)));
  RemoveFile(folder + TrackPagePushName(googleMaps, stamp));
  RemoveFile(folder + DataTwinName(TrackPagePushName(googleMaps, stamp)));
  RemoveFile(PageArchiveName(folder + pageName));
}
