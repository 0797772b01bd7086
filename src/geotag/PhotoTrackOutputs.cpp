#include "geotag/PhotoTrackOutputs.h"

#include <unistd.h>

#include <cmath>

#include "common/Format.h"
#include "common/Geodesy.h"
#include "common/Settings.h"
#include "convert/ConvertCommon.h"
#include "sections/PhotoTrackDataFile.h"
#include "mapwriter/MapFileWriter.h"
#include "platform/FileCopy.h"
#include "platform/ZipWriter.h"
#include "shapefile/TapTrackReader.h"

std::vector<TrackRow> g_photoTrackRows;

namespace {

[[maybe_unused]] const bool kResetRegistered =
    RegisterGlobalsReset([] { std::vector<TrackRow>().swap(g_photoTrackRows); });

constexpr char kHtmFailed[] = "Convert Photo-Track HTM failed!";

PhotoOutputOutcome Failure(const char* message, const char* caption = "ERROR") {
  PhotoOutputOutcome out;
  out.message = message;
  out.caption = caption;
  out.icon = MsgIcon::Error;
  return out;
}

std::string Hex2(int value) {
  return Format("%02x", value < 0 ? 0 : value > 255 ? 255 : value);
}

}  // namespace

PhotoTrackRowsRelease::~PhotoTrackRowsRelease() {
  std::vector<TrackRow>().swap(g_photoTrackRows);
}

int ReadTefTrackRows(const std::string& path, int pointCount) {
  return ReadTapTrackRows(path, pointCount, g_photoTrackRows);  // the same section layout
}

std::vector<const PhotoItem*> PhotoTrackPhotos(const PhotoTrackRequest& r) {
  std::vector<const PhotoItem*> out;
  for (const PhotoItem& p : r.photos) {
    if (!p.Qualifies()) continue;
    if (r.photoTimeFilter) {
      int32_t t = 0;
      if (!PhotoTimeValue(p.timeText, t) || t < r.section.startTime || t > r.section.endTime) continue;
    }
    out.push_back(&p);
  }
  return out;
}

std::vector<const PhotoItem*> PhotoTrackUrls(const PhotoTrackRequest& r) {
  std::vector<const PhotoItem*> out;
  for (const PhotoItem& u : r.urls)
    if (u.Qualifies()) out.push_back(&u);
  return out;
}

std::string PhotoDataDescription(const PhotoItem& p, bool imperial) {
  const ItemTexts t = TextsOf(p);
  std::string d = p.timeText + "\nLatitude: " + t.lat + " deg.\n";
  if (imperial) {
    d += "Longitude : " + t.lon + " deg.\nAltitude: ";
    AppendFixed(d, std::isfinite(p.altitudeM) ? p.altitudeM * kFeetPerMetre : 0.0, 2);
    d += " ft.";
  } else {
    d += "Longitude: " + t.lon + " deg.\nAltitude: " + t.alt + " m.";
  }
  if (!p.description.empty()) d += "\nDescription: " + p.description;
  return d;
}

