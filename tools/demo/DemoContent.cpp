/*
 * Writes a demo device folder: two looping tracks as MFT files with their HEADER.MFT index, a
 * SYSTEM.BIN, a MARK.BIN of four marks and a 16 x 16 bitmap for each mark slot under SYS/ICON.
 * Each file goes through Save, an atomic write. The first failure stops the run and returns its
 * message naming the path, and an empty string means all were written.
 */
#include "demo/DemoContent.h"

#include <cmath>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

#include "common/Format.h"
#include "devicecontent/MarkFile.h"
#include "devicecontent/MftFiles.h"
#include "platform/AtomicFile.h"

namespace fs = std::filesystem;

namespace {

bool Save(const fs::path& p, const void* data, size_t size) {
  return WriteFileAtomically(p.string(), data, size) == AtomicWriteResult::Ok;
}

// A loop of `count` points around a centre, with a hill in the middle.
std::string DemoTrackFile(const char* name, double lat0, double lon0, double radiusM, int count) {
  MftTrackHeader h;
  h.name = EncodeMftName(name);
  std::vector<MftPoint> points;
  points.reserve(count);
  const double pi = 3.14159265358979323846;
  int prevAlt = 0;
  for (int i = 0; i < count; ++i) {
    // The angle a runs from 0 to 2π inclusive, so the last point repeats the first and closes the
    // loop; count must be at least 2, or count - 1 is zero.
    const double a = 2 * pi * i / (count - 1);
    const double lat = lat0 + radiusM * std::sin(a) / 111320.0;
    // With sin and 1 - cos the points lie on a circle of radiusM centred radiusM east of (lat0,
    // lon0), starting at (lat0, lon0) itself; at a = π the point is lat0, 2 * radiusM east.
    // Dividing by cos(lat0) turns metres into degrees of longitude at that latitude.
    const double lon = lon0 + radiusM * (1 - std::cos(a)) / (111320.0 * std::cos(lat0 * pi / 180));
    MftPoint p;
    p.latitude = static_cast<int32_t>(std::lround(lat * 1e7));
    p.longitude = static_cast<int32_t>(std::lround(lon * 1e7));
    // a / 2 goes from 0 to π, so the altitude starts at 50, peaks at 170 halfway round and falls
    // back to 50.
    p.altitude = static_cast<int16_t>(50 + 120 * std::sin(a / 2));
    // Only rises count, so the hill adds roughly 120 of ascent.
    if (i > 0 && p.altitude > prevAlt) h.totalAscent = static_cast<uint16_t>(h.totalAscent + p.altitude - prevAlt);
    if (i == 0 || p.altitude > h.maxAltitude) h.maxAltitude = p.altitude;
    if (i == 0 || p.altitude < h.minAltitude) h.minAltitude = p.altitude;
    prevAlt = p.altitude;
    points.push_back(p);
  }
  // The path is a full circle, so its length is the circumference; radius 900 gives about 5655.
  h.distance = 2 * pi * radiusM;
  h.lastLatitude = points.back().latitude;
  h.lastLongitude = points.back().longitude;
  return BuildMftTrackFile(h, points);
}

// 16 x 16, 24 bits per pixel, bottom-up rows: a filled square with a dark border.
std::string DemoIcon(int n) {
  // A 54-byte header (14-byte file header plus 40-byte info header) precedes the pixels; a row of
  // 48 bytes is already a multiple of 4, so rows need no padding.
  const int w = 16, hgt = 16, rowBytes = w * 3;
  const uint32_t dataSize = rowBytes * hgt, fileSize = 54 + dataSize;
  std::string b(fileSize, '\0');
  auto put32 = [&](size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<char>(v >> (8 * i));
  };
  b[0] = 'B';
  b[1] = 'M';
  put32(2, fileSize);
  put32(10, 54);
  put32(14, 40);
  put32(18, w);
  put32(22, hgt);
  b[26] = 1;
  b[28] = 24;
  put32(34, dataSize);
  // Each channel stays within 60..255 and varies with n; n = 1 gives red 113, green 157, blue 91.
  const uint8_t r = static_cast<uint8_t>(60 + (n * 53) % 196);
  const uint8_t g = static_cast<uint8_t>(60 + (n * 97) % 196);
  const uint8_t bl = static_cast<uint8_t>(60 + (n * 31) % 196);
  for (int y = 0; y < hgt; ++y)
    for (int x = 0; x < w; ++x) {
      const bool edge = x == 0 || y == 0 || x == w - 1 || y == hgt - 1;
      const size_t at = 54 + y * rowBytes + x * 3;
      // BMP pixels are stored blue, green, red.
      b[at] = static_cast<char>(edge ? 40 : bl);
      b[at + 1] = static_cast<char>(edge ? 40 : g);
      b[at + 2] = static_cast<char>(edge ? 40 : r);
    }
  return b;
}

}  // namespace

