// The photo outputs that the geotagging window lists from the work folder, by the names the
// program gives them (PGE_, PTGE_, PGM_, PTGM_ with their endings), never any other file that
// happens to match a wildcard there (a user's own "Plan.html").
#pragma once

#include <string>
#include <string_view>
#include <vector>

// "P*.kmz": PGE_Photo<n>.kmz, PGE_URL<n>.kmz and PTGE_<stamp>[_<n>].kmz; "P*.html" the same
// forms of PGM_ and PTGM_ with ".html". Names are compared exactly (case included).
bool IsGeneratedFileName(std::string_view name, std::string_view pattern);

struct GeneratedListing {
  std::vector<std::string> names;  // bare names, sorted
  bool ok = false;                 // at least one file, and the folder was read to its end
};
GeneratedListing ListGeneratedFiles(const std::string& folder, std::string_view pattern);
