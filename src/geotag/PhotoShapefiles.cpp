/*
 * Builds a zipped Point shapefile from the photo or URL items that qualify, and supplies the texts
 * around its save dialog. CheckItemShapefile runs before the dialog and only reports whether any
 * item qualifies. WriteItemShapefile then applies the same filter and writes the .shp and .shx
 * headers plus one point record per item. Each item also gets one .dbf record, and parts.Finish
 * produces the archive at the chosen path.
 */
#include "geotag/PhotoShapefiles.h"

#include <algorithm>
#include <cmath>

#include "common/Format.h"
#include "common/Settings.h"
#include "common/TextCodec.h"
#include "common/Time.h"
#include "common/Utf8.h"
#include "geotag/PhotoRow.h"
#include "platform/CodePage.h"
#include "platform/FileReplacement.h"
#include "shapefile/ShapefileLayout.h"

namespace {

PhotoOutputOutcome Message(const std::string& text, const char* caption, MsgIcon icon) {
  PhotoOutputOutcome out;
  out.message = text;
  out.caption = caption;
  out.icon = icon;
  return out;
}

// Keeps the prefix Utf8PrefixLength measures for n characters, so the cut falls between characters
// rather than inside one.
std::string FirstCharacters(const std::string& text, size_t n) {
  return text.substr(0, Utf8PrefixLength(text, n));
}

// The altitude field is named after the unit the photo list shows.
std::vector<DbfField> Fields(ItemShapefileKind kind, bool imperial) {
  // Field positions are the indices used by table.Set: 0 File, 1 description, 2 longitude, 3
  // latitude, 4 altitude, 5 bearing, 6 time, 7 zone. URL tables keep only the first six, so their
  // records never set 6 or 7.
  std::vector<DbfField> fields = {{"File", 'C', 251, 0},
                                  {"Desc.", 'C', 251, 0},
                                  {"Longitude", 'N', 13, 7},
                                  {"Latitude", 'N', 13, 7},
                                  {imperial ? "Alti.(ft)" : "Alti.(m)", 'N', 6, 0},
                                  {"Bearing", 'N', 4, 0},
                                  {"Time", 'C', 20, 0},
                                  {"Zone", 'C', 7, 0}};
  if (kind == ItemShapefileKind::Urls) fields.resize(6);
  return fields;
}

}  // namespace

// Example: for the absolute-path kind, a 300-character path falls back to the bare name, which is
// cut to 244 characters plus "~1.jpg" only if it too exceeds 250. URL items use their link.
std::string ShapefileFileText(const PhotoItem& item, ItemShapefileKind kind) {
  std::string text = kind == ItemShapefileKind::Urls ? item.link : item.fileName;
  if (kind == ItemShapefileKind::PhotosAbsolutePath) {
    const std::string full = item.Path();
    if (Utf8CharCount(full) <= 250) return full;
  }
  if (Utf8CharCount(text) > 250) text = FirstCharacters(text, 244) + "~1.jpg";
  return text;
}

PhotoOutputOutcome CheckItemShapefile(const std::vector<PhotoItem>& items, ItemShapefileKind kind) {
  const bool urls = kind == ItemShapefileKind::Urls;
  if (items.empty())
    return urls ? Message("No URL items in the URL List.", "No URL", MsgIcon::Question)
                : Message("No Photos in seletc photo List.", "No Photo", MsgIcon::Question);
  for (const PhotoItem& item : items)
    if (item.Qualifies()) {
      PhotoOutputOutcome out;
      out.ok = true;
      out.clearStatus = false;
      return out;
    }
  return urls ? Message("No Geotaged URL items in the URL List.", "No Geo-URL", MsgIcon::Question)
              : Message("No Geotaged Photos in seletc photo List.", "No Geo-Photo", MsgIcon::Question);
}

PhotoOutputOutcome ItemShapefileCancelled() {
  return Message("Please assign a file name first.", "Error", MsgIcon::Error);
}

ItemShapefileDialog ItemShapefileDialogOf(ItemShapefileKind kind) {
  if (kind == ItemShapefileKind::Urls) return {"Geotagging URL Shapefile (*.zip)", "SH_POINT_URL.zip"};
  return {"Geotagging JPG Shapefile (*.zip)", "SH_POINT_JPG.zip"};
}

