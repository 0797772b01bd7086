/*
 * Builds the outputs of "Photo Map" from a request. MakePhotoMap first checks that anything is
 * listed and derives the base name. It then keeps only the qualifying items, and of the photos
 * only those whose files open now, before writing either the KMZ or the map package. The KMZ path
 * writes one KML through WritePhotoFolder and packs each photo as an entry under the name its
 * placemark uses. The package path stages the copies, data file, twin, page and archive in one
 * PhotoMapPackage and commits them together. Failures append the output file this thread was
 * refused since MakePhotoMap cleared that record at its start.
 */
#include "geotag/PhotoOutputs.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <system_error>

#include "common/Escape.h"
#include "common/Format.h"
#include "common/Geodesy.h"
#include "convert/ConvertCommon.h"
#include "convert/Dispatcher.h"
#include "geotag/PhotoPackage.h"
#include "mapwriter/DataTwin.h"
#include "mapwriter/KmzPackage.h"
#include "mapwriter/MapFileWriter.h"
#include "mapwriter/PageFiles.h"
#include "mapwriter/PhotoTrackPage.h"
#include "platform/FileRead.h"
#include "platform/FileReplacement.h"
#include "sections/PhotoTrackDataFile.h"

namespace {

// These are the plain failure texts. On a failed run, MakePhotoMap may append the refused file's
// name to them.
constexpr char kKmzFailed[] = "Convert Photo KMZ failed!";
constexpr char kHtmFailed[] = "Convert Photo HTM failed!";

// Every failure shows as an error box and empties the status line, since clearStatus keeps its
// default of true.
PhotoOutputOutcome Failure(const char* message) {
  PhotoOutputOutcome out;
  out.message = message;
  out.caption = "ERROR";
  out.icon = MsgIcon::Error;
  return out;
}

// The result points into items, so the vector passed in must outlive it. In MakePhotoMap that
// vector is the request's own list.
std::vector<const PhotoItem*> Qualifying(const std::vector<PhotoItem>& items) {
  std::vector<const PhotoItem*> out;
  for (const PhotoItem& item : items)
    if (item.Qualifies()) out.push_back(&item);
  return out;
}

// The HTML description of a KMZ placemark.
std::string KmlDescription(const PhotoItem& item, const ItemTexts& t, const PhotoPlacemarkForm& form) {
  std::string d;
  if (item.IsPhoto()) {
    // Texts from the photo and the user (its time and description) pass through KmlBalloonText
    // before entering the balloon HTML. The coordinate texts come from CoordinateText.
    d = "<br>" + KmlBalloonText(item.timeText) + "</br><br>Latitude : " + t.lat + "&deg;</br><br>Longitude : " + t.lon +
        "&deg;</br>";
    // In feet, the altitude is recomputed from the stored metres. In metres, the list text is
    // reused with the form's unit word.
    d += form.altitudeInFeet ? "<br>Altitude : " + AltitudeFeetText(item.altitudeM) + " ft</br>"
                             : "<br>Altitude : " + t.alt + " " + form.metreUnit + "</br>";
  } else {
    // URL items carry no time or altitude, so their balloon shows the position only.
    d = "<br>Latitude : " + t.lat + "&deg;</br><br>Longitude : " + t.lon + "&deg;</br>";
  }
  if (!item.description.empty()) d += "<br>Description : " + KmlBalloonText(item.description) + "</br>";
  return d;
}

PhotoOutputOutcome MakePhotoKmz(const PhotoOutputRequest& r, const std::string& base,
                                const std::vector<const PhotoItem*>& photos,
                                const std::vector<const PhotoItem*>& urls) {
  KmzPackage kmz;
  if (!kmz.Open(r.workDir + base + ".kmz", base + ".kml", OutputFile::Binary)) return Failure(kKmzFailed);
  CMapFileWriter& w = kmz.Kml();
  if (r.addresses) w.SetAddresses(*r.addresses);
  w.WriteKmlHead(base, false);
  PhotoPlacemarkForm form;
  form.relativeAltitude = r.relativeAltitude;
  form.maxSize = r.maxSize;
  form.altitudeInFeet = r.imperial;
  std::vector<std::pair<std::string, std::string>> entries;  // source path, entry name
  // WritePhotoFolder fills entries while it writes the placemarks, so each photo goes into the
  // archive under exactly the name its placemark refers to.
  WritePhotoFolder(w, form, photos, urls, entries);
  // Finish packs the listed photos into the archive, and its failure turns the whole output into a
  // failure.
  if (!kmz.Finish(entries)) return Failure(kKmzFailed);
  PhotoOutputOutcome out;
  out.ok = true;
  out.refreshPattern = "P*.kmz";
  out.files = {base + ".kmz"};
  return out;
}

// The names of a photo map package of base in the folder. Its photo copies PGM_Photo<k>.jpg carry
// no base name: another package PGM_Photo<M> lying there may name any copy below M, so only those
// from the largest such M up may be an earlier package's leftovers.
FileSetNames PhotoMapPackageNames(const std::string& folder, const std::string& base) {
  if (base.rfind(kPhotoMapCopyPrefix, 0) != 0) return {};  // a package of links has no copies
  unsigned long others = 0, n = 0;
  std::error_code ec;
  // others ends as the highest number found among other packages' page, data and archive files.
  // This base's own three files are skipped, so the package never counts itself.
  for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    for (const char* ending : {".html", ".xml", ".zip"})
      if (name != base + ending && NumberedName(name, kPhotoMapCopyPrefix, ending, &n)) others = std::max(others, n);
  }
  if (ec) return {};  // unread: every copy may be another package's
  // This is the set handed to Commit: copies numbered from others upward count as this package's
  // own and may be retired.
  return {folder, {}, {{kPhotoMapCopyPrefix, kPhotoCopyEnding, others}}};
}

