// Zipped Point shapefiles of the geotagging window's placed photos or URL items, at an archive
// path the user chose. The three part files are written in a private temporary folder and only
// the archive reaches the chosen folder, so files of the user's that share the part names stay.
#pragma once

#include <string>
#include <vector>

#include "geotag/PhotoOutputs.h"

enum class ItemShapefileKind { Photos, PhotosAbsolutePath, Urls };

// The checks before the save dialog: an empty list or one without a placed item gives the
// message to show (ok false); ok true means the dialog may be shown.
PhotoOutputOutcome CheckItemShapefile(const std::vector<PhotoItem>& items, ItemShapefileKind kind);
// The save dialog was cancelled.
PhotoOutputOutcome ItemShapefileCancelled();
// Save-dialog texts of a kind: filter text, pattern, proposed file name.
struct ItemShapefileDialog {
  const char* filter;
  const char* proposedName;
};
ItemShapefileDialog ItemShapefileDialogOf(ItemShapefileKind kind);

// Writes the archive. Altitudes are the photo list's numbers in the unit it shows (g_bImperial:
// field "Alti.(ft)" with feet, else "Alti.(m)" with metres), clamped to the field; texts go to
// the code page and are cut on character boundaries. The outcome says success too.
PhotoOutputOutcome WriteItemShapefile(const std::vector<PhotoItem>& items, ItemShapefileKind kind,
                                      const std::string& archivePath);

// Long-text rule of the "File" field, in characters: longer than 250 gives the first 244 and
// "~1.jpg"; for the absolute-path form a text longer than 250 is first replaced by the name.
std::string ShapefileFileText(const PhotoItem& item, ItemShapefileKind kind);
