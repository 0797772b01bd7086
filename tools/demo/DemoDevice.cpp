/*
 * Builds the demo device under `root`: creates KRV505/SYS, writes the parameter files only when
 * options.parameterFiles is set, then the content files, then one LOG file per track of
 * DemoTrackSet in a folder named by its start date. The first failure ends the run and returns its
 * message; an empty string means success.
 */
#include "demo/DemoDevice.h"

#include <filesystem>
#include <system_error>

#include "common/Format.h"
#include "demo/DemoContent.h"
#include "demo/DemoParams.h"
#include "demo/DemoTracks.h"

namespace fs = std::filesystem;

std::string WriteDemoDevice(const std::string& root, const DemoDeviceOptions& options) {
  std::error_code ec;
  const fs::path device = fs::path(root) / "KRV505";
  fs::create_directories(device / "SYS", ec);
  if (ec) return "cannot create " + (device / "SYS").string() + ": " + ec.message();
  if (options.parameterFiles) {
    std::string err = WriteDemoParameterFiles((device / "SYS").string());
    if (!err.empty()) return err;
  }
  if (std::string err = WriteDemoDeviceContent(device.string()); !err.empty()) return err;
  for (const DemoTrackSpec& spec : DemoTrackSet(options.longTrackPoints)) {
    const auto records = MakeDemoTrack(spec);
    // The logger starts a new LOG file for each power-on; one file per track here.
    const fs::path day = device / Format("%04d%02d%02d", spec.year, spec.month, spec.day);
    fs::create_directories(day, ec);
    if (ec) return "cannot create " + day.string() + ": " + ec.message();
    // The file is named by the track's start time, so the drive track becomes
    // 20130325/06_05_00.TES.
    const fs::path file = day / Format("%02d_%02d_%02d.TES", spec.hour, spec.minute, spec.second);
    if (!WriteLogFile(file.string(), records)) return "cannot write " + file.string();
  }
  return {};
}
