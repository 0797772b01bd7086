// Byte layout shared by every shapefile export: ESRI main file (.shp) and index (.shx) for Point
// and PolyLine shapes, and the dBASE III attribute table (.dbf), written as three part files and
// zipped. Each export counts its records and its box first, so every header is written once,
// complete, and the records stream through buffered files without a seek back.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/OutputFile.h"
#include "platform/ScratchFolder.h"

uint32_t SwapBytes32(uint32_t value);

enum ShapeType : int32_t { SHAPE_POINT = 1, SHAPE_POLYLINE = 3 };

constexpr int32_t kShpHeaderWords = 50;  // 100 bytes
constexpr int32_t kPointContentWords = 10;

// Extent of the written points: the first point +- one arc-second, then GrowBoundingBox.
struct ShapeBox {
  bool empty = true;
  double maxLat = 0, maxLon = 0, minLat = 0, minLon = 0;
  void Add(double lat, double lon);
};

// File lengths in 16-bit words; -1 when they do not fit the 32-bit length fields.
int32_t PointShpWords(uint64_t records);
int32_t PointShxWords(uint64_t records);
int32_t PolyLineShpWords(uint64_t points);
int32_t PolyLineContentWords(uint64_t points);
constexpr int32_t kPolyLineShxWords = 54;

// The 100-byte header of the .shp and of the .shx file.
void AppendShpMainHeader(std::string& out, int32_t fileWords, int32_t shapeType, const ShapeBox& box);
// The 8-byte .shp record header and the 8-byte .shx entry (both big-endian pairs).
void AppendBigEndianPair(std::string& out, int32_t first, int32_t second);
void AppendPointShape(std::string& out, double lon, double lat);
// Type, box, one part, the point count and Parts[0]; the points follow with AppendPointXY.
void AppendPolyLineStart(std::string& out, const ShapeBox& box, int32_t points);
void AppendPointXY(std::string& out, double lon, double lat);

struct DbfField {
  const char* name;  // ASCII, at most 10 characters
  char type;         // 'C' or 'N'
  uint8_t length;
  uint8_t decimals;
};

// A dBASE III table of fixed-width fields. Values are left-aligned and padded with zero bytes;
// a value longer than its field is cut so it can never run into the next field.
class DbfTable {
 public:
  explicit DbfTable(std::vector<DbfField> fields);
  size_t HeaderSize() const { return 32 + 32 * m_fields.size() + 1; }
  size_t RecordSize() const { return m_record.size(); }
  // Header (date of today, local time), the descriptors and the 0x0D terminator.
  void AppendHeader(std::string& out, uint32_t records) const;
  // Starts a new record: deletion flag blank, every field zero.
  void ClearRecord();
  void Set(size_t field, std::string_view value);
  const std::string& Record() const { return m_record; }

 private:
  std::vector<DbfField> m_fields;
  std::vector<size_t> m_offset;
  std::string m_record;
};

// The text of a shapefile's .cpg part for a table written in `codePage`, as GIS programs read
// it: the number of a numbered code page ("1252", "950"), "UTF-8", "8859<n>" for ISO-8859-<n>,
// else the code page's own name; "UTF-8" for a code page unknown here (its text stays UTF-8).
std::string ShapefileCodePageName(const std::string& codePage);

// The three part files of one export, "<base>.shp/.shx/.dbf" in a scratch folder of the
// export's own (platform/ScratchFolder.h): files of the user's that share the part names, where
// the archive goes or anywhere else, are never touched.
class ShapefileParts {
 public:
  ShapefileParts();
  ~ShapefileParts();  // an export not finished leaves no part file behind
  ShapefileParts(const ShapefileParts&) = delete;
  ShapefileParts& operator=(const ShapefileParts&) = delete;

  // Makes the scratch folder and opens the three parts in it for binary writing; on failure
  // nothing is left behind.
  bool Open(const std::string& base);
  // Closes the parts, zips them under their bare names into `archivePath` (replacing it) with a
  // "<base>.cpg" entry naming the code page of the table's text, and removes the scratch folder.
  // True only when every write, close and archive step succeeded; a failed archive is removed.
  bool Finish(const std::string& archivePath, const std::string& codePage);
  // Closes the parts and removes the scratch folder with them.
  void Discard();

  OutputFile shp, shx, dbf;

 private:
  std::unique_ptr<ScratchFolder> m_scratch;
  std::string m_base;
};
