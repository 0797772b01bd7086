// Favourite tracks on the device: the index KRV505/MFT/HEADER.MFT, the track files
// KRV505/MFT/<8 digits>.MFT and the slot references in KRV505/SYS/SYSTEM.BIN, and the operations
// of the favourite-track window on them. Slot bytes come from the device, so a track file name is
// only ever formed from a slot that holds eight ASCII digits, re-formatted through "%08d".
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "device/DeviceFileUse.h"

inline constexpr size_t kMftSlotCount = 20;
inline constexpr size_t kMftIndexSize = 166;
inline constexpr size_t kMftTrackHeaderSize = 96;
inline constexpr size_t kMftPointSize = 10;
inline constexpr size_t kMftNameSize = 20;
inline constexpr size_t kSystemBinSize = 98;
inline constexpr uint8_t kMftNotLoaded = 255;
inline constexpr uint8_t kSystemBinNotLoaded = 0x55;

struct MftIndex {
  uint8_t trackCount = kMftNotLoaded;
  uint8_t nextSlot = kMftNotLoaded;
  uint32_t nextNumber = kMftNotLoaded;
  std::array<std::array<char, 8>, kMftSlotCount> slotDigits{};  // "%08d" or eight 0xFF bytes

  MftIndex();
  void ClearSlots();  // all slots free
  // The number of slot k when it holds eight ASCII digits, else -1.
  long SlotNumber(size_t k) const;
  void SetSlot(size_t k, uint32_t number);
  std::array<uint8_t, kMftIndexSize> Serialize() const;
  // False when fewer than kMftIndexSize bytes are given.
  bool Parse(std::string_view bytes);
};

struct MftTrackHeader {
  std::array<uint8_t, kMftNameSize> name{};  // ANSI code page, NUL padded
  double distance = 0;                       // metres
  uint16_t totalAscent = 0;
  int16_t maxAltitude = 0;
  int16_t minAltitude = 0;
  uint16_t pointCount = 0;
  int32_t lastLatitude = 0;  // 1e-7 degrees
  int32_t lastLongitude = 0;
};
struct MftPoint {
  int32_t latitude = 0;  // 1e-7 degrees
  int32_t longitude = 0;
  int16_t altitude = 0;
};
// A whole track file: the header (reserved bytes 0, pointCount from `points`) and its points.
// Empty when there are more than 65535 points.
std::string BuildMftTrackFile(const MftTrackHeader& header, const std::vector<MftPoint>& points);
// The 20 name bytes of a UTF-8 name in the ANSI code page, NUL padded; a longer name is cut
// after its last whole character that fits, never inside a double-byte one.
std::array<uint8_t, kMftNameSize> EncodeMftName(std::string_view utf8);
// The name field read up to its first NUL (at most 20 bytes), as UTF-8.
std::string DecodeMftName(const uint8_t* field);

// The whole 98-byte SYSTEM.BIN; only the bytes below are ever changed.
struct SystemBinImage {
  std::array<uint8_t, kSystemBinSize> bytes{};
  SystemBinImage() { bytes[0] = kSystemBinNotLoaded; }
  bool Loaded() const { return bytes[0] != kSystemBinNotLoaded; }
  uint8_t& trackRefA() { return bytes[84]; }
  uint8_t& trackRefAState() { return bytes[85]; }
  uint8_t& trackRefB() { return bytes[86]; }
  void ClearTrackRefBOn() { bytes[37] &= static_cast<uint8_t>(~0x20); }
};

enum class MftWriteResult {
  Ok,
  OpenFailed,   // the file (its temporary file) could not be created
  WriteFailed,  // a write, fsync, close or the rename failed; the old file is unchanged
  Skipped,      // not written: SYSTEM.BIN was never read (an image of unknown content), or an
                // earlier write of the same step failed
};

enum class MftInstallResult {
  Ok,
  FolderFailed,      // the MFT folder could not be created
  IndexWriteFailed,  // the first write of a missing index failed (indexWrite says how)
  Full,              // no free slot or no free file number
  Cancelled,         // the caller gave no source
  CopyFailed,        // the source could not be read or the track file not written
  Refused,           // a file the install would change may not be changed: nothing was changed
  Unusable,          // the index or the track file's name is another user's link or no regular
                     // file: nothing was changed
};
struct MftInstallOutcome {
  MftInstallResult result = MftInstallResult::Ok;
  MftWriteResult indexWrite = MftWriteResult::Ok;  // of step "index write" (first or final)
  uint32_t number = 0;                             // the file number taken
  std::string refused;                             // Refused: that file's name ("HEADER.MFT")
  UnusableFile unusable;                           // Unusable: that file
};

enum class MftRenameResult {
  Ok,
  OpenFailed,   // the track file cannot be opened ("(1)")
  ReadFailed,   // shorter than its header ("(2)")
  WriteFailed,  // the new file could not be written ("(4)"); the old one is unchanged
  Unusable,     // the track file is another user's link or no regular file: untouched
};

// One row of the favourite-track list, one per used slot, so that row r is always slot r.
struct MftListRow {
  std::string fileName;   // "00000007.MFT"; the slot's bytes as read when they are not digits
  std::string name;       // track name (UTF-8); empty when the file is unreadable
  bool readable = false;  // the track file exists, is named by digits and has a whole header
};

// The two images of the favourite-track store; one instance lives for the whole run
// (TheMftStore()), so a re-created window starts from their last content.
class MftStore {
 public:
  MftIndex index;
  SystemBinImage systemBin;

