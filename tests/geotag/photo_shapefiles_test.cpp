// Shapefiles of placed photos and URL items, read back by ogrinfo straight from the archive, by
// dBASE dumps of the table and byte by byte: records, fields, values, box, the long-text rules,
// cutting on character boundaries, and that files of the user's beside the archive survive.
#include <gtest/gtest.h>

#include <filesystem>

#include "common/Settings.h"
#include "common/TextCodec.h"
#include "geotag/PhotoItemRows.h"
#include "geotag/PhotoShapefiles.h"
#include "platform/CodePage.h"
#include "shapefile/ShapefileFixture.h"
#include "shapefile/ShapefileLayout.h"
#include "support/TestSupport.h"

namespace {
namespace fs = std::filesystem;
using krvtest::ReadFile;
using krvtest::RunTool;
using shptest::Be32;
using shptest::F64;
using shptest::Le16;
using shptest::Le32;

class ItemShapefileTest : public krvtest::CoreTest {
 protected:
  // The CP1252 code page and a zone of 8 hours set what every test here writes unless it changes
  // them; the zone shows as "+08:00".
  void SetUp() override {
    CoreTest::SetUp();
    g_strCodePage = "CP1252";
    g_dZoneHours = 8;
    fs::create_directories(tmp / "out");
    archive = (tmp / "out" / "SH_POINT_JPG.zip").string();
  }
  // The helper gives each photo the same folder, time and description; only the name, placement
  // and position vary.
  static PhotoItem Photo(const std::string& name, bool placed, double lat = 24.5, double lon = 121.25,
                         double alt = 12) {
    PhotoItem p;
    p.fileName = name;
    p.folder = "/home/u/Pictures/";
    p.placed = placed;
    p.latitude = lat;
    p.longitude = lon;
    p.altitudeM = alt;
    p.timeText = "2013:03:25 10:20:30";
    p.description = "Harbour";
    return p;
  }
  // GDAL's /vsizip/ path reads the layer straight out of the archive, read-only and with all
  // layers. A non-zero exit fails the test, but the output is still returned.
  std::string Ogr(const std::string& zip) {
    const auto r = RunTool({"ogrinfo", "-ro", "-al", "/vsizip/" + zip});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    return r.out;
  }
  std::string archive;
};

TEST_F(ItemShapefileTest, OnlyThePlacedPhotoIsWrittenWithItsBox) {
  const std::vector<PhotoItem> photos = {Photo("a.jpg", false), Photo("b.jpg", true, -24.5, -70.25, 403),
                                         Photo("c.jpg", false)};
  ASSERT_TRUE(CheckItemShapefile(photos, ItemShapefileKind::Photos).ok);
  const PhotoOutputOutcome out = WriteItemShapefile(photos, ItemShapefileKind::Photos, archive);
  ASSERT_TRUE(out.ok) << out.message;
  EXPECT_EQ(out.message, "Photo shapefile saved:\n" + archive);
  // The archive holds these four members in this order, and the out folder holds nothing but the
  // archive, so no loose layer files are left.
  EXPECT_EQ(RunTool({"unzip", "-Z1", archive}).out, "JPGPoint.shp\nJPGPoint.shx\nJPGPoint.dbf\nJPGPoint.cpg\n");
  EXPECT_EQ(krvtest::ListFiles(tmp / "out"), std::vector<std::string>{"SH_POINT_JPG.zip"});

  const std::string ogr = Ogr(archive);
  EXPECT_NE(ogr.find("Geometry: Point"), std::string::npos) << ogr;
  EXPECT_NE(ogr.find("Feature Count: 1"), std::string::npos);
  // The single point -70.25, -24.5 is reported with a box about 0.000278 degrees wide on each
  // side.
  EXPECT_NE(ogr.find("Extent: (-70.250278, -24.500278) - (-70.249722, -24.499722)"), std::string::npos) << ogr;
  for (const char* field :
       {"File: String (251.0)", "Desc.: String (251.0)", "Longitude: Real (13.7)", "Latitude: Real (13.7)",
        "Alti.(m): Integer (6.0)", "Bearing: Integer (4.0)", "Time: String (20.0)", "Zone: String (7.0)"})
    EXPECT_NE(ogr.find(field), std::string::npos) << field << "\n" << ogr;
  for (const char* value : {"File (String) = b.jpg", "Desc. (String) = Harbour", "Longitude (Real) = -70.25",
                            "Latitude (Real) = -24.5", "Alti.(m) (Integer) = 403", "Bearing (Integer) = (null)",
                            "Time (String) = 2013:03:25 10:20:3", "Zone (String) = +08:00", "POINT (-70.25 -24.5)"})
    EXPECT_NE(ogr.find(value), std::string::npos) << value << "\n" << ogr;

  const shptest::Parts p = shptest::ReadParts(archive, "JPGPoint");
  // The header length is 289 = 32 + 8 fields × 32 + 1 terminator. The record length is 566 = 1
  // flag + 251 + 251 + 13 + 13 + 6 + 4 + 20 + 7.
  EXPECT_EQ(Le16(p.dbf, 8), 289);
  EXPECT_EQ(Le16(p.dbf, 10), 566);
  EXPECT_EQ(Le32(p.dbf, 4), 1u);
  // The file length is counted in 16-bit words: 50 for the 100-byte header, plus 14 for one point
  // record (8-byte header + 20-byte content).
  EXPECT_EQ(Be32(p.shp, 24), 50 + 14);
  EXPECT_EQ(Be32(p.shp, 100), 1) << "record numbered 1";
  // The index gives the first record's offset in words: 50, byte 100.
  EXPECT_EQ(Be32(p.shx, 100), 50);
  // The X value sits after the 100-byte header, the 8-byte record header and the 4-byte shape
  // type.
  EXPECT_DOUBLE_EQ(F64(p.shp, 112), -70.25);
  // "-70.2500000" is 11 characters, padded to the field's 13 with NULs.
  EXPECT_EQ(p.dbf.substr(289 + 1 + 251 + 251, 13), std::string("-70.2500000") + std::string(2, '\0'));

  // dbfdump reads the table as a standalone file, a second reader besides GDAL.
  krvtest::WriteFile(tmp / "x.dbf", p.dbf);
  const auto dump = RunTool({"dbfdump", (tmp / "x.dbf").string()});
  EXPECT_EQ(dump.exitCode, 0) << dump.err;
  EXPECT_NE(dump.out.find("b.jpg"), std::string::npos) << dump.out;
}

TEST_F(ItemShapefileTest, UrlTableHasSixFieldsAndNoAltitude) {
  PhotoItem u;
  u.kind = PhotoItemKind::UrlVideo;
  u.link = "https://v/watch?v=1&t=2";
  u.description = "clip";
  u.placed = true;
  u.latitude = 25;
  u.longitude = 121.5;
  u.altitudeM = 99;
  const std::string zip = (tmp / "out" / "SH_POINT_URL.zip").string();
  // Both copies of the same item are written. The altitude of 99 is ignored, because URL tables
  // leave that field empty.
  ASSERT_TRUE(WriteItemShapefile({u, u}, ItemShapefileKind::Urls, zip).ok);
  EXPECT_EQ(RunTool({"unzip", "-Z1", zip}).out, "URLPoint.shp\nURLPoint.shx\nURLPoint.dbf\nURLPoint.cpg\n");
  const shptest::Parts p = shptest::ReadParts(zip, "URLPoint");
  // 225 = 32 + 6 × 32 + 1. 539 is 566 without the Time (20) and Zone (7) fields.
  EXPECT_EQ(Le16(p.dbf, 8), 225);
  EXPECT_EQ(Le16(p.dbf, 10), 539);
  const std::string ogr = Ogr(zip);
  EXPECT_NE(ogr.find("Feature Count: 2"), std::string::npos);
  EXPECT_NE(ogr.find("File (String) = https://v/watch?v=1&t=2"), std::string::npos) << ogr;
  EXPECT_NE(ogr.find("Alti.(m) (Integer) = (null)"), std::string::npos);
  EXPECT_EQ(ogr.find("Time: String"), std::string::npos);
}

// A GIS program reads the text in the code page it was written in: the .cpg names it, and
// ogr2ogr's GeoJSON (always UTF-8) holds the description as it was typed.
TEST_F(ItemShapefileTest, GisProgramsReadTheTextInTheCodePageItWasWrittenIn) {
  const struct {
    const char* codePage;
    const char* cpg;
    const char* fileName;
    const char* description;
  } cases[] = {
      {"CP1252", "1252",
       "s\xC3\xBC"
       "d.jpg",
       "Gipfel \xE2\x80\xB9S\xC3\xBC"
       "d\xE2\x80\xBA"},                                                                          // Gipfel ‹Süd›
      {"CP950", "950", "\xE5\x9C\xB0\xE5\x9C\x96.jpg", "\xE5\x9C\xB0\xE5\x9C\x96 \xE5\x8D\x97"},  // 地圖 南
      {"cp932", "932", "\xE5\x8D\x97.jpg", "\xE5\x8D\x97\xE3\x81\xA8\xE5\x8C\x97"},               // 南と北
      {"UTF-8", "UTF-8",
       "s\xC3\xBC"
       "d.jpg",
       "S\xC3\xBC"
       "d \xE5\x8D\x97"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.codePage);
    g_strCodePage = c.codePage;
    PhotoItem p = Photo(c.fileName, true);
    p.description = c.description;
    ASSERT_TRUE(WriteItemShapefile({p}, ItemShapefileKind::Photos, archive).ok);
    // The .cpg names the code page for a GIS program. GeoJSON from ogr2ogr is UTF-8, so finding
    // the typed text there proves it came back whole through that code page.
    EXPECT_EQ(RunTool({"unzip", "-p", archive, "JPGPoint.cpg"}).out, c.cpg);
    EXPECT_NE(RunTool({"unzip", "-l", archive}).out.find("JPGPoint.cpg"), std::string::npos);
    const std::string json = (tmp / "photos.geojson").string();
    fs::remove(json);
    const auto r = RunTool({"ogr2ogr", "-f", "GeoJSON", json, "/vsizip/" + archive});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const std::string text = ReadFile(json);
    EXPECT_TRUE(IsValidUtf8(text)) << text;
    EXPECT_NE(text.find(std::string("\"Desc.\": \"") + c.description + "\""), std::string::npos) << text;
    EXPECT_NE(text.find(std::string("\"File\": \"") + c.fileName + "\""), std::string::npos) << text;
  }
  // The name a GIS program reads for each code page the setting may hold.
  const std::pair<const char*, const char*> names[] = {
      {"CP1252", "1252"},        {"cp936", "936"}, {"WINDOWS-1250", "1250"},       {"utf8", "UTF-8"},
      {"ISO-8859-15", "885915"}, {"BIG5", "BIG5"}, {"no such code page", "UTF-8"},
  };
  // Windows code pages map to their numbers and ISO-8859-15 to 885915. Both UTF-8 spellings give
  // "UTF-8", and an unknown name falls back to "UTF-8" too.
  for (const auto& [codePage, name] : names) EXPECT_EQ(ShapefileCodePageName(codePage), name) << codePage;
}

TEST_F(ItemShapefileTest, LongTextsFollowTheFileRule) {
  const std::string name250 = std::string(246, 'n') + ".jpg";
  const std::string name300 = std::string(296, 'n') + ".jpg";
  PhotoItem p = Photo(name300, true);
  // A 300-character name keeps 244 characters of its stem and adds "~1.jpg", 250 in all; a name of
  // exactly 250 stays as it is.
  EXPECT_EQ(ShapefileFileText(p, ItemShapefileKind::Photos), std::string(244, 'n') + "~1.jpg");
  p.fileName = name250;
  EXPECT_EQ(ShapefileFileText(p, ItemShapefileKind::Photos), name250);
  // Absolute path: 200 + 60 characters is too long, so the name alone is written.
  p.folder = "/" + std::string(198, 'f') + "/";
  p.fileName = std::string(56, 'n') + ".jpg";
  EXPECT_EQ(ShapefileFileText(p, ItemShapefileKind::PhotosAbsolutePath), p.fileName);
  p.folder = "/media/card/";
  EXPECT_EQ(ShapefileFileText(p, ItemShapefileKind::PhotosAbsolutePath), "/media/card/" + p.fileName);
  // Characters, not bytes: 300 two-byte characters still give 244 of them.
  p.fileName = "";
  for (int i = 0; i < 300; ++i) p.fileName += "\xC3\xA9";
  EXPECT_EQ(ShapefileFileText(p, ItemShapefileKind::Photos).size(), 244u * 2 + 6);
}

TEST_F(ItemShapefileTest, TextFieldsAreCutOnCharacterBoundaries) {
  g_strCodePage = "CP950";
  PhotoItem p = Photo("a.jpg", true);
  p.description.clear();
  for (int i = 0; i < 200; ++i) p.description += "\xE5\x9C\xB0";  // a Traditional Chinese character, 2 bytes
  p.altitudeM = 0;
  ASSERT_TRUE(WriteItemShapefile({p}, ItemShapefileKind::Photos, archive).ok);
  const shptest::Parts parts = shptest::ReadParts(archive, "JPGPoint");
  const std::string desc = parts.dbf.substr(289 + 1 + 251, 251);
  // The description field is 251 bytes. 125 two-byte characters fill 250 of them; a 126th would
  // need 252.
  EXPECT_EQ(desc.find('\0'), 250u) << "125 whole characters, never half of one";
  EXPECT_EQ(desc.substr(0, 2), "\xA6\x61");
  const std::string alt = parts.dbf.substr(289 + 1 + 251 + 251 + 13 + 13, 6);
  // Altitude 0 is written as no value at all, not as "0".
  EXPECT_EQ(alt, std::string(6, '\0')) << "altitude 0 stays empty";

  struct Fit {
    const char* text;
    const char* codePage;
    size_t room, fits;
  };
  // FitCodePageText counts the bytes of whole characters that fit in the room. In CP950 the
  // two-byte character does not fit after "ab" in 3 bytes, while CP1252 counts each byte as a
  // character. CP932's two-byte lead cannot fit in 1 byte. In UTF-8, "a" and one three-byte
  // character make 4, and a four-byte character needs all of its 4.
  const Fit fits[] = {
      {"ab\xA6\x61", "CP950", 3, 2},
      {"ab\xA6\x61", "CP1252", 3, 3},
      {"\x82\xA0x", "CP932", 1, 0},
      {"a\xE5\xA4\xA7\xE5\xA4\xA7", "UTF-8", 6, 4},  // never two bytes of the second character
      {"a\xE5\xA4\xA7\xE5\xA4\xA7", "utf8", 3, 1},
      {"a\xE5\xA4\xA7\xE5\xA4\xA7", "UTF-8", 7, 7},
      {"\xF0\x9F\x97\xBB!", "UTF-8", 4, 4},
      {"\xF0\x9F\x97\xBB!", "UTF-8", 3, 0},
      {"\xC3\xA9\xC3", "UTF-8", 2, 2},   // the cut-off last sequence is left out whole
      {"\xC3\xA9\xC3x", "UTF-8", 3, 3},  // a stray byte is one of its own
  };
  for (const Fit& f : fits)
    EXPECT_EQ(FitCodePageText(f.text, f.codePage, f.room), f.fits) << f.text << " " << f.codePage;
}

TEST_F(ItemShapefileTest, Utf8TextFieldsAreCutOnCharacterBoundaries) {
  g_strCodePage = "UTF-8";
  PhotoItem p = Photo("a.jpg", true);
  p.description = "x";
  for (int i = 0; i < 100; ++i) p.description += "\xE5\xA4\xA7";  // a CJK character, 3 bytes
  p.altitudeM = 0;
  ASSERT_TRUE(WriteItemShapefile({p}, ItemShapefileKind::Photos, archive).ok);
  const shptest::Parts parts = shptest::ReadParts(archive, "JPGPoint");
  const std::string desc = parts.dbf.substr(289 + 1 + 251, 251);
  // 1 + 83 × 3 = 250 bytes; an 84th character would end at 253, past the field.
  EXPECT_EQ(desc.find('\0'), 250u) << "x and 83 whole characters, never two bytes of the next";
  // The 83rd character takes bytes 247 to 249, whole.
  EXPECT_EQ(desc.substr(247, 3), "\xE5\xA4\xA7");
  EXPECT_EQ(desc.find_first_not_of('\0', 250), std::string::npos);
}

TEST_F(ItemShapefileTest, DescriptionsKeep250CharactersAndAltitudesTheirField) {
  PhotoItem p = Photo("a.jpg", true, 1, 2, 12345678);
  p.description = std::string(251, 'd');
  ASSERT_TRUE(WriteItemShapefile({p}, ItemShapefileKind::Photos, archive).ok);
  const shptest::Parts parts = shptest::ReadParts(archive, "JPGPoint");
  // A 251-character description keeps 250 and a NUL.
  EXPECT_EQ(parts.dbf.substr(289 + 1 + 251, 251), std::string(250, 'd') + '\0');
  // An altitude too large for the 6-character field is written as its largest value, 999999.
  EXPECT_EQ(parts.dbf.substr(289 + 1 + 251 + 251 + 13 + 13, 6), "999999");
}

// The altitude field holds the number of the list's altitude cell, in the unit the list shows and
// under that unit's field name.
TEST_F(ItemShapefileTest, AltitudesAreTheListsNumbersInItsUnit) {
  const struct {
    bool imperial;
    double metres;
    const char *cell, *field, *value;
  } cases[] = {
      {false, 22.7, "22 m", "Alti.(m)", "22"},
      {false, -12.7, "-12 m", "Alti.(m)", "-12"},
      {true, 403 / kFeetPerMetre, "403 ft", "Alti.(ft)", "403"},  // typed in feet, kept as metres
      {true, -12.7, "-41 ft", "Alti.(ft)", "-41"},
      {true, 0.2, "0 ft", "Alti.(ft)", "(null)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.cell);
    // g_bImperial chooses the field's unit and name.
    g_bImperial = c.imperial;
    PhotoRow row;
    row.fileName = "a.jpg";
    row.folder = "/home/u/Pictures/";
    row.SetGpsFix(24.5, 121.25, c.metres);
    // 403 / kFeetPerMetre is stored as metres but lists as 403 ft. 0.2 m lists as 0 ft, so its
    // field is empty, like altitude 0.
    ASSERT_EQ(PhotoCellText(row, PHOTO_COL_ALTITUDE, c.imperial), c.cell);
    // PhotoItemOf turns the list row into the item the writer takes.
    ASSERT_TRUE(WriteItemShapefile({PhotoItemOf(row, 0)}, ItemShapefileKind::Photos, archive).ok);
    const std::string ogr = Ogr(archive);
    EXPECT_NE(ogr.find(std::string(c.field) + ": Integer (6.0)"), std::string::npos) << ogr;
    EXPECT_NE(ogr.find(std::string(c.field) + " (Integer) = " + c.value), std::string::npos) << ogr;

    const shptest::Parts parts = shptest::ReadParts(archive, "JPGPoint");
    krvtest::WriteFile(tmp / "x.dbf", parts.dbf);
    const auto dump = RunTool({"dbfdump", "-m", (tmp / "x.dbf").string()});
    EXPECT_EQ(dump.exitCode, 0) << dump.err;
    // dbfdump -m prints one "name: value" line per field; the value is cut out and trimmed of
    // padding spaces. An empty field prints as "(NULL)".
    const size_t line = dump.out.find("\n" + std::string(c.field) + ": ");
    ASSERT_NE(line, std::string::npos) << dump.out;
    const size_t from = line + 1 + std::string(c.field).size() + 2;
    std::string dumped = dump.out.substr(from, dump.out.find('\n', from) - from);
    dumped.erase(dumped.find_last_not_of(' ') + 1);
    dumped.erase(0, dumped.find_first_not_of(' '));
    EXPECT_EQ(dumped, std::string(c.value) == "(null)" ? "(NULL)" : c.value);
  }
  // URL items have no altitude, but the field is named after the unit too.
  PhotoItem u;
  u.kind = PhotoItemKind::UrlPicture;
  u.link = "https://p/1.jpg";
  u.placed = true;
  const std::string zip = (tmp / "out" / "SH_POINT_URL.zip").string();
  ASSERT_TRUE(WriteItemShapefile({u}, ItemShapefileKind::Urls, zip).ok);
  EXPECT_NE(Ogr(zip).find("Alti.(ft) (Integer) = (null)"), std::string::npos);
}

TEST_F(ItemShapefileTest, FilesOfTheUsersBesideTheArchiveSurvive) {
  // Loose files with the same names as the archive's members sit beside it and must keep their
  // contents.
  for (const char* ext : {".shp", ".shx", ".dbf"})
    krvtest::WriteFile(tmp / "out" / (std::string("JPGPoint") + ext), "mine");
  ASSERT_TRUE(WriteItemShapefile({Photo("a.jpg", true)}, ItemShapefileKind::Photos, archive).ok);
  for (const char* ext : {".shp", ".shx", ".dbf"})
    EXPECT_EQ(ReadFile(tmp / "out" / (std::string("JPGPoint") + ext)), "mine") << ext;
}

TEST_F(ItemShapefileTest, ChecksAndFailuresGiveTheirMessages) {
  const struct {
    std::vector<PhotoItem> items;
    ItemShapefileKind kind;
    const char* message;
    const char* caption;
  } kCases[] = {
      {{}, ItemShapefileKind::Photos, "No Photos in seletc photo List.", "No Photo"},
      {{}, ItemShapefileKind::Urls, "No URL items in the URL List.", "No URL"},
      {{Photo("a.jpg", false)},
       ItemShapefileKind::PhotosAbsolutePath,
       "No Geotaged Photos in seletc photo List.",
       "No Geo-Photo"},
      {{Photo("a.jpg", false)}, ItemShapefileKind::Urls, "No Geotaged URL items in the URL List.", "No Geo-URL"},
  };
  for (const auto& c : kCases) {
    // An empty list and a list with no placed item give different messages, and each case asks a
    // question rather than reporting an error.
    const PhotoOutputOutcome out = CheckItemShapefile(c.items, c.kind);
    EXPECT_FALSE(out.ok);
    EXPECT_EQ(out.message, c.message);
    EXPECT_EQ(out.caption, c.caption);
    EXPECT_EQ(out.icon, MsgIcon::Question);
  }
  EXPECT_EQ(ItemShapefileCancelled().message, "Please assign a file name first.");
  // A missing folder makes the write fail, and the message names the layer: JPG Point for photos,
  // URL Point for URL items.
  const PhotoOutputOutcome failed =
      WriteItemShapefile({Photo("a.jpg", true)}, ItemShapefileKind::Photos, (tmp / "missing" / "x.zip").string());
  EXPECT_FALSE(failed.ok);
  EXPECT_EQ(failed.message, "Create Shapefile failed! (JPG Point)");
  EXPECT_EQ(failed.caption, "Error");
  EXPECT_EQ(
      WriteItemShapefile({Photo("a.jpg", true)}, ItemShapefileKind::Urls, (tmp / "missing" / "x.zip").string()).message,
      "Create Shapefile failed! (URL Point)");
  // An archive name that is no regular file is named, with why.
  fs::create_directory(tmp / "taken.zip");
  EXPECT_EQ(WriteItemShapefile({Photo("a.jpg", true)}, ItemShapefileKind::Photos, (tmp / "taken.zip").string()).message,
            "Create Shapefile failed! (JPG Point)\n\n" + (tmp / "taken.zip").string() +
                "\nis not a regular file: it is not replaced.");
}

}  // namespace
