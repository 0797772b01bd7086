// Writes the HTML report pages of the browser tests, with their chart pictures and map page.
//   krv_make_report_pages OUTDIR [--script-url URL] [--icon-base URL]
// REPORT_full.html: charts 0 (Speed), 2 (Heading) and 5 (Altitude_J) chosen, chart 0's
// description hostile (backslash, quotes, a closing script tag, an ampersand, a line feed), the
// track map chosen with a description; REPORT_empty.html: nothing chosen. Pictures are small BMPs
// of one colour each (red, green, blue); the map page is written for a 3-point section.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "common/Settings.h"
#include "common/UiText.h"
#include "report/ReportCharts.h"
#include "report/ReportHtml.h"
#include "report/ReportMapPage.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: krv_make_report_pages OUTDIR [--script-url URL] [--icon-base URL]\n");
    return 2;
  }
  const std::string out = std::string(argv[1]) + "/";
  for (int i = 2; i + 1 < argc; i += 2) {
    if (!std::strcmp(argv[i], "--script-url")) g_strGoogleMapsScriptUrl = argv[i + 1];
    if (!std::strcmp(argv[i], "--icon-base")) g_strIconBaseUrl = argv[i + 1];
  }
  g_strWorkDir = out;
  g_bZoneChosen = true;
  g_strZoneText = "+8";
  LoadGeoTexts(0);

  ReportTrack track;
  for (int i = 0; i < 3; ++i) {
    ReportPoint p;
    p.latitude = 25.0 + 0.001 * i;
    p.longitude = 121.5;
    p.altitude = 10 + i;
    p.local = {13, 3, 25, 10, 20, 30 + 10 * i};
    track.points.push_back(p);
  }
  ReportInputs inputs;
  inputs.fromGeotagging = false;
  ReportOptions o;
  o.totalSeconds = 20;
  o.movingSeconds = 20;
  o.distanceKm = 0.2224;
  o.maxSpeedKmh = 40.03;
  o.startText = "2013-03-25T10:20:30";
  o.endText = "2013-03-25T10:20:50";
  o.maxAltitude = 12;
  o.minAltitude = 10;
  o.zoneText = "+08:00";
  ReportMapFiles mapFiles;
  if (WriteTrackMapPage(track, ReportMapRequestFromSettings(), inputs, o, mapFiles) != ReportMapResult::Written) {
    std::fprintf(stderr, "cannot write the map page\n");
    return 1;
  }

  const std::string stamp = "2013-03-25T10-20-30";
  const uint32_t colours[3] = {0xffff0000, 0xff00a000, 0xff0000ff};
  const int charts[3] = {0, 2, 5};
  std::vector<uint32_t> px(64 * 40);
  for (int c = 0; c < 3; ++c) {
    const int k = charts[c];
    px.assign(px.size(), colours[c]);
    o.chartImageNames[k] = ReportChartBmpName(k, stamp);
    if (!WriteDibFile(out + o.chartImageNames[k], 64, 40, px.data(), 64)) {
      std::fprintf(stderr, "cannot write the pictures\n");
      return 1;
    }
  }
  ComputeReportAverages(o);
  bool ok = WriteHtmlReport(out + "REPORT_empty.html", o, 3, "KRV-505", g_strIconBaseUrl) == ReportPageResult::Ok;
  o.items[0] = {true, "back\\slash \"dq\" 'sq' </script><script>window.__hacked=1</script> a & b\nline2"};
  o.items[2] = {true, "Heading <b>desc</b>"};
  o.items[5] = {true, ""};
  o.items[kReportMapItem].checked = true;
  o.mapDescription = "Map a & b\nsecond line";
  ok = WriteHtmlReport(out + "REPORT_full.html", o, 3, "KRV-505 <dev>", g_strIconBaseUrl) == ReportPageResult::Ok && ok;
  if (!ok) {
    std::fprintf(stderr, "cannot write the report pages\n");
    return 1;
  }
  return 0;
}