std::string WriteDemoDeviceContent(const std::string& deviceDir) {
  std::error_code ec;
  const fs::path device(deviceDir);
  const fs::path mft = device / "MFT", sys = device / "SYS", icons = sys / "ICON";
  fs::create_directories(mft, ec);
  if (!ec) fs::create_directories(icons, ec);
  if (ec) return "cannot create the MFT and SYS/ICON folders in " + deviceDir + ": " + ec.message();

  struct Track {
    uint32_t number;
    const char* name;
    double lat, lon, radius;
    int points;
  };
  const Track tracks[] = {{0, "Harbour loop", 23.9739, 120.9820, 900, 240},
                          {1, "Tea hills", 23.8600, 120.9150, 2500, 600}};
  MftIndex index;
  // The counts match the two entries of tracks.
  index.trackCount = index.nextSlot = 2;
  index.nextNumber = 2;
  for (size_t k = 0; k < std::size(tracks); ++k) {
    const Track& t = tracks[k];
    const std::string file = DemoTrackFile(t.name, t.lat, t.lon, t.radius, t.points);
    // The name comes from the track number, e.g. 00000001.MFT.
    const fs::path path = mft / Format("%08u.MFT", t.number);
    if (!Save(path, file.data(), file.size())) return "cannot write " + path.string();
    index.SetSlot(k, t.number);
  }
  const auto indexBytes = index.Serialize();
  if (!Save(mft / "HEADER.MFT", indexBytes.data(), indexBytes.size()))
    return "cannot write " + (mft / "HEADER.MFT").string();

  SystemBinImage systemBin;
  systemBin.bytes[0] = 0;
  systemBin.bytes[37] = 0x20;
  systemBin.trackRefA() = 1;  // the device navigates along "Tea hills"
  systemBin.trackRefAState() = 1;
  systemBin.trackRefB() = 255;
  if (!Save(sys / "SYSTEM.BIN", systemBin.bytes.data(), systemBin.bytes.size()))
    return "cannot write " + (sys / "SYSTEM.BIN").string();

  struct Mark {
    const char* name;
    double lat, lon;
    int alt, icon;
  };
  const Mark marks[] = {{"Harbour", 23.9739, 120.9820, 5, 0},
                        {"Lighthouse", 23.9812, 120.9905, 32, 3},
                        {"Tea house", 23.8600, 120.9150, 410, 7},
                        {"Summit \xE2\x96\xB2", 23.8712, 120.9233, 865, 12}};
  // The header is zeros except byte 1, which holds the number of marks, here 4.
  std::string markFile(kMarkHeaderSize, '\0');
  markFile[1] = static_cast<char>(std::size(marks));
  for (size_t i = 0; i < std::size(marks); ++i) {
    MarkRecord r;
    r.markIndex = static_cast<int16_t>(i);
    r.altitude = static_cast<int16_t>(marks[i].alt);
    r.latitude = static_cast<float>(marks[i].lat);
    r.longitude = static_cast<float>(marks[i].lon);
    r.iconNumber = static_cast<uint8_t>(marks[i].icon);
    r.name = EncodeMarkName(marks[i].name);
    const auto bytes = r.Serialize();
    markFile.append(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  }
  if (!Save(sys / "MARK.BIN", markFile.data(), markFile.size())) return "cannot write " + (sys / "MARK.BIN").string();

  // Icons are written for all kMaxMarks slots, not only the four marks used, as 0.bmp, 1.bmp and
  // so on.
  for (int n = 0; n < static_cast<int>(kMaxMarks); ++n) {
    const std::string icon = DemoIcon(n);
    const fs::path path = icons / Format("%d.bmp", n);
    if (!Save(path, icon.data(), icon.size())) return "cannot write " + path.string();
  }
  return {};
}
