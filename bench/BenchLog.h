// The LOG file every benchmark converts: the demo generator's long track (sections every 200,000
// points, a push point every 5,000), written once into a temporary folder with an output folder
// beside it; both go when the program ends.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <system_error>

#include "common/Settings.h"
#include "convert/ConvertCommon.h"
#include "convert/ConvertRequest.h"
#include "convert/Dispatcher.h"
#include "demo/DemoTracks.h"

class BenchLog {
 public:
  BenchLog(int points, const std::string& tag) : points(points) {
    dir = std::filesystem::temp_directory_path() / ("krv-bench-" + tag + "-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir / "out");
    log = (dir / "long.TES").string();
    ok = WriteLogFile(log, MakeDemoTrack(DemoTrackSet(points).back()));
  }
  ~BenchLog() {
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
  BenchLog(const BenchLog&) = delete;
  BenchLog& operator=(const BenchLog&) = delete;

  // Output folder, a chosen zone of +8 and every record of the file.
  void Prepare() const {
    g_strOutputDir = (dir / "out").string() + "/";
    g_bZoneChosen = true;
    g_strZoneText = "+8";
    g_nLogPoints = points;
  }
  // The request of a conversion of the file as the window builds it from the settings now.
  ConvertRequest Request(int type, int threeD = 0) const {
    RefreshZoneOffset();
    return ConvertRequestFromSettings(type, log, threeD);
  }
  // One conversion of the file on that request.
  int Convert(int type, int threeD = 0) const { return ConvertLog(Request(type, threeD)).result; }
  uintmax_t OutputBytes() const {
    uintmax_t n = 0;
    for (const auto& e : std::filesystem::directory_iterator(dir / "out")) n += e.file_size();
    return n;
  }
  void ClearOutputs() const {
    for (const auto& e : std::filesystem::directory_iterator(dir / "out")) std::filesystem::remove(e.path());
  }

  int points;
  std::filesystem::path dir;
  std::string log;
  bool ok = false;
};
