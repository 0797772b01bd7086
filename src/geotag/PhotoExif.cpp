#include "geotag/PhotoExif.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <exiv2/exiv2.hpp>
#include <filesystem>
#include <map>
#include <memory>
#include <system_error>
#include <vector>

#include "common/TextCodec.h"
#include "platform/AtomicFile.h"
#include "platform/FileRead.h"

namespace fs = std::filesystem;

PhotoRenameFault g_photoRenameFault = nullptr;

namespace {

// Photos beyond this are not read into memory for tagging (no camera writes such JPEGs).
constexpr off_t kMaxPhotoBytes = off_t(1) << 30;
constexpr size_t kMaxAsciiChars = 255;

void MuteExiv2() {
  static const bool muted = [] {
    Exiv2::LogMsg::setLevel(Exiv2::LogMsg::mute);
    return true;
  }();
  (void)muted;
}

const Exiv2::Exifdatum* Find(const Exiv2::ExifData& exif, const char* key) {
  auto it = exif.findKey(Exiv2::ExifKey(key));
  if (it == exif.end() || it->count() == 0) return nullptr;
  return &*it;
}

// An ASCII item as text: up to its first NUL, trailing blanks removed, from the code page.
bool AsciiOf(const Exiv2::ExifData& exif, const char* key, std::string& out) {
  const Exiv2::Exifdatum* d = Find(exif, key);
  if (!d || d->typeId() != Exiv2::asciiString) return false;
  std::string s = d->toString();
  const size_t nul = s.find('\0');
  if (nul != std::string::npos) s.resize(nul);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.pop_back();
  if (s.size() > kMaxAsciiChars) s.resize(kMaxAsciiChars);
  out = AnsiToCString(s);
  return true;
}

// Numerator and denominator of rational i as unsigned 32-bit numbers.
bool RationalOf(const Exiv2::Exifdatum& d, long i, uint32_t& num, uint32_t& den) {
  if (d.count() <= i) return false;
  if (const auto* u = dynamic_cast<const Exiv2::URationalValue*>(&d.value())) {
    num = u->value_.at(static_cast<size_t>(i)).first;
    den = u->value_.at(static_cast<size_t>(i)).second;
    return true;
  }
  if (d.typeId() == Exiv2::signedRational) {
    const Exiv2::Rational r = d.toRational(i);
    if (r.first < 0 || r.second < 0) return false;
    num = static_cast<uint32_t>(r.first);
    den = static_cast<uint32_t>(r.second);
    return true;
  }
  return false;
}

// Degrees, minutes, seconds; any zero denominator or a non-finite sum counts as no value.
bool DegreesOf(const Exiv2::ExifData& exif, const char* key, double limit, double& out) {
  const Exiv2::Exifdatum* d = Find(exif, key);
  if (!d || d->count() < 3) return false;
  double parts[3];
  for (long i = 0; i < 3; ++i) {
    uint32_t num = 0, den = 0;
    if (!RationalOf(*d, i, num, den) || den == 0) return false;
    parts[i] = static_cast<double>(num) / static_cast<double>(den);
  }
  const double v = parts[0] + parts[1] / 60.0 + parts[2] / 3600.0;
  if (!std::isfinite(v) || v > limit) return false;
  out = v;
  return true;
}

bool PixelsOf(const Exiv2::ExifData& exif, const char* key, int64_t& out) {
  const Exiv2::Exifdatum* d = Find(exif, key);
  if (!d || (d->typeId() != Exiv2::unsignedLong && d->typeId() != Exiv2::unsignedShort)) return false;
  out = static_cast<int64_t>(d->toLong(0));
  return out >= 0;
}

void ReadItems(const Exiv2::ExifData& exif, PhotoExif& e) {
  std::string time;
  if (AsciiOf(exif, "Exif.Photo.DateTimeOriginal", time) && !time.empty()) {
    e.hasTime = true;
    e.dateTime = time;
  } else if (AsciiOf(exif, "Exif.Image.DateTime", time) && !time.empty()) {
    e.hasTime = true;
    e.dateTime = time;
  }
  double lat = 0, lon = 0;
  if (DegreesOf(exif, "Exif.GPSInfo.GPSLatitude", 90.0, lat)) {
    e.hasLatitude = true;
    e.latitude = lat;
    AsciiOf(exif, "Exif.GPSInfo.GPSLatitudeRef", e.latitudeRef);
  }
  if (DegreesOf(exif, "Exif.GPSInfo.GPSLongitude", 180.0, lon)) {
    e.hasLongitude = true;
    e.longitude = lon;
    AsciiOf(exif, "Exif.GPSInfo.GPSLongitudeRef", e.longitudeRef);
  }
  if (const Exiv2::Exifdatum* alt = Find(exif, "Exif.GPSInfo.GPSAltitude")) {
    uint32_t num = 0, den = 0;
    if (RationalOf(*alt, 0, num, den) && den != 0) {
      bool below = false;
      if (const Exiv2::Exifdatum* ref = Find(exif, "Exif.GPSInfo.GPSAltitudeRef")) below = ref->toLong(0) != 0;
      const double metres = static_cast<double>(num / den);
      e.hasAltitude = true;
      e.altitudeMetres = below ? -metres : metres;
    }
  }
  AsciiOf(exif, "Exif.GPSInfo.GPSMapDatum", e.datum);
  PixelsOf(exif, "Exif.Photo.PixelXDimension", e.pixelWidth);
  PixelsOf(exif, "Exif.Photo.PixelYDimension", e.pixelHeight);
}

// The photo behind a name its replacement resolved (AtomicFile::Target): a link put there since
// is not read through.
bool ReadWhole(const std::string& resolved, std::string& out, mode_t* mode) {
  return ReadWholeResolvedFile(resolved, out, static_cast<size_t>(kMaxPhotoBytes), mode);
}

// Where a JPEG's marker chain reaches its start of scan (or end of image) within `bytes`, the
// bytes up to there hold all the metadata: true then. `at` is where the walk goes on when more
// bytes come; `walkable` turns false on a chain that cannot be walked.
bool HeadComplete(const std::string& bytes, size_t& at, bool& walkable) {
  const auto byte = [&bytes](size_t i) { return static_cast<unsigned char>(bytes[i]); };
  if (at == 0) {
    if (bytes.size() < 2) return false;
    if (byte(0) != 0xFF || byte(1) != 0xD8) {
      walkable = false;
      return false;
    }
    at = 2;
  }
  while (at + 4 <= bytes.size()) {
    if (byte(at) != 0xFF) {
      walkable = false;
      return false;
    }
    const unsigned char marker = byte(at + 1);
    if (marker == 0xFF) {  // fill byte
      ++at;
    } else if (marker == 0xDA || marker == 0xD9) {
      return true;
    } else if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {  // no length
      at += 2;
    } else {
      at += 2 + ((static_cast<size_t>(byte(at + 2)) << 8) | byte(at + 3));
    }
  }
  return false;
}

// The bytes a photo's metadata is read from: a JPEG's up to its image data, read in pieces, so a
// long list of photos is not read whole; anything else (or a chain that cannot be walked) whole,
// up to the photo limit. False when the photo cannot be read.
bool ReadPhotoHead(const std::string& path, std::string& out) {
  struct stat st {};
  const int fd = OpenRegularForReading(path, &st);
  if (fd < 0) return false;
  const size_t size = static_cast<size_t>(st.st_size);
  bool ok = st.st_size <= kMaxPhotoBytes;
  constexpr size_t kPiece = size_t(64) << 10;
  out.clear();
  size_t at = 0;
  bool walkable = true;
  while (ok && out.size() < size) {
    const size_t had = out.size();
    const size_t want = walkable ? std::min(size, std::max(had + kPiece, at + 4)) : size;
    out.resize(want);
    const long got = ReadUpTo(fd, out.data() + had, want - had);
    ok = got >= 0;
    out.resize(had + static_cast<size_t>(std::max(got, 0L)));
    if (!ok || out.size() < want) break;  // the file ended before its size: what is there is read
    if (walkable && HeadComplete(out, at, walkable)) break;
  }
  ::close(fd);
  return ok;
}

// Writes data whole as a new file with the photo's mode that never replaces one already there.
NewFileResult WriteNewFile(const std::string& target, const std::string& data, mode_t mode) {
  std::error_code ec;  // a link of the name counts, wherever it points
  if (fs::exists(fs::symlink_status(target, ec))) return NewFileResult::Exists;  // no copy for nothing
  AtomicFile file;
  if (!file.Open(target, mode) || !file.Write(data.data(), data.size())) return NewFileResult::Failed;
  return file.CommitNew(false);  // its folder is made durable with the photo's
}

// The photo's new content, whole and flushed, renamed over it (`file` opened on the photo): the
// photo is the old one or the new one at every moment. With syncFolder false the folder entry is
// made durable by the caller (once per folder when many photos are tagged).
bool ReplaceWhole(AtomicFile& file, const std::string& data, bool syncFolder) {
  if (!file.Write(data.data(), data.size())) return false;
  if (g_photoRenameFault && g_photoRenameFault()) return false;  // the file's end removes the copy
  return file.Commit(syncFolder);
}

// What stands at the name of a photo's backup: nothing (or nothing lstat can see, which the
// write then meets), the user's regular file (an earlier tagging's original: kept), or a link,
// folder, FIFO, device or socket, which no backup may replace or be written through.
enum class BackupName { Free, Kept, Taken };

BackupName BackupNameAt(const std::string& backupPath) {
  struct stat st {};
  if (::lstat(backupPath.c_str(), &st) != 0) return BackupName::Free;
  return S_ISREG(st.st_mode) ? BackupName::Kept : BackupName::Taken;
}

// The name fits its folder: the folder's own limit in bytes, else the usual 255.
bool NameFitsFolder(const fs::path& folder, const std::string& name) {
  long limit = ::pathconf(folder.empty() ? "." : folder.c_str(), _PC_NAME_MAX);
  if (limit <= 0) limit = 255;
  return name.size() <= static_cast<size_t>(limit);
}

Exiv2::URationalValue DegreesValue(double absDegrees) {
  const double d = std::trunc(absDegrees);
  const double m = (absDegrees - d) * 60.0;
  const double mWhole = std::trunc(m);
  const double s = (m - mWhole) * 60.0;
  Exiv2::URationalValue v;
  v.value_.push_back({static_cast<uint32_t>(d), 1});
  v.value_.push_back({static_cast<uint32_t>(mWhole), 1});
  v.value_.push_back({static_cast<uint32_t>(std::trunc(s * 100000.0)), 100000});
  return v;
}

using ValuePtr = std::unique_ptr<Exiv2::Value>;

// An ASCII item with its terminating NUL counted, as EXIF wants it ("N" has count 2). exiv2's
// AsciiValue constructor keeps the text as it is; only read() adds the NUL.
ValuePtr AsciiItem(const char* text) {
  auto v = std::make_unique<Exiv2::AsciiValue>();
  v->read(std::string(text));
  return v;
}

ValuePtr ByteItem(const char* values) {
  auto v = std::make_unique<Exiv2::DataValue>(Exiv2::unsignedByte);
  v->read(values);
  return v;
}

struct GpsItem {
  const char* key;
  ValuePtr value;
};

// The eight items in the order they are set. The hemisphere follows the sign bit, so a position
// given by hand as 0 South or 0 West (-0.0) keeps its letter.
std::vector<GpsItem> GpsItemSet(double latitude, double longitude, double altitudeMetres) {
  std::vector<GpsItem> items;
  items.reserve(8);
  items.push_back({"Exif.GPSInfo.GPSMapDatum", AsciiItem("WGS-84")});
  items.push_back({"Exif.GPSInfo.GPSVersionID", ByteItem("2 2 0 0")});
  items.push_back(
      {"Exif.GPSInfo.GPSLatitude", std::make_unique<Exiv2::URationalValue>(DegreesValue(std::fabs(latitude)))});
  items.push_back({"Exif.GPSInfo.GPSLatitudeRef", AsciiItem(std::signbit(latitude) ? "S" : "N")});
  items.push_back(
      {"Exif.GPSInfo.GPSLongitude", std::make_unique<Exiv2::URationalValue>(DegreesValue(std::fabs(longitude)))});
  items.push_back({"Exif.GPSInfo.GPSLongitudeRef", AsciiItem(std::signbit(longitude) ? "W" : "E")});
  auto alt = std::make_unique<Exiv2::URationalValue>();
  alt->value_.push_back({static_cast<uint32_t>(std::min(std::trunc(std::fabs(altitudeMetres)), 4.0e9)), 1});
  items.push_back({"Exif.GPSInfo.GPSAltitude", std::move(alt)});
  items.push_back({"Exif.GPSInfo.GPSAltitudeRef", ByteItem(altitudeMetres < 0 ? "1" : "0")});
  return items;
}

// The value's type, count and bytes, so that two values compare exactly.
bool SameValue(const Exiv2::Value& a, const Exiv2::Value& b) {
  if (a.typeId() != b.typeId() || a.count() != b.count() || a.size() != b.size()) return false;
  const long size = a.size();
  if (size <= 0) return size == 0;
  std::string x(static_cast<size_t>(size), '\0'), y(static_cast<size_t>(size), '\0');
  a.copy(reinterpret_cast<Exiv2::byte*>(x.data()), Exiv2::littleEndian);
  b.copy(reinterpret_cast<Exiv2::byte*>(y.data()), Exiv2::littleEndian);
  return x == y;
}

Exiv2::Image::AutoPtr OpenBytes(const std::string& jpeg) {
  auto image =
      Exiv2::ImageFactory::open(reinterpret_cast<const Exiv2::byte*>(jpeg.data()), static_cast<long>(jpeg.size()));
  if (image.get()) image->readMetadata();
  return image;
}

// Reads the new photo bytes back as a reader will: every item of the set present with exactly the
// value set. A damaged photo can defeat the writer without an error (values that share their
// bytes with other items overwritten in place, a marker chain that hides the new EXIF block).
bool HoldsGpsItems(const Exiv2::ExifData& exif, const std::vector<GpsItem>& items) {
  for (const GpsItem& item : items) {
    const auto it = exif.findKey(Exiv2::ExifKey(item.key));
    if (it == exif.end() || !SameValue(it->value(), *item.value)) return false;
  }
  return true;
}

// Items whose value is the place of other bytes in the file, which the writer chooses anew: the
// IFD pointers (their items are compared one by one) and the offsets of data areas (their data is
// compared).
bool IsPlaceItem(const Exiv2::Exifdatum& d) {
  if (d.typeId() == Exiv2::tiffIfd || d.typeId() == Exiv2::tiffIfd8) return true;
  if (d.typeId() != Exiv2::unsignedLong && d.typeId() != Exiv2::signedLong) return false;
  const std::string name = d.tagName();
  auto endsWith = [&name](const char* tail) {
    const size_t n = std::char_traits<char>::length(tail);
    return name.size() >= n && name.compare(name.size() - n, n, tail) == 0;
  };
  return name == "ExifTag" || name == "GPSTag" || name == "InteroperabilityTag" || name == "JPEGInterchangeFormat" ||
         endsWith("IFD") || endsWith("IFDs") || endsWith("Offset") || endsWith("Offsets");
}

bool SameDataArea(const Exiv2::Value& a, const Exiv2::Value& b) {
  const Exiv2::DataBuf x = a.dataArea(), y = b.dataArea();
  return x.size_ == y.size_ && (x.size_ == 0 || std::memcmp(x.pData_, y.pData_, static_cast<size_t>(x.size_)) == 0);
}

// Every EXIF item of the photo before (but the GPS items set anew) is in the tagged photo with
// its type, count and bytes, a data area (the thumbnail) with its bytes. exiv2 drops the
// MakerNote or the thumbnail without an error where the EXIF block would outgrow its segment.
// A MakerNote that exiv2 takes apart (its offset among the items) is written anew from its
// items, which may hold places in the file (a camera maker's): its items are compared instead.
bool KeepsOtherItems(const Exiv2::ExifData& before, const Exiv2::ExifData& after, const std::vector<GpsItem>& set) {
  const bool makerNoteTakenApart = before.findKey(Exiv2::ExifKey("Exif.MakerNote.Offset")) != before.end();
  std::multimap<std::string, const Exiv2::Exifdatum*> left;
  for (const Exiv2::Exifdatum& d : after) left.emplace(d.key(), &d);
  for (const Exiv2::Exifdatum& d : before) {
    const std::string key = d.key();
    if (std::any_of(set.begin(), set.end(), [&key](const GpsItem& item) { return key == item.key; })) continue;
    const auto it = left.lower_bound(key);  // items of one key in their order
    if (it == left.end() || it->first != key) return false;
    const Exiv2::Exifdatum& now = *it->second;
    left.erase(it);
    const Exiv2::Value& a = d.value();
    const Exiv2::Value& b = now.value();
    if (makerNoteTakenApart && key == "Exif.Photo.MakerNote") continue;
    if (a.sizeDataArea() > 0 || b.sizeDataArea() > 0) {
      if (a.typeId() != b.typeId() || a.count() != b.count() || !SameDataArea(a, b)) return false;
    } else if (IsPlaceItem(d)) {
      if (a.typeId() != b.typeId() || a.count() != b.count()) return false;
    } else if (!SameValue(a, b)) {
      return false;
    }
  }
  return true;
}

// One segment of a JPEG before its start of scan: its marker, and where its bytes (the marker, the
// length and the payload) lie.
struct Segment {
  unsigned char marker;
  size_t at, size;
};

bool IsMetadataMarker(unsigned char marker) {
  return (marker >= 0xE0 && marker <= 0xEF) || marker == 0xFE;  // APPn, COM
}

// The segments up to the start of scan, and where it begins. False when the marker chain does not
// reach a scan.
bool SegmentsOf(const std::string& jpeg, std::vector<Segment>& segments, size_t& scanAt) {
  const auto byte = [&jpeg](size_t i) { return static_cast<unsigned char>(jpeg[i]); };
  segments.clear();
  if (jpeg.size() < 4 || byte(0) != 0xFF || byte(1) != 0xD8) return false;
  size_t at = 2;
  while (at + 1 < jpeg.size()) {
    if (byte(at) != 0xFF) return false;
    const unsigned char marker = byte(at + 1);
    if (marker == 0xFF) {  // fill byte
      ++at;
      continue;
    }
    if (marker == 0xDA) {
      scanAt = at;
      return true;
    }
    if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {  // no length
      segments.push_back({marker, at, 2});
      at += 2;
      continue;
    }
    if (at + 4 > jpeg.size()) return false;
    const size_t length = (static_cast<size_t>(byte(at + 2)) << 8) | byte(at + 3);
    if (length < 2 || at + 2 + length > jpeg.size()) return false;
    segments.push_back({marker, at, 2 + length});
    at += 2 + length;
  }
  return false;
}

// The APP1 segment that holds the EXIF block, as exiv2 reads it: the first with its signature.
const Segment* ExifSegmentOf(const std::string& jpeg, const std::vector<Segment>& segments) {
  static constexpr char kSignature[] = "Exif\0";  // and the array's own NUL
  for (const Segment& s : segments)
    if (s.marker == 0xE1 && s.size >= 10 && jpeg.compare(s.at + 4, 6, kSignature, 6) == 0) return &s;
  return nullptr;
}

// The image's own bytes: every segment but the metadata ones up to the start of scan, then
// everything from there on. False when the marker chain does not reach a scan.
bool ImageDataOf(const std::string& jpeg, std::string& out) {
  std::vector<Segment> segments;
  size_t scanAt = 0;
  if (!SegmentsOf(jpeg, segments, scanAt)) return false;
  out.clear();
  for (const Segment& s : segments)
    if (!IsMetadataMarker(s.marker)) out.append(jpeg, s.at, s.size);
  out.append(jpeg, scanAt, std::string::npos);
  return true;
}

// Every metadata segment but the EXIF block (XMP, IPTC, comments, colour profiles, a second EXIF
// segment), marker and bytes, in file order. False when the marker chain does not reach a scan.
bool OtherMetadataOf(const std::string& jpeg, std::string& out) {
  std::vector<Segment> segments;
  size_t scanAt = 0;
  if (!SegmentsOf(jpeg, segments, scanAt)) return false;
  const Segment* exif = ExifSegmentOf(jpeg, segments);
  out.clear();
  for (const Segment& s : segments)
    if (IsMetadataMarker(s.marker) && &s != exif) out.append(jpeg, s.at, s.size);
  return true;
}

// The photo with only its EXIF segment taken from the library's output: exiv2 writes the other
// metadata anew (a comment gains a NUL, XMP loses its padding, XMP it cannot parse is dropped),
// so every other byte comes from the photo itself. The new segment takes the old one's place,
// else follows the JFIF segments at the start. False when either chain cannot be walked or the
// output holds no EXIF segment.
bool WithExifSegmentOf(const std::string& photo, const std::string& written, std::string& out) {
  std::vector<Segment> before, after;
  size_t scanBefore = 0, scanAfter = 0;
  if (!SegmentsOf(photo, before, scanBefore) || !SegmentsOf(written, after, scanAfter)) return false;
  const Segment* fresh = ExifSegmentOf(written, after);
  if (!fresh) return false;
  size_t at = 2, size = 0;
  if (const Segment* old = ExifSegmentOf(photo, before)) {
    at = old->at;
    size = old->size;
  } else {
    for (const Segment& s : before) {
      if (s.marker != 0xE0 || s.at != at) break;
      at = s.at + s.size;
    }
  }
  out.clear();
  out.reserve(photo.size() - size + fresh->size);
  out.append(photo, 0, at);
  out.append(written, fresh->at, fresh->size);
  out.append(photo, at + size, std::string::npos);
  return true;
}

// The read-back before the tagged bytes replace the photo: the GPS items as set, every other EXIF
// item as it was, the other metadata (XMP, IPTC, comments) and the image data byte for byte.
bool TaggedPhotoIsWhole(const std::string& original, const std::string& tagged, const std::vector<GpsItem>& set) {
  auto after = OpenBytes(tagged);
  if (!after.get() || !HoldsGpsItems(after->exifData(), set)) return false;
  std::string imageBefore, imageAfter;
  if (!ImageDataOf(original, imageBefore) || !ImageDataOf(tagged, imageAfter) || imageBefore != imageAfter)
    return false;
  std::string otherBefore, otherAfter;
  if (!OtherMetadataOf(original, otherBefore) || !OtherMetadataOf(tagged, otherAfter) || otherBefore != otherAfter)
    return false;
  auto before = OpenBytes(original);
  return before.get() && KeepsOtherItems(before->exifData(), after->exifData(), set);
}

}  // namespace

