/*
 * Reads and writes MARK.BIN as a kept header followed by fixed-size records, converts mark names
 * between UTF-8 and the device's one- and two-byte character codes, and turns records into the
 * editor's text rows and back. ReadMarkFile fills KeptMarkHeader and the record list.
 * WriteMarkFile writes that same header back with only its first two bytes set, so the bytes it
 * does not set come from an earlier read in the run. Name encoding goes from UTF-8 to UTF-16 units
 * to device bytes. MarkNameMissingCharacters round-trips each character through EncodeMarkName and
 * DecodeMarkName to find those the device cannot keep.
 */
#include "devicecontent/MarkFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <bit>
#include <cerrno>
#include <cstring>

#include "common/Format.h"
#include "common/Settings.h"
#include "common/TextCodec.h"
#include "common/UiTextTools.h"
#include "common/Utf8.h"
#include "device/ParamBytes.h"
#include "platform/AtomicFile.h"
#include "platform/CodePage.h"
#include "platform/FileLookup.h"
#include "platform/FileRead.h"

namespace {

// UTF-8 to UTF-16 units; bytes that are no character give U+FFFD (see DecodeUtf8).
std::u16string ToUtf16(std::string_view s) {
  std::u16string out;
  // s.size() units are always enough, because even a four-byte character gives only two units.
  out.reserve(s.size());
  for (size_t i = 0; i < s.size();) {
    uint32_t cp = 0;
    i += DecodeUtf8(s, i, cp);
    // Characters above the 16-bit range become a surrogate pair. For example, U+1F600 minus
    // 0x10000 is 0xF600, which gives 0xD83D and 0xDE00.
    if (cp >= 0x10000) {
      cp -= 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(cp));
    }
  }
  return out;
}

struct Latin {
  char16_t ch;
  uint8_t code;
};
constexpr Latin kLatin[] = {{u'\u00C4', 0x8E}, {u'\u00D6', 0x99}, {u'\u00D8', 0xED},
                            {u'\u00DC', 0x9A}, {u'\u00DF', 0xE1}, {u'\u00E4', 0x84},
                            {u'\u00E8', 0x8A}, {u'\u00F6', 0x94}, {u'\u00FC', 0x81}};

// Keeps the low 16 bits as a signed value, with no range check: 70000 becomes 4464, and -1 stays
// -1.
int16_t LowBits16(long long v) {
  return static_cast<int16_t>(static_cast<uint16_t>(static_cast<unsigned long long>(v) & 0xFFFF));
}

}  // namespace

namespace {

// The device's bytes of one UTF-16 unit: one or two.
size_t EncodeMarkUnit(char16_t u, uint8_t out[2]) {
  auto two = [&](uint16_t code) {
    out[0] = static_cast<uint8_t>(code >> 8);
    out[1] = static_cast<uint8_t>(code);
    return size_t{2};
  };
  // The table's letters are looked up before the general one-byte rule, because their codes differ
  // from their Latin-1 values.
  for (const Latin& l : kLatin) {
    if (l.ch == u) {
      out[0] = l.code;
      return 1;
    }
  }
  // Every other unit up to 0xFF is written as its own byte, even when the decoder reads that byte
  // as the start of a two-byte code; MarkNameMissingCharacters catches those cases.
  if (u <= 0xFF) {
    out[0] = static_cast<uint8_t>(u);
    return 1;
  }
  // The hiragana and katakana ranges map to two-byte codes by fixed offsets, and DecodeMarkName
  // applies the opposite offsets.
  if (u >= 0x3041 && u <= 0x3058) return two(static_cast<uint16_t>(u - 26970));
  if (u >= 0x3059 && u <= 0x3093) return two(static_cast<uint16_t>(u - 26905));
  if (u >= 0x30A1 && u <= 0x30A4) return two(static_cast<uint16_t>(u - 26918));
  if (u >= 0x30A5 && u <= 0x30F6) return two(static_cast<uint16_t>(u - 26884));
  if (u == 0x30FC) return two(0xC6E3);
  if (u == 0x25BC || u == 0x25B2) {
    out[0] = u == 0x25BC ? 0x1F : 0x1E;
    return 1;
  }
  std::string ansi;
  // A lone surrogate half is not converted and ends with the A2 70 code below.
  if (u < 0xD800 || u > 0xDFFF) {
    std::string one;
    AppendUtf8(one, u);
    ansi = WideToAnsi(one);
  }
  // WideToAnsi gives "?" for what the code page lacks: fewer than two bytes either way.
  if (ansi.size() < 2) return two(0xA270);
  out[0] = static_cast<uint8_t>(ansi[0]);
  out[1] = static_cast<uint8_t>(ansi[1]);
  return 2;
}

}  // namespace

