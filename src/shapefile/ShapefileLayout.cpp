/*
 * Builds shapefile bytes into strings and manages the part files of one export. The word-count
 * helpers size each file in advance, so headers can be written before the records. The append
 * helpers lay out the mixed big- and little-endian fields. DbfTable keeps one fixed-width record
 * buffer that callers clear, fill with Set and copy out for each row. ShapefileParts opens .shp,
 * .shx and .dbf in a scratch folder; Finish zips them with a .cpg entry, and Discard removes them.
 */
#include "shapefile/ShapefileLayout.h"

#include <bit>
#include <cctype>
#include <cstring>
#include <ctime>
#include <limits>

#include "convert/ConvertCommon.h"
#include "platform/CodePage.h"
#include "platform/ZipWriter.h"

namespace {
constexpr int64_t kMaxWords = std::numeric_limits<int32_t>::max();

// Rejecting items above INT32_MAX first keeps perItem*items far from 64-bit overflow. For example,
// 1000 point records give 50 + 14*1000 = 14050 words.
int32_t WordsOrFail(uint64_t base, uint64_t perItem, uint64_t items) {
  if (items > static_cast<uint64_t>(kMaxWords)) return -1;
  const uint64_t words = base + perItem * items;
  return words > static_cast<uint64_t>(kMaxWords) ? -1 : static_cast<int32_t>(words);
}

void AppendLe32(std::string& out, uint32_t v) {
  const char b[4] = {static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16),
                     static_cast<char>(v >> 24)};
  out.append(b, 4);
}

// Swapping and then writing little-endian yields big-endian bytes on any host.
void AppendBe32(std::string& out, int32_t v) {
  AppendLe32(out, SwapBytes32(static_cast<uint32_t>(v)));
}

void AppendLe16(std::string& out, uint16_t v) {
  out.push_back(static_cast<char>(v));
  out.push_back(static_cast<char>(v >> 8));
}

// Writing the low half of the IEEE bits first makes the double little-endian on any host.
void AppendDouble(std::string& out, double d) {
  const uint64_t bits = std::bit_cast<uint64_t>(d);
  AppendLe32(out, static_cast<uint32_t>(bits));
  AppendLe32(out, static_cast<uint32_t>(bits >> 32));
}

void AppendBox(std::string& out, const ShapeBox& box) {
  AppendDouble(out, box.minLon);
  AppendDouble(out, box.minLat);
  AppendDouble(out, box.maxLon);
  AppendDouble(out, box.maxLat);
}

const char* const kPartExtensions[3] = {".shp", ".shx", ".dbf"};
}  // namespace

uint32_t SwapBytes32(uint32_t v) {
  return (v >> 24) | ((v >> 8) & 0x0000FF00u) | ((v << 8) & 0x00FF0000u) | (v << 24);
}

void ShapeBox::Add(double lat, double lon) {
  // The first point opens a box of one margin around itself, so a single point still has a nonzero
  // extent.
  if (empty) {
    empty = false;
    maxLat = lat + kBoundingBoxMargin;
    minLat = lat - kBoundingBoxMargin;
    maxLon = lon + kBoundingBoxMargin;
    minLon = lon - kBoundingBoxMargin;
    return;
  }
  GrowBoundingBox(maxLat, maxLon, minLat, minLon, lat, lon);
}

int32_t PointShpWords(uint64_t records) {
  // 50 header words, plus 4 for the record header and 10 of content per record.
  return WordsOrFail(50, 14, records);
}
int32_t PointShxWords(uint64_t records) {
  return WordsOrFail(50, 4, records);
}
int32_t PolyLineShpWords(uint64_t points) {
  // One record: 50 header words, 4 for the record header and 24 of fixed content, plus 8 per point
  // (two doubles).
  return WordsOrFail(78, 8, points);
}
int32_t PolyLineContentWords(uint64_t points) {
  return WordsOrFail(24, 8, points);
}

void AppendShpMainHeader(std::string& out, int32_t fileWords, int32_t shapeType, const ShapeBox& box) {
  // File code and length are big-endian; version and shape type are little-endian.
  // 4+20+4+4+4+32+32 bytes make the 100-byte header.
  AppendBe32(out, 9994);
  out.append(20, '\0');
  AppendBe32(out, fileWords);
  AppendLe32(out, 1000);
  AppendLe32(out, static_cast<uint32_t>(shapeType));
  AppendBox(out, box);
  for (int i = 0; i < 4; ++i) AppendDouble(out, 0.0);  // Z and M ranges
}

void AppendBigEndianPair(std::string& out, int32_t first, int32_t second) {
  AppendBe32(out, first);
  AppendBe32(out, second);
}

void AppendPointShape(std::string& out, double lon, double lat) {
  AppendLe32(out, SHAPE_POINT);
  AppendPointXY(out, lon, lat);
}

void AppendPolyLineStart(std::string& out, const ShapeBox& box, int32_t points) {
  AppendLe32(out, SHAPE_POLYLINE);
  AppendBox(out, box);
  AppendLe32(out, 1);
  AppendLe32(out, static_cast<uint32_t>(points));
  AppendLe32(out, 0);
}

void AppendPointXY(std::string& out, double lon, double lat) {
  AppendDouble(out, lon);
  AppendDouble(out, lat);
}