GpsWriteResult GpsRefusalResult(ReplaceRefusal refusal) {
  switch (refusal) {
    case ReplaceRefusal::NotWritable:
      return GpsWriteResult::NotWritable;
    case ReplaceRefusal::OwnerNotKept:
      return GpsWriteResult::OwnerNotKept;
    case ReplaceRefusal::ForeignLink:
      return GpsWriteResult::ForeignLink;
    case ReplaceRefusal::NotRegular:
      return GpsWriteResult::NotRegular;
    case ReplaceRefusal::None:
    case ReplaceRefusal::Failed:
      break;
  }
  return GpsWriteResult::ReplaceFailed;
}

void PrepareExifThreads() {
  static const bool ready = [] {
    MuteExiv2();
    Exiv2::XmpParser::initialize();
    return true;
  }();
  (void)ready;
}

PhotoExif ReadPhotoExif(const std::string& path) {
  MuteExiv2();
  PhotoExif e;
  std::string head;
  if (!ReadPhotoHead(path, head)) return e;
  try {
    auto image =
        Exiv2::ImageFactory::open(reinterpret_cast<const Exiv2::byte*>(head.data()), static_cast<long>(head.size()));
    if (!image.get()) return e;
    image->readMetadata();
    e.readable = true;
    ReadItems(image->exifData(), e);
  } catch (const std::exception&) {
    return PhotoExif{};
  } catch (...) {
    return PhotoExif{};
  }
  return e;
}