PhotoOutputOutcome MakePhotoMapPackage(const PhotoOutputRequest& r, const std::string& base,
                                       const std::vector<const PhotoItem*>& photos,
                                       const std::vector<const PhotoItem*>& urls) {
  const std::string pageName = PhotoPageName(base), dataName = PhotoPageDataName(base);
  PhotoTrackPageDataFile data(r.imperial);
  std::vector<std::string> copies;
  // Copy k is named by its index in the filtered photo list, so the names the data file lists are
  // exactly the copies WriteCopies makes from the same vector.
  for (size_t k = 0; k < photos.size(); ++k) {
    PhotoLinkValues v = PhotoLinkValuesOf(*photos[k], r.maxSize, r.imperial);
    v.img = PhotoCopyName(kPhotoMapCopyPrefix, k);
    copies.push_back(v.img);
    data.AddPhotoLink(v);
  }
  // Every URL item gets the same display size, since the size of a linked picture is unknown.
  const DisplaySize us = UrlDisplaySize(r.maxSize);
  for (const PhotoItem* u : urls) {
    data.AddPhotoLink(UrlLinkValues(*u, us));
  }
  data.Finish();

  PhotoMapPackage package(r.workDir, base);
  // The copies come first, then the data. Any failure returns before the page is staged, and
  // Commit is never reached, so nothing takes its final name.
  if (!package.WriteCopies(photos, copies) || !package.WriteData(data)) return Failure(kHtmFailed);

  // At least one list is non-empty here, because MakePhotoMap fails earlier when both are. The map
  // centres on the first photo, or else on the first URL item.
  const PhotoItem& first = photos.empty() ? *urls.front() : *photos.front();
  const double lat = first.latitude, lon = first.longitude, m = kBoundingBoxMargin;
  const std::string pageTemp = package.StagePage();
  CMapFileWriter page;
  if (r.addresses) page.SetAddresses(*r.addresses);
  if (r.look) page.SetLook(*r.look);
  // An empty staged path means the page could not be staged, so Open is skipped and ok stays
  // false.
  bool ok = !pageTemp.empty() && page.Open(pageTemp);
  if (ok) {
    page.WritePhotoTrackPage(0, r.apiKey,
                             Format("new google.maps.LatLng(%.6f,%.6f), new google.maps.LatLng(%.6f,%.6f)", lat - m,
                                    lon - m, lat + m, lon + m),
                             Format("%.6f,%.6f", lat, lon), "0000ff", dataName, "", false, r.hybridMap, "", false);
    // The result of Close counts, so a page cut short by a failed write is never committed.
    ok = page.Close();
  }
  PhotoOutputOutcome out;
  // The archive packs the written page, so it must follow Close. Commit then gives every staged
  // file its name together and lists an earlier package's files that could not be retired in
  // out.kept.
  if (!ok || !package.WriteArchive() || !package.Commit(PhotoMapPackageNames(r.workDir, base), &out.kept))
    return Failure(kHtmFailed);
  out.ok = true;
  out.refreshPattern = "P*.html";
  // The reported names match what was staged: the page, the data file, its twin, the archive, then
  // every copy.
  out.files = {pageName, dataName, DataTwinName(dataName), PageArchiveName(pageName)};
  out.files.insert(out.files.end(), copies.begin(), copies.end());
  return out;
}

}  // namespace

