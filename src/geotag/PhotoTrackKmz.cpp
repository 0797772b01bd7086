// The photo-track Google Earth package: per track of the section one KML document (track line
// with its summary, push points, every point, speed-coloured segments, distance posts, photos and
// links) zipped with the photo files into PTGE_<stamp>.kmz.
// Seconds between rows are calendar seconds, so a track that crosses a month end keeps its
// speeds, bands and total time.
#include <algorithm>
#include <cmath>

#include "common/Escape.h"
#include "common/Format.h"
#include "common/Geodesy.h"
#include "common/Settings.h"
#include "convert/ConvertCommon.h"
#include "geotag/PhotoPackage.h"
#include "geotag/PhotoTrackOutputs.h"
#include "mapwriter/MapFileWriter.h"

namespace {

constexpr char kKmzFailed[] = "Convert Photo-Track KMZ failed!";

struct Band {
  int below;
  const char* color;
};
constexpr Band kBands[] = {{20, "ffd355ba"},  {40, "ffff0000"},  {60, "ffffce87"}, {80, "ff00ff7f"},
                           {100, "ff00ffff"}, {120, "ff007fff"}, {0, "ff0000ff"}};

int BandOf(int speed) {
  int b = 0;
  while (kBands[b].below != 0 && speed >= kBands[b].below) ++b;
  return b;
}

// The row's texts as a track row prints them.
struct RowTexts {
  std::string lat, lon, alt;
};
// Into the caller's buffers, which keep their room from row to row.
void TextsOfRow(const TrackRow& row, RowTexts& t) {
  t.lat.clear();
  t.lon.clear();
  t.alt.clear();
  AppendFixed(t.lat, row.lat, 7);
  AppendFixed(t.lon, row.lon, 7);
  AppendInt(t.alt, row.alt);
}

// "lon,lat,alt" of a row.
void AppendCoordinates(std::string& out, const RowTexts& t) {
  out += t.lon;
  out += ',';
  out += t.lat;
  out += ',';
  out += t.alt;
}

// "Point %d. %04d-%02d-%02dT%02d:%02d:%02dZ" and the zone suffix.
void AppendPointName(std::string& s, size_t number, const TrackRow& row) {
  s += "Point ";
  AppendInt(s, static_cast<long long>(number));
  s += ". ";
  row.AppendDateTime(s);
  s += 'Z';
  s += g_strZoneSuffix;
}

void AppendPointText(std::string& s, const RowTexts& t, const TrackRow& row, bool imperial, bool withSpeed, int speed,
                     int course) {
  s += "<br>Lat.=";
  s += t.lat;
  s += "&deg;</br><br>Long.=";
  s += t.lon;
  s += "&deg;</br><br>Alt.=";
  if (imperial) {
    AppendInt(s, static_cast<long long>(row.alt * kFeetPerMetre));
    s += "ft</br>";
  } else {
    s += t.alt;
    s += "m</br>";
  }
  if (withSpeed) {
    s += "<br>Speed=";
    AppendInt(s, speed);
    s += imperial ? "Mile/h</br><br>Course=" : "Km/h</br><br>Course=";
    AppendInt(s, course);
    s += "&deg;</br>";
  }
}

std::string TotalTimeText(unsigned e) {
  if (e >= 3600) return Format("%uh%um%us", e / 3600, (e % 3600) / 60, e % 60);
  if (e >= 60) return Format("%um%us", e / 60, e % 60);
  return Format("%us", e);
}

class TrackKmzWriter {
 public:
  TrackKmzWriter(const PhotoTrackRequest& r, const std::vector<const PhotoItem*>& photos,
                 const std::vector<const PhotoItem*>& urls)
      : m_r(r), m_photos(photos), m_urls(urls), m_mode(r.track3d ? 1 : 0) {}

  // One track [begin, end) of g_photoTrackRows to workDir + name (".kml", then ".kmz").
  bool Write(size_t begin, size_t end, const std::string& kmlName);

