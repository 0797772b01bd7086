#include "devicecontent/GpxImport.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "common/Format.h"
#include "common/Geodesy.h"
#include "common/TextCodec.h"
#include "common/Utf8.h"
#include "devicecontent/MftFiles.h"
#include "devicecontent/XmlStream.h"
#include "platform/CodePage.h"
#include "platform/FileRead.h"

namespace {

// Truncated toward zero and wrapped into 16 bits; NaN gives 0. Defined for any double.
uint16_t Wrap16(double v) {
  if (!std::isfinite(v)) return 0;
  double r = std::fmod(std::trunc(v), 65536.0);
  if (r < 0) r += 65536.0;
  return static_cast<uint16_t>(r);
}

constexpr size_t kChunkBytes = 64 * 1024;
// How much of the file after a whole track is parsed to count its points.
constexpr uint64_t kGpxCountBytes = 64ull << 20;

// The file's text, piece by piece: UTF-16 little-endian after the byte-order mark FF FE (made
// UTF-8), otherwise the bytes as they are (after a UTF-8 byte-order mark). The text ends at its
// first NUL character; one before the limit (half the file's bytes less 20) means binary content.
// Characters are counted as the code-page text converted to UTF-16 would hold them: UTF-16 units,
// or bytes, a double-byte character of the code page counting once.
class GpxText {
 public:
  GpxText(const GpxByteSource& source, uint64_t fileBytes)
      : m_source(source), m_limit(static_cast<long long>(fileBytes / 2) - 20), m_raw(kChunkBytes, '\0') {
    const std::string codePage = ActiveCodePage();
    for (unsigned c = 0x80; c < 0x100; ++c) {
      m_leadByte[c] = IsLeadByte(static_cast<unsigned char>(c), codePage);
      m_doubleByte = m_doubleByte || m_leadByte[c];
    }
    while (m_end < 3 && Fill()) {
    }
    const auto byte = [&](size_t i) { return static_cast<uint8_t>(m_raw[i]); };
    if (m_end >= 2 && byte(0) == 0xFF && byte(1) == 0xFE) {
      m_utf16 = true;
      m_begin = 2;
    } else if (m_end >= 3 && byte(0) == 0xEF && byte(1) == 0xBB && byte(2) == 0xBF) {
      m_chars = CountChars(m_raw.data(), 3);
      m_begin = 3;
    }
  }

  // The next piece; empty at the end of the text (end of file, NUL character or read error).
  std::string_view Next() {
    if (m_ended) return {};
    if (m_nulAt >= 0) {  // everything before the NUL has been given out
      End();
      return {};
    }
    return m_utf16 ? NextUtf16() : NextBytes();
  }
  // The rest of the file, not kept, as far as its first NUL character could still make it binary
  // (one at the limit or later cannot): the rule holds for the whole file, however little of it
  // the track needed.
  void ScanForNul() {
    while (!m_ended) {
      if (m_nulAt >= 0) {
        End();
      } else if (m_chars >= m_limit) {
        m_ended = true;
      } else if (m_end - m_begin < (m_utf16 ? 2u : 1u) && !Fill()) {
        m_ended = true;
      } else if (m_utf16) {
        ScanUtf16();
      } else {
        TakeBytes();
      }
    }
  }
  bool ReadFailed() const { return m_failed; }
  bool Binary() const { return m_binary; }
  bool Utf16() const { return m_utf16; }

 private:
  void End() {
    m_ended = true;
    m_binary = m_nulAt < m_limit;
  }

  // More raw bytes after the unread ones; false at the end of the file or on a read error.
  bool Fill() {
    if (m_eof || m_failed) return false;
    std::memmove(m_raw.data(), m_raw.data() + m_begin, m_end - m_begin);
    m_end -= m_begin;
    m_begin = 0;
    const long n = m_source(m_raw.data() + m_end, m_raw.size() - m_end);
    if (n < 0 || static_cast<size_t>(n) > m_raw.size() - m_end) {
      m_failed = true;
      return false;
    }
    if (n == 0) {
      m_eof = true;
      return false;
    }
    m_end += static_cast<size_t>(n);
    return true;
  }

  // Characters of code-page bytes that hold no NUL, which may end inside a double-byte character.
  long long CountChars(const char* p, size_t n) {
    if (!m_doubleByte) return static_cast<long long>(n);
    size_t i = 0;
    long long chars = 0;
    if (m_trailDue && n > 0) {  // the second byte of a character counted before
      m_trailDue = false;
      i = 1;
    }
    while (i < n) {
      uint64_t word;
      if (i + 8 <= n && (std::memcpy(&word, p + i, 8), (word & 0x8080808080808080ull) == 0)) {
        chars += 8;
        i += 8;
        continue;
      }
      ++chars;
      if (m_leadByte[static_cast<uint8_t>(p[i])]) {
        if (i + 1 == n) {
          m_trailDue = true;
          break;
        }
        ++i;
      }
      ++i;
    }
    return chars;
  }

