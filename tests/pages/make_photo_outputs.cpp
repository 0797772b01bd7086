// Writes the photo outputs of the browser tests through the real writers, into OUTDIR with the
// map script and icon addresses the test server gives.
//   krv_make_photo_outputs OUTDIR PHOTO [--script-url URL] [--icon-base URL]
// PHOTO is a picture file copied for every photo. Outputs:
// - PGM_Photo3: photos A (25.0010 N 121.5000 E) and B (25.0020 N 121.5010 E) of a list of three
//   (the middle one not geotagged), a picture link and a video link;
// - PTGM_20130325100000: a section of 10 points 100 m apart going north from 25.0 N 121.5 E,
//   10 s apart, with photo A on point 3 and a picture link 20 m east of point 6.
#include <cstdio>
#include <filesystem>
#include <string>

#include "common/Settings.h"
#include "common/UiText.h"
#include "demo/DemoTracks.h"
#include "device/TesRecord.h"
#include "geotag/PhotoOutputs.h"
#include "geotag/PhotoTrackOutputs.h"

namespace {

PhotoItem Photo(const std::string& folder, const std::string& name, double lat, double lon, bool placed) {
  PhotoItem p;
  p.fileName = name;
  p.folder = folder;
  p.latitude = lat;
  p.longitude = lon;
  p.altitudeM = 12;
  p.placed = placed;
  p.timeText = "2013:03:25 10:00:30";
  p.width = 640;
  p.height = 480;
  p.description = "Photo " + name + " it's <b>here</b> & \"there\"";
  return p;
}

PhotoItem Url(const std::string& link, PhotoItemKind kind, double lat, double lon, int index) {
  PhotoItem u;
  u.kind = kind;
  u.link = link;
  u.latitude = lat;
  u.longitude = lon;
  u.placed = true;
  u.listIndex = index;
  u.description = "Link " + std::to_string(index);
  return u;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s OUTDIR PHOTO [--script-url URL] [--icon-base URL]\n", argv[0]);
    return 2;
  }
  ResetGlobals();
  const std::string dir = std::string(argv[1]) + "/";
  g_strGoogleMapsScriptUrl = "https://maps.googleapis.com/maps/api/js";
  for (int i = 3; i + 1 < argc; i += 2) {
    const std::string key = argv[i], value = argv[i + 1];
    if (key == "--script-url") g_strGoogleMapsScriptUrl = value;
    if (key == "--icon-base") g_strIconBaseUrl = value;
  }
  LoadMainTexts(0);
  LoadGeoTexts(0);
  g_bZoneChosen = true;
  g_strZoneText = "+0";

  const std::string photos = dir + "photos/";
  std::filesystem::create_directories(photos);
  std::error_code ec;
  for (const char* name : {"A.JPG", "N.JPG", "B.JPG"})
    std::filesystem::copy_file(argv[2], photos + name, std::filesystem::copy_options::overwrite_existing, ec);

  PhotoOutputRequest map;
  map.kmz = false;
  map.workDir = dir;
  map.photos = {Photo(photos, "A.JPG", 25.001, 121.5, true), Photo(photos, "N.JPG", 0, 0, false),
                Photo(photos, "B.JPG", 25.002, 121.501, true)};
  map.urls = {Url("http://127.0.0.1:1/p.jpg?a=1&b=2", PhotoItemKind::UrlPicture, 25.003, 121.502, 0),
              Url("https://video.example/watch?v=1&t=2", PhotoItemKind::UrlVideo, 25.004, 121.503, 1)};
  const PhotoOutputOutcome a = MakePhotoMap(map, {});
  if (!a.ok) {
    std::fprintf(stderr, "photo map: %s\n", a.message.c_str());
    return 1;
  }

  std::vector<TesRecord> records;
  for (int i = 0; i < 10; ++i) {
    TesRecord r;
    r.flags = i == 0 ? 1 : i == 4 ? 2 : 0;
    r.time = PackTesTime(13, 3, 25, 10, i * 10 / 60, i * 10 % 60);
    r.latitude = 250000000 + i * 9000;
    r.longitude = 1215000000;
    r.altitude = static_cast<int16_t>(12 + i);
    records.push_back(r);
  }
  std::string section(kTrackFileHeaderSize, '\0');
  section += LogFileBytes(records);
  const std::string sectionName = "20130325_100000.tef";
  FILE* f = std::fopen((dir + sectionName).c_str(), "wb");
  if (!f || std::fwrite(section.data(), 1, section.size(), f) != section.size() || std::fclose(f) != 0) return 1;

  PhotoTrackRequest track;
  track.kmz = false;
  track.workDir = dir;
  track.section.fileName = sectionName;
  track.section.pointCount = 10;
  track.section.pushCount = 1;
  track.photoTimeFilter = false;
  track.photos = {Photo(photos, "A.JPG", 25.0 + 3 * 0.0009, 121.5, true)};
  const double eastPerMetre = 1.0 / (111320.0 * 0.906307787);
  track.urls = {
      Url("http://127.0.0.1:1/q.jpg", PhotoItemKind::UrlPicture, 25.0 + 6 * 0.0009, 121.5 + 20 * eastPerMetre, 0)};
  const PhotoOutputOutcome b = MakePhotoTrackMap(track, {});
  if (!b.ok) {
    std::fprintf(stderr, "photo-track map: %s\n", b.message.c_str());
    return 1;
  }
  return 0;
}
