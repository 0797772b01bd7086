#include "devicecontent/GpxImport.h"

#include <pugixml.hpp>

#include <cmath>
#include <cstdint>
#include <vector>

#include "common/Format.h"
#include "common/Geodesy.h"
#include "common/TextCodec.h"
#include "devicecontent/MftFiles.h"

namespace {

void AppendUtf8(std::string& out, uint32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | c >> 6);
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | c >> 12);
    out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | c >> 18);
    out += static_cast<char>(0x80 | (c >> 12 & 0x3F));
    out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// UTF-16LE up to the first NUL unit; `units` gets the number of units read.
std::string Utf16ToUtf8(std::string_view b, size_t& units) {
  std::string out;
  out.reserve(b.size() / 2);
  const size_t n = b.size() / 2;
  auto unit = [&](size_t i) {
    return static_cast<uint32_t>(static_cast<uint8_t>(b[2 * i]) | static_cast<uint8_t>(b[2 * i + 1]) << 8);
  };
  size_t i = 0;
  for (; i < n; ++i) {
    uint32_t c = unit(i);
    if (c == 0) break;
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < n && unit(i + 1) >= 0xDC00 && unit(i + 1) < 0xE000) {
      c = 0x10000 + ((c - 0xD800) << 10) + (unit(i + 1) - 0xDC00);
      ++i;
    } else if (c >= 0xD800 && c < 0xE000) {
      c = 0xFFFD;  // lone surrogate
    }
    AppendUtf8(out, c);
  }
  units = i;
  return out;
}

// The first `count` characters of a UTF-8 text.
std::string CutChars(const std::string& s, size_t count) {
  size_t chars = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    if ((static_cast<uint8_t>(s[i]) & 0xC0) != 0x80 && chars++ == count) return s.substr(0, i);
  }
  return s;
}

// Truncated toward zero and wrapped into 16 bits; NaN gives 0. Defined for any double.
uint16_t Wrap16(double v) {
  if (!std::isfinite(v)) return 0;
  double r = std::fmod(std::trunc(v), 65536.0);
  if (r < 0) r += 65536.0;
  return static_cast<uint16_t>(r);
}

struct GpxPoint {
  double lat, lon, ele;
};

}  // namespace