  // Bytes up to the first NUL, or the whole unread buffer when it holds none.
  size_t TakeBytes() {
    const char* p = m_raw.data() + m_begin;
    const size_t n = m_end - m_begin;
    const void* nul = std::memchr(p, 0, n);
    const size_t take = nul ? static_cast<size_t>(static_cast<const char*>(nul) - p) : n;
    m_chars += CountChars(p, take);
    m_begin = nul ? m_end : m_begin + take;
    if (nul) m_nulAt = m_chars;
    return take;
  }

  std::string_view NextBytes() {
    if (m_begin == m_end && !Fill()) {
      m_ended = true;
      return {};
    }
    const char* p = m_raw.data() + m_begin;
    const size_t take = TakeBytes();
    return take ? std::string_view(p, take) : Next();
  }

  // UTF-16 units up to the first NUL unit, four at a time where none of them is one.
  void ScanUtf16() {
    const char* p = m_raw.data();
    size_t i = m_begin;
    for (; m_end - i >= 2; i += 2) {
      uint64_t word;
      while (m_end - i >= 8 &&
             (std::memcpy(&word, p + i, 8), ((word - 0x0001000100010001ull) & ~word & 0x8000800080008000ull) == 0)) {
        i += 8;
        m_chars += 4;
      }
      if (m_end - i < 2) break;
      if (p[i] == 0 && p[i + 1] == 0) {
        m_nulAt = m_chars;
        m_end = i;
        break;
      }
      ++m_chars;
    }
    m_begin = i;
  }

  std::string_view NextUtf16() {
    m_out.clear();
    while (m_out.empty()) {
      if (m_end - m_begin < 2 && !Fill()) {
        if (m_high) {  // a high surrogate at the end of the file
          m_high = 0;
          AppendUtf8(m_out, 0xFFFD);
          return m_out;
        }
        m_ended = true;
        return {};
      }
      for (; m_end - m_begin >= 2; m_begin += 2) {
        const uint32_t u = static_cast<uint8_t>(m_raw[m_begin]) | static_cast<uint8_t>(m_raw[m_begin + 1]) << 8;
        if (m_high) {
          const uint32_t high = m_high;
          m_high = 0;
          if (u >= 0xDC00 && u < 0xE000) {
            AppendUtf8(m_out, 0x10000 + ((high - 0xD800) << 10) + (u - 0xDC00));
            ++m_chars;
            continue;
          }
          AppendUtf8(m_out, 0xFFFD);  // lone high surrogate
        }
        if (u == 0) {
          m_nulAt = m_chars;
          m_begin = m_end;
          break;
        }
        ++m_chars;
        if (u >= 0xD800 && u < 0xDC00) {
          m_high = u;
          continue;
        }
        AppendUtf8(m_out, u >= 0xDC00 && u < 0xE000 ? 0xFFFD : u);
      }
      if (m_nulAt >= 0 && m_out.empty()) return Next();
    }
    return m_out;
  }

  const GpxByteSource& m_source;
  const long long m_limit;
  std::string m_raw;
  size_t m_begin = 0, m_end = 0;  // the unread raw bytes
  bool m_eof = false, m_failed = false, m_ended = false, m_binary = false, m_utf16 = false;
  bool m_leadByte[256] = {};  // of the code page's double-byte characters
  bool m_doubleByte = false, m_trailDue = false;
  long long m_chars = 0;   // characters of the text given out or scanned
  long long m_nulAt = -1;  // the position of the NUL that ends the text, once found
  uint32_t m_high = 0;     // a high surrogate waiting for its pair
  std::string m_out;
};

struct GpxPoint {
  double lat, lon, ele;
};

// What the import takes from the document: the first track's first name, the points of its
// segment (the first after that name, or the first of all when the track has no name), kept by
// range, distance filter and limit as they come. Done once the segment is complete, or has its
// last point that counts.
class GpxTrackReader : public XmlStreamHandler {
 public:
  explicit GpxTrackReader(int filterIndex)
      : m_threshold((filterIndex >= 0 && filterIndex <= 10 ? filterIndex : 0) * 10.0) {
    m_kept.reserve(kGpxImportMaxPoints);
  }