 private:
  void ComputeSpeeds(size_t begin, size_t end);
  void WritePoints(CMapFileWriter& w, size_t begin, size_t end, bool pushOnly);
  void WriteSegments(CMapFileWriter& w, size_t begin, size_t end);
  void WritePosts(CMapFileWriter& w, size_t begin, size_t end);
  void WriteItems(CMapFileWriter& w, std::vector<std::pair<std::string, std::string>>& entries);

  const PhotoTrackRequest& m_r;
  const std::vector<const PhotoItem*>& m_photos;
  const std::vector<const PhotoItem*>& m_urls;
  int m_mode;
  std::vector<int> m_speed, m_course;  // per row of the track
  std::vector<double> m_distance;      // cumulative, km or miles
  // Buffers reused from row to row: a track can hold a hundred thousand rows.
  RowTexts m_texts;
  std::string m_line, m_name, m_description, m_pointText;
};

void TrackKmzWriter::ComputeSpeeds(size_t begin, size_t end) {
  const std::vector<TrackRow>& rows = g_photoTrackRows;
  const size_t n = end - begin;
  m_speed.assign(n, 0);
  m_course.assign(n, 0);
  m_distance.assign(n, 0.0);
  for (size_t i = 1; i < n; ++i) {
    const TrackRow& a = rows[begin + i - 1];
    const TrackRow& b = rows[begin + i];
    const int dt = SecondsBetweenRows(a, b);
    double speed = SpeedKmh(a.lat, a.lon, b.lat, b.lon, static_cast<unsigned>(dt));
    if (m_r.imperial) speed /= kKmPerMile;
    m_speed[i] = std::isfinite(speed) && std::fabs(speed) < 1e9 ? static_cast<int>(speed) : 0;
    m_course[i] = BearingDeg(a.lat, a.lon, b.lat, b.lon);
    double d = DistanceKm(a.lat, a.lon, b.lat, b.lon);
    if (m_r.imperial) d /= kKmPerMile;
    m_distance[i] = m_distance[i - 1] + (std::isfinite(d) ? d : 0.0);
  }
}

void TrackKmzWriter::WritePoints(CMapFileWriter& w, size_t begin, size_t end, bool pushOnly) {
  const std::vector<TrackRow>& rows = g_photoTrackRows;
  const bool imp = m_r.imperial;
  for (size_t i = 0; begin + i < end; ++i) {
    const TrackRow& row = rows[begin + i];
    if (pushOnly && !row.push) continue;
    TextsOfRow(row, m_texts);
    const bool first = i == 0, last = begin + i + 1 == end;
    const int speed = first || (!pushOnly && row.shake) ? 0 : m_speed[i];
    m_name.clear();
    AppendPointName(m_name, i + 1, row);
    m_description.clear();
    const char* style = "#StyleMap_TrackPoint";
    bool visible = true;
    if (pushOnly) {
      m_name += " Speed:";
      AppendInt(m_name, m_speed[i]);
      m_name += imp ? " Mile/h" : " Km/h";
      m_description = "<br>Push To LOG Point:</br>";
      AppendPointText(m_description, m_texts, row, imp, true, m_speed[i], m_course[i]);
      style = "#StyleMap_PushToLogPoint";
    } else {
      if (!first) {
        m_name += " Speed=";
        AppendInt(m_name, speed);
        m_name += imp ? " Mile/h" : " Km/h";
      }
      if (first) {
        m_description = "Track Start Point:\n";
        style = "#StyleMap_StartTrackPoint";
      } else if (last) {
        m_description = "Track End Point:\n";
        style = "#StyleMap_EndTrackPoint";
      } else if (row.push) {
        m_description = "Push To LOG Point:\n";
        style = "#StyleMap_PushToLogPoint";
      } else if (row.shake) {
        m_description = "Shake Power on Point:\n";
        style = "#StyleMap_ConnectTrack";
      }
      AppendPointText(m_description, m_texts, row, imp, !first && !row.shake, speed, first ? 0 : m_course[i]);
      visible = first || last || row.shake;
    }
    m_line.clear();
    AppendCoordinates(m_line, m_texts);
    w.WritePointPlacemark(visible, m_name, m_description, style, m_line, m_mode,
                          kBands[BandOf(pushOnly ? m_speed[i] : speed)].color, "");
  }
}

void TrackKmzWriter::WriteSegments(CMapFileWriter& w, size_t begin, size_t end) {
  const std::vector<TrackRow>& rows = g_photoTrackRows;
  std::string segment;
  int band = 0, number = 1;
  for (size_t i = 0; begin + i < end; ++i) {
    TextsOfRow(rows[begin + i], m_texts);
    m_line.clear();
    AppendCoordinates(m_line, m_texts);
    m_line += '\n';
    segment += m_line;
    if (i > 0) {
      const int rowBand = BandOf(m_speed[i]);
      if (rowBand != band) {
        w.WriteLinePlacemark(m_mode, Format("Segment %d", number++), kBands[band].color, segment);
        band = rowBand;
        segment = m_line;
        continue;
      }
    }
    if (begin + i + 1 == end) w.WriteLinePlacemark(m_mode, Format("Segment %d", number), kBands[band].color, segment);
  }
}

void TrackKmzWriter::WritePosts(CMapFileWriter& w, size_t begin, size_t end) {
  const std::vector<TrackRow>& rows = g_photoTrackRows;
  double mark = 1;
  int post = 1;
  for (size_t i = 1; begin + i < end; ++i) {
    const double c = m_distance[i], previous = m_distance[i - 1];
    while (mark < c) {
      const double f = (mark - previous) / (c - previous);
      const TrackRow& a = rows[begin + i - 1];
      const TrackRow& b = rows[begin + i];
      w.WriteHiddenPointPlacemark(m_mode, Format(m_r.imperial ? "%d Mile" : "%d Km", post),
                                  Format("%.7f,%.7f", (1 - f) * a.lon + f * b.lon, (1 - f) * a.lat + f * b.lat));
      mark += 1;
      ++post;
    }
  }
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
  const std::vector<TrackRow>& rows = g_photoTrackRows;
  const std::string stem = kmlName.substr(0, kmlName.size() - 4);
  PhotoKmz kmz;
  if (!kmz.Open(m_r.workDir + stem + ".kmz", kmlName)) return false;
  CMapFileWriter& w = kmz.Kml();
  ComputeSpeeds(begin, end);
  const bool imp = m_r.imperial;
  const std::string color = Format("%02x%02x%02x%02x", std::clamp(m_r.opacity, 0, 255), std::clamp(m_r.blue, 0, 255),
                                   std::clamp(m_r.green, 0, 255), std::clamp(m_r.red, 0, 255));
  w.WriteKmlHead(stem, true);
  w.BeginTrack(m_mode, m_r.lineWidth >= 1 && m_r.lineWidth <= 10 ? m_r.lineWidth : 5, true, color);
  double journeyKm = 0;
  for (size_t i = begin; i < end; ++i) {
    TextsOfRow(rows[i], m_texts);
    m_line.clear();
    AppendCoordinates(m_line, m_texts);
    w.WriteLine(6, m_line);
    if (i > begin) journeyKm += DistanceKm(rows[i - 1].lat, rows[i - 1].lon, rows[i].lat, rows[i].lon);
  }
  const unsigned elapsed = static_cast<unsigned>(SecondsBetweenRows(rows[begin], rows[end - 1]));
  w.EndTrack(Format(
      "<description><br>Total Track Points: %zu.</br><br>Total time: %s.</br><br>Journey: %.2f%s</br>"
      "</description>",
      end - begin, TotalTimeText(elapsed).c_str(), imp ? journeyKm / kKmPerMile : journeyKm, imp ? "Mile" : "Km"));
  w.BeginFolder("Push_Log_Point");
  WritePoints(w, begin, end, true);
  w.EndFolder();
  w.BeginFolder("Track Point");
  WritePoints(w, begin, end, false);
  w.EndFolder();
  w.BeginFolderEx(imp ? "Speed_Track(Mile/h)" : "Speed_Track(Km/h)", "0", "0");
  WriteSegments(w, begin, end);
  w.EndFolder();
  w.BeginFolderEx("Journey_Posts", "0", "0");
  WritePosts(w, begin, end);
  w.EndFolder();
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
