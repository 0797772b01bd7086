// Writes the photo-track pages of the browser tests with hand-made data files in the layout the
// geotagging window writes, and the map script and icon addresses the test server gives.
//   krv_make_phototrack_pages OUTDIR [--script-url URL] [--icon-base URL] [--language N]
// Track (PT_track.xml): 10 points 100 m apart going north from 25.0 N 121.5 E, 10 s apart, a
// push at point 5 (1-based). Items: A a photo exactly on point 3 whose time fits point 5 (index
// 5, 0-based); B a photo 20 m east of point 6 whose time fits point 6; C a video link half-way
// between points 8 and 9; D a photo 1 km away with hostile text and addresses; E a photo 30 m
// beyond the last point whose time fits no point.
// Pages: PT_track (filter off), PT_filter (filter on, same data), PT_items (items only),
// PT_one (a track of one point), PT_imperial (imperial units, language from --language).
#include <cstdio>
#include <cstdlib>
#include <string>

#include "common/Escape.h"
#include "common/Format.h"
#include "common/Settings.h"
#include "common/UiText.h"
#include "mapwriter/DataTwin.h"
#include "mapwriter/MapFileWriter.h"

namespace {

constexpr long kT0 = 1364176800;  // 2013-03-25 10:00:00 as the page's time values
constexpr double kLat0 = 25.0, kLng0 = 121.5, kStep = 0.0009;

std::string Param(int i, bool imperial) {
  std::string vv = "2013-03-25T10:";
  AppendInt(vv, i * 10 / 60, 2);
  vv += ':';
  AppendInt(vv, i * 10 % 60, 2);
  vv += "Z+08:00";
  if (i == 0) {
    vv += imperial
              ? "&lt;br&gt;Speed: 0 mile/hr&lt;br&gt;Altitude: 39.37 ft&lt;br&gt;ESTime: 0 s&lt;br&gt;ESJounery: 0 ft"
              : "&lt;br&gt;Speed: 0 km/hr&lt;br&gt;Altitude: 12 m&lt;br&gt;ESTime: 0 s&lt;br&gt;ESJounery: 0 m";
  } else if (imperial) {
    AppendFormat(
        vv,
        "&lt;br&gt;Speed: %.2f mile/hr&lt;br&gt;Altitude: %.2f ft&lt;br&gt;ESTime: 10 s&lt;br&gt;ESJounery: %.2f ft",
        (20.0 + i * 10) / 1.60934, (12 + i) * 3.28084, 100.0 * 3.28084);
  } else {
    AppendFormat(
        vv, "&lt;br&gt;Speed: %.2f km/hr&lt;br&gt;Altitude: %d m&lt;br&gt;ESTime: 10 s&lt;br&gt;ESJounery: 100.00 m",
        20.0 + i * 10, 12 + i);
  }
  AppendFormat(vv, "&lt;br&gt;PtTime: %ld ", kT0 + 10L * i);
  if (i == 0) return Format("<param lat=\"%.6f\" lng=\"%.6f\" vv=\"%s\"/>\n", kLat0, kLng0, vv.c_str());
  return Format("<param lat=\"%.7f\" lng=\"%.7f\"  vv=\"%s\"/>\n", kLat0 + kStep * i, kLng0, vv.c_str());
}

struct Item {
  std::string lat, lng, lable, imgw, imgh, url, phTime, des, img, html, imglinker;
};

std::string PhotoLink(const Item& it) {
  return "<photolink  lat=\"" + it.lat + "\" lng=\"" + it.lng + "\"\nlable=\"" + it.lable + "\"\nimgw=\"" + it.imgw +
         "\"\nimgh=\"" + it.imgh + "\"\nURL=\"" + it.url + "\"\nPhTime=\"" + it.phTime + "\"\ndes='" + it.des +
         "'\nimg=\"" + it.img + "\"\nhtml='" + it.html + "'\nimglinker=\"" + it.imglinker + "\"\n/>\n";
}

std::string Lat(double v) {
  return Format("%.7f", v);
}

std::string Items() {
  const double eastPerMetre = 1.0 / (111320.0 * 0.906307787);  // cos 25 degrees
  const Item items[] = {
      {Lat(kLat0 + kStep * 3), Lat(kLng0), "Photo", "320", "240", "0", std::to_string(kT0 + 51),
       EscapeHtmlText("2013:03:25 10:00:51\nLatitude: 25.0027 deg.\nDescription: <b>bold</b> & <script>x()</script>"),
       "PT_Photo0.jpg", "", ""},
      {Lat(kLat0 + kStep * 6), Lat(kLng0 + 20 * eastPerMetre), "Photo", "0", "240", "0", std::to_string(kT0 + 62),
       EscapeHtmlText("Second photo"), "PT_Photo1.jpg", "", "PT_Photo1.jpg"},
      {Lat(kLat0 + kStep * 8.5), Lat(kLng0), "URL-Video", "320", "240", "1", "0", EscapeHtmlText("A video"), "",
       EscapeXmlText("https://video.example/watch?v=1&t=2"), ""},
      {Lat(kLat0 + kStep * 5), Lat(kLng0 + 1000 * eastPerMetre), "Photo", "320", "240", "0", std::to_string(kT0),
       EscapeHtmlText("\"></div></script><script>window.__hacked=1</script>"), "javascript:window.__hacked=2",
       EscapeXmlText("<img src=x onerror=\"window.__hacked=3\">"), "javascript:window.__hacked=4"},
      {Lat(kLat0 + kStep * 9 + 30 / 111320.0), Lat(kLng0), "Photo", "320", "240", "0", std::to_string(kT0 - 100),
       EscapeHtmlText("Beyond the end"), "PT_Photo0.jpg", "", ""},
  };
  std::string out;
  for (const Item& it : items) out += PhotoLink(it);
  return out;
}

const char* kHead = "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n<params>\n";

// The data file with its script twin, then the page.
bool WritePair(const std::string& dir, const std::string& page, const std::string& dataName, const std::string& data,
               bool hasTrack, bool filter, const std::string& push, const std::string& bounds,
               const std::string& centre) {
  if (!data.empty()) {
    FILE* f = std::fopen((dir + dataName).c_str(), "wb");
    if (!f) return false;
    const bool ok = std::fwrite(data.data(), 1, data.size(), f) == data.size();
    if (std::fclose(f) != 0 || !ok) return false;
    if (!WriteDataTwin(DataTwinName(dir + dataName), dataName, data)) return false;
  }
  CMapFileWriter w;
  if (!w.Open(dir + page)) return false;
  w.WritePhotoTrackPage(4, "", bounds, centre, "ff8800", dataName, push, hasTrack, false, "", filter);
  return w.Close();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s OUTDIR [--script-url URL] [--icon-base URL] [--language N]\n", argv[0]);
    return 2;
  }
  ResetGlobals();
  const std::string dir = std::string(argv[1]) + "/";
  g_strGoogleMapsScriptUrl = "https://maps.googleapis.com/maps/api/js";
  int language = 0;
  for (int i = 2; i + 1 < argc; i += 2) {
    const std::string key = argv[i], value = argv[i + 1];
    if (key == "--script-url")
      g_strGoogleMapsScriptUrl = value;
    else if (key == "--icon-base")
      g_strIconBaseUrl = value;
    else if (key == "--language")
      language = std::atoi(value.c_str());
  }
  LoadMainTexts(0);
  LoadGeoTexts(0);

