// The photo-track Google Earth package: per track of the section one KML document (track line
// with its summary, push points, every point, speed-coloured segments, distance posts, photos and
// links) zipped with the photo files into PTGE_<stamp>.kmz.
// Seconds between rows are calendar seconds, so a track that crosses a month end keeps its
// speeds, bands and total time.
#include <algorithm>

#include "common/Escape.h"
#include "common/Format.h"
#include "convert/ConvertCommon.h"
#include "convert/KmzWriter.h"
#include "geotag/PhotoTrackOutputs.h"
#include "mapwriter/KmzPackage.h"
#include "mapwriter/MapFileWriter.h"

namespace {

constexpr char kKmzFailed[] = "Convert Photo-Track KMZ failed!";

class TrackKmzWriter {
 public:
  TrackKmzWriter(const PhotoTrackRequest& r, const std::vector<const PhotoItem*>& photos,
                 const std::vector<const PhotoItem*>& urls);

  // One track [begin, end) of g_photoTrackRows into workDir + the name's stem + ".kmz", its entry
  // kmlName first, then the photos.
  bool Write(size_t begin, size_t end, const std::string& kmlName);

 private:
  void WriteItems(CMapFileWriter& w, std::vector<std::pair<std::string, std::string>>& entries);

  const PhotoTrackRequest& m_r;
  const std::vector<const PhotoItem*>& m_photos;
  const std::vector<const PhotoItem*>& m_urls;
  const std::string m_lineColor;
  TrackKmlStyle m_style;
  TrackKmlWriter m_kml;
};

TrackKmzWriter::TrackKmzWriter(const PhotoTrackRequest& r, const std::vector<const PhotoItem*>& photos,
                               const std::vector<const PhotoItem*>& urls)
    : m_r(r),
      m_photos(photos),
      m_urls(urls),
      m_lineColor(Format("%02x%02x%02x%02x", std::clamp(r.opacity, 0, 255), std::clamp(r.blue, 0, 255),
                         std::clamp(r.green, 0, 255), std::clamp(r.red, 0, 255))) {
  m_style.altitudeMode = r.track3d ? 1 : 0;
  m_style.imperial = r.imperial;
  m_style.lineWidth = r.lineWidth >= 1 && r.lineWidth <= 10 ? r.lineWidth : 5;
  m_style.lineColor = m_lineColor;
  m_style.pushSpeedMark = ':';  // this package's own forms, kept as its readers know them
  m_style.postsShortWay = false;
}

void TrackKmzWriter::WriteItems(CMapFileWriter& w, std::vector<std::pair<std::string, std::string>>& entries) {
  ArchiveEntryNames names;
  for (const PhotoItem* p : m_photos) {
    const ItemTexts t = TextsOf(*p);
    std::string d = "<br>" + KmlBalloonText(p->timeText) + "</br><br>Latitude : " + t.lat +
                    "&deg;</br><br>Longitude : " + t.lon + "&deg;</br><br>Altitude : " + t.alt + " Meter</br>";
    if (!p->description.empty()) d += "<br>Description : " + KmlBalloonText(p->description) + "</br>";
    const std::string src = names.Claim(p->fileName, ".jpg");
    const DisplaySize s = FitPhotoDisplaySize(p->width, p->height, m_r.maxSize);
    w.WritePhotoPlacemark(m_r.track3d, src, d, t.lon + "," + t.lat + "," + t.alt, Format("%d", s.height),
                          Format("%d", s.width), p->description, false, "");
    entries.emplace_back(p->Path(), src);
  }
  const DisplaySize us = UrlDisplaySize(m_r.maxSize);
  for (const PhotoItem* u : m_urls) {
    const ItemTexts t = TextsOf(*u);
    std::string d = "<br>Latitude : " + t.lat + "&deg;</br><br>Longitude : " + t.lon + "&deg;</br>";
    if (!u->description.empty()) d += "<br>Description : " + KmlBalloonText(u->description) + "</br>";
    const bool picture = ShowsAsPicture(*u);
    w.WritePhotoPlacemark(m_r.track3d, u->link, d, t.lon + "," + t.lat, Format("%d", us.height), Format("%d", us.width),
                          u->description, !picture, Format(picture ? "URL-Photo%d" : "URL-Video%d", u->listIndex));
  }
}

bool TrackKmzWriter::Write(size_t begin, size_t end, const std::string& kmlName) {
  const std::string stem = kmlName.substr(0, kmlName.size() - 4);
  KmzPackage kmz;
  if (!kmz.Open(m_r.workDir + stem + ".kmz", kmlName, OutputFile::Binary)) return false;
  CMapFileWriter& w = kmz.Kml();
  m_kml.Write(w, stem, TrackRowsKml(g_photoTrackRows.data() + begin, end - begin), m_style);
  w.BeginFolder("Photo");
  std::vector<std::pair<std::string, std::string>> entries;
  WriteItems(w, entries);
  w.EndFolder();
  return kmz.Finish(entries);
}

}  // namespace

PhotoOutputOutcome WritePhotoTrackKmz(const PhotoTrackRequest& r) {
  const std::vector<TrackRow>& rows = g_photoTrackRows;
  PhotoOutputOutcome out;
  const std::vector<const PhotoItem*> photos = ReadablePhotos(PhotoTrackPhotos(r), out.leftOut);
  const std::vector<const PhotoItem*> urls = PhotoTrackUrls(r);
  TrackKmzWriter writer(r, photos, urls);
  OutputNameClaims names;
  size_t begin = 0;
  while (begin < rows.size()) {
    size_t end = begin + 1;
    while (end < rows.size() && !rows[end].newTrack) ++end;
    const std::string kmlName = names.Claim("PTGE_" + rows[begin].Stamp() + ".kml");
    if (!writer.Write(begin, end, kmlName)) {
      out.ok = false;
      out.message = kKmzFailed;
      out.caption = "ERROR";
      out.icon = MsgIcon::Error;
      out.refreshPattern.clear();
      return out;  // the archives of earlier tracks stay
    }
    out.files.push_back(kmlName.substr(0, kmlName.size() - 4) + ".kmz");
    begin = end;
  }
  out.ok = true;
  out.refreshPattern = "P*.kmz";
  return out;
}
