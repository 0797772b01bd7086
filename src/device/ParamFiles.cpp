/*
 * Moves the three parameter images between the device files and the SysParams, LogParams and
 * GpsParams globals. Each complete read or successful write also copies the image into
 * g_deviceImages, so RestoreParamImage can undo in-memory changes after a failed write. g_unusable
 * keeps the last refused file of each kind for its message, and the globals reset clears both.
 * ValidateParamImages expects the images to be read first: it checks the product id, repairs the
 * images and writes back only the repaired files, writing none when one of them is refused.
 */
#include "device/ParamFiles.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <system_error>
#include <vector>

#include "common/Format.h"
#include "common/Settings.h"
#include "common/UiTextMain.h"
#include "device/DeviceFileUse.h"
#include "platform/AtomicFile.h"
#include "platform/FileLookup.h"
#include "platform/FileRead.h"

namespace {

// What the device holds, per kind: the image as last read whole or written successfully.
std::array<std::vector<uint8_t>, 4> g_deviceImages;
// Per kind, the file a read or write last refused, for its message.
std::array<UnusableFile, 4> g_unusable;
// Registered during static initialization, so a globals reset also forgets what the device held
// and which files were refused. Index 0 of both arrays is never used, since kinds run 1..3.
const bool kHeldReset = RegisterGlobalsReset([] {
  for (auto& held : g_deviceImages) held.clear();
  for (auto& file : g_unusable) file = {};
});

// The file of `kind` when it cannot be used, kept for the message.
bool Unusable(int kind) {
  // Overwrites the stored entry each time, so a later check that finds the file usable also clears
  // the old reason.
  g_unusable[kind] = UnusableDeviceFile(ParamFilePath(kind));
  return static_cast<bool>(g_unusable[kind]);
}

uint8_t* ImageBytes(int kind) {
  switch (kind) {
    case PARAM_SYS:
      return SysParams.data();
    case PARAM_LOG:
      return LogParams.data();
    case PARAM_GPS:
      return GpsParams.data();
    default:
      // Other kinds have no image; callers use null to tell them apart.
      return nullptr;
  }
}

void MarkWrittenByPc(int kind) {
  switch (kind) {
    case PARAM_SYS:
      SysParams.setWrittenByPc(1);
      break;
    case PARAM_LOG:
      LogParams.setWrittenByPc(1);
      break;
    case PARAM_GPS:
      GpsParams.setWrittenByPc(1);
      break;
    default:
      break;
  }
}

}  // namespace

const char* ParamFileName(int kind) {
  switch (kind) {
    case PARAM_SYS:
      return "SYS.BIN";
    case PARAM_LOG:
      return "LOG.BIN";
    case PARAM_GPS:
      return "GPS.BIN";
    default:
      return "";
  }
}

size_t ParamImageSize(int kind) {
  switch (kind) {
    case PARAM_SYS:
      return SysParamsImage::kSize;
    case PARAM_LOG:
      return LogParamsImage::kSize;
    case PARAM_GPS:
      return GpsParamsImage::kSize;
    default:
      return 0;
  }
}

std::string ParamFilePath(int kind) {
  if (ParamImageSize(kind) == 0) return {};
  return ResolveDevicePath(g_szStartDir, {g_strDeviceDir, "SYS", ParamFileName(kind)});
}

bool ParamFileExists(int kind) {
  const std::string path = ParamFilePath(kind);
  std::error_code ec;
  return !path.empty() && (std::filesystem::is_regular_file(path, ec) || UnusableDeviceFile(path));
}

ParamFileResult ReadParamImage(int kind) {
  uint8_t* image = ImageBytes(kind);
  // A kind without an image is no error for a read.
  if (!image) return PARAM_OK;
  const size_t size = ParamImageSize(kind);
  if (Unusable(kind)) return PARAM_ERR_UNUSABLE;
  const int fd = OpenRegularForReading(ParamFilePath(kind));
  if (fd < 0) return PARAM_ERR_OPEN;
  // ReadExactly reports success as 1. A short file or read error leaves the image partly
  // overwritten and g_deviceImages as it was.
  const int got = ReadExactly(fd, image, size);
  ::close(fd);
  if (got != 1) return PARAM_ERR_READ;
  // Only a complete read sets the known device content.
  g_deviceImages[kind].assign(image, image + size);
  return PARAM_OK;
}