  std::string track = kHead;
  for (int i = 0; i < 10; ++i) track += Param(i, false);
  track += "<tttj ESTime=\"90\" ESJourney=\"900.00\"/>\n";
  track += Items();
  track += "</params>\n";
  const std::string bounds = Format("new google.maps.LatLng(%.7f,%.7f), new google.maps.LatLng(%.7f,%.7f)",
                                    kLat0 - 0.0002778, kLng0 - 0.0002778, kLat0 + 9 * kStep + 0.0002778, kLng0 + 0.012);
  const std::string centre = Format("%.6f,%.6f", kLat0, kLng0);
  const std::string push = "var nowPushTrack=[5];\n";
  bool ok = WritePair(dir, "PT_track.html", "PT_track.xml", track, true, false, push, bounds, centre);
  ok = ok && WritePair(dir, "PT_filter.html", "PT_track.xml", track, true, true, push, bounds, centre);
  ok = ok && WritePair(dir, "PT_items.html", "PT_items.xml", std::string(kHead) + Items() + "</params>\n", false, false,
                       "", bounds, centre);
  ok = ok && WritePair(dir, "PT_one.html", "PT_one.xml",
                       std::string(kHead) + Param(0, false) + "<tttj ESTime=\"0\" ESJourney=\"0.00\"/>\n</params>\n",
                       true, false, "var nowPushTrack=[];\n", bounds, centre);
  g_bImperial = true;
  LoadMainTexts(language);
  LoadGeoTexts(language);
  std::string imperial = kHead;
  for (int i = 0; i < 10; ++i) imperial += Param(i, true);
  imperial += "<tttj ESTime=\"90\" ESJourney=\"2952.76\"/>\n</params>\n";
  ok = ok && WritePair(dir, "PT_imperial.html", "PT_imperial.xml", imperial, true, false, push, bounds, centre);
  if (!ok) {
    std::fprintf(stderr, "cannot write the pages in %s\n", dir.c_str());
    return 1;
  }
  return 0;
}