std::array<uint8_t, kMarkNameSize> EncodeMarkName(std::string_view utf8) {
  std::array<uint8_t, kMarkNameSize> field{};
  std::u16string units = ToUtf16(utf8);
  if (units.size() > kMarkNameMaxChars) units.resize(kMarkNameMaxChars);
  size_t n = 0;
  for (char16_t u : units) {
    n += EncodeMarkUnit(u, &field[n]);
    // Stops once 18 bytes are filled. A two-byte code that starts at byte 17 fills bytes 17 and
    // 18, the last of the 19-byte field, so writing never runs past it. The unused bytes stay NUL
    // from the zeroed field.
    if (n >= kMarkNameMaxChars) break;
  }
  return field;
}

size_t MarkNameDeviceBytes(std::string_view utf8) {
  size_t n = 0;
  uint8_t code[2];
  // Counts every unit of the uncut name, so an over-long name is measured whole and can be
  // refused.
  for (char16_t u : ToUtf16(utf8)) n += EncodeMarkUnit(u, code);
  return n;
}

std::string DecodeMarkName(const uint8_t* f) {
  std::string out;
  size_t i = 0;
  while (i < kMarkNameSize) {
    const uint8_t b = f[i];
    if (b == 0) break;
    // Bytes 0x20..0x80 are characters in themselves. A byte that matches none of the one-byte
    // cases below is read as the start of a two-byte code.
    if (b >= 0x20 && b <= 0x80) {
      AppendUtf8(out, b);
      ++i;
      continue;
    }
    if (b == 0x1F || b == 0x1E) {
      AppendUtf8(out, b == 0x1F ? 0x25BC : 0x25B2);
      ++i;
      continue;
    }
    const Latin* latin = nullptr;
    for (const Latin& l : kLatin)
      if (l.code == b) latin = &l;
    if (latin) {
      AppendUtf8(out, latin->ch);
      ++i;
      continue;
    }
    // A lead byte in the last byte of the field is paired with NUL: nothing beyond is read.
    const uint8_t next = i + 1 < kMarkNameSize ? f[i + 1] : 0;
    // Two bytes are consumed even when the code maps to nothing, which keeps decoding aligned with
    // the encoder's pairs.
    i += 2;
    const uint16_t c = static_cast<uint16_t>(b << 8 | next);
    if (c == 0xC6E3) {
      AppendUtf8(out, 0x30FC);
    } else if (c >= 0xC6E7 && c <= 0xC6FE) {
      AppendUtf8(out, static_cast<uint16_t>(c + 26970));
    } else if (c >= 0xC740 && c <= 0xC77A) {
      AppendUtf8(out, static_cast<uint16_t>(c + 26905));
    } else if (c > 0xC77A && c <= 0xC77E) {
      AppendUtf8(out, static_cast<uint16_t>(c + 26918));
    } else if (c >= 0xC7A1 && c <= 0xC7F2) {
      AppendUtf8(out, static_cast<uint16_t>(c + 26884));
    } else if (c == 0xA270) {
      // The A2 70 code written for unencodable characters ends the name, so everything after it is
      // dropped.
      break;
    } else {
      const char pair[2] = {static_cast<char>(b), static_cast<char>(next)};
      // With NUL as the second byte, only the lead byte is converted. An empty or NUL-led result
      // ends the name; otherwise only the prefix Utf8PrefixLength gives for one character is kept.
      const std::string text = AnsiToCString(std::string_view(pair, next ? 2 : 1));
      if (text.empty() || text[0] == '\0') break;
      out.append(text, 0, Utf8PrefixLength(text, 1));
    }
  }
  return out;
}

