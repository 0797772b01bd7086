// Photo-list cell texts: file sizes, two-decimal numbers, coordinates and the altitude in either
// unit made from the one number in metres the row keeps.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "common/Settings.h"
#include "common/UiText.h"
#include "geotag/PhotoExif.h"
#include "geotag/PhotoRow.h"

namespace {

TEST(PhotoRowText, FileSizesInBytesKilobytesAndMegabytes) {
  const struct {
    uint64_t bytes;
    const char* text;
  } cases[] = {
      {0, "0 BYTES"},    {1024, "1024 BYTES"},        {1025, "1.00 KB"},
      {1536, "1.50 KB"}, {1024 * 1024, "1024.00 KB"}, {1025 * 1024, "1.00 MB"},
  };
  // Up to 1024 bytes the size is given in BYTES. Above that it is in KB, and above 1024 KB in MB:
  // 1025*1024 is about 1.0009 MB, shown as 1.00 MB. There is no larger unit, so 5 GiB reads
  // 5120.00 MB.
  for (const auto& c : cases) EXPECT_EQ(FileSizeText(c.bytes), c.text) << c.bytes;
  EXPECT_EQ(FileSizeText(5ull * 1024 * 1024 * 1024), "5120.00 MB");
}

TEST(PhotoRowText, TwoDecimalsCutNotRoundedAndNoLeadingZero) {
  // 12.3456789 cuts to 12.34, where rounding would give 12.35.
  EXPECT_EQ(FormatTwoDecimals(12.3456789), "12.34");
  EXPECT_EQ(FormatTwoDecimals(2.999), "2.99");
  // 0.5 loses its leading zero and becomes ".50".
  EXPECT_EQ(FormatTwoDecimals(0.5), ".50");
  EXPECT_EQ(FormatTwoDecimals(2.9999999), "3.00");  // rounded at the sixth decimal first
}

TEST(PhotoRowText, AltitudeIsWholeMetresOrFeetTowardZero) {
  const struct {
    double metres;
    const char* metric;
    const char* imperial;
  } cases[] = {
      {100, "100 m", "328 ft"},       {-12.7, "-12 m", "-41 ft"},
      {-5, "-5 m", "-16 ft"},         {0, "0 m", "0 ft"},
      {8848.9, "8848 m", "29031 ft"}, {100 / kFeetPerMetre, "30 m", "100 ft"},  // typed in feet: stays 100 ft
  };
  // Each unit is cut toward zero separately. -12.7 m is -41.67 ft, so -41 ft; 8848.9 m is about
  // 29031.8 ft, so 29031 ft; 100 m is about 328.08 ft, so 328 ft.
  for (const auto& c : cases) {
    EXPECT_EQ(AltitudeText(c.metres, false), c.metric) << c.metres;
    EXPECT_EQ(AltitudeText(c.metres, true), c.imperial) << c.metres;
  }
  // NaN gives an empty cell.
  EXPECT_EQ(AltitudeText(std::numeric_limits<double>::quiet_NaN(), false), "");
}

TEST(PhotoRowText, CellsOfARow) {
  PhotoRow row;
  row.fileName = "a.jpg";
  row.folder = "/photos/";
  // Before any fix, the GeoTag cell is "N" and the position and width cells are empty.
  EXPECT_EQ(PhotoCellText(row, PHOTO_COL_GEOTAG, false), "N");
  EXPECT_EQ(PhotoCellText(row, PHOTO_COL_LATITUDE, false), "");
  EXPECT_EQ(PhotoCellText(row, PHOTO_COL_ALTITUDE, false), "");
  EXPECT_EQ(PhotoCellText(row, PHOTO_COL_WIDTH, false), "");
  row.SetGpsFix(-45.5, -151.25, -12.7);
  row.pixelWidth = 4000;
  row.hasSize = true;
  row.sizeBytes = 1025;
  // A negative latitude or longitude is shown as its size with seven decimals and S or W, while
  // SignedLatitude and SignedLongitude keep the sign.
  EXPECT_EQ(PhotoCellText(row, PHOTO_COL_LATITUDE, false), "45.5000000 S");
  EXPECT_EQ(PhotoCellText(row, PHOTO_COL_LONGITUDE, false), "151.2500000 W");
  EXPECT_EQ(PhotoCellText(row, PHOTO_COL_ALTITUDE, true), "-41 ft");
  EXPECT_EQ(PhotoCellText(row, PHOTO_COL_DATUM, false), "WGS-84");
  EXPECT_EQ(PhotoCellText(row, PHOTO_COL_GEOTAG, false), "Y");
  EXPECT_EQ(PhotoCellText(row, PHOTO_COL_WIDTH, false), "4000");
  EXPECT_EQ(PhotoCellText(row, PHOTO_COL_SIZE, false), "1.00 KB");
  // The path cell holds the folder alone; Path() joins the folder, with its trailing slash, to the
  // file name.
  EXPECT_EQ(PhotoCellText(row, PHOTO_COL_PATH, false), "/photos/");
  EXPECT_DOUBLE_EQ(row.SignedLatitude(), -45.5);
  EXPECT_DOUBLE_EQ(row.SignedLongitude(), -151.25);
  EXPECT_EQ(row.Path(), "/photos/a.jpg");
}

// The GeoTag cell says why the last tagging failed, in the window's language, after the "N" (or
// the "Y" of a position the photo already held); a later tagging forgets it.
TEST(PhotoRowText, TheGeoTagCellSaysWhyAPhotoWasNotTagged) {
  const struct {
    GpsWriteResult why;
    int language;
    bool hadPosition;
    const char* cell;
  } kCases[] = {
      {GpsWriteResult::Ok, kLangEn, false, "N"},
      {GpsWriteResult::NotWritable, kLangEn, false, "N (Photo is read-only)"},
      {GpsWriteResult::OwnerNotKept, kLangEn, false, "N (Photo belongs to another user or group)"},
      {GpsWriteResult::VerifyFailed, kLangEn, true, "Y (Tagging would not keep its metadata whole)"},
      {GpsWriteResult::ReplaceFailed, kLangEn, false, "N (Tagged photo cannot be saved)"},
      {GpsWriteResult::BackupFailed, kLangDe, false, "N (Sicherungsfoto kann nicht geschrieben werden)"},
      {GpsWriteResult::NotWritable, kLangJa, false, "N (写真は読み取り専用です)"},
      {GpsWriteResult::OwnerNotKept, kLangZhTw, false, "N (照片屬於其他使用者或群組)"},
      {GpsWriteResult::BackupNameTooLong, kLangEn, false, "N (Backup name would be too long)"},
      {GpsWriteResult::BackupNameTaken, kLangEn, true, "Y (Backup name is taken by a link or special file)"},
      {GpsWriteResult::BackupNameTaken, kLangDe, false,
       "N (Sicherungsname ist durch einen Link oder eine Sonderdatei belegt)"},
      {GpsWriteResult::BackupNameTooLong, kLangJa, false, "N (バックアップ名が長すぎます)"},
      {GpsWriteResult::BackupNameTaken, kLangZhCn, false, "N (备份名称已被链接或特殊文件占用)"},
      {GpsWriteResult::BackupNameTooLong, kLangZhTw, false, "N (備份名稱過長)"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.cell);
    // Switches the global texts to the case's language; ResetGlobals at the end restores them for
    // later tests.
    LoadGeoTexts(c.language);
    PhotoRow row;
    if (c.hadPosition) {
      // Setting only the flags, without SetGpsFix, gives a row that held a position before
      // tagging, which is why the cell starts with "Y".
      row.hasLatitude = row.hasLongitude = true;
    }
    row.tagFailure = c.why;
    EXPECT_EQ(PhotoCellText(row, PHOTO_COL_GEOTAG, false), c.cell);
    // A later fix clears the stored reason, leaving a bare "Y".
    row.SetGpsFix(10, 20, 30);
    EXPECT_EQ(PhotoCellText(row, PHOTO_COL_GEOTAG, false), "Y");
  }
  ResetGlobals();
}

// A photo file that refuses its replacement gives its row the reason, in each language.
TEST(PhotoRowText, AFileThatRefusesItsReplacementSaysWhyInEachLanguage) {
  const struct {
    ReplaceRefusal refusal;
    UiTexts why;  // by language
  } kCases[] = {
      {ReplaceRefusal::NotWritable,
       {"Photo is read-only", "照片為唯讀", "照片为只读", "Foto ist schreibgeschützt", "写真は読み取り専用です"}},
      {ReplaceRefusal::OwnerNotKept,
       {"Photo belongs to another user or group", "照片屬於其他使用者或群組", "照片属于其他用户或群组",
        "Foto gehört einem anderen Benutzer oder einer anderen Gruppe", "写真は他のユーザーまたはグループのものです"}},
      {ReplaceRefusal::ForeignLink,
       {"Photo is a link of another user", "照片是其他使用者的連結", "照片是其他用户的链接",
        "Foto ist ein Link eines anderen Benutzers", "写真は他のユーザーのリンクです"}},
      {ReplaceRefusal::NotRegular,
       {"Photo is not a regular file", "照片不是一般檔案", "照片不是普通文件", "Foto ist keine normale Datei",
        "写真は通常のファイルではありません"}},
      {ReplaceRefusal::Failed,
       {"Tagged photo cannot be saved", "無法儲存已標記的照片", "无法储存已标记的照片",
        "Getaggtes Foto kann nicht gespeichert werden", "ジオタグ付きの写真を保存できません"}},
  };
  for (const auto& c : kCases) {
    // Each row's UiTexts holds the reason once for every language index, so each refusal is
    // checked in all of them.
    for (int language = 0; language < kUiLanguageCount; ++language) {
      SCOPED_TRACE(c.why[language]);
      LoadGeoTexts(language);
      PhotoRow row;
      // GpsRefusalResult turns the refusal into the tagFailure value the GeoTag cell reads.
      row.tagFailure = GpsRefusalResult(c.refusal);
      EXPECT_EQ(PhotoCellText(row, PHOTO_COL_GEOTAG, false), std::string("N (") + c.why[language] + ")");
    }
  }
  ResetGlobals();
}

}  // namespace