ParamFileResult WriteParamImage(int kind) {
  const uint8_t* image = ImageBytes(kind);
  if (!image) return PARAM_ERR_KIND;
  if (Unusable(kind)) return PARAM_ERR_UNUSABLE;
  AtomicFile file;
  if (!file.Open(ParamFilePath(kind))) return PARAM_ERR_OPEN;
  // Set only after the temporary file opened, so a failed open leaves the image unchanged; after a
  // failed write the byte stays 1 in the image.
  MarkWrittenByPc(kind);
  if (!file.Write(image, ParamImageSize(kind)) || !file.Commit()) return PARAM_ERR_WRITE;
  // The known device content now matches the image, including writtenByPc.
  g_deviceImages[kind].assign(image, image + ParamImageSize(kind));
  return PARAM_OK;
}

bool RestoreParamImage(int kind) {
  uint8_t* image = ImageBytes(kind);
  // An empty entry means this kind has had no complete read or successful write yet.
  if (!image || g_deviceImages[kind].size() != ParamImageSize(kind)) return false;
  std::copy(g_deviceImages[kind].begin(), g_deviceImages[kind].end(), image);
  return true;
}

ParamValidation ValidateParamImages() {
  ParamValidation v;
  v.infoLabel = PidCidLabelText(SysParams);
  // A foreign product id stops before any repair, so no file is changed.
  if (SysParams.pid() != kKrvProductId) {
    v.pidMismatch = true;
    return v;
  }
  v.repaired[PARAM_SYS] = RepairSysParams(SysParams);
  v.repaired[PARAM_LOG] = RepairLogParams(LogParams);
  v.repaired[PARAM_GPS] = RepairGpsParams(GpsParams);
  // A rewritten GPS.BIN always goes back with the factory preset, whatever was repaired.
  if (v.repaired[PARAM_GPS]) GpsParams.setGpsPreset(kGpsPresetFactory);
  // Every file to be rewritten is asked first: one that cannot be used, or that its user may not
  // change, stops them all. Past the check each file is written whole on its own (none names
  // another).
  std::vector<PlannedChange> plan;
  for (int kind : {PARAM_SYS, PARAM_LOG, PARAM_GPS})
    if (v.repaired[kind]) plan.push_back({FileChange::Replace, ParamFilePath(kind)});
  UnusableFile unusable;
  for (int kind : {PARAM_SYS, PARAM_LOG, PARAM_GPS})
    if (v.repaired[kind] && !unusable && Unusable(kind)) unusable = g_unusable[kind];
  // Without an unusable file, FirstRefusedChange names a file its user may not change; an empty
  // result lets every repaired file be written.
  const std::string refused = unusable ? unusable.path : FirstRefusedChange(plan);
  for (int kind : {PARAM_SYS, PARAM_LOG, PARAM_GPS}) {
    if (!v.repaired[kind]) continue;
    if (refused.empty()) {
      v.writes.push_back({kind, WriteParamImage(kind)});
    } else if (refused == ParamFilePath(kind)) {
      // Only the refused file gets an entry; the other repaired files are neither written nor
      // reported. E.g. LOG and GPS repaired with GPS.BIN unusable gives writes = {GPS,
      // PARAM_ERR_UNUSABLE}.
      v.writes.push_back({kind, unusable ? PARAM_ERR_UNUSABLE : PARAM_ERR_OPEN});
    }
  }
  return v;
}

namespace {

std::string UnusableParamFileMessage(int kind) {
  // Uses the reason stored by the last Unusable call for this kind.
  return UnusableFileMessage(g_unusable[kind], {g_txtDevFileForeignLink, g_txtDevFileNotRegular});
}

}  // namespace

std::string ParamReadMessage(int kind, ParamFileResult result) {
  if (ParamImageSize(kind) == 0) return {};
  if (result == PARAM_ERR_UNUSABLE) return UnusableParamFileMessage(kind);
  // Only OPEN and READ have a step; any other result gives no message.
  const char* step = result == PARAM_ERR_OPEN ? "open" : result == PARAM_ERR_READ ? "read" : nullptr;
  if (!step) return {};
  return Format("Read Parameter failrd (%d:%s)\n please plug out the device and than re-try again.", kind, step);
}

std::string ParamWriteMessage(int kind, ParamFileResult result) {
  if (ParamImageSize(kind) == 0) return {};
  if (result == PARAM_ERR_UNUSABLE) return UnusableParamFileMessage(kind);
  // Only OPEN and WRITE have a step; any other result gives no message.
  const char* step = result == PARAM_ERR_OPEN ? "open" : result == PARAM_ERR_WRITE ? "write" : nullptr;
  if (!step) return {};
  return Format("Write Parameter failrd (%d:%s)\n please plug out the device and than re-try again.", kind, step);
}