std::string MarkNameMissingCharacters(std::string_view utf8) {
  std::string missing;
  for (size_t i = 0; i < utf8.size();) {
    uint32_t cp = 0;
    const size_t n = DecodeUtf8(utf8, i, cp);
    // Held when the character comes back as itself from the device's bytes and takes exactly
    // them: a letter after it must come back too (a byte that starts a two-byte code, as the
    // code page's e acute does, takes that letter with it).
    std::string probe(utf8.substr(i, n));
    i += n;
    probe += 'A';
    if (DecodeMarkName(EncodeMarkName(probe).data()) == probe) continue;
    std::string shown;
    AppendUtf8(shown, cp);
    // Each missing character is reported once, in the order it first appears.
    if (missing.find(shown) == std::string::npos) missing += shown;
  }
  return missing;
}

std::array<uint8_t, kMarkRecordSize> MarkRecord::Serialize() const {
  std::array<uint8_t, kMarkRecordSize> b{};
  // Layout: index at 0, altitude at 2, latitude at 4, longitude at 8, icon at 12, and the 19-byte
  // name at 13. 13 + 19 = 32 fills the record exactly. The signed values are cast so they are
  // written as two's complement little-endian.
  PutLe16(&b[0], static_cast<uint16_t>(markIndex));
  PutLe16(&b[2], static_cast<uint16_t>(altitude));
  // IEEE single precision, as the device stores it.
  PutLe32(&b[4], std::bit_cast<uint32_t>(latitude));
  PutLe32(&b[8], std::bit_cast<uint32_t>(longitude));
  b[12] = iconNumber;
  std::memcpy(&b[13], name.data(), kMarkNameSize);
  return b;
}

MarkRecord MarkRecord::Parse(const uint8_t* b) {
  MarkRecord r;
  // Reads the same layout back, so the caller must supply kMarkRecordSize bytes.
  r.markIndex = static_cast<int16_t>(GetLe16(b));
  r.altitude = static_cast<int16_t>(GetLe16(b + 2));
  r.latitude = std::bit_cast<float>(GetLe32(b + 4));
  r.longitude = std::bit_cast<float>(GetLe32(b + 8));
  r.iconNumber = b[12];
  std::memcpy(r.name.data(), b + 13, kMarkNameSize);
  return r;
}

MarkRow MarkRowFromRecord(const MarkRecord& r) {
  MarkRow row;
  row.icon = Format("%d", r.iconNumber);
  // "%f" gives six decimals, the same form ParseMarkDragReport gives dragged positions.
  row.latitude = Format("%f", static_cast<double>(r.latitude));
  row.longitude = Format("%f", static_cast<double>(r.longitude));
  row.altitude = Format("%d", r.altitude);
  row.name = DecodeMarkName(r.name.data());
  return row;
}

MarkRecord MarkRecordFromRow(const MarkRow& row, int16_t markIndex) {
  MarkRecord r;
  r.markIndex = markIndex;
  // Only the low 8 bits of the leading integer are kept: "300" becomes 44.
  r.iconNumber = static_cast<uint8_t>(static_cast<unsigned long long>(ParseInt(row.icon)) & 0xFF);
  // Converted to single precision, so a value typed with more digits than a float holds is
  // rounded.
  r.latitude = static_cast<float>(ParseDouble(row.latitude));
  r.longitude = static_cast<float>(ParseDouble(row.longitude));
  r.altitude = LowBits16(ParseInt(row.altitude));
  r.name = EncodeMarkName(row.name);
  return r;
}

std::array<uint8_t, kMarkHeaderSize>& KeptMarkHeader() {
  // A single header shared by the whole run; reader and writer both work on this array.
  static std::array<uint8_t, kMarkHeaderSize> header{};
  return header;
}

namespace {
// Registered at static initialisation. When globals are reset, the kept header is zeroed, so a
// write after that with no fresh read writes zeros in bytes 2..36.
const bool kReset = RegisterGlobalsReset([] { KeptMarkHeader().fill(0); });
}

std::string MarkFilePath() {
  return ResolveDevicePath(g_szStartDir, {g_strDeviceDir, "SYS", "MARK.BIN"});
}
std::string MarkIconPath(int iconNumber) {
  const std::string name = Format("%d.bmp", iconNumber);
  return ResolveDevicePath(g_szStartDir, {g_strDeviceDir, "SYS", "ICON", name});
}

