// Shared by the photo-track output tests: section files (.tef) built from records in a work
// folder, photo files with distinct bytes and their list items.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "common/Settings.h"
#include "demo/DemoTracks.h"
#include "geotag/PhotoTrackOutputs.h"
#include "support/TestSupport.h"

namespace krvtest {

class PhotoTrackTest : public CoreTest {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    g_bZoneChosen = true;
    g_strZoneText = "+0";  // local time = UTC, so the fixtures read as written
    std::filesystem::create_directories(tmp / "work");
    std::filesystem::create_directories(tmp / "photos");
    request.workDir = (tmp / "work").string() + "/";
    request.photoTimeFilter = false;
  }
  // Writes the section file and points the request at it.
  void Section(const std::vector<TesRecord>& records, int pushCount = 0) {
    request.section.fileName = "20130325_102030.tef";
    WriteFile(tmp / "work" / request.section.fileName, krvtest::SectionFileBytes(records, pushCount));
    request.section.pointCount = static_cast<int32_t>(records.size());
    request.section.pushCount = pushCount;
  }
  void Span(int32_t start, int32_t end) {
    request.section.startTime = start;
    request.section.endTime = end;
  }
  PhotoItem Photo(const std::string& name, const std::string& time, double lat = 25.0005, double lon = 121.5) {
    WriteFile(tmp / "photos" / name, "JPEG " + name);
    PhotoItem p;
    p.fileName = name;
    p.folder = (tmp / "photos").string() + "/";
    p.placed = true;
    p.latitude = lat;
    p.longitude = lon;
    p.altitudeM = 7;
    p.timeText = time;
    p.width = 3000;
    p.height = 4000;
    return p;
  }
  PhotoItem Url(const std::string& link, PhotoItemKind kind, int index) {
    PhotoItem u;
    u.kind = kind;
    u.link = link;
    u.placed = true;
    u.latitude = 25.001;
    u.longitude = 121.501;
    u.listIndex = index;
    return u;
  }
  std::vector<std::string> Work() const { return ListFiles(tmp / "work"); }
  std::string Entries(const std::string& archive) const {
    return RunTool({"unzip", "-Z1", (tmp / "work" / archive).string()}).out;
  }
  std::string Entry(const std::string& archive, const std::string& name) const {
    return RunTool({"unzip", "-p", (tmp / "work" / archive).string(), name}).out;
  }
  PhotoTrackRequest request;
};

}  // namespace krvtest