int FillPhotoRow(const std::string& path, PhotoRow& row) {
  const PhotoExif e = ReadPhotoExif(path);
  row.takenTime = e.hasTime ? e.dateTime : std::string();
  row.hasLatitude = e.hasLatitude;
  row.latitude = e.latitude;
  row.latitudeRef = e.latitudeRef;
  row.hasLongitude = e.hasLongitude;
  row.longitude = e.longitude;
  row.longitudeRef = e.longitudeRef;
  row.hasAltitude = e.hasAltitude;
  row.altitudeMetres = e.altitudeMetres;
  row.datum = e.datum;
  row.pixelWidth = e.pixelWidth;
  row.pixelHeight = e.pixelHeight;
  return (e.hasTime ? 1 : 0) + (row.Geotagged() ? 2 : 0);
}

bool TagPhotoBytes(const std::string& photo, double latitude, double longitude, double altitudeMetres,
                   std::string& tagged) {
  MuteExiv2();
  try {
    auto image =
        Exiv2::ImageFactory::open(reinterpret_cast<const Exiv2::byte*>(photo.data()), static_cast<long>(photo.size()));
    if (!image.get()) return false;
    image->readMetadata();
    Exiv2::ExifData& exif = image->exifData();
    const std::vector<GpsItem> items = GpsItemSet(latitude, longitude, altitudeMetres);
    for (const GpsItem& item : items) exif[item.key].setValue(item.value.get());
    image->writeMetadata();

    Exiv2::BasicIo& io = image->io();
    if (io.open() != 0) return false;
    const long size = io.size();
    if (size <= 0) return false;
    io.seek(0, Exiv2::BasicIo::beg);
    std::string written(static_cast<size_t>(size), '\0');
    const long got = io.read(reinterpret_cast<Exiv2::byte*>(written.data()), size);
    io.close();
    if (got != size) return false;
    // Where the EXIF segment cannot be taken out, the library's output is read back as it is.
    if (!WithExifSegmentOf(photo, written, tagged)) tagged = std::move(written);
    return true;
  } catch (const std::exception&) {
    return false;
  } catch (...) {
    return false;
  }
}

