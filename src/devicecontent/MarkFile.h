// The device's point marks: KRV505/SYS/MARK.BIN (a 37-byte header and up to 32 records of 32
// bytes), the device character set of mark names, and the text rows of the mark editor's list.
// Counts from the file are capped at 32 before anything is read; the file is replaced whole, so a
// failed save leaves the previous MARK.BIN as it was.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "device/DeviceFileUse.h"

inline constexpr size_t kMarkHeaderSize = 37;
inline constexpr size_t kMarkRecordSize = 32;
inline constexpr size_t kMarkNameSize = 19;
inline constexpr size_t kMaxMarks = 32;
inline constexpr size_t kMarkNameMaxChars = 18;

struct MarkRecord {
  int16_t markIndex = 0;
  int16_t altitude = 0;
  float latitude = 0;
  float longitude = 0;
  uint8_t iconNumber = 0;
  std::array<uint8_t, kMarkNameSize> name{};

  std::array<uint8_t, kMarkRecordSize> Serialize() const;
  static MarkRecord Parse(const uint8_t* bytes);  // kMarkRecordSize bytes
};

// The five text columns of a list row: icon number, latitude, longitude, altitude, name (UTF-8).
struct MarkRow {
  std::string icon, latitude, longitude, altitude, name;
};
MarkRow MarkRowFromRecord(const MarkRecord& r);
// Integer columns: leading integer, low 8 / 16 bits; coordinates: leading double in single
// precision; name cut to 18 characters and encoded.
MarkRecord MarkRecordFromRow(const MarkRow& row, int16_t markIndex);

// The device character set. Encoding cuts the UTF-8 text to 18 UTF-16 units and stops after 18
// bytes (19 when a double-byte character starts at byte 17), NUL padded; bytes that are no UTF-8
// character (as DecodeUtf8 reads them) become the code A2 70 of a character the device lacks.
std::array<uint8_t, kMarkNameSize> EncodeMarkName(std::string_view utf8);
std::string DecodeMarkName(const uint8_t* field);  // the 19-byte field, as UTF-8
// The characters of a UTF-8 name that the device character set cannot hold, each once, in order:
// those that do not come back as themselves from the bytes the device keeps for them, wherever
// they stand in a name. In the device's code one byte is a character only for 0x20..0x80, its
// nine letters and its two triangles; every other byte starts a two-byte code and takes the next
// byte with it, so a Latin-1 letter such as e acute is lost with what follows it. Others go by the
// code page's two bytes, which may read back as another character. Empty when every character is
// kept.
std::string MarkNameMissingCharacters(std::string_view utf8);
// How many bytes the device takes for the whole name (one or two a character), uncut.
size_t MarkNameDeviceBytes(std::string_view utf8);

// The header bytes kept for the run (reader fills them, writer writes 2..36 back).
std::array<uint8_t, kMarkHeaderSize>& KeptMarkHeader();

enum class MarkReadResult {
  Ok,
  OpenFailed,    // "Unable open View Mark file."
  HeaderFailed,  // "Unable read Mark file.(Header)"
  ReadFailed,    // a read error other than the end of the file; no rows
  Unusable,      // another user's link or no regular file: not read, no rows
};
// Reads at most 32 records; a file that ends early gives the whole records before its end. The
// file that cannot be used in `*unusable` when given.
MarkReadResult ReadMarkFile(std::vector<MarkRecord>& records, UnusableFile* unusable = nullptr);

enum class MarkWriteResult {
  Ok,            // "Save View Mark OK."
  TooMany,       // more than 32: nothing written
  OpenFailed,    // "Unable open View Mark file."
  HeaderFailed,  // "Unable write View Mark file.(Header)\nPlease try again."
  WriteFailed,   // "Unable write View Mark file.\nPlease try again."
  Unusable,      // another user's link or no regular file: untouched
};
// Writes the records whole (markIndex from the position, markCount from the number). The file
// that cannot be used in `*unusable` when given.
MarkWriteResult WriteMarkFile(const std::vector<MarkRecord>& records, UnusableFile* unusable = nullptr);

std::string MarkFilePath();
std::string MarkIconPath(int iconNumber);  // SYS/ICON/<n>.bmp

std::string MarkReadMessage(MarkReadResult r);  // "" for Ok
std::string MarkWriteMessage(MarkWriteResult r);
// A MARK.BIN the window will not use, in the window's language (caption kMarkErrorCaption).
std::string MarkUnusableMessage(const UnusableFile& file);
inline constexpr const char* kMarkErrorCaption = "ERROR!!";  // error icon
inline constexpr const char* kMarkSavedCaption = "OK!";      // no icon
