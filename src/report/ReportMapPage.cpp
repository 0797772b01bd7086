#include "report/ReportMapPage.h"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <vector>

#include "common/Format.h"
#include "common/Settings.h"
#include "convert/ConvertCommon.h"
#include "convert/TrackRows.h"
#include "mapwriter/DataTwin.h"
#include "mapwriter/MapFileWriter.h"
#include "mapwriter/PageFiles.h"
#include "platform/FileRead.h"
#include "platform/StagedFiles.h"
#include "sections/PhotoTrackDataFile.h"

namespace fs = std::filesystem;

namespace {

// The position is read back from the row's text (7 decimals), as the charts' rows carry it: the
// raw value x 1e-7 can lie on the other side of a six-decimal rounding than its text.
TrackRow RowOf(const ReportTrack& track, size_t i) {
  const ReportPoint& p = track.points[i];
  TrackRow r;
  r.lat = p.latitude;
  r.lon = p.longitude;
  if (i < track.RowCount()) {
    const std::string_view text = track.Row(i);
    const size_t comma = text.find(',');
    const size_t next = comma == std::string_view::npos ? comma : text.find(',', comma + 1);
    if (next != std::string_view::npos) {
      r.lat = ParseDouble(text.substr(0, comma));
      r.lon = ParseDouble(text.substr(comma + 1, next - comma - 1));
    }
  }
  r.alt = p.altitude;
  r.year = p.local.year;
  r.month = p.local.month;
  r.day = p.local.day;
  r.hour = p.local.hour;
  r.minute = p.local.minute;
  r.second = p.local.second;
  r.push = p.push;
  return r;
}

bool Exists(const std::string& path) {
  std::error_code ec;
  return fs::is_regular_file(path, ec);
}

}  // namespace

int32_t ReadReportPhotoCount(const std::string& path) {
  // Its first line, of at most 19 digits and a line end.
  char head[22];
  const long got = ReadFilePrefix(path, head, sizeof head);
  if (got <= 0) return 0;
  std::string line(head, static_cast<size_t>(got));
  const size_t eol = line.find('\n');
  if (eol == std::string::npos && line.size() == sizeof head) return 0;
  line.resize(std::min(eol, line.size()));
  if (!line.empty() && line.back() == '\r') line.pop_back();
  if (line.size() > 19) return 0;
  return ParseReportCount(line);
}

ReportMapRequest ReportMapRequestFromSettings() {
  return {g_strWorkDir, CurrentZone().suffix, PageAddressesFromSettings(), PhotoTrackPageLookFromSettings()};
}

ReportMapResult WriteTrackMapPage(const ReportTrack& track, const ReportMapRequest& q, ReportInputs& inputs,
                                  ReportOptions& o, ReportMapFiles& files) {
  files = ReportMapFiles();
  if (track.points.empty()) return ReportMapResult::NoPoints;
  const TrackRow first = RowOf(track, 0);
  const std::string stamp = first.Stamp();

  // An earlier photo-track page of the same section is shown as it is.
  if (inputs.fromGeotagging) {
    const PhotoTrackPageFiles names(stamp);
    if (Exists(q.workDir + names.page)) {
      o.mapPageName = names.page;
      files.pagePath = q.workDir + names.page;
      o.mapDataName = names.data;
      files.photoPrefix = names.copyPrefix;
      // Only the photo copies that are really there count.
      const int32_t listed = ReadReportPhotoCount(q.workDir + names.count);
      int32_t present = 0;
      while (present < listed && Exists(q.workDir + PhotoCopyName(names.copyPrefix, present))) ++present;
      o.photoCount = present;
      return ReportMapResult::Reused;
    }
    inputs.fromGeotagging = false;
    files.noPhotoTrackPage = true;
    o.mapPageName.clear();
  }
  const std::string stem = "REPGM_" + stamp;  // the report's own photo-track page
  o.mapPageName = PhotoPageName(stem);
  files.pagePath = q.workDir + o.mapPageName;
  o.mapDataName = PhotoPageDataName(stem);
  files.dataPath = q.workDir + o.mapDataName;

  PhotoTrackPageDataFile data(q.look.imperial, q.zoneSuffix);
  data.Reserve(track.points.size());
  std::vector<long> push;
  TrackBoundingBox box;
  for (size_t i = 0; i < track.points.size(); ++i) {
    const TrackRow row = RowOf(track, i);
    data.AddPoint(row);
    box.Add(row.lat, row.lon);
    if (row.push) push.push_back(static_cast<long>(i) + 1);
  }
  data.AddTotals();
  data.Finish();
  // The data file, its script twin and the page are one set: they take their names together, the
  // page last, so a failure keeps the earlier three.
  StagedFiles staged;
  const std::string dataTemp = staged.Stage(files.dataPath);
  const std::string twinTemp = staged.Stage(DataTwinName(files.dataPath));
  if (dataTemp.empty() || twinTemp.empty() || !data.Save(dataTemp) ||
      !WriteDataTwin(twinTemp, o.mapDataName, data.Text()))
    return ReportMapResult::DataFailed;

  const std::string centre = Format("%.6f,%.6f", first.lat, first.lon);
  // South-west corner first: across 180 degrees its longitude is the larger one.
  const std::string bounds = Format("new google.maps.LatLng(%.7f,%.7f), new google.maps.LatLng(%.7f,%.7f)", box.South(),
                                    box.West(), box.North(), box.East());
  o.movingAverageSpeedKmh = o.movingSeconds > 0 ? o.distanceKm / o.movingSeconds * 3600.0 : 0.0;
  const std::string pageTemp = staged.Stage(files.pagePath);
  CMapFileWriter page;
  page.SetAddresses(q.addresses);
  page.SetLook(q.look);
  if (pageTemp.empty() || !page.Open(pageTemp)) return ReportMapResult::PageFailed;
  page.WritePhotoTrackPage(inputs.lineWidth, inputs.mapApiKey, bounds, centre, inputs.trackColor, o.mapDataName,
                           PushIndexScript(push), true, inputs.hybridMap, "", false);
  return page.Close() && staged.Commit() ? ReportMapResult::Written : ReportMapResult::PageFailed;
}

void KeepReportMapFiles(ReportMapResult result, const ReportMapFiles& files) {
  if (result == ReportMapResult::NoPoints) return;
  g_strReportPhotoPrefix = files.photoPrefix;
  if (files.noPhotoTrackPage) g_bReportFromGeotagging = false;
  if (!files.pagePath.empty()) g_strReportMapPagePath = files.pagePath;
  if (!files.dataPath.empty()) g_strReportMapDataPath = files.dataPath;
}
