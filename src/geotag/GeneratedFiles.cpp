/*
 * Narrows a folder listing to the program's own photo-map and photo-track outputs.
 * IsGeneratedFileName checks the ending that the pattern names and the stem's form, and
 * ListGeneratedFiles applies it to every name.
 */
#include "geotag/GeneratedFiles.h"

#include "mapwriter/PageFiles.h"
#include "platform/FolderFiles.h"

bool IsGeneratedFileName(std::string_view name, std::string_view pattern) {
  const bool kmz = pattern == "P*.kmz";
  if (!kmz && pattern != "P*.html") return false;
  const std::string_view ending = kmz ? ".kmz" : ".html";
  // The name must be longer than its ending, so a bare ".kmz" is refused; any other pattern
  // matches nothing.
  if (name.size() <= ending.size() || name.substr(name.size() - ending.size()) != ending) return false;
  const std::string_view stem = name.substr(0, name.size() - ending.size());
  return IsPhotoMapStem(stem, kmz) || IsPhotoTrackStem(stem, kmz);
}

GeneratedListing ListGeneratedFiles(const std::string& folder, std::string_view pattern) {
  FolderFiles files =
      ListFolderFiles(folder, [pattern](std::string_view name) { return IsGeneratedFileName(name, pattern); });
  GeneratedListing out;
  out.names = std::move(files.names);
  out.ok = files.complete && !out.names.empty();
  return out;
}