GpxImportOutcome BuildMftFromGpx(std::string_view bytes, int filterIndex, size_t listedTracks) {
  GpxImportOutcome out;
  // Text up to its first NUL; a text much shorter than the file means binary content.
  std::string text;
  size_t chars = 0;
  if (bytes.size() >= 2 && static_cast<uint8_t>(bytes[0]) == 0xFF && static_cast<uint8_t>(bytes[1]) == 0xFE) {
    text = Utf16ToUtf8(bytes.substr(2), chars);
  } else {
    chars = std::min(bytes.find('\0'), bytes.size());
    // XML without a byte-order mark is UTF-8 unless it says otherwise, and almost every GPX
    // writer writes UTF-8: take well-formed UTF-8 as it is, anything else as code-page text.
    std::string_view body = bytes.substr(0, chars);
    if (IsValidUtf8(body)) {
      if (body.substr(0, 3) == "\xEF\xBB\xBF") body.remove_prefix(3);
      text.assign(body);
    } else {
      text = AnsiToCString(body);
    }
  }
  if (static_cast<long long>(chars) < static_cast<long long>(bytes.size() / 2) - 20) {
    out.result = GpxImportResult::BinaryData;
    return out;
  }

  pugi::xml_document doc;
  if (!doc.load_buffer(text.data(), text.size(), pugi::parse_default, pugi::encoding_utf8) ||
      !doc.document_element()) {
    out.result = GpxImportResult::ParseFailed;
    return out;
  }
  pugi::xml_node gpx = doc.child("gpx");
  if (!gpx) gpx = doc.child("GPX");
  if (!gpx) {
    out.result = GpxImportResult::NoGpx;
    return out;
  }
  const pugi::xml_node trk = gpx.child("trk");
  if (!trk) {
    out.result = GpxImportResult::NoTrk;
    return out;
  }
  out.name = Format("GPX_MFT%02zu", listedTracks);
  // The segment is searched after the name when there is one, as the device tool always did.
  const pugi::xml_node name = trk.child("name");
  if (name) out.name = CutChars(name.child_value(), 18);
  const pugi::xml_node seg = name ? name.next_sibling("trkseg") : trk.child("trkseg");
  if (!seg) {
    out.result = GpxImportResult::NoTrkseg;
    return out;
  }

  const double threshold = (filterIndex >= 0 && filterIndex <= 10 ? filterIndex : 0) * 10.0;
  std::vector<GpxPoint> kept;
  size_t total = 0;
  for (pugi::xml_node p = seg.child("trkpt"); p; p = p.next_sibling("trkpt")) ++total;
  kept.reserve(std::min(total, kGpxImportMaxPoints));
  for (pugi::xml_node p = seg.child("trkpt"); p && kept.size() < kGpxImportMaxPoints;
       p = p.next_sibling("trkpt")) {
    const pugi::xml_node ele = p.child("ele");
    const GpxPoint pt{ParseDouble(p.attribute("lat").value()), ParseDouble(p.attribute("lon").value()),
                      ele ? ParseDouble(ele.child_value()) : 0.0};
    if (!(pt.lat >= -90 && pt.lat <= 90 && pt.lon >= -180 && pt.lon <= 180)) continue;
    if (threshold > 0 && !kept.empty() &&
        !(DistanceM(kept.back().lat, kept.back().lon, pt.lat, pt.lon) > threshold))
      continue;
    kept.push_back(pt);
  }
  // No point in range: treated like an empty segment (the track file would be empty).
  if (kept.empty()) {
    out.result = GpxImportResult::NoTrackPoint;
    return out;
  }

  MftTrackHeader h;
  h.name = EncodeMftName(out.name);
  h.maxAltitude = -20000;
  h.minAltitude = 20000;
  std::vector<MftPoint> points(kept.size());
  for (size_t i = 0; i < kept.size(); ++i) {
    const GpxPoint& g = kept[i];
    MftPoint& m = points[i];
    m.latitude = static_cast<int32_t>(g.lat * 10000000.0);  // |lat| <= 90: fits
    m.longitude = static_cast<int32_t>(g.lon * 10000000.0);
    m.altitude = static_cast<int16_t>(Wrap16(g.ele));
    if (m.altitude > h.maxAltitude) h.maxAltitude = m.altitude;
    if (m.altitude < h.minAltitude) h.minAltitude = m.altitude;
    if (i > 0) {
      const GpxPoint& prev = kept[i - 1];
      if (g.ele > prev.ele) h.totalAscent = static_cast<uint16_t>(h.totalAscent + Wrap16(g.ele - prev.ele + 0.5));
      h.distance += DistanceM(prev.lat, prev.lon, g.lat, g.lon);
    }
  }
  h.lastLatitude = points.back().latitude;
  h.lastLongitude = points.back().longitude;
  out.trackFile = BuildMftTrackFile(h, points);
  out.pointCount = points.size();
  return out;
}

std::string GpxImportMessage(GpxImportResult r) {
  switch (r) {
    case GpxImportResult::Ok: return "";
    case GpxImportResult::BinaryData: return "Error converting file to string (may contain binary data)";
    case GpxImportResult::ParseFailed: return "Unable parse this GPX file.(1)";
    case GpxImportResult::NoGpx: return "Unable parse this GPX file.(No <gpx>)";
    case GpxImportResult::NoTrk: return "Unable parse this GPX file.(No <trk>)";
    case GpxImportResult::NoTrkseg: return "Unable parse this GPX file.(No <trkseg>)";
    case GpxImportResult::NoTrackPoint: return "No Track point in this GPX file.";
  }
  return "";
}
