// Names of map page files that more than one writer or reader knows. The track pages' own names
// are in mapwriter/TrackPageFiles.h.
//
// A photo page package of a stem, written by the geotagging: the page stem.html, its data file
// stem.xml (with the data file's script twin), its photo copies <copy prefix><k>.jpg (k from 0)
// and its archive. The photo map's stem is PGM_Photo<n> or PGM_URL<n> (copies PGM_Photo<k>.jpg);
// the photo-track page's is PTGM_<stamp>, <stamp> the fourteen digits of the section's first
// point, with the copies PTGM_<stamp>_Photo<k>.jpg and the photo count PTGM_<stamp>.txt. The
// photo-track Google Earth package is PTGE_<stamp>.kmz, and PTGE_<stamp>_<n>.kmz for a further
// track that starts in the same second. The report reuses a photo-track page by these names.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Every page package's archive: the page's name (or path) with its extension replaced by ".zip"
// (".zip" added when it has none).
std::string PageArchiveName(std::string_view page);

std::string PhotoPageName(std::string_view stem);
std::string PhotoPageDataName(std::string_view stem);
inline constexpr char kPhotoCopyEnding[] = ".jpg";
std::string PhotoCopyName(std::string_view copyPrefix, size_t k);

// The photo map's package of a list of listLength photos (PGM_Photo<n>) or links (PGM_URL<n>), PGE_
// for its Google Earth package. Its copies are PhotoCopyName(kPhotoMapCopyPrefix, k): numbered as
// the pages of photo lists are, so another package's page may name them too.
std::string PhotoMapStem(bool kmz, bool links, size_t listLength);
inline constexpr char kPhotoMapCopyPrefix[] = "PGM_Photo";
// Whether a file name less its ending is a photo map package's. Case counts.
bool IsPhotoMapStem(std::string_view stem, bool kmz);

// The photo-track page package of the section whose first point has this stamp.
struct PhotoTrackPageFiles {
  explicit PhotoTrackPageFiles(std::string_view stamp);
  std::string stem;        // PTGM_<stamp>
  std::string page, data;  // PhotoPageName, PhotoPageDataName of the stem
  std::string count;       // stem.txt: how many copies the page names
  std::string copyPrefix;  // stem_Photo
};

// A track's Google Earth document before a conversion's claims make it unique: PTGE_<stamp>.kml,
// whose package is that name with ".kmz".
std::string PhotoTrackKmlName(std::string_view stamp);

// Whether a file name less its ending is a photo-track package's: PTGE_ (kmz) or PTGM_, fourteen
// digits and perhaps _<n>. Case counts.
bool IsPhotoTrackStem(std::string_view stem, bool kmz);