ItemTexts TextsOf(const PhotoItem& item) {
  // The alt text is whole metres and is used only for photos.
  return {CoordinateText(item.latitude), CoordinateText(item.longitude), AltitudeMetresText(item.altitudeM)};
}

std::string PhotoDataDescription(const PhotoItem& p, bool imperial) {
  const ItemTexts t = TextsOf(p);
  // The time text is emitted as listed even when empty, which leaves an empty first line.
  std::string d = p.timeText + "\nLatitude: " + t.lat + " deg.\n";
  d += imperial ? "Longitude : " + t.lon + " deg.\nAltitude: " + AltitudeFeetText(p.altitudeM) + " ft."
                : "Longitude: " + t.lon + " deg.\nAltitude: " + t.alt + " m.";
  if (!p.description.empty()) d += "\nDescription: " + p.description;
  return d;
}

bool ShowsAsPicture(const PhotoItem& item) {
  // A picture item whose link fails the page check falls back to the video form, showing its
  // address only as text.
  return item.kind == PhotoItemKind::UrlPicture && IsSafePageUrl(item.link);
}

PhotoLinkValues PhotoLinkValuesOf(const PhotoItem& p, int maxSize, bool imperial) {
  const ItemTexts t = TextsOf(p);
  PhotoLinkValues v;
  v.lat = t.lat;
  v.lng = t.lon;
  // A photo whose size is unknown (0) gets the 4:3 URL size through FitPhotoDisplaySize.
  const DisplaySize s = FitPhotoDisplaySize(p.width, p.height, maxSize);
  v.imgw = s.width;
  v.imgh = s.height;
  v.des = PhotoDataDescription(p, imperial);
  return v;
}

PhotoLinkValues UrlLinkValues(const PhotoItem& url, const DisplaySize& size) {
  const ItemTexts t = TextsOf(url);
  PhotoLinkValues v;
  v.kind = ShowsAsPicture(url) ? PhotoItemKind::UrlPicture : PhotoItemKind::UrlVideo;
  v.lat = t.lat;
  v.lng = t.lon;
  v.imgw = size.width;
  v.imgh = size.height;
  v.des = "Latitude: " + t.lat + " deg.\nLongitude: " + t.lon + " deg.";
  if (!url.description.empty()) v.des += "\nDescription: " + url.description;
  // A picture carries its link both as the image and as the click target. Any other item carries
  // it only in html.
  if (v.kind == PhotoItemKind::UrlPicture)
    v.img = v.imglinker = url.link;
  else
    v.html = url.link;
  return v;
}

void WritePhotoFolder(CMapFileWriter& w, const PhotoPlacemarkForm& form, const std::vector<const PhotoItem*>& photos,
                      const std::vector<const PhotoItem*>& urls,
                      std::vector<std::pair<std::string, std::string>>& entries) {
  w.BeginFolder("Photo");
  // A fresh name set is made per call, so entry names are unique within this folder's archive
  // only.
  ArchiveEntryNames names;
  for (const PhotoItem* p : photos) {
    const ItemTexts t = TextsOf(*p);
    // The claimed name may differ from the file name, being cleaned or numbered. Both the
    // placemark and the archive entry use the claimed name.
    const std::string src = names.Claim(p->fileName, ".jpg");
    const DisplaySize s = FitPhotoDisplaySize(p->width, p->height, form.maxSize);
    // Photos get lon,lat,alt as coordinates, while URL items below get only lon,lat.
    w.WritePhotoPlacemark(form.relativeAltitude, src, KmlDescription(*p, t, form), t.lon + "," + t.lat + "," + t.alt,
                          Format("%d", s.height), Format("%d", s.width), p->description, false, "");
    entries.emplace_back(p->Path(), src);
  }
  const DisplaySize us = UrlDisplaySize(form.maxSize);
  for (const PhotoItem* u : urls) {
    const ItemTexts t = TextsOf(*u);
    const bool picture = ShowsAsPicture(*u);
    // URL items are numbered by their index in the full URL list, so gaps appear where unplaced
    // rows were skipped.
    const std::string alt = Format(picture ? "URL-Photo%d" : "URL-Video%d", u->listIndex);
    w.WritePhotoPlacemark(form.relativeAltitude, u->link, KmlDescription(*u, t, form), t.lon + "," + t.lat,
                          Format("%d", us.height), Format("%d", us.width), u->description, !picture, alt);
  }
  w.EndFolder();
}

std::string PhotoMapBaseName(const PhotoOutputRequest& r) {
  // The number in the name is the full list size, unplaced rows included. As soon as one photo
  // qualifies, the photo form is chosen over the URL form.
  for (const PhotoItem& p : r.photos)
    if (p.Qualifies()) return PhotoMapStem(r.kmz, false, r.photos.size());
  for (const PhotoItem& u : r.urls)
    if (u.Qualifies()) return PhotoMapStem(r.kmz, true, r.urls.size());
  return {};
}

