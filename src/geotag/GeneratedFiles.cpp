#include "geotag/GeneratedFiles.h"

#include <algorithm>

#include "mapwriter/PageFiles.h"
#include "platform/FolderFiles.h"

namespace {

bool AllDigits(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool Consume(std::string_view& s, std::string_view prefix) {
  if (s.substr(0, prefix.size()) != prefix) return false;
  s.remove_prefix(prefix.size());
  return true;
}

}  // namespace

bool IsGeneratedFileName(std::string_view name, std::string_view pattern) {
  const bool kmz = pattern == "P*.kmz";
  if (!kmz && pattern != "P*.html") return false;
  const std::string_view ending = kmz ? ".kmz" : ".html";
  if (name.size() <= ending.size() || name.substr(name.size() - ending.size()) != ending) return false;
  std::string_view stem = name.substr(0, name.size() - ending.size());
  if (Consume(stem, kmz ? "PGE_" : "PGM_")) return (Consume(stem, "Photo") || Consume(stem, "URL")) && AllDigits(stem);
  return IsPhotoTrackStem(stem, kmz);
}

GeneratedListing ListGeneratedFiles(const std::string& folder, std::string_view pattern) {
  FolderFiles files =
      ListFolderFiles(folder, [pattern](std::string_view name) { return IsGeneratedFileName(name, pattern); });
  GeneratedListing out;
  out.names = std::move(files.names);
  out.ok = files.complete && !out.names.empty();
  return out;
}
