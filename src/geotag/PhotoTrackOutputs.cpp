/*
 * Runs the Photo-Track Map command. It reads one log section's rows, into g_photoTrackRows or,
 * when the request carries a zone, into a local vector, and passes them to the KMZ writer or the
 * map-page writer. The page writer fills the data file from every row plus the qualifying photos
 * and URLs. It then stages photo copies, data, count file, page and archive in a PhotoMapPackage
 * and commits them together, while zone-less runs free the global rows on return.
 */
#include "geotag/PhotoTrackOutputs.h"

#include <cmath>
#include <optional>

#include "common/Format.h"
#include "common/Geodesy.h"
#include "common/Settings.h"
#include "convert/ConvertCommon.h"
#include "geotag/PhotoPackage.h"
#include "mapwriter/DataTwin.h"
#include "mapwriter/MapFileWriter.h"
#include "mapwriter/PageFiles.h"
#include "platform/AtomicFile.h"
#include "platform/FileReplacement.h"
#include "sections/PhotoTrackDataFile.h"
#include "shapefile/TapTrackReader.h"

// Filled by ReadTefTrackRows and read by the overloads without rows; only runs without a zone use
// it.
std::vector<TrackRow> g_photoTrackRows;

namespace {

// Swapping with an empty vector frees the storage itself, which clear would keep, whenever globals
// are reset.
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

// Clamps before formatting, so 300 gives "ff" and -4 gives "00".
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

// With the filter on, a geotagged photo whose time cannot be read is dropped; with it off,
// Qualifies alone decides.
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

PhotoOutputOutcome WritePhotoTrackPage(const PhotoTrackRequest& r) {
  return WritePhotoTrackPage(r, g_photoTrackRows, g_strZoneSuffix);
}

PhotoOutputOutcome WritePhotoTrackPage(const PhotoTrackRequest& r, const std::vector<TrackRow>& rows,
                                       const std::string& zoneSuffix) {
  // Without rows there is no stamp to name the files, so an empty track fails at once.
  if (rows.empty()) return Failure(kHtmFailed);
  const PhotoTrackPageFiles names(rows.front().Stamp());

  PhotoTrackPageDataFile data(r.imperial, zoneSuffix);
  data.Reserve(rows.size());
  TrackBoundingBox box;
  std::vector<long> push;
  // A non-positive pushCount allows no push points; stored indices are 1-based, so the first row
  // is 1.
  const size_t pushLimit = r.section.pushCount > 0 ? static_cast<size_t>(r.section.pushCount) : 0;
  for (size_t i = 0; i < rows.size(); ++i) {
    const TrackRow& row = rows[i];
    data.AddPoint(row);
    box.Add(row.lat, row.lon);
    if (row.push && push.size() < pushLimit) push.push_back(static_cast<long>(i + 1));
  }
  data.AddTotals();

  std::vector<std::string> leftOut;
  const std::vector<const PhotoItem*> photos = ReadablePhotos(PhotoTrackPhotos(r), leftOut);
  std::vector<std::string> copies;
  for (size_t k = 0; k < photos.size(); ++k) {
    // Copy names follow k among the readable photos, so they stay consecutive when unreadable
    // photos were left out. An unreadable photo time is written as 0.
    PhotoLinkValues v = PhotoLinkValuesOf(*photos[k], r.maxSize, r.imperial);
    int32_t when = 0;
    v.phTime = PhotoTimeValue(photos[k]->timeText, when) ? when : 0;
    v.img = v.imglinker = PhotoCopyName(names.copyPrefix, k);
    copies.push_back(v.img);
    data.AddPhotoLink(v);
  }
  const DisplaySize us = UrlDisplaySize(r.maxSize);
  for (const PhotoItem* u : PhotoTrackUrls(r)) {
    data.AddPhotoLink(UrlLinkValues(*u, us));
  }
  data.Finish();

  // The files take their names together, so a failure keeps the earlier package as it was and
  // the count names only copies that are there.
  PhotoMapPackage package(r.workDir, names.stem);
  const auto failed = [&] {
    PhotoOutputOutcome out = Failure(kHtmFailed);
    out.leftOut = leftOut;
    return out;
  };
  // A failure from here on still reports the photos that were left out.
  if (!package.WriteCopies(photos, copies) || !package.WriteData(data)) return failed();
  // The count file is a convenience for the report's map page: without it the package is whole,
  // and an earlier count, which may name copies this package does not have, goes with the commit.
  const std::string countPath = r.workDir + names.count;
  const std::string countTemp = package.Stage(countPath);
  // A count its user made read-only is never replaced, nor retired under the user's hands.
  if (countTemp.empty() && !MayReplace(countPath)) return failed();
  const bool counted = !countTemp.empty() && WritePhotoTrackCountFile(countTemp, photos.size());
  // Apart from a read-only count, a stage that could not be made or written just drops the count,
  // and the page goes on without it.
  if (!counted) package.Drop(countTemp);

  // Same rule as the KMZ writer: widths outside 1..10 become 5.
  const int width = r.lineWidth >= 1 && r.lineWidth <= 10 ? r.lineWidth : 5;
  const std::string pageTemp = package.StagePage();
  CMapFileWriter page;
  if (r.addresses) page.SetAddresses(*r.addresses);
  if (r.look) page.SetLook(*r.look);
  bool ok = !pageTemp.empty() && page.Open(pageTemp);
  if (ok) {
    // The bounds go south-west then north-east, the centre is the first row, and the colour is
    // red, green, blue in hex.
    page.WritePhotoTrackPage(width, r.apiKey,
                             Format("new google.maps.LatLng(%.7f,%.7f), new google.maps.LatLng(%.7f,%.7f)", box.South(),
                                    box.West(), box.North(), box.East()),
                             Format("%.6f,%.6f", rows.front().lat, rows.front().lon),
                             Hex2(r.red) + Hex2(r.green) + Hex2(r.blue), names.data, PushIndexScript(push), true,
                             r.hybridMap, r.userIconUrl, r.photoTimeFilter);
    ok = page.Close();
  }
  if (!ok) return failed();
  // An earlier package's photo copies beyond this one's, and its count when this one has none, go.
  const FileSetNames own{r.workDir, {names.count}, {{names.copyPrefix, kPhotoCopyEnding}}};
  std::vector<std::string> kept;
  // The archive is written before Commit so it joins the same commit; kept is filled by Commit and
  // returned in the outcome.
  if (!package.WriteArchive() || !package.Commit(own, &kept)) return failed();
  PhotoOutputOutcome out;
  out.kept = std::move(kept);
  out.ok = true;
  out.refreshPattern = "P*.html";
  // Listed as page, data, its twin, the count only when written, the archive, then the copies in
  // order.
  out.files = {names.page, names.data, DataTwinName(names.data)};
  if (counted) out.files.push_back(names.count);
  out.files.push_back(PageArchiveName(names.page));
  out.files.insert(out.files.end(), copies.begin(), copies.end());
  out.leftOut = std::move(leftOut);
  return out;
}

std::string PhotoTrackMapStatus(const PhotoTrackRequest& r) {
  return r.kmz ? "Converting Photo-Track KMZ, please wait." : "Converting Photo-Track Google Maps(HTML), please wait.";
}

PhotoOutputOutcome PhotoTrackMapNotRun(const PhotoTrackRequest& r) {
  return Failure(r.kmz ? "Convert Photo-Track KMZ failed!" : kHtmFailed);
}

// Only zone-less runs fill g_photoTrackRows, so only they get the guard. It is made first, so the
// rows are freed on every return below, the read failure included.
PhotoOutputOutcome MakePhotoTrackMap(const PhotoTrackRequest& r, const StatusFn& status) {
  std::optional<PhotoTrackRowsRelease> release;  // the global rows, used without a zone only
  if (!r.zone) release.emplace();
  ClearLastRefusedName();
  // The status is cleared first and gets the progress text only after a successful read.
  if (status) status("");
  const std::string path = r.workDir + r.section.fileName;
  std::vector<TrackRow> own;  // the rows of a request with its zone
  // Zoned runs read with the request's zone into own and touch no global; zone-less runs fill
  // g_photoTrackRows through ReadTefTrackRows.
  const bool read = r.zone ? ReadTapTrackRows(path, r.section.pointCount, *r.zone, own) == TAP_READ_OK
                           : ReadTefTrackRows(path, r.section.pointCount) == TEF_READ_OK;
  const std::vector<TrackRow>& rows = r.zone ? own : g_photoTrackRows;
  // A read that succeeds but yields no rows counts as a failed read.
  if (!read || rows.empty()) return Failure("Decode Log file (*.tef) failed!", "Error");
  if (status) status(PhotoTrackMapStatus(r));
  const std::string& zoneSuffix = r.zone ? r.zone->suffix : g_strZoneSuffix;
  PhotoOutputOutcome out = r.kmz ? WritePhotoTrackKmz(r, rows, zoneSuffix) : WritePhotoTrackPage(r, rows, zoneSuffix);
  // Only failures get the refused name, and ClearLastRefusedName at the start ties it to this run.
  if (!out.ok) out.message = WithRefusedOutputNamed(out.message);
  return out;
}
