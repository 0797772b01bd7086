/*
 * Reads and writes the favourite tracks on the device: an index of twenty eight-digit slots, track
 * files named by those digits, and slot references kept in SYSTEM.BIN. MftStore holds in-memory
 * images of the index and of SYSTEM.BIN. LoadIndex and ReadSystemBin fill those images; install,
 * delete and rename change them and write them back through atomic whole-file writes. Each
 * operation that changes files first checks that every file it will touch is usable and may be
 * changed, and returns before any write when one is not. Deletes write SYSTEM.BIN, then the index,
 * then remove track files, and on a failed write they put the images back to what the device
 * holds.
 */
#include "devicecontent/MftFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <bit>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include "common/Format.h"
#include "common/Settings.h"
#include "common/TextCodec.h"
#include "common/UiTextTools.h"
#include "device/ParamBytes.h"
#include "platform/AtomicFile.h"
#include "platform/CodePage.h"
#include "platform/FileCopy.h"
#include "platform/FileLookup.h"
#include "platform/FileRead.h"
#include "platform/PathWalk.h"

namespace {

// stat follows symbolic links, so a link that resolves to a regular file also counts as one.
bool IsRegularFile(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}
bool IsDirectory(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Any atomic-write failure other than a failed open, such as a failed rename or sync, is reported
// as WriteFailed.
MftWriteResult FromAtomic(AtomicWriteResult r) {
  switch (r) {
    case AtomicWriteResult::Ok:
      return MftWriteResult::Ok;
    case AtomicWriteResult::OpenFailed:
      return MftWriteResult::OpenFailed;
    default:
      return MftWriteResult::WriteFailed;
  }
}

// For example, 7 becomes "00000007.MFT", which is the name both the install and the list build for
// slot number 7.
std::string TrackFileName(uint32_t number) {
  return Format("%08u.MFT", number);
}

// The name (as found on the device) of the first file of `plan` that may not be changed; "" when
// all may.
std::string RefusedFileName(const std::vector<PlannedChange>& plan) {
  const std::string path = FirstRefusedChange(plan);
  // Only the last path component is reported, so the message names "HEADER.MFT" rather than its
  // full resolved path.
  return path.empty() ? path : std::filesystem::path(path).filename().string();
}

// The name of the first file a delete would change and may not: SYSTEM.BIN when loaded, the
// index, then the tracks it removes.
// The first file a delete would read or change that cannot be used: SYSTEM.BIN (loaded or not),
// the index, then the tracks it removes.
UnusableFile UnusableInDeletion(const std::vector<std::string>& tracks) {
  std::vector<std::string> paths{SystemBinPath(), MftIndexPath()};
  paths.insert(paths.end(), tracks.begin(), tracks.end());
  return FirstUnusableDeviceFile(paths);
}

// SYSTEM.BIN is part of the plan only when it was loaded, because only then is it written.
// UnusableInDeletion checks it in every case.
std::string RefusedDeletion(bool systemBinLoaded, const std::vector<std::string>& tracks) {
  std::vector<PlannedChange> plan;
  if (systemBinLoaded) plan.push_back({FileChange::Replace, SystemBinPath()});
  plan.push_back({FileChange::Replace, MftIndexPath()});
  for (const std::string& t : tracks) plan.push_back({FileChange::Remove, t});
  return RefusedFileName(plan);
}

}  // namespace

MftIndex::MftIndex() {
  ClearSlots();
}

void MftIndex::ClearSlots() {
  // Eight 0xFF bytes mark a free slot. They are not digits, so SlotNumber returns -1 for such a
  // slot.
  for (auto& s : slotDigits) s.fill(static_cast<char>(0xFF));
}

long MftIndex::SlotNumber(size_t k) const {
  if (k >= kMftSlotCount) return -1;
  long v = 0;
  // For example, "00000042" gives 42. A single non-digit byte anywhere, including the 0xFF of a
  // free slot, gives -1.
  for (char c : slotDigits[k]) {
    if (c < '0' || c > '9') return -1;
    v = v * 10 + (c - '0');
  }
  return v;
}

void MftIndex::SetSlot(size_t k, uint32_t number) {
  // Numbers above 99999999 would need a ninth digit, so the slot is left as it was.
  if (k >= kMftSlotCount || number > 99999999u) return;
  const std::string digits = Format("%08u", number);
  std::memcpy(slotDigits[k].data(), digits.data(), 8);
}

std::array<uint8_t, kMftIndexSize> MftIndex::Serialize() const {
  // The layout is 1 byte count + 1 byte next slot + 4 bytes next number + 20 slots × 8 bytes = 166
  // bytes. Slot k starts at 6 + 8k, so slot 19 occupies bytes 158 to 165.
  std::array<uint8_t, kMftIndexSize> b{};
  b[0] = trackCount;
  b[1] = nextSlot;
  PutLe32(&b[2], nextNumber);
  for (size_t k = 0; k < kMftSlotCount; ++k) std::memcpy(&b[6 + 8 * k], slotDigits[k].data(), 8);
  return b;
}

bool MftIndex::Parse(std::string_view bytes) {
  if (bytes.size() < kMftIndexSize) return false;
  const auto* b = reinterpret_cast<const uint8_t*>(bytes.data());
  trackCount = b[0];
  nextSlot = b[1];
  nextNumber = GetLe32(b + 2);
  for (size_t k = 0; k < kMftSlotCount; ++k) std::memcpy(slotDigits[k].data(), b + 6 + 8 * k, 8);
  return true;
}

std::string BuildMftTrackFile(const MftTrackHeader& h, const std::vector<MftPoint>& points) {
  // The point count is stored in 16 bits at offset 74, so more than 65535 points cannot be
  // recorded.
  if (points.size() > 0xFFFF) return {};
  // The size is the header plus 10 bytes per point, for example 96 + 3 × 10 = 126 bytes. Bytes not
  // written below stay zero, and h.pointCount is ignored in favour of points.size().
  std::string out(kMftTrackHeaderSize + points.size() * kMftPointSize, '\0');
  auto* b = reinterpret_cast<uint8_t*>(out.data());
  std::memcpy(b, h.name.data(), kMftNameSize);
  PutLe64(b + 20, std::bit_cast<uint64_t>(h.distance));
  PutLe16(b + 52, h.totalAscent);
  PutLe16(b + 54, static_cast<uint16_t>(h.maxAltitude));
  PutLe16(b + 56, static_cast<uint16_t>(h.minAltitude));
  PutLe16(b + 74, static_cast<uint16_t>(points.size()));
  PutLe32(b + 80, static_cast<uint32_t>(h.lastLatitude));
  PutLe32(b + 84, static_cast<uint32_t>(h.lastLongitude));
  uint8_t* p = b + kMftTrackHeaderSize;
  for (const MftPoint& pt : points) {
    PutLe32(p, static_cast<uint32_t>(pt.latitude));
    PutLe32(p + 4, static_cast<uint32_t>(pt.longitude));
    PutLe16(p + 8, static_cast<uint16_t>(pt.altitude));
    p += kMftPointSize;
  }
  return out;
}

std::array<uint8_t, kMftNameSize> EncodeMftName(std::string_view utf8) {
  std::array<uint8_t, kMftNameSize> field{};
  const std::string ansi = WideToAnsi(utf8);
  // The field starts zeroed, so everything after the fitted byte count stays NUL.
  std::memcpy(field.data(), ansi.data(), FitCodePageText(ansi, ActiveCodePage(), kMftNameSize));
  return field;
}

std::string DecodeMftName(const uint8_t* field) {
  size_t n = 0;
  while (n < kMftNameSize && field[n] != 0) ++n;
  return AnsiToCString(std::string_view(reinterpret_cast<const char*>(field), n));
}

std::string MftDir() {
  return ResolveDevicePath(g_szStartDir, {g_strDeviceDir, "MFT"});
}
std::string MftIndexPath() {
  return ResolveDevicePath(g_szStartDir, {g_strDeviceDir, "MFT", "HEADER.MFT"});
}
std::string MftTrackPath(uint32_t number) {
  const std::string name = TrackFileName(number);
  return ResolveDevicePath(g_szStartDir, {g_strDeviceDir, "MFT", name});
}
std::string SystemBinPath() {
  return ResolveDevicePath(g_szStartDir, {g_strDeviceDir, "SYS", "SYSTEM.BIN"});
}

std::string MftIndexWriteMessage(MftWriteResult r) {
  if (r == MftWriteResult::OpenFailed) return kMftIndexOpenFailedText;
  if (r == MftWriteResult::WriteFailed) return kMftIndexWriteFailedText;
  return {};
}
std::string MftRefusedMessage(const std::string& fileName) {
  return "Write " + fileName + " failrd.(Open)\n please plug out the device and than re-try again.";
}
std::string MftUnusableMessage(const UnusableFile& file) {
  return UnusableFileMessage(file, {g_txtFavFileForeignLink, g_txtFavFileNotRegular});
}
std::string SystemBinWriteMessage(MftWriteResult r) {
  if (r == MftWriteResult::OpenFailed) return kSystemBinOpenFailedText;
  if (r == MftWriteResult::WriteFailed) return kSystemBinWriteFailedText;
  return {};
}

void MftStore::SetNotLoaded() {
  // nextNumber = 255 is out of slot range. FindFreeMftNumber tries it once and then wraps to 0.
  index.trackCount = kMftNotLoaded;
  index.nextSlot = kMftNotLoaded;
  index.nextNumber = kMftNotLoaded;
  systemBin.bytes[0] = kSystemBinNotLoaded;
}

uint8_t MftStore::UsedSlots() const {
  // 255 is the not-loaded marker, and the list then shows no slots.
  if (index.trackCount == kMftNotLoaded) return 0;
  return std::min<uint8_t>(index.trackCount, kMftSlotCount);
}

bool MftStore::LoadIndex() {
  if (UnusableDeviceFile(MftIndexPath())) return false;
  char buf[kMftIndexSize];
  if (ReadFilePrefix(MftIndexPath(), buf, sizeof buf) != static_cast<long>(kMftIndexSize)) return false;
  // The buffer is exactly kMftIndexSize bytes, so Parse cannot fail here.
  index.Parse(std::string_view(buf, sizeof buf));
  // A count of 20 to 254 is clamped to 20. 255 is kept so the not-loaded state stays recognisable
  // to InstallMftFile.
  if (index.trackCount >= kMftSlotCount && index.trackCount != kMftNotLoaded) index.trackCount = kMftSlotCount;
  return true;
}

std::string MftStore::SlotFileName(size_t k) const {
  if (k >= kMftSlotCount) return {};
  // A free slot's 0xFF bytes are converted as well, so the row carries whatever name they read as.
  return AnsiToCString(std::string_view(index.slotDigits[k].data(), 8)) + ".MFT";
}

void AddMftTrackToList(std::vector<MftListRow>& list, const std::string& fileName) {
  MftListRow row;
  row.fileName = fileName;
  // Only twelve-character names of the form eight digits plus ".MFT" get a number. For example,
  // "00000007.MFT" gives 7, while "ÿÿÿÿÿÿÿÿ.MFT" gives -1.
  long number = fileName.size() == 12 && fileName.compare(8, 4, ".MFT") == 0 ? 0 : -1;
  for (size_t i = 0; i < 8 && number >= 0; ++i)
    number = fileName[i] >= '0' && fileName[i] <= '9' ? number * 10 + (fileName[i] - '0') : -1;
  if (number >= 0) {
    // The file name is rebuilt from the parsed number, so the path is formed only from verified
    // digits.
    row.fileName = TrackFileName(static_cast<uint32_t>(number));
    const std::string path = MftTrackPath(static_cast<uint32_t>(number));
    uint8_t header[kMftTrackHeaderSize];
    if (!UnusableDeviceFile(path) &&
        ReadFilePrefix(path, header, sizeof header) == static_cast<long>(kMftTrackHeaderSize)) {
      row.readable = true;
      row.name = DecodeMftName(header);
    }
  }
  // A row is appended in every case, so row r stays slot r even for an unreadable or non-digit
  // slot.
  list.push_back(std::move(row));
}

MftWriteResult MftStore::WriteMftIndex() {
  const auto bytes = index.Serialize();
  return FromAtomic(WriteFileAtomically(MftIndexPath(), bytes.data(), bytes.size()));
}

void MftStore::ReadSystemBin() {
  // The image is read into a fresh copy first, so a short or failed read cannot leave a partial
  // image behind.
  SystemBinImage fresh;
  if (!UnusableDeviceFile(SystemBinPath()) &&
      ReadFilePrefix(SystemBinPath(), fresh.bytes.data(), kSystemBinSize) == static_cast<long>(kSystemBinSize)) {
    systemBin = fresh;
    // A file whose first byte happens to be the marker still counts as read.
    if (systemBin.bytes[0] == kSystemBinNotLoaded) systemBin.bytes[0] = 0;
  } else {
    systemBin.bytes[0] = kSystemBinNotLoaded;
  }
}

MftWriteResult MftStore::WriteSystemBin() {
  // Byte 0 is where the image keeps its not-loaded marker. It is cleared before writing so the
  // marker is never written to the device.
  systemBin.bytes[0] = 0;
  return FromAtomic(WriteFileAtomically(SystemBinPath(), systemBin.bytes.data(), kSystemBinSize));
}

long MftStore::FindFreeMftNumber() {
  // An out-of-range nextNumber is tried once, then 0..19 in turn: 21 tries cover every number.
  for (int attempt = 0; attempt <= static_cast<int>(kMftSlotCount); ++attempt) {
    const uint32_t candidate = index.nextNumber;
    // Numbers cycle through 0..19. For example, a candidate of 19 or of 255 sets the next try to
    // 0, and a candidate of 4 sets it to 5.
    index.nextNumber = candidate + 1 >= kMftSlotCount ? 0 : candidate + 1;
    if (candidate > 99999999u) continue;  // would not fit the eight digits of a slot
    const std::string digits = Format("%08u", candidate);
    bool taken = false;
    for (const auto& s : index.slotDigits)
      if (std::memcmp(s.data(), digits.data(), 8) == 0) taken = true;
    if (!taken) return static_cast<long>(candidate);
  }
  return -1;
}

MftInstallOutcome MftStore::InstallMftFile(const std::function<std::string()>& obtainSource) {
  MftInstallOutcome out;
  // Before anything is made: a full index is no answer to one that cannot be read.
  out.unusable = UnusableDeviceFile(MftIndexPath());
  if (out.unusable) {
    out.result = MftInstallResult::Unusable;
    return out;
  }
  const std::string dir = MftDir();
  if (!IsDirectory(dir)) {
    const std::string deviceDir = ResolveDevicePath(g_szStartDir, {g_strDeviceDir});
    // The MFT folder is created only inside an existing device folder, never along with the device
    // folder itself.
    if (!IsDirectory(deviceDir) || !MakeFoldersChecked(dir)) {
      out.result = MftInstallResult::FolderFailed;
      return out;
    }
  }
  out.refused = RefusedFileName({{FileChange::Replace, MftIndexPath()}});
  if (!out.refused.empty()) {
    out.result = MftInstallResult::Refused;
    return out;
  }
  if (!IsRegularFile(MftIndexPath())) {
    // A missing index on top of an image that was never loaded starts empty. An image already
    // holding slots is written out as it is.
    if (index.trackCount == kMftNotLoaded && index.nextSlot == kMftNotLoaded) {
      index.trackCount = index.nextSlot = 0;
      index.nextNumber = 0;
      index.ClearSlots();
    }
    out.indexWrite = WriteMftIndex();
    if (out.indexWrite != MftWriteResult::Ok) {
      out.result = MftInstallResult::IndexWriteFailed;
      return out;
    }
  }
  // A damaged index whose nextSlot points past the slot array is full as well.
  if (index.trackCount >= kMftSlotCount || index.nextSlot >= kMftSlotCount) {
    out.result = MftInstallResult::Full;
    return out;
  }
  const uint32_t numberBefore = index.nextNumber;
  const long number = FindFreeMftNumber();
  if (number < 0) {
    out.result = MftInstallResult::Full;
    return out;
  }
  out.number = static_cast<uint32_t>(number);
  const std::string target = MftTrackPath(out.number);
  out.unusable = UnusableDeviceFile(target);
  if (out.unusable) {
    // Restoring nextNumber keeps the image equal to the device when nothing was written.
    index.nextNumber = numberBefore;
    out.result = MftInstallResult::Unusable;
    return out;
  }
  // A stray file of that number the user may not change is not written over.
  out.refused = RefusedFileName({{FileChange::Replace, target}});
  if (!out.refused.empty()) {
    index.nextNumber = numberBefore;
    out.result = MftInstallResult::Refused;
    return out;
  }
  // The source is asked for only after every check has passed, so a cancel happens before any file
  // is changed.
  const std::string source = obtainSource ? obtainSource() : std::string();
  if (source.empty()) {
    out.result = MftInstallResult::Cancelled;
    return out;
  }
  // A source that is the target file itself already holds what is to be copied.
  const FileCopyResult copied = CopyFileWhole(source, target);
  if (copied != FileCopyResult::Ok && copied != FileCopyResult::SameFile) {
    out.result = MftInstallResult::CopyFailed;
    return out;
  }
  // This copy of the index is restored if the final index write fails.
  const MftIndex before = index;
  // The new track takes slot nextSlot, which is below 20 by the Full check above. For example,
  // nextSlot 3 and number 7 put "00000007" into slot 3 and move nextSlot to 4.
  index.SetSlot(index.nextSlot, out.number);
  if (index.trackCount < kMftSlotCount) ++index.trackCount;
  if (index.nextSlot < kMftSlotCount) ++index.nextSlot;
  out.indexWrite = WriteMftIndex();
  if (out.indexWrite != MftWriteResult::Ok) {
    // No index lists the new file: it goes again (a file that was there before stays).
    if (copied == FileCopyResult::Ok) ::unlink(target.c_str());
    index = before;
    out.result = MftInstallResult::IndexWriteFailed;
  }
  return out;
}

MftStore::DeleteOutcome MftStore::WriteDeletion(const MftIndex& before, const SystemBinImage& systemBinBefore,
                                                const std::vector<std::string>& tracks) {
  DeleteOutcome out;
  // Skipped counts as success in Done(). It stands here for a SYSTEM.BIN that was never read and
  // so is not written.
  out.systemBin = MftWriteResult::Skipped;
  if (systemBin.Loaded()) {
    // The references first: released or moved down, none names a slot the index loses.
    out.systemBin = WriteSystemBin();
    if (out.systemBin != MftWriteResult::Ok) {
      index = before;
      systemBin = systemBinBefore;
      out.index = MftWriteResult::Skipped;
      return out;
    }
  }
  out.index = WriteMftIndex();
  if (out.index != MftWriteResult::Ok) {
    index = before;
    // If this rewrite also fails, the image keeps the new references, which is what the device
    // then holds.
    if (systemBin.Loaded()) {
      // The references back as they were, to match the index the device still holds.
      if (WriteFileAtomically(SystemBinPath(), systemBinBefore.bytes.data(), kSystemBinSize) == AtomicWriteResult::Ok)
        systemBin = systemBinBefore;
    }
    return out;
  }
  // Last: a track file left by a failure here is one no index lists, never a listed one gone.
  for (const std::string& path : tracks) ::unlink(path.c_str());
  return out;
}

MftStore::DeleteOutcome MftStore::DeleteMftTrack(size_t slot) {
  DeleteOutcome out;
  // UsedSlots is 0 for a not-loaded index, so nothing is removed and a default outcome is
  // returned.
  if (slot >= UsedSlots()) return out;
  const long number = index.SlotNumber(slot);
  std::vector<std::string> tracks;
  // A slot without digits names no file, so only the index and SYSTEM.BIN are changed.
  if (number >= 0) tracks.push_back(MftTrackPath(static_cast<uint32_t>(number)));
  out.unusable = UnusableInDeletion(tracks);
  if (out.unusable) return out;
  out.refused = RefusedDeletion(systemBin.Loaded(), tracks);
  if (!out.refused.empty()) return out;

  const MftIndex before = index;
  const SystemBinImage systemBinBefore = systemBin;
  // For example, with used = 3 and slot = 0, slot 1 moves to 0, slot 2 moves to 1, and slot 2 is
  // freed.
  const size_t used = std::min<size_t>(index.nextSlot, kMftSlotCount);
  if (slot < used) {
    for (size_t k = slot + 1; k < used; ++k) index.slotDigits[k - 1] = index.slotDigits[k];
    index.slotDigits[used - 1].fill(static_cast<char>(0xFF));
  }
  if (index.nextSlot > 0) --index.nextSlot;
  if (index.trackCount > 0) --index.trackCount;

  // References hold slot indices, with 255 meaning none. With slot 1 deleted, a reference to 1 is
  // cleared, a reference to 3 becomes 2, and a reference to 0 stays 0.
  const uint8_t i = static_cast<uint8_t>(slot);
  uint8_t& refA = systemBin.trackRefA();
  if (refA == i) {
    systemBin.trackRefAState() = 0;
    refA = 255;
  } else if (refA > i && refA != 255) {
    --refA;
  }
  uint8_t& refB = systemBin.trackRefB();
  if (refB == i) {
    systemBin.ClearTrackRefBOn();
    refB = 255;
  } else if (refB > i && refB != 255) {
    --refB;
  }
  return WriteDeletion(before, systemBinBefore, tracks);
}

MftStore::DeleteOutcome MftStore::DeleteAllMftTracks() {
  DeleteOutcome out;
  const uint8_t used = UsedSlots();
  if (used == 0) return out;
  std::vector<std::string> tracks;
  for (size_t k = 0; k < used; ++k) {
    const long number = index.SlotNumber(k);
    if (number >= 0) tracks.push_back(MftTrackPath(static_cast<uint32_t>(number)));
  }
  out.unusable = UnusableInDeletion(tracks);
  if (out.unusable) return out;
  out.refused = RefusedDeletion(systemBin.Loaded(), tracks);
  if (!out.refused.empty()) return out;

  const MftIndex before = index;
  const SystemBinImage systemBinBefore = systemBin;
  // Every reference is set to none, because no slot remains after this delete.
  systemBin.trackRefAState() = 0;
  systemBin.trackRefA() = 255;
  systemBin.ClearTrackRefBOn();
  systemBin.trackRefB() = 255;
  index.trackCount = index.nextSlot = 0;
  // The numbering restarts at 0 along with the emptied slots.
  index.nextNumber = 0;
  index.ClearSlots();
  return WriteDeletion(before, systemBinBefore, tracks);
}

MftRenameResult MftStore::Rename(size_t slot, std::string_view utf8Name, UnusableFile* unusable) {
  // Slots beyond the listed ones, and slots without digits, are both reported as OpenFailed.
  const long number = slot < UsedSlots() ? index.SlotNumber(slot) : -1;
  if (number < 0) return MftRenameResult::OpenFailed;
  const std::string path = MftTrackPath(static_cast<uint32_t>(number));
  if (UnusableFile file = UnusableDeviceFile(path)) {
    if (unusable) *unusable = file;
    return MftRenameResult::Unusable;
  }
  const int fd = OpenRegularForReading(path);
  if (fd < 0) return MftRenameResult::OpenFailed;
  uint8_t header[kMftTrackHeaderSize];
  // Only a full 96-byte header counts as read, so a shorter file is ReadFailed.
  if (ReadExactly(fd, header, sizeof header) != 1) {
    ::close(fd);
    return MftRenameResult::ReadFailed;
  }
  const auto name = EncodeMftName(utf8Name);
  std::memcpy(header, name.data(), kMftNameSize);
  AtomicFile out;
  const bool ok =
      out.Open(path) && out.Write(header, sizeof header) && CopyRestOf(fd, out) == FileCopyResult::Ok && out.Commit();
  ::close(fd);
  return ok ? MftRenameResult::Ok : MftRenameResult::WriteFailed;
}

bool IsMftTrackFile(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  uint8_t header[kMftTrackHeaderSize];
  if (ReadFilePrefix(path, header, sizeof header) != static_cast<long>(kMftTrackHeaderSize)) return false;
  const size_t points = GetLe16(header + 74);
  // For example, 100 points require a size of exactly 96 + 100 × 10 = 1096 bytes.
  return points <= kMftMaxPoints && static_cast<uintmax_t>(st.st_size) == kMftTrackHeaderSize + points * kMftPointSize;
}

std::string MftSafeFileName(std::string_view name) {
  std::string out(name);
  for (char& c : out)
    if (c == '/' || c == '\0') c = '_';
  // Only names made entirely of dots are replaced, so ".." becomes "__" while "..x" is kept.
  if (!out.empty() && out.find_first_not_of('.') == std::string::npos) out.assign(out.size(), '_');
  return out;
}

MftStore& TheMftStore() {
  // This store is created on first use and is the one instance shared by every caller.
  static MftStore store;
  return store;
}

namespace {
// The registration runs during static initialisation. The callback replaces the store with a
// default one, which starts in the not-loaded state.
const bool kReset = RegisterGlobalsReset([] { TheMftStore() = MftStore{}; });
}