  // The not-loaded state the window sets before reading (slots kept).
  void SetNotLoaded();
  // Reads HEADER.MFT; false (image and list unchanged) when it is missing, short, another user's
  // link or no regular file. A trackCount of 20..254 becomes 20.
  bool LoadIndex();
  // The slots the list shows: those below trackCount (none for 255), at most 20.
  size_t ListedSlots() const { return UsedSlots(); }
  // Slot k's eight bytes and ".MFT", read in the code page: the name its row is listed under.
  std::string SlotFileName(size_t k) const;
  MftWriteResult WriteMftIndex();
  // Reads SYSTEM.BIN; missing, short, another user's link or no regular file: byte 0 of the image
  // becomes the not-loaded marker.
  void ReadSystemBin();
  // Byte 0 set to 0, then the whole image written.
  MftWriteResult WriteSystemBin();
  // The next file number not held by any slot; advances nextNumber. -1 when none is free.
  long FindFreeMftNumber();
  // Installs the file `obtainSource` returns (called once the number is chosen and every file the
  // install changes is known to be changeable; "" = cancelled) into the next slot, writes the
  // index. A track file whose index write failed is removed again, so no file stays unlisted.
  // The caller reloads the list when result is Ok.
  MftInstallOutcome InstallMftFile(const std::function<std::string()>& obtainSource);
  struct DeleteOutcome {
    MftWriteResult index = MftWriteResult::Ok;
    MftWriteResult systemBin = MftWriteResult::Ok;
    std::string refused;    // the name of a file the delete may not change: nothing was changed
    UnusableFile unusable;  // a file it would read or change that cannot be used: nothing changed
    bool Done() const {
      return refused.empty() && !unusable && index == MftWriteResult::Ok &&
             (systemBin == MftWriteResult::Ok || systemBin == MftWriteResult::Skipped);
    }
  };
  // Removes slot `slot` (a used one; others change nothing), shifts the later slots and the
  // SYSTEM.BIN references. Every file it changes is checked first (SYSTEM.BIN also when it could
  // not be read: one that is there but cannot be used stops the delete, whose references it
  // would leave unmoved); then SYSTEM.BIN is written,
  // then the index, and the track file goes last, so a failure half way never leaves a reference
  // or a slot naming a removed track (a failed index write puts SYSTEM.BIN back). On any failure
  // the images hold what the device holds.
  DeleteOutcome DeleteMftTrack(size_t slot);
  // Removes all tracks (nothing when trackCount is 0), in the same order and with the same checks.
  DeleteOutcome DeleteAllMftTracks();
  // Rewrites the 20 name bytes of slot `slot`'s track file; all other bytes kept. Unusable, with
  // the file in `*unusable` when given, for a track file that cannot be used.
  MftRenameResult Rename(size_t slot, std::string_view utf8Name, UnusableFile* unusable = nullptr);

 private:
  uint8_t UsedSlots() const;  // trackCount clamped to the slot array
  // Writes a deletion made in the images (before: what they held) and removes `tracks`.
  DeleteOutcome WriteDeletion(const MftIndex& before, const SystemBinImage& systemBinBefore,
                              const std::vector<std::string>& tracks);
};
MftStore& TheMftStore();

// Appends the row of the track file `fileName` (SlotFileName) to `list`: named from its header
// when the name is eight digits and ".MFT" and the file holds a whole header, else unreadable.
void AddMftTrackToList(std::vector<MftListRow>& list, const std::string& fileName);

// Paths (start folder, each part found with its exact case first, then ignoring case).
std::string MftDir();
std::string MftIndexPath();
std::string MftTrackPath(uint32_t number);  // MftDir()/"%08d".MFT
std::string SystemBinPath();

// Points a track file may hold: what the device reads (the GPX import writes no more).
inline constexpr size_t kMftMaxPoints = 4810;
// True when `path` is a track file the device can take: a whole header, a point count within
// kMftMaxPoints and a size of exactly the header plus that many points.
bool IsMftTrackFile(const std::string& path);
// A track name as a file name in a folder the user chose: "/" and NUL become "_", and a name of
// dots only ("." or "..") has each dot replaced, so the result never leaves that folder. Empty
// stays empty.
std::string MftSafeFileName(std::string_view name);

// Message texts (the window shows them; captions and icons as noted).
inline constexpr const char* kMftIndexOpenFailedText =
    "Write HEADER.MFT failrd.(Open)\n please plug out the device and than re-try again.";
inline constexpr const char* kMftIndexWriteFailedText =
    "Write HEADER.MFT failrd.\n please plug out the device and than re-try again.";
inline constexpr const char* kSystemBinOpenFailedText =
    "Write SYSTEM.BIN failrd.(Open)\n please plug out the device and than re-try again.";
inline constexpr const char* kSystemBinWriteFailedText =
    "Write SYSTEM.BIN failrd.\n please plug out the device and than re-try again.";
inline constexpr const char* kMftWriteCaption = "ERROR";  // no icon
inline constexpr const char* kMftFolderFailedText =
    "Copy My Favorite Track to device failed./n Unable to create MFT folder.";  // "Error", error
inline constexpr const char* kMftFullText =
    "My Favorite Track is full, please delete the old one first.";                            // "NOTE", warning icon
inline constexpr const char* kMftCopyFailedText = "Copy My Faviate Track to device failed.";  // "Error"
// "" for Ok and Skipped.
std::string MftIndexWriteMessage(MftWriteResult r);
// A step refused because the file `fileName` (HEADER.MFT, SYSTEM.BIN, a track file) may not be
// changed: the open failure of that file, in the words of the two messages above.
std::string MftRefusedMessage(const std::string& fileName);
std::string SystemBinWriteMessage(MftWriteResult r);
// The message of a device file a command of the favourite-track window will not use, in the
// window's language.
std::string MftUnusableMessage(const UnusableFile& file);