std::string PhotoMapStatus(const PhotoOutputRequest& r) {
  // There is no progress text when only URL items are listed.
  if (r.photos.empty()) return {};
  return r.kmz ? "Converting Photo KMZ, please wait." : "Converting Photo HTM, please wait.";
}

PhotoOutputOutcome PhotoMapNotRun(const PhotoOutputRequest& r) {
  return Failure(r.kmz ? kKmzFailed : kHtmFailed);
}

PhotoOutputOutcome MakePhotoMap(const PhotoOutputRequest& r, const StatusFn& status) {
  // The record is cleared so that a failure names only a file refused during this command.
  ClearLastRefusedName();
  if (r.photos.empty() && r.urls.empty()) {
    PhotoOutputOutcome out;
    out.message = "No Photo in seletc photo window or URL in the List";
    out.caption = "Photo Only";
    out.icon = MsgIcon::Question;
    // This notice leaves the status line as it was.
    out.clearStatus = false;
    return out;
  }
  // status is optional, and an empty function is simply not called.
  if (status && !r.photos.empty()) status(PhotoMapStatus(r));
  const std::string base = PhotoMapBaseName(r);
  if (base.empty())
    return Failure(r.kmz ? "Convert Photo KMZ failed!\n All photos/URL-Items are never GEOtging/Poistioning. "
                         : "Convert Photo HTM failed!\n All photos/URL items are never GEOtging/poistioning.");
  std::vector<std::string> leftOut;
  // Readability is checked only after qualification, so unreadable photos that were never placed
  // are not reported as left out.
  const auto photos = ReadablePhotos(Qualifying(r.photos), leftOut);
  const auto urls = Qualifying(r.urls);
  PhotoOutputOutcome out;
  if (photos.empty() && urls.empty())
    out = Failure(r.kmz ? kKmzFailed : kHtmFailed);  // every placed photo is gone
  else
    out = r.kmz ? MakePhotoKmz(r, base, photos, urls) : MakePhotoMapPackage(r, base, photos, urls);
  // Only failures get the refused name. The left-out paths are returned on every path, failed or
  // not.
  if (!out.ok) out.message = WithRefusedOutputNamed(out.message);
  out.leftOut = std::move(leftOut);
  return out;
}

std::vector<const PhotoItem*> ReadablePhotos(const std::vector<const PhotoItem*>& photos,
                                             std::vector<std::string>& leftOut) {
  std::vector<const PhotoItem*> out;
  out.reserve(photos.size());
  for (const PhotoItem* p : photos) {
    const std::string path = p->Path();
    const int fd = OpenRegularForReading(path);  // as its copy reads it
    const bool readable = fd >= 0;
    // The descriptor only probes the file and is closed at once. The copy or archive step opens
    // the file again later.
    if (fd >= 0) ::close(fd);
    if (readable)
      out.push_back(p);
    else
      leftOut.push_back(path);
  }
  return out;
}

namespace {
std::string NamedPaths(std::string text, const std::vector<std::string>& paths) {
  constexpr size_t kNamed = 10;  // a long list is cut, so the box stays on the screen
  for (size_t i = 0; i < paths.size() && i < kNamed; ++i) text += "\n" + paths[i];
  // For example, 13 paths list the first ten and add "...and 3 more."
  if (paths.size() > kNamed) text += Format("\n...and %zu more.", paths.size() - kNamed);
  return text;
}
}  // namespace

std::string WithRefusedOutputNamed(const std::string& text) {
  const RefusedName& refused = LastRefusedName();
  // An empty text stays empty, so only a real message ever gains a refusal line.
  if (text.empty() || refused.name.empty() || refused.refusal == ReplaceRefusal::None) return text;
  // The second argument selects the wording used for another user's link.
  return text + RefusedNameLines(refused.name, refused.refusal == ReplaceRefusal::ForeignLink);
}

std::string LeftOutPhotosText(const std::vector<std::string>& paths) {
  // The heading is singular only for exactly one path. An empty list gives the plural heading
  // alone.
  return NamedPaths(paths.size() == 1 ? "This photo could not be read and was left out:"
                                      : "These photos could not be read and were left out:",
                    paths);
}

std::string KeptFilesText(const std::vector<std::string>& paths) {
  return NamedPaths(paths.size() == 1
                        ? "This read-only file of an earlier output could not be moved to the trash and was left:"
                        : "These read-only files of an earlier output could not be moved to the trash and were left:",
                    paths);
}