  void StartElement(std::string_view name) override {
    ++m_depth;
    CountElement(name);
    if (m_decided) return;
    switch (m_depth) {
      case 1:
        if (name == "gpx" || name == "GPX")
          m_inGpx = true;
        else
          Decide(GpxImportResult::NoGpx);
        break;
      case 2:
        if (m_inGpx && !m_trkSeen && name == "trk") m_trkSeen = m_inTrk = true;
        break;
      case 3:
        if (!m_inTrk) break;
        if (name == "name" && !m_nameSeen) {
          m_nameSeen = m_inName = true;
          // The segment is the first after the name: one before it does not count.
          if (m_segment == Segment::TentativeDone) {
            m_segment = Segment::None;
            m_kept.clear();
            m_segmentCounts = {};
          }
        } else if (name == "trkseg" && m_segment == Segment::None) {
          m_segment = m_nameSeen ? Segment::Final : Segment::Tentative;
          m_inSegment = m_countSegment = true;
        }
        break;
      case 4:
        if (m_inSegment && name == "trkpt") {
          m_inPoint = true;
          m_latSeen = m_lonSeen = m_eleSeen = m_eleTaken = false;
          m_lat.clear();
          m_lon.clear();
          m_ele.clear();
        }
        break;
      case 5:
        if (m_inPoint && !m_eleSeen && name == "ele") m_eleSeen = m_inEle = true;
        break;
      default:
        break;
    }
  }
  bool WantAttribute(std::string_view name) override {
    return !m_decided && m_inPoint && m_depth == 4 && m_kept.size() < kGpxImportMaxPoints &&
           ((name == "lat" && !m_latSeen) || (name == "lon" && !m_lonSeen));
  }
  void Attribute(std::string_view name, const XmlText& value) override {
    if (name == "lat") {
      m_lat = value.bytes;
      m_latSeen = true;
    } else {
      m_lon = value.bytes;
      m_lonSeen = true;
    }
  }
  void EndElement() override {
    const size_t depth = m_depth--;
    if (depth == 3) m_inTrkseg = m_countSegment = false;
    if (depth == 1) m_rootEnded = true;
    if (m_decided) return;
    switch (depth) {
      case 5:
        m_inEle = false;
        break;
      case 4:
        if (m_inPoint) EndPoint();
        m_inPoint = false;
        break;
      case 3:
        if (m_inName) {
          m_inName = false;
        } else if (m_inSegment) {
          m_inSegment = false;
          if (m_segment == Segment::Final)
            DecideOnPoints();
          else
            m_segment = Segment::TentativeDone;
        }
        break;
      case 2:
        if (!m_inTrk) break;
        m_inTrk = false;
        if (m_segment == Segment::TentativeDone)
          DecideOnPoints();
        else
          Decide(GpxImportResult::NoTrkseg);
        break;
      case 1:
        if (m_inGpx) Decide(GpxImportResult::NoTrk);
        break;
      default:
        break;
    }
  }
  // The first text node directly inside the name or the ele element that is not blanks only.
  bool WantText() override {
    return !m_decided && ((m_inName && m_depth == 3 && !m_nameTaken) ||
                          (m_inEle && m_depth == 5 && !m_eleTaken && m_kept.size() < kGpxImportMaxPoints));
  }
  void Text(const XmlText& text, bool cdata, bool whitespaceOnly) override {
    if (whitespaceOnly && !cdata) return;
    if (m_depth == 3) {
      m_name = text;
      m_nameTaken = true;
    } else {
      m_ele = text.bytes;
      m_eleTaken = true;
    }
  }
  bool Done() const override { return TrackComplete() && !m_counting; }
  // Whether the track is whole; after StartCounting the reader only counts the file's points.
  bool TrackComplete() const { return m_decided && m_result == GpxImportResult::Ok; }
  void StartCounting() { m_counting = true; }
  bool RootEnded() const { return m_rootEnded; }  // nothing after it can be a point

  // Track points of the file (those of every segment of every track) and of the segment taken.
  struct Counts {
    size_t points = 0, outOfRange = 0, filtered = 0;
  };
  size_t FilePoints() const { return m_filePoints; }
  const Counts& SegmentCounts() const { return m_segmentCounts; }

  bool Decided() const { return m_decided; }
  GpxImportResult Result() const { return m_result; }
  const std::vector<GpxPoint>& Points() const { return m_kept; }
  bool HasName() const { return m_nameSeen; }
  const XmlText& Name() const { return m_name; }

 private:
  enum class Segment { None, Tentative, TentativeDone, Final };

