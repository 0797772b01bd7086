// Track sections: the device's LOG files cut into section files, each a 512-byte TrackFileHeader
// followed by the section's LOG records unchanged (.tef for the geotagging window, .tap for the
// shapefile tool). A section file is built in memory and written whole after its last record, so
// a failed write never leaves a file whose header and records disagree.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "common/Time.h"
#include "convert/ConvertCommon.h"
#include "device/TesRecord.h"

constexpr size_t kTrackFileHeaderSize = 512;
inline constexpr char kTrackFileMagic[] = "ZarvelLogTEF";
constexpr size_t kTrackFileTextLength = 26;  // stored in 27 bytes with a closing zero
constexpr int kMaxTefSectionPoints = 10000;

// Byte offsets of the header fields (little-endian).
namespace TrackFileHeaderOffset {
constexpr size_t kMagic = 0;            // char[16]
constexpr size_t kZoneHundredths = 16;  // i16
constexpr size_t kStartText = 18;       // char[27]
constexpr size_t kEndText = 45;         // char[27]
constexpr size_t kStartTime = 72;       // i32
constexpr size_t kEndTime = 76;         // i32
constexpr size_t kPointCount = 80;      // i32
constexpr size_t kPushCount = 84;       // i32
constexpr size_t kShakeCount = 88;      // i32
constexpr size_t kReserved = 92;        // 420 zero bytes
}  // namespace TrackFileHeaderOffset

struct TrackFileHeader {
  std::string magic = kTrackFileMagic;  // at most 15 characters are stored
  int16_t zoneHundredths = 0;
  std::string startText;  // at most 26 characters are stored
  std::string endText;
  int32_t startTime = 0;  // MakeLocalTimeValue of the first point's local time
  int32_t endTime = 0;
  int32_t pointCount = 0;
  int32_t pushCount = 0;
  int32_t shakeCount = 0;
};

void EncodeTrackFileHeader(const TrackFileHeader& header, unsigned char out[kTrackFileHeaderSize]);
// Texts end at their first zero byte (or after their field); the counts are taken as stored, so a
// reader checks them against the file before it uses them.
TrackFileHeader DecodeTrackFileHeader(const unsigned char in[kTrackFileHeaderSize]);

enum class TrackFileHeaderRead { Ok, OpenFailed, ReadFailed };
TrackFileHeaderRead ReadTrackFileHeader(const std::filesystem::path& path, TrackFileHeader& header);

// Seconds since 1970 of a date and clock time (full year, month 1..12) read as local standard
// time. Computed by calendar arithmetic, not through the computer's zone: section, point and photo
// times all pass through here, so they compare alike on every machine. Out-of-range fields carry
// over; -1 when the value falls before 1970 or beyond 32 bits.
int32_t MakeLocalTimeValue(int year, int month, int day, int hour, int minute, int second);
int32_t MakeLocalTimeValue(const CalendarTime& local);  // full year

// g_dZoneHours x 100 toward zero, within +-2400.
int16_t ZoneHundredths(double zoneHours);
// "2013_03_25T18:20:30Z+08:00" (PutZonedDateTime) of a local time (full year) in the zone given;
// at most 26 characters.
std::string TrackFileTimeText(const CalendarTime& local, double zoneHours);
// "%04d%02d%02d_%02d%02d%02d" + extension.
std::string SectionFileName(const CalendarTime& local, const std::string& extension);

struct LogSection {
  std::string fileName;  // in the work folder
  int32_t startTime = 0;
  int32_t endTime = 0;
  int32_t pointCount = 0;
  int32_t pushCount = 0;
  int32_t shakeCount = 0;
};

enum SectionSplitResult : int {
  SPLIT_OK = 0,
  SPLIT_ERR_OPEN = 1,    // status unreadable (see statusUnreadable) or the LOG file does not open
  SPLIT_ERR_WRITE = 2,   // a section file could not be written
  SPLIT_ERR_READ = 3,    // a record could not be read
  SPLIT_ERR_SHORT = 12,  // shorter than one record
  SPLIT_ERR_CREATE = 50  // a section file could not be created
};

struct SectionSplitOptions {
  std::string extension = ".tef";
  int maxPoints = kMaxTefSectionPoints;  // a full section starts a new one; 0 = no limit
  bool countShake = false;               // .tef files keep shakeCount at 0
};

struct SectionSplit {
  SectionSplitResult result = SPLIT_ERR_OPEN;
  bool statusUnreadable = false;     // the caller shows "Can't access LOG data!"
  std::vector<LogSection> sections;  // the sections written, in record order
  bool haveFirstRecord = false;      // record 0 was read (it fills the manual coordinate fields)
  TesRecord firstRecord;
};

// Cuts one LOG file into section files in outputFolder. A section starts at record 0, at every
// record with the new-track flag and, with a limit, at a record that finds the section full.
// Names come through `names`, so two sections starting in the same second get distinct files.
// Times are local in `zone`; reads no global. The form without a zone refreshes the zone first
// (the user-interface thread's).
SectionSplit SplitTesFile(const std::filesystem::path& logFile, const std::filesystem::path& outputFolder,
                          const SectionSplitOptions& options, const RunZone& zone, OutputNameClaims& names);
SectionSplit SplitTesFile(const std::filesystem::path& logFile, const std::filesystem::path& outputFolder,
                          const SectionSplitOptions& options, OutputNameClaims& names);

// The LOG files a section scan visits, as rows ("20130325/10_20_30.TES"), day folder by day
// folder and file by file, sorted by name (so the newest LOG file comes last). Files known to be
// shorter than one record are passed over (and left on the device).
std::vector<std::string> ListSectionLogRows(const std::filesystem::path& deviceFolder);
std::vector<std::string> ListSectionLogRows();  // of the device's LOG folder

struct LogSectionScan {
  std::vector<LogSection> sections;     // the sections the window offers, in order
  std::vector<std::string> unreadable;  // rows whose status could not be read
  bool anySplit = false;                // a split succeeded: the section list and its buttons go on
  bool haveFirstRecord = false;         // record 0 of the last LOG file split
  TesRecord firstRecord;
};
// The geotagging window's scan: every LOG file split into .tef files in g_strWorkDir. A split that
// fails after the LOG file was opened empties the sections gathered so far (the file's own
// sections included); the scan goes on with the next file.
LogSectionScan ScanLogSections(const RunZone& zone, const std::filesystem::path& deviceFolder,
                               const std::filesystem::path& workFolder);

// The manual coordinate fields filled from a LOG file's first record.
struct ManualCoordinates {
  bool onGlobe = false;  // false: both hemisphere boxes go to their first entry, the fields stay
  bool south = false;
  bool west = false;
  std::string latitude;   // "%f" of |latitude|
  std::string longitude;  // "%f" of |longitude|
  std::string altitude;   // "%d" metres, or "%.4f ft" with imperial units
};
ManualCoordinates ManualCoordinatesOf(const TesRecord& record, bool imperial);