bool TaggedPhotoKeepsAll(const std::string& original, const std::string& tagged, double latitude, double longitude,
                         double altitudeMetres) {
  MuteExiv2();
  try {
    return TaggedPhotoIsWhole(original, tagged, GpsItemSet(latitude, longitude, altitudeMetres));
  } catch (const std::exception&) {
    return false;
  } catch (...) {
    return false;
  }
}

GpsWriteResult WriteGpsToPhoto(const std::string& path, double latitude, double longitude, double altitudeMetres,
                               bool backup, bool syncFolder) {
  if (!std::isfinite(latitude) || !std::isfinite(longitude) || !std::isfinite(altitudeMetres) ||
      std::fabs(latitude) > 90.0 || std::fabs(longitude) > 180.0)
    return GpsWriteResult::BadPosition;
  // The name rules are asked once, by the photo's replacement, before anything else: another
  // user's link is not followed (not even to read what it names); a FIFO would hold the read until
  // a writer came; a folder or device is no photo; the rename beside it would replace a photo its
  // owner keeps read-only; a photo whose owner cannot be kept gets no backup. Its temporary file,
  // with the photo's owner, group and attributes, goes with `file` on every return below.
  AtomicFile file;
  if (!file.Open(path)) return GpsRefusalResult(file.Refusal());
  // The backup's name is asked before the photo is read: a photo whose original cannot be kept is
  // not tagged.
  std::string backupPath;
  if (backup) {
    const fs::path p(path);
    const std::string backupName = "BACK_" + p.filename().string();
    if (!NameFitsFolder(p.parent_path(), backupName)) return GpsWriteResult::BackupNameTooLong;
    backupPath = (p.parent_path() / backupName).string();
    switch (BackupNameAt(backupPath)) {
      case BackupName::Free:
        break;
      case BackupName::Kept:
        backupPath.clear();  // the original of an earlier tagging (or the user's own file)
        break;
      case BackupName::Taken:
        return GpsWriteResult::BackupNameTaken;
    }
  }
  std::string original;
  mode_t mode = 0644;
  // The file the replacement resolved is read, never a link put at the name since.
  if (!ReadWhole(file.Target(), original, &mode)) return GpsWriteResult::ReadFailed;
  std::string tagged;
  if (!TagPhotoBytes(original, latitude, longitude, altitudeMetres, tagged)) return GpsWriteResult::MetadataFailed;
  if (!TaggedPhotoKeepsAll(original, tagged, latitude, longitude, altitudeMetres)) return GpsWriteResult::VerifyFailed;

  if (!backupPath.empty()) {
    switch (WriteNewFile(backupPath, original, mode)) {
      case NewFileResult::Created:
        break;
      case NewFileResult::Exists:  // made meanwhile: kept only when it is a regular file
        if (BackupNameAt(backupPath) != BackupName::Kept) return GpsWriteResult::BackupNameTaken;
        backupPath.clear();
        break;
      case NewFileResult::Failed:
        return GpsWriteResult::BackupFailed;
    }
  }
  if (!ReplaceWhole(file, tagged, syncFolder)) {
    if (!backupPath.empty()) ::unlink(backupPath.c_str());  // made by this call only
    return GpsWriteResult::ReplaceFailed;
  }
  return GpsWriteResult::Ok;
}