MarkReadResult ReadMarkFile(std::vector<MarkRecord>& records, UnusableFile* unusable) {
  records.clear();
  // A path that UnusableDeviceFile reports is neither opened nor read; the caller learns why
  // through *unusable when it passed one.
  if (UnusableFile file = UnusableDeviceFile(MarkFilePath())) {
    if (unusable) *unusable = file;
    return MarkReadResult::Unusable;
  }
  const int fd = OpenRegularForReading(MarkFilePath());
  if (fd < 0) return MarkReadResult::OpenFailed;
  uint8_t header[kMarkHeaderSize];
  // Any result other than a whole header counts as a header failure, including a file shorter than
  // 37 bytes.
  if (ReadExactly(fd, header, sizeof header) != 1) {
    ::close(fd);
    return MarkReadResult::HeaderFailed;
  }
  std::memcpy(KeptMarkHeader().data(), header, sizeof header);
  // header[1] holds the record count, and a count above 32 still reads only 32 records. The header
  // is kept even if a later record read fails.
  const size_t count = std::min<size_t>(header[1], kMaxMarks);
  records.reserve(count);
  for (size_t i = 0; i < count; ++i) {
    uint8_t rec[kMarkRecordSize];
    const int r = ReadExactly(fd, rec, sizeof rec);
    // A file that ends early keeps the records read so far, but a read error discards all of them.
    if (r == 0) break;
    if (r < 0) {
      records.clear();
      ::close(fd);
      return MarkReadResult::ReadFailed;
    }
    records.push_back(MarkRecord::Parse(rec));
  }
  ::close(fd);
  return MarkReadResult::Ok;
}

MarkWriteResult WriteMarkFile(const std::vector<MarkRecord>& records, UnusableFile* unusable) {
  // Checked before anything is touched, which also keeps the count within the single byte
  // header[1].
  if (records.size() > kMaxMarks) return MarkWriteResult::TooMany;
  if (UnusableFile file = UnusableDeviceFile(MarkFilePath())) {
    if (unusable) *unusable = file;
    return MarkWriteResult::Unusable;
  }
  AtomicFile file;
  if (!file.Open(MarkFilePath())) return MarkWriteResult::OpenFailed;
  auto& header = KeptMarkHeader();
  // Only bytes 0 and 1 are set here. Bytes 2..36 are whatever the last read or reset left, and the
  // kept header for the run changes with this write.
  header[0] = 0;
  header[1] = static_cast<uint8_t>(records.size());
  if (!file.Write(header.data(), header.size())) return MarkWriteResult::HeaderFailed;
  for (size_t i = 0; i < records.size(); ++i) {
    MarkRecord r = records[i];
    // markIndex is renumbered from the position, replacing what the record carried, so the indexes
    // always run 0..n-1.
    r.markIndex = static_cast<int16_t>(i);
    const auto bytes = r.Serialize();
    if (!file.Write(bytes.data(), bytes.size())) return MarkWriteResult::WriteFailed;
  }
  // The early returns above skip Commit, so a failed save leaves the previous MARK.BIN as it was.
  return file.Commit() ? MarkWriteResult::Ok : MarkWriteResult::WriteFailed;
}

std::string MarkReadMessage(MarkReadResult r) {
  switch (r) {
    case MarkReadResult::OpenFailed:
      return "Unable open View Mark file.";
    case MarkReadResult::HeaderFailed:
      return "Unable read Mark file.(Header)";
    case MarkReadResult::ReadFailed:
      return "Read View Mark file.\nPlease close this dialog, and then try again.";
    default:
      return {};
  }
}

std::string MarkWriteMessage(MarkWriteResult r) {
  switch (r) {
    case MarkWriteResult::Ok:
      return "Save View Mark OK.";
    case MarkWriteResult::TooMany:
      return "Over Max. View Mark Number: 32.";
    case MarkWriteResult::OpenFailed:
      return "Unable open View Mark file.";
    case MarkWriteResult::HeaderFailed:
      return "Unable write View Mark file.(Header)\nPlease try again.";
    case MarkWriteResult::WriteFailed:
      return "Unable write View Mark file.\nPlease try again.";
    // Unusable gives "" because its text comes from MarkUnusableMessage.
    case MarkWriteResult::Unusable:
      break;
  }
  return {};
}

std::string MarkUnusableMessage(const UnusableFile& file) {
  return UnusableFileMessage(file, {g_txtMarkFileForeignLink, g_txtMarkFileNotRegular});
}
