// The LOG store on the device: day folders named by the UTC date ("20130325") holding LOG files
// named by the UTC time of their first record ("10_20_30.TES"), in <start>/KRV505. A row names a
// file relative to the device folder with "/" ("20130325/10_20_30.TES"); both parts are zero-padded,
// so sorting rows by text sorts them by the start of their tracks and the last row is the newest.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

// g_szStartDir + the device folder, looked up with its exact case first, then case-insensitively.
std::filesystem::path LogDeviceFolder();
std::filesystem::path LogRowPath(const std::string& row);
// The row as one file name for copies to the PC: "20130325_10_20_30.TES".
std::string LogRowSaveName(const std::string& row);
// "*.TES" as the device's file system matches it: without regard to case.
bool IsLogFileName(const std::string& name);

struct LogListing {
  bool ok = false;                // false: the device folder could not be read (whole or in part)
  std::vector<std::string> rows;  // sorted by text
};
// Every entry of the device folder but ".", ".." and "SYS" is taken as a day folder. LOG files
// shorter than one record are deleted on the way, and a day folder they leave without a LOG file
// is removed. Rows found before a read error are kept.
// Reads no global: a run on a worker is given the folder (the window takes LogDeviceFolder).
LogListing ScanLogStore(const std::filesystem::path& deviceFolder);
// The LOG files of one day folder (deleting the short ones) appended to rows; returns count plus
// the rows added.
int ListDayFolder(const std::filesystem::path& deviceFolder, const std::string& dayFolder, int count,
                  std::vector<std::string>& rows);
// Removes the folder holding filePath when no LOG file is left in it (and nothing else: only an
// empty folder is removed).
void RemoveEmptyDayFolder(const std::filesystem::path& filePath);

// Deletes a row's file, then its emptied day folder. False when the file could not be deleted.
bool DeleteLogRow(const std::string& row);

// Import of a TES or TK2 file from the PC.
enum LogImportResult : int {
  LOGIMP_OK = 0,
  LOGIMP_SAME_FILE,        // the chosen file is the LOG file it would replace: nothing to do
  LOGIMP_ERR_TYPE,         // extension does not match the chosen filter
  LOGIMP_ERR_OPEN,         // (1)
  LOGIMP_ERR_TES_RECORD,   // (2) first record unreadable or its time invalid
  LOGIMP_ERR_TES_FOLDER,   // (3)
  LOGIMP_ERR_TES_COPY,     // (4)
  LOGIMP_ERR_TK2_HEADER,   // (TK2_2) header unreadable or counting no record
  LOGIMP_ERR_TK2_RECORDS,  // (TK2_3) fewer records than counted, or the first one's time invalid
  LOGIMP_ERR_TK2_FOLDER,   // (TK2_4)
  LOGIMP_ERR_TK2_CREATE,   // (TK2_5)
  LOGIMP_ERR_TK2_WRITE,    // (TK2_6)
};

inline constexpr int kLogImportFilterTes = 1;
inline constexpr int kLogImportFilterTk2 = 2;
inline constexpr size_t kTk2HeaderSize = 1024;
inline constexpr size_t kTk2RecordCountOffset = 460;

struct LogImport {
  LogImportResult result = LOGIMP_ERR_OPEN;
  bool tk2 = false;
  std::filesystem::path source;
  uint64_t offset = 0, length = 0;  // the bytes of source that become the LOG file
  std::filesystem::path dayFolder;  // may not exist yet
  std::filesystem::path target;
  std::string row;
  bool targetDiffers = false;  // a LOG file with other content holds the name already
};
// Checks the chosen file and works out where it goes; touches nothing on the device.
// filterIndex: the dialog's filter when it closed (1 TES, 2 TK2).
LogImport PrepareLogImport(const std::string& chosenPath, int filterIndex);
// Creates the day folder if needed and writes the LOG file through a temporary file.
LogImportResult CommitLogImport(const LogImport& import);

// Message of a result, caption "Error", error icon; "" for LOGIMP_OK and LOGIMP_SAME_FILE.
const char* LogImportMessage(LogImportResult result);
// The Yes/No question (caption "NOTE", No as default) before a different LOG file is replaced.
std::string LogImportReplaceQuestion(const LogImport& import);