  // Every trkpt of a trkseg of a trk of the root, whichever the import takes.
  void CountElement(std::string_view name) {
    switch (m_depth) {
      case 1:
        m_countRoot = name == "gpx" || name == "GPX";
        break;
      case 2:
        m_countTrk = m_countRoot && name == "trk";
        break;
      case 3:
        m_inTrkseg = m_countTrk && name == "trkseg";
        break;
      case 4:
        if (m_inTrkseg && name == "trkpt") {
          ++m_filePoints;
          if (m_countSegment) ++m_segmentCounts.points;
        }
        break;
      default:
        break;
    }
  }

  void Decide(GpxImportResult r) {
    m_decided = true;
    m_result = r;
  }
  // No point in range: treated like an empty segment (the track file would be empty).
  void DecideOnPoints() { Decide(m_kept.empty() ? GpxImportResult::NoTrackPoint : GpxImportResult::Ok); }
  void EndPoint() {
    if (m_kept.size() >= kGpxImportMaxPoints) return;
    // Numbers as the C library reads them: beyond a double's range is infinite and fails the
    // range check.
    const GpxPoint pt{ParseDoubleAsStrtod(m_lat), ParseDoubleAsStrtod(m_lon),
                      m_eleSeen ? ParseDoubleAsStrtod(m_ele) : 0.0};
    if (!(pt.lat >= -90 && pt.lat <= 90 && pt.lon >= -180 && pt.lon <= 180)) {
      ++m_segmentCounts.outOfRange;
      return;
    }
    if (m_threshold > 0 && !m_kept.empty() &&
        !(DistanceM(m_kept.back().lat, m_kept.back().lon, pt.lat, pt.lon) > m_threshold)) {
      ++m_segmentCounts.filtered;
      return;
    }
    m_kept.push_back(pt);
    if (m_segment == Segment::Final && m_kept.size() == kGpxImportMaxPoints) Decide(GpxImportResult::Ok);
  }

  const double m_threshold;
  size_t m_depth = 0;
  bool m_decided = false;
  GpxImportResult m_result = GpxImportResult::ParseFailed;
  bool m_inGpx = false, m_trkSeen = false, m_inTrk = false;
  bool m_nameSeen = false, m_inName = false, m_nameTaken = false;
  XmlText m_name;
  Segment m_segment = Segment::None;
  bool m_inSegment = false;
  bool m_inPoint = false, m_latSeen = false, m_lonSeen = false, m_eleSeen = false, m_inEle = false, m_eleTaken = false;
  std::string m_lat, m_lon, m_ele;
  std::vector<GpxPoint> m_kept;
  bool m_counting = false, m_rootEnded = false;
  bool m_countRoot = false, m_countTrk = false, m_inTrkseg = false, m_countSegment = false;
  size_t m_filePoints = 0;
  Counts m_segmentCounts;
};

// The name element's text in the file's encoding: UTF-8 as it is, code-page bytes converted
// (character references are UTF-8 already). It holds no NUL: the text ends at the first one, and
// a reference to one is a parse error.
std::string NameText(const XmlText& t, bool utf8) {
  if (utf8) return t.bytes;
  std::string name;
  size_t at = 0;
  for (const auto& [from, to] : t.references) {
    name += AnsiToCString(std::string_view(t.bytes).substr(at, from - at));
    name.append(t.bytes, from, to - from);
    at = to;
  }
  name += AnsiToCString(std::string_view(t.bytes).substr(at));
  return name;
}

GpxImportOutcome Failure(GpxImportResult r) {
  GpxImportOutcome out;
  out.result = r;
  return out;
}

}  // namespace