PhotoOutputOutcome WritePhotoTrackPage(const PhotoTrackRequest& r) {
  const std::vector<TrackRow>& rows = g_photoTrackRows;
  if (rows.empty()) return Failure(kHtmFailed);
  const std::string stem = "PTGM_" + rows.front().Stamp();
  const std::string pageName = stem + ".html", dataName = stem + ".xml";
  const std::string pagePath = r.workDir + pageName, dataPath = r.workDir + dataName;
  const std::string prefix = stem + "_";

  PhotoTrackPageDataFile data(r.imperial);
  data.Reserve(rows.size());
  double maxLat = 0, maxLon = 0, minLat = 0, minLon = 0;
  std::vector<long> push;
  const size_t pushLimit = r.section.pushCount > 0 ? static_cast<size_t>(r.section.pushCount) : 0;
  for (size_t i = 0; i < rows.size(); ++i) {
    const TrackRow& row = rows[i];
    data.AddPoint(row);
    if (i == 0) {
      maxLat = row.lat + kBoundingBoxMargin;
      minLat = row.lat - kBoundingBoxMargin;
      maxLon = row.lon + kBoundingBoxMargin;
      minLon = row.lon - kBoundingBoxMargin;
    } else {
      GrowBoundingBox(maxLat, maxLon, minLat, minLon, row.lat, row.lon);
    }
    if (row.push && push.size() < pushLimit) push.push_back(static_cast<long>(i + 1));
  }
  data.AddTotals();

  const std::vector<const PhotoItem*> photos = PhotoTrackPhotos(r);
  std::vector<std::string> copies;
  for (size_t k = 0; k < photos.size(); ++k) {
    const PhotoItem& p = *photos[k];
    const ItemTexts t = TextsOf(p);
    PhotoLinkValues v;
    v.lat = t.lat;
    v.lng = t.lon;
    const DisplaySize s = FitPhotoDisplaySize(p.width, p.height, r.maxSize);
    v.imgw = s.width;
    v.imgh = s.height;
    int32_t when = 0;
    v.phTime = PhotoTimeValue(p.timeText, when) ? when : 0;
    v.des = PhotoDataDescription(p, r.imperial);
    v.img = v.imglinker = Format("%sPhoto%zu.jpg", prefix.c_str(), k);
    copies.push_back(v.img);
    data.AddPhotoLink(v);
  }
  const DisplaySize us = UrlDisplaySize(r.maxSize);
  for (const PhotoItem* u : PhotoTrackUrls(r)) {
    data.AddPhotoLink(UrlLinkValues(*u, us));
  }
  data.Finish();
  if (!data.Save(dataPath)) return Failure(kHtmFailed);

  const int width = r.lineWidth >= 1 && r.lineWidth <= 10 ? r.lineWidth : 5;
  CMapFileWriter page;
  bool ok = page.Open(pagePath);
  if (ok) {
    page.WritePhotoTrackPage(
        width, r.apiKey,
        Format("new google.maps.LatLng(%.7f,%.7f), new google.maps.LatLng(%.7f,%.7f)", minLat, minLon, maxLat, maxLon),
        Format("%.6f,%.6f", rows.front().lat, rows.front().lon), Hex2(r.red) + Hex2(r.green) + Hex2(r.blue), dataName,
        PushIndexScript(push), true, r.hybridMap, r.userIconUrl, r.photoTimeFilter, data.Text());
    ok = page.Close();
  }
  if (!ok) {
    unlink(pagePath.c_str());
    unlink(dataPath.c_str());  // no data file without its page
    return Failure(kHtmFailed);
  }
  // The count file is a convenience for the report's map page: without it the package is whole.
  WritePhotoTrackCountFile(r.workDir + stem + ".txt", photos.size());
  for (size_t k = 0; k < photos.size() && ok; ++k) {
    const FileCopyResult copied = CopyFileWhole(photos[k]->Path(), r.workDir + copies[k]);
    ok = copied == FileCopyResult::Ok || copied == FileCopyResult::SameFile;
  }
  if (ok) {
    ZipWriter zip;
    ok = zip.Create(r.workDir + stem + ".zip") && zip.AddFile(pagePath, pageName) && zip.AddFile(dataPath, dataName);
    for (size_t k = 0; k < copies.size() && ok; ++k) ok = zip.AddFile(r.workDir + copies[k], copies[k]);
    ok = zip.Close() && ok;
  }
  if (!ok) return Failure(kHtmFailed);
  PhotoOutputOutcome out;
  out.ok = true;
  out.refreshPattern = "P*.html";
  out.files = {pageName, dataName, stem + ".txt", stem + ".zip"};
  out.files.insert(out.files.end(), copies.begin(), copies.end());
  return out;
}

PhotoOutputOutcome MakePhotoTrackMap(const PhotoTrackRequest& r, const StatusFn& status) {
  PhotoTrackRowsRelease release;
  if (status) status("");
  if (ReadTefTrackRows(r.workDir + r.section.fileName, r.section.pointCount) != TEF_READ_OK || g_photoTrackRows.empty())
    return Failure("Decode Log file (*.tef) failed!", "Error");
  if (status)
    status(r.kmz ? "Converting Photo-Track KMZ, please wait."
                 : "Converting Photo-Track Google Maps(HTML), please wait.");
  return r.kmz ? WritePhotoTrackKmz(r) : WritePhotoTrackPage(r);
}
