// Photo fixtures of the geotagging tests: a small JPEG (64 x 48) copied into the test's folder and
// given EXIF items with exiv2, with values exiftool could not write (zero denominators, odd types).
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <exiv2/exiv2.hpp>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "support/TestSupport.h"

namespace photofix {

namespace fs = std::filesystem;

inline std::string PlainJpegBytes() {
  const char* data = std::getenv("KRV_TEST_DATA");
  return krvtest::ReadFile(fs::path(data ? data : "tests") / "geotag" / "data" / "plain_64x48.jpg");
}

// Writes the plain JPEG to path and lets `edit` set its EXIF items.
inline void MakePhoto(const fs::path& path, const std::function<void(Exiv2::ExifData&)>& edit = {}) {
  krvtest::WriteFile(path, PlainJpegBytes());
  if (!edit) return;
  auto image = Exiv2::ImageFactory::open(path.string());
  image->readMetadata();
  edit(image->exifData());
  image->writeMetadata();
}

inline void SetValue(Exiv2::ExifData& exif, const char* key, Exiv2::TypeId type, const std::string& text) {
  auto value = Exiv2::Value::create(type);
  value->read(text);
  exif[key].setValue(value.get());
}

// `bytes` of a pattern that never repeats within a segment, framed as a JPEG where `jpeg`.
inline std::string PatternBytes(size_t bytes, bool jpeg) {
  std::string b(bytes, '\0');
  uint32_t x = 0x2545F491u;
  for (char& c : b) {
    x ^= x << 13, x ^= x >> 17, x ^= x << 5;
    c = static_cast<char>(x & 0xFF);
  }
  if (jpeg && bytes >= 4) {
    b.replace(0, 2, "\xFF\xD8", 2);
    b.replace(bytes - 2, 2, "\xFF\xD9", 2);
  }
  return b;
}

// An item of type UNDEFINED holding `bytes` of the pattern.
inline void SetPatternItem(Exiv2::ExifData& exif, const char* key, size_t bytes) {
  const std::string data = PatternBytes(bytes, false);
  Exiv2::DataValue value(reinterpret_cast<const Exiv2::byte*>(data.data()), static_cast<long>(data.size()));
  exif[key].setValue(&value);
}

// A MakerNote of an unknown maker's (kept as its bytes) and a thumbnail (IFD1 and its data).
inline void SetMakerNote(Exiv2::ExifData& exif, size_t bytes) {
  SetPatternItem(exif, "Exif.Photo.MakerNote", bytes);
}
inline void SetThumbnail(Exiv2::ExifData& exif, size_t bytes) {
  const std::string thumb = PatternBytes(bytes, true);
  Exiv2::ExifThumb(exif).setJpegThumbnail(reinterpret_cast<const Exiv2::byte*>(thumb.data()),
                                          static_cast<long>(thumb.size()));
}

// The length field of the JPEG's EXIF segment (APP1 "Exif"); 0 when it has none.
inline size_t ExifSegmentLength(const std::string& jpeg) {
  for (size_t i = jpeg.find("\xFF\xE1"); i != std::string::npos && i + 10 <= jpeg.size();
       i = jpeg.find("\xFF\xE1", i + 2))
    if (jpeg.compare(i + 4, 6, std::string("Exif\0\0", 6)) == 0)
      return (static_cast<size_t>(static_cast<unsigned char>(jpeg[i + 2])) << 8) |
             static_cast<unsigned char>(jpeg[i + 3]);
  return 0;
}

// The entropy-coded image data: everything from the start-of-scan marker on.
inline std::string ScanData(const std::string& jpeg) {
  const size_t sos = jpeg.find("\xFF\xDA");
  return sos == std::string::npos ? std::string() : jpeg.substr(sos);
}

// exiftool -v3's type of a tag ("string[2]" from "- Tag 0x0001 (2 bytes, string[2]):" under
// "1)  GPSLatitudeRef = N"); "" when absent.
inline std::string ExifToolType(const fs::path& photo, const std::string& tagName) {
  const krvtest::ToolResult r = krvtest::RunTool({"exiftool", "-v3", photo.string()});
  const size_t at = r.out.find(" " + tagName + " = ");
  if (at == std::string::npos) return {};
  const size_t line = r.out.find('\n', at);
  const size_t comma = r.out.find(", ", line);
  const size_t close = r.out.find("):", comma);
  if (line == std::string::npos || comma == std::string::npos || close == std::string::npos) return {};
  return r.out.substr(comma + 2, close - comma - 2);
}

// Hand-made EXIF blocks for photos that exiv2 itself would never write: a little-endian TIFF with
// IFD0 (optional DateTime, the GPS pointer) and a GPS folder holding all eight items already, so
// exiv2 updates them in place. `longitudeAt` places the longitude's 24 bytes relative to the
// latitude's: 24 is the sound layout, 8 lets them share 16 bytes.
inline std::string GpsTiff(const std::string& dateTime, uint32_t longitudeAt) {
  std::string t;
  auto u16 = [&t](uint32_t v) { t += static_cast<char>(v & 0xFF), t += static_cast<char>((v >> 8) & 0xFF); };
  auto u32 = [&](uint32_t v) { u16(v & 0xFFFF), u16(v >> 16); };
  auto entry = [&](uint32_t tag, uint32_t type, uint32_t count, uint32_t value) {
    u16(tag), u16(type), u32(count), u32(value);
  };
  const bool withTime = !dateTime.empty();
  const uint32_t ifd0Entries = withTime ? 2 : 1;
  const uint32_t timeAt = 8 + 2 + 12 * ifd0Entries + 4;
  const uint32_t gpsAt = timeAt + (withTime ? 20 : 0);
  const uint32_t dataAt = gpsAt + 2 + 12 * 8 + 4;
  const uint32_t latAt = dataAt, lonAt = dataAt + longitudeAt, altAt = lonAt + 24, datumAt = altAt + 8;
  t += "II";
  u16(42), u32(8);
  u16(ifd0Entries);
  if (withTime) entry(0x0132, 2, 20, timeAt);
  entry(0x8825, 4, 1, gpsAt);
  u32(0);
  if (withTime) t += dateTime.substr(0, 19) + std::string(20 - std::min<size_t>(19, dateTime.size()), '\0');
  u16(8);
  entry(0x0000, 1, 4, 0x00000202);
  entry(0x0001, 2, 2, 'N');
  entry(0x0002, 5, 3, latAt);
  entry(0x0003, 2, 2, 'E');
  entry(0x0004, 5, 3, lonAt);
  entry(0x0005, 1, 1, 0);
  entry(0x0006, 5, 1, altAt);
  entry(0x0012, 2, 7, datumAt);
  u32(0);
  t.resize(datumAt + 8, '\0');
  auto put = [&t](uint32_t at, uint32_t num, uint32_t den) {
    for (int i = 0; i < 4; ++i) t[at + i] = static_cast<char>((num >> (8 * i)) & 0xFF);
    for (int i = 0; i < 4; ++i) t[at + 4 + i] = static_cast<char>((den >> (8 * i)) & 0xFF);
  };
  put(latAt, 10, 1), put(latAt + 8, 20, 1), put(latAt + 16, 30, 1);
  put(lonAt, 20, 1), put(lonAt + 8, 30, 1), put(lonAt + 16, 40, 1);
  put(altAt, 5, 1);
  t.replace(datumAt, 7, std::string("WGS-84\0", 7));
  return t;
}

// An APP1 segment holding the EXIF block.
inline std::string ExifSegment(const std::string& tiff) {
  const size_t length = 2 + 6 + tiff.size();
  return std::string("\xFF\xE1", 2) + static_cast<char>(length >> 8) + static_cast<char>(length & 0xFF) +
         std::string("Exif\0\0", 6) + tiff;
}

// The plain JPEG with the segment put in after its first segment (JFIF).
inline std::string JpegWithSegment(const std::string& segment) {
  std::string jpeg = PlainJpegBytes();
  const size_t afterApp0 = 4 + ((static_cast<unsigned char>(jpeg[4]) << 8) | static_cast<unsigned char>(jpeg[5]));
  jpeg.insert(afterApp0, segment);
  return jpeg;
}

// A broken marker chain: the first segment's length runs over every later segment up to the
// start of scan, so a reader walking the chain sees no EXIF block and a writer finds no place
// for one before the image data.
inline std::string JpegWithRunawayFirstSegment() {
  std::string jpeg = JpegWithSegment(ExifSegment(GpsTiff("2013:03:25 10:20:30", 24)));
  const size_t sos = jpeg.find("\xFF\xDA");
  const size_t length = sos - 4;
  jpeg[4] = static_cast<char>(length >> 8);
  jpeg[5] = static_cast<char>(length & 0xFF);
  return jpeg;
}

// A metadata segment of the marker with its payload.
inline std::string Segment(unsigned char marker, const std::string& payload) {
  const size_t length = 2 + payload.size();
  return std::string("\xFF", 1) + static_cast<char>(marker) + static_cast<char>(length >> 8) +
         static_cast<char>(length & 0xFF) + payload;
}

// An XMP packet with keywords and a rating, padded as writers pad it; `stray` lands in the
// padding (exiftool reads past such bytes, exiv2 does not).
inline std::string XmpPacket(const std::string& stray = "") {
  std::string packet =
      "<?xpacket begin=\"\xEF\xBB\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>\n"
      "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\">\n"
      " <rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">\n"
      "  <rdf:Description rdf:about=\"\" xmlns:dc=\"http://purl.org/dc/elements/1.1/\"\n"
      "    xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\" xmp:Rating=\"4\">\n"
      "   <dc:subject><rdf:Bag><rdf:li>hiking</rdf:li><rdf:li>alps</rdf:li></rdf:Bag></dc:subject>\n"
      "  </rdf:Description>\n"
      " </rdf:RDF>\n"
      "</x:xmpmeta>\n";
  for (int line = 0; line < 20; ++line) packet += std::string(99, ' ') + "\n";
  packet.replace(packet.size() - 60, stray.size(), stray);
  return packet + "<?xpacket end=\"w\"?>";
}
inline std::string XmpSegment(const std::string& packet) {
  return Segment(0xE1, std::string("http://ns.adobe.com/xap/1.0/\0", 29) + packet);
}

// IPTC keywords in a Photoshop resource block (APP13).
inline std::string IptcSegment(const std::vector<std::string>& keywords) {
  std::string data = std::string("\x1C\x02\x00\x00\x02\x00\x04", 7);  // record version 4
  for (const std::string& k : keywords)
    data += std::string("\x1C\x02\x19", 3) + static_cast<char>(k.size() >> 8) + static_cast<char>(k.size() & 0xFF) + k;
  std::string block = std::string("8BIM\x04\x04\0\0", 8);  // resource 0x0404, empty name
  for (int shift = 24; shift >= 0; shift -= 8) block += static_cast<char>((data.size() >> shift) & 0xFF);
  block += data;
  if (data.size() % 2) block += '\0';
  return Segment(0xED, std::string("Photoshop 3.0\0", 14) + block);
}

inline std::string CommentSegment(const std::string& text) {
  return Segment(0xFE, text);
}

}  // namespace photofix