GpxImportOutcome BuildMftFromGpx(const GpxByteSource& source, uint64_t fileBytes, int filterIndex,
                                 size_t listedTracks) {
  GpxText text(source, fileBytes);
  GpxTrackReader reader(filterIndex);
  XmlStreamTokenizer xml(reader);
  Utf8Check utf8;
  bool wellFormed = true;
  // Once the track is whole, the rest is parsed only to count the file's points (up to a bound),
  // so that the user can be told what the track leaves out; it no longer decides anything.
  uint64_t countedAfter = 0;
  bool countWhole = true;
  for (;;) {
    const std::string_view piece = text.Next();
    if (piece.empty()) {
      wellFormed = xml.Finish();
      break;
    }
    if (reader.TrackComplete()) {
      if (reader.RootEnded()) break;
      xml.Feed(piece);
      countedAfter += piece.size();
      if (xml.Failed() || (countedAfter > kGpxCountBytes && !reader.RootEnded())) {
        countWhole = false;
        break;
      }
      continue;
    }
    const size_t used = xml.Feed(piece);
    if (!text.Utf16()) utf8.Feed(piece.substr(0, used));
    if (xml.Failed()) {
      wellFormed = false;
      break;
    }
    if (reader.TrackComplete()) {
      reader.StartCounting();
      xml.Feed(piece.substr(used));
      countWhole = !xml.Failed();
      if (!countWhole) break;
    }
  }
  // The file is judged as a whole, in the order the checks have always had.
  text.ScanForNul();
  if (text.ReadFailed()) return Failure(GpxImportResult::OpenFailed);
  if (text.Binary()) return Failure(GpxImportResult::BinaryData);
  if (!reader.TrackComplete()) {
    if (!wellFormed || !reader.Decided()) return Failure(GpxImportResult::ParseFailed);
    return Failure(reader.Result());
  }

  GpxImportOutcome out;
  // XML without a byte-order mark is UTF-8 unless it says otherwise, and almost every GPX writer
  // writes UTF-8: well-formed UTF-8 is taken as it is, anything else as code-page text.
  if (reader.HasName()) {
    out.name = NameText(reader.Name(), text.Utf16() || utf8.Valid());
    out.name.resize(Utf8PrefixLength(out.name, 18));
  } else {
    out.name = Format("GPX_MFT%02zu", listedTracks);
  }
  const std::vector<GpxPoint>& kept = reader.Points();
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
  const auto& segment = reader.SegmentCounts();
  out.filePoints = reader.FilePoints();
  out.filePointsWhole = countWhole;
  out.outOfRange = segment.outOfRange;
  out.filtered = segment.filtered;
  out.beyondLimit = segment.points - points.size() - segment.outOfRange - segment.filtered;
  out.otherSegments = out.filePoints - segment.points;
  return out;
}

GpxImportOutcome BuildMftFromGpx(std::string_view bytes, int filterIndex, size_t listedTracks) {
  size_t at = 0;
  const GpxByteSource source = [&](char* buffer, size_t size) {
    const size_t n = std::min(size, bytes.size() - at);
    std::memcpy(buffer, bytes.data() + at, n);
    at += n;
    return static_cast<long>(n);
  };
  return BuildMftFromGpx(source, bytes.size(), filterIndex, listedTracks);
}

GpxImportOutcome BuildMftFromGpxFile(const std::string& path, int filterIndex, size_t listedTracks) {
  struct stat st {};
  const int fd = OpenRegularForReading(path, &st);
  if (fd < 0) return Failure(GpxImportResult::OpenFailed);
  const GpxByteSource source = [fd](char* buffer, size_t size) { return ReadUpTo(fd, buffer, size); };
  const GpxImportOutcome out = BuildMftFromGpx(source, static_cast<uint64_t>(st.st_size), filterIndex, listedTracks);
  ::close(fd);
  return out;
}

std::string GpxImportLossMessage(const GpxImportOutcome& o) {
  // Points thinned out by the user's own filter alone are no loss worth a note.
  if (o.result != GpxImportResult::Ok || (o.beyondLimit == 0 && o.otherSegments == 0 && o.outOfRange == 0)) return "";
  const auto points = [](size_t n) { return Format("%zu point%s", n, n == 1 ? "" : "s"); };
  std::string m = Format("The track holds %zu of the %s%zu track points of the file.", o.pointCount,
                         o.filePointsWhole ? "" : "at least ", o.filePoints);
  if (o.beyondLimit > 0)
    m += "\nLeft out: " + points(o.beyondLimit) +
         Format(" of its segment (the device holds at most %zu points).", kGpxImportMaxPoints);
  if (o.otherSegments > 0)
    m += "\nLeft out: " + std::string(o.filePointsWhole ? "" : "at least ") + points(o.otherSegments) +
         " of other track segments (only one segment is taken).";
  if (o.filtered > 0) m += "\nThinned out by the distance filter: " + points(o.filtered) + ".";
  if (o.outOfRange > 0) m += "\nPosition out of range: " + points(o.outOfRange) + ".";
  return m;
}

std::string GpxImportMessage(GpxImportResult r) {
  switch (r) {
    case GpxImportResult::Ok:
      return "";
    case GpxImportResult::OpenFailed:
      return kGpxOpenFailedText;
    case GpxImportResult::BinaryData:
      return "Error converting file to string (may contain binary data)";
    case GpxImportResult::ParseFailed:
      return "Unable parse this GPX file.(1)";
    case GpxImportResult::NoGpx:
      return "Unable parse this GPX file.(No <gpx>)";
    case GpxImportResult::NoTrk:
      return "Unable parse this GPX file.(No <trk>)";
    case GpxImportResult::NoTrkseg:
      return "Unable parse this GPX file.(No <trkseg>)";
    case GpxImportResult::NoTrackPoint:
      return "No Track point in this GPX file.";
  }
  return "";
}
