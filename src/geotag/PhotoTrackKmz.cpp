// The photo-track Google Earth package: per track of the section one KML document (track line
// with its summary, push points, every point, speed-coloured segments, distance posts, photos and
// links) zipped with the photo files into PTGE_<stamp>.kmz.
// Seconds between rows are calendar seconds, so a track that crosses a month end keeps its
// speeds, bands and total time.
#include <algorithm>

#include "common/Format.h"
#include "common/Settings.h"
#include "convert/ConvertCommon.h"
#include "convert/KmzWriter.h"
#include "geotag/PhotoTrackOutputs.h"
#include "mapwriter/KmzPackage.h"
#include "mapwriter/MapFileWriter.h"
#include "mapwriter/PageFiles.h"

namespace {

constexpr char kKmzFailed[] = "Convert Photo-Track KMZ failed!";

class TrackKmzWriter {
 public:
  TrackKmzWriter(const PhotoTrackRequest& r, const std::vector<const PhotoItem*>& photos,
                 const std::vector<const PhotoItem*>& urls, const std::string& zoneSuffix);

  // One track [rows, rows + count) of the section's rows into workDir + the name's stem + ".kmz",
  // its entry kmlName first, then the photos.
  bool Write(const TrackRow* rows, size_t count, const std::string& kmlName);

 private:
  const PhotoTrackRequest& m_r;
  const std::vector<const PhotoItem*>& m_photos;
  const std::vector<const PhotoItem*>& m_urls;
  const std::string m_lineColor;
  TrackKmlStyle m_style;
  PhotoPlacemarkForm m_placemarks;
  TrackKmlWriter m_kml;
};

TrackKmzWriter::TrackKmzWriter(const PhotoTrackRequest& r, const std::vector<const PhotoItem*>& photos,
                               const std::vector<const PhotoItem*>& urls, const std::string& zoneSuffix)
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
  m_style.zoneSuffix = zoneSuffix;
  m_placemarks.relativeAltitude = r.track3d;
  m_placemarks.maxSize = r.maxSize;
  m_placemarks.metreUnit = "Meter";  // a photo's altitude in metres, imperial or not
}

bool TrackKmzWriter::Write(const TrackRow* rows, size_t count, const std::string& kmlName) {
  const std::string stem = kmlName.substr(0, kmlName.size() - 4);
  KmzPackage kmz;
  if (!kmz.Open(m_r.workDir + stem + ".kmz", kmlName, OutputFile::Binary)) return false;
  CMapFileWriter& w = kmz.Kml();
  if (m_r.addresses) w.SetAddresses(*m_r.addresses);
  m_kml.Write(w, stem, TrackRowsKml(rows, count), m_style);
  std::vector<std::pair<std::string, std::string>> entries;
  WritePhotoFolder(w, m_placemarks, m_photos, m_urls, entries);
  return kmz.Finish(entries);
}

}  // namespace

PhotoOutputOutcome WritePhotoTrackKmz(const PhotoTrackRequest& r) {
  return WritePhotoTrackKmz(r, g_photoTrackRows, g_strZoneSuffix);
}

PhotoOutputOutcome WritePhotoTrackKmz(const PhotoTrackRequest& r, const std::vector<TrackRow>& rows,
                                      const std::string& zoneSuffix) {
  PhotoOutputOutcome out;
  const std::vector<const PhotoItem*> photos = ReadablePhotos(PhotoTrackPhotos(r), out.leftOut);
  const std::vector<const PhotoItem*> urls = PhotoTrackUrls(r);
  TrackKmzWriter writer(r, photos, urls, zoneSuffix);
  OutputNameClaims names;
  const bool written = ForEachTrack(rows, [&](const TrackRow* track, size_t count) {
    const std::string kmlName = names.Claim(PhotoTrackKmlName(track[0].Stamp()));
    if (!writer.Write(track, count, kmlName)) return false;
    out.files.push_back(kmlName.substr(0, kmlName.size() - 4) + ".kmz");
    return true;
  });
  if (!written) {
    out.ok = false;
    out.message = kKmzFailed;
    out.caption = "ERROR";
    out.icon = MsgIcon::Error;
    out.refreshPattern.clear();
    return out;  // the archives of earlier tracks stay
  }
  out.ok = true;
  out.refreshPattern = "P*.kmz";
  return out;
}