PhotoOutputOutcome WriteItemShapefile(const std::vector<PhotoItem>& items, ItemShapefileKind kind,
                                      const std::string& archivePath) {
  const bool urls = kind == ItemShapefileKind::Urls;
  const char* failed = urls ? "Create Shapefile failed! (URL Point)" : "Create Shapefile failed! (JPG Point)";
  std::vector<const PhotoItem*> placed;
  ShapeBox box;
  for (const PhotoItem& item : items)
    if (item.Qualifies()) {
      placed.push_back(&item);
      box.Add(item.latitude, item.longitude);
    }
  // Both main headers carry the file length in 16-bit words, so sizes are computed from the count
  // before any writing. A negative shp size fails the same way as an empty selection or parts that
  // cannot be opened.
  const int32_t shpWords = PointShpWords(placed.size()), shxWords = PointShxWords(placed.size());
  ShapefileParts parts;
  if (placed.empty() || shpWords < 0 || !parts.Open(urls ? "URLPoint" : "JPGPoint"))
    return Message(failed, "Error", MsgIcon::Error);

  // The unit is read once, so the altitude field's name and every altitude value agree.
  const bool imperial = g_bImperial;
  const std::vector<DbfField> fields = Fields(kind, imperial);
  DbfTable table(fields);
  std::string bytes;
  AppendShpMainHeader(bytes, shpWords, SHAPE_POINT, box);
  parts.shp.WriteBytes(bytes.data(), bytes.size());
  bytes.clear();
  AppendShpMainHeader(bytes, shxWords, SHAPE_POINT, box);
  parts.shx.WriteBytes(bytes.data(), bytes.size());
  bytes.clear();
  table.AppendHeader(bytes, static_cast<uint32_t>(placed.size()));
  parts.dbf.WriteBytes(bytes.data(), bytes.size());
  // Called only for photos, before the records that read g_strZoneSuffix; URL tables have no Zone
  // field.
  if (!urls) FormatZoneSuffix();

  const std::string codePage = ActiveCodePage();
  std::string ansi;
  // Converts each text to the active code page and cuts it to the length FitCodePageText allows
  // for the field, reusing one buffer across records.
  const auto setText = [&](size_t field, const std::string& utf8) {
    ansi = WideToAnsi(utf8);
    ansi.resize(FitCodePageText(ansi, codePage, fields[field].length));
    table.Set(field, ansi);
  };
  for (size_t k = 0; k < placed.size(); ++k) {
    const PhotoItem& item = *placed[k];
    bytes.clear();
    AppendBigEndianPair(bytes, static_cast<int32_t>(k + 1), kPointContentWords);
    AppendPointShape(bytes, item.longitude, item.latitude);
    parts.shp.WriteBytes(bytes.data(), bytes.size());
    bytes.clear();
    // Each .shx entry holds the word offset of record k in the .shp. The 100-byte main header is
    // 50 words and each point record spans 14, so record 0 sits at 50 and record 2 at 78.
    AppendBigEndianPair(bytes, static_cast<int32_t>(50 + 14 * k), kPointContentWords);
    parts.shx.WriteBytes(bytes.data(), bytes.size());

    // Cleared per record, so fields left unset for this item, such as a zero altitude or the
    // bearing, stay blank.
    table.ClearRecord();
    setText(0, ShapefileFileText(item, kind));
    setText(1, FirstCharacters(item.description, 250));
    table.Set(2, CoordinateText(item.longitude));
    table.Set(3, CoordinateText(item.latitude));
    if (!urls) {
      // The number the list shows, whole metres or feet, within the six characters of the field;
      // 0 stays empty.
      const long long alt = std::clamp(ListedAltitude(item.altitudeM, imperial), -99999LL, 999999LL);
      // Example: 1234567 ft is written as 999999, and -123456 m as -99999, the minus taking one of
      // the six characters.
      if (alt != 0) table.Set(4, Format("%lld", alt));
      setText(6, FirstCharacters(item.timeText, 19));
      table.Set(7, g_strZoneSuffix);
    }
    parts.dbf.WriteBytes(table.Record().data(), table.Record().size());
  }
  ClearLastRefusedName();  // the archive at the chosen name, named when it is refused
  // On failure the message names the refused output when one was recorded; on success files lists
  // only the archive.
  if (!parts.Finish(archivePath, codePage)) return Message(WithRefusedOutputNamed(failed), "Error", MsgIcon::Error);
  PhotoOutputOutcome out = Message("", "", MsgIcon::Information);
  out.ok = true;
  out.message = (urls ? "URL shapefile saved:\n" : "Photo shapefile saved:\n") + archivePath;
  out.caption = "Shapefile";
  out.files = {archivePath};
  return out;
}
