// Shared by the shapefile tests: .tap section files built from records, the parts of an archive
// read back with unzip, and little helpers for the big- and little-endian header fields.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "common/Settings.h"
#include "support/TestSupport.h"

namespace shptest {

using krvtest::RunTool;

inline std::string TapBytes(const std::vector<TesRecord>& records) {
  std::string bytes(512, '\0');
  std::memcpy(bytes.data(), "ZarvelLogTEF", 12);
  for (const TesRecord& r : records) {
    unsigned char rec[16];
    WriteTesRecord(r, rec);
    bytes.append(reinterpret_cast<const char*>(rec), sizeof rec);
  }
  return bytes;
}

// The three parts of an archive, read with unzip.
struct Parts {
  std::string shp, shx, dbf;
};

inline Parts ReadParts(const std::string& archive, const std::string& base) {
  Parts p;
  p.shp = RunTool({"unzip", "-p", archive, base + ".shp"}).out;
  p.shx = RunTool({"unzip", "-p", archive, base + ".shx"}).out;
  p.dbf = RunTool({"unzip", "-p", archive, base + ".dbf"}).out;
  return p;
}

inline uint32_t Le32(const std::string& s, size_t at) {
  uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(s.at(at + i));
  return v;
}
inline int32_t Be32(const std::string& s, size_t at) {
  uint32_t v = 0;
  for (int i = 0; i < 4; ++i) v = (v << 8) | static_cast<unsigned char>(s.at(at + i));
  return static_cast<int32_t>(v);
}
inline uint16_t Le16(const std::string& s, size_t at) {
  return static_cast<uint16_t>(static_cast<unsigned char>(s.at(at)) | (static_cast<unsigned char>(s.at(at + 1)) << 8));
}
inline double F64(const std::string& s, size_t at) {
  uint64_t bits = static_cast<uint64_t>(Le32(s, at)) | (static_cast<uint64_t>(Le32(s, at + 4)) << 32);
  double d;
  std::memcpy(&d, &bits, sizeof d);
  return d;
}

// Field `index` of dBASE record `record` (0-based), trailing zero bytes removed.
inline std::string DbfValue(const std::string& dbf, int record, int index) {
  const size_t headerSize = Le16(dbf, 8);
  const size_t recordSize = Le16(dbf, 10);
  size_t at = headerSize + recordSize * static_cast<size_t>(record) + 1;
  for (int f = 0; f < index; ++f) at += static_cast<unsigned char>(dbf.at(32 + 32 * f + 16));
  const size_t len = static_cast<unsigned char>(dbf.at(32 + 32 * index + 16));
  std::string v = dbf.substr(at, len);
  while (!v.empty() && v.back() == '\0') v.pop_back();
  return v;
}

// Fixed zone +8 so that local times do not follow the machine's zone.
inline void UseZonePlus8() {
  g_bZoneChosen = true;
  g_strZoneText = "+8";
}

}  // namespace shptest