DbfTable::DbfTable(std::vector<DbfField> fields) : m_fields(std::move(fields)) {
  // With field lengths 10 and 8, the offsets are 1 and 11 and a record is 19 bytes.
  size_t at = 1;  // after the deletion flag
  for (const DbfField& f : m_fields) {
    m_offset.push_back(at);
    at += f.length;
  }
  m_record.assign(at, '\0');
  ClearRecord();
}

void DbfTable::AppendHeader(std::string& out, uint32_t records) const {
  const time_t now = std::time(nullptr);
  struct tm t = {};
  localtime_r(&now, &t);
  out.push_back(3);
  out.push_back(static_cast<char>(t.tm_year));  // years since 1900, one byte
  out.push_back(static_cast<char>(t.tm_mon + 1));
  out.push_back(static_cast<char>(t.tm_mday));
  AppendLe32(out, records);
  AppendLe16(out, static_cast<uint16_t>(HeaderSize()));
  AppendLe16(out, static_cast<uint16_t>(RecordSize()));
  out.append(20, '\0');
  for (const DbfField& f : m_fields) {
    char d[32] = {};
    // strncpy of 10 characters into the zeroed buffer leaves byte 10 zero as the name terminator;
    // type sits at 11, length at 16, decimals at 17.
    std::strncpy(d, f.name, 10);
    d[11] = f.type;
    d[16] = static_cast<char>(f.length);
    d[17] = static_cast<char>(f.decimals);
    out.append(d, sizeof d);
  }
  out.push_back('\x0D');
}

void DbfTable::ClearRecord() {
  std::memset(m_record.data(), 0, m_record.size());
  m_record[0] = ' ';
}

void DbfTable::Set(size_t field, std::string_view value) {
  // An out-of-range index is ignored. With length 5, "abcdefg" stores "abcde", and "ab" stores
  // "ab" followed by three zero bytes.
  if (field >= m_fields.size()) return;
  const size_t n = std::min<size_t>(value.size(), m_fields[field].length);
  char* at = m_record.data() + m_offset[field];
  std::memcpy(at, value.data(), n);
  std::memset(at + n, 0, m_fields[field].length - n);
}

ShapefileParts::ShapefileParts() = default;

ShapefileParts::~ShapefileParts() {
  Discard();
}

bool ShapefileParts::Open(const std::string& base) {
  // Discarding first drops any earlier parts, so one object can be reopened.
  Discard();
  m_scratch = std::make_unique<ScratchFolder>();
  m_base = base;
  if (m_scratch->Path().empty()) {
    Discard();
    return false;
  }
  OutputFile* files[3] = {&shp, &shx, &dbf};
  bool ok = true;
  // Putting && ok after the call opens every part even after an earlier failure; any failure then
  // removes them all.
  for (int i = 0; i < 3; ++i)
    ok =
        files[i]->Open(m_scratch->Path() + base + kPartExtensions[i], OutputFile::Binary, Durability::NotFlushed) && ok;
  if (!ok) Discard();
  return ok;
}

std::string ShapefileCodePageName(const std::string& codePage) {
  std::string probe;
  // A code page that cannot convert even empty text is unknown here.
  if (!Utf8ToCodePage("", codePage, probe)) return "UTF-8";
  std::string upper;
  for (const char c : codePage) upper.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
  // Gives the text after prefix only when it is non-empty and all digits: "CP1252" gives "1252",
  // while "CP" alone or "CPX" gives nothing.
  auto digitsAfter = [&](std::string_view prefix) -> std::string {
    if (upper.compare(0, prefix.size(), prefix) != 0 || upper.size() == prefix.size()) return {};
    const std::string rest = upper.substr(prefix.size());
    for (const char c : rest)
      if (!std::isdigit(static_cast<unsigned char>(c))) return {};
    return rest;
  };
  if (upper == "UTF-8" || upper == "UTF8") return "UTF-8";
  for (const std::string_view prefix : {"CP", "WINDOWS-", "IBM", "MS"})
    if (std::string number = digitsAfter(prefix); !number.empty()) return number;
  for (const std::string_view prefix : {"ISO-8859-", "ISO8859-", "ISO_8859-"})
    if (std::string number = digitsAfter(prefix); !number.empty()) return "8859" + number;
  // Any other known name is returned as passed, in its own case.
  return codePage;
}

bool ShapefileParts::Finish(const std::string& archivePath, const std::string& codePage) {
  bool ok = shp.IsOpen() && shx.IsOpen() && dbf.IsOpen();
  OutputFile* files[3] = {&shp, &shx, &dbf};
  // Every part is closed even when one was not open or an earlier close failed.
  for (OutputFile* f : files) ok = f->Close() && ok;
  if (ok) {
    ZipWriter zip;
    ok = zip.Create(archivePath);
    for (int i = 0; i < 3 && ok; ++i)
      ok = zip.AddFile(m_scratch->Path() + m_base + kPartExtensions[i], m_base + kPartExtensions[i]);
    // Without it a GIS program reads the table's text in a code page of its own guessing.
    const std::string cpg = ShapefileCodePageName(codePage);
    ok = ok && zip.BeginEntry(m_base + ".cpg") && zip.WriteEntry(cpg.data(), cpg.size()) && zip.EndEntry();
    ok = zip.Close() && ok;
  }
  // The scratch folder is removed whether or not the archive was made.
  Discard();
  return ok;
}

void ShapefileParts::Discard() {
  OutputFile* files[3] = {&shp, &shx, &dbf};
  for (OutputFile* f : files) f->Abort();
  m_scratch.reset();  // the folder goes with the parts in it
  m_base.clear();
}
