// Reading, checking and writing back the three device parameter files in <start>/KRV505/SYS.
// Workers return codes; the main window turns them into its messages (the texts are here so the
// window and the tests use the very same bytes). Writes go through a temporary file and a rename,
// so a failed write never leaves a half-written parameter file on the device.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "device/GpsParams.h"
#include "device/LogParams.h"
#include "device/SysParams.h"

// kind: 1 SYS.BIN, 2 LOG.BIN, 3 GPS.BIN (the step number the messages show).
enum ParamFileKind : int { PARAM_SYS = 1, PARAM_LOG = 2, PARAM_GPS = 3 };

enum ParamFileResult : int {
  PARAM_OK = 0,
  PARAM_ERR_OPEN = 1,      // read: file missing or not openable; write: temporary file not creatable
  PARAM_ERR_READ = 2,      // read error, or the file is shorter than its image
  PARAM_ERR_WRITE = 3,     // a write, flush, fsync, close or the final rename failed
  PARAM_ERR_KIND = 4,      // kind not 1..3 (write only; a read of another kind is PARAM_OK)
  PARAM_ERR_UNUSABLE = 5,  // another user's link or no regular file stands at the name: untouched
};

const char* ParamFileName(int kind);  // "SYS.BIN", "LOG.BIN", "GPS.BIN"; "" otherwise
size_t ParamImageSize(int kind);      // 149, 88, 206; 0 otherwise

// g_szStartDir/KRV505/SYS/<file name>, each name found with its exact case first, then
// case-insensitively; parts not found are kept as spelled ("" for other kinds).
std::string ParamFilePath(int kind);
// The file exists as a regular file (start-up step "Can't Find system file(n)"), or as something
// that cannot be used, which the read then says.
bool ParamFileExists(int kind);

// Reads the file whole into its image (SysParams, LogParams, GpsParams). On failure the image
// holds whatever was read. Any other kind: nothing, PARAM_OK. Another user's link or anything but
// a regular file is not read (PARAM_ERR_UNUSABLE), nor written over below.
ParamFileResult ReadParamImage(int kind);
// Sets the image's writtenByPc byte to 1 (once the temporary file is open) and writes the image
// whole over the file. PARAM_OK only when every step succeeded; the image keeps its content.
ParamFileResult WriteParamImage(int kind);

// Puts the image back to what the device holds (its last whole read or successful write), so a
// change whose write failed never rides along with the next, unrelated write. False when the
// device's content is not known (nothing changed then).
bool RestoreParamImage(int kind);

struct ParamWrite {
  int kind;
  ParamFileResult result;
};
struct ParamValidation {
  // The product id is not the KRV-505's: nothing was checked or written. The window shows
  // kPidErrorMessage and ends with exit code 1.
  bool pidMismatch = false;
  std::string infoLabel;           // "PID: %x    CID: %x" for label 1278 (also on a mismatch)
  bool repaired[4] = {};           // by kind 1..3
  std::vector<ParamWrite> writes;  // the rewrites done, in order (SYS, LOG, GPS, each if repaired)
};
// Checks and repairs the three images and rewrites each repaired file; before GPS.BIN is
// rewritten its gpsPreset becomes 2. When one of the files to be rewritten cannot be used or may
// not be changed, none is written and `writes` holds that file alone (PARAM_ERR_UNUSABLE, or
// PARAM_ERR_OPEN for a file its user may not change). A write that fails past
// that check does not stop the others: the window shows ParamWriteMessage for each failed entry
// of `writes`, in order.
ParamValidation ValidateParamImages();

// Message texts (caption "ERROR"; error icon for SYS.BIN, none for LOG.BIN and GPS.BIN).
// "" for PARAM_OK and PARAM_ERR_KIND. PARAM_ERR_UNUSABLE names the file and why, in the main
// window's language.
std::string ParamReadMessage(int kind, ParamFileResult result);
std::string ParamWriteMessage(int kind, ParamFileResult result);
inline bool ParamMessageHasErrorIcon(int kind) {
  return kind == PARAM_SYS;
}
inline constexpr const char* kParamMessageCaption = "ERROR";

inline constexpr const char* kPidErrorMessage =
    "Verify PID failed.\nPlease plug out the device and then power on the device to confirm the PID.\n"
    "The Program will exit.";
inline constexpr const char* kPidErrorCaption = "PID Error!";  // error icon; exit code 1
