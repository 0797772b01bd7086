/*
 * Builds the photo-track XML text in memory and writes it out, plus two small helpers for the
 * page's script index and photo count file. The constructor opens the params root. AddPoint then
 * appends one param element per row, carrying the previous row and running sums of seconds and
 * metres. AddTotals turns those sums into the tttj line, AddPhotoLink adds photolink elements, and
 * Finish closes the root before Save writes the text unchanged. Units are fixed in the
 * constructor, and every speed, altitude and distance follows them.
 */
#include "sections/PhotoTrackDataFile.h"

#include <cmath>
#include <utility>

#include "common/Escape.h"
#include "common/Format.h"
#include "common/Geodesy.h"
#include "common/Settings.h"
#include "common/Time.h"
#include "common/Units.h"
#include "platform/OutputFile.h"
#include "sections/TrackSection.h"

namespace {

// A non-finite value, such as a speed or distance that could not be computed, is written as 0 so
// the attribute still holds a number.
void AppendFinite(std::string& out, double value, int decimals) {
  AppendFixed(out, std::isfinite(value) ? value : 0.0, decimals);
}

}  // namespace

PhotoTrackPageDataFile::PhotoTrackPageDataFile(bool imperial) : PhotoTrackPageDataFile(imperial, g_strZoneSuffix) {}

PhotoTrackPageDataFile::PhotoTrackPageDataFile(bool imperial, std::string zoneSuffix)
    : m_imperial(imperial), m_zoneSuffix(std::move(zoneSuffix)) {
  m_text = "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n<params>\n";
}

double PhotoTrackPageDataFile::TotalDistance() const {
  return m_imperial ? m_totalMetres * kFeetPerMetre : m_totalMetres;
}

void PhotoTrackPageDataFile::AddPoint(const TrackRow& row) {
  std::string& t = m_text;
  const bool first = m_points == 0;
  t += "<param lat=\"";
  AppendFinite(t, row.lat, first ? 6 : 7);
  t += "\" lng=\"";
  AppendFinite(t, row.lon, first ? 6 : 7);
  // Later points put two spaces before vv and use seven decimals; the first uses one space and
  // six.
  t += first ? "\" vv=\"" : "\"  vv=\"";
  AppendFieldDateTime(t, row.Calendar());
  t += 'Z';
  t += m_zoneSuffix;
  // Both stay 0 for the first point, so it adds nothing to the totals.
  int seconds = 0;
  double metres = 0;
  if (first) {
    t += m_imperial ? "&lt;br&gt;Speed: 0 mile/hr" : "&lt;br&gt;Speed: 0 km/hr";
  } else {
    seconds = SecondsBetweenRows(m_previous, row);
    const double speed = SpeedKmh(m_previous.lat, m_previous.lon, row.lat, row.lon, static_cast<unsigned>(seconds));
    metres = DistanceKm(m_previous.lat, m_previous.lon, row.lat, row.lon) * 1000.0;
    t += "&lt;br&gt;Speed: ";
    AppendFinite(t, m_imperial ? speed / kKmPerMile : speed, 2);
    t += m_imperial ? " mile/hr" : " km/hr";
  }
  t += "&lt;br&gt;Altitude: ";
  if (m_imperial) {
    AppendFixed(t, row.alt * kFeetPerMetre, 2);
    t += " ft";
  } else {
    // Metric altitude goes through AppendInt as a whole number, while imperial feet get two
    // decimals.
    AppendInt(t, row.alt);
    t += " m";
  }
  t += "&lt;br&gt;ESTime: ";
  AppendInt(t, seconds);
  t += " s&lt;br&gt;ESJounery: ";
  if (first) {
    t += m_imperial ? "0 ft" : "0 m";
  } else {
    AppendFinite(t, m_imperial ? metres * kFeetPerMetre : metres, 2);
    t += m_imperial ? " ft" : " m";
  }
  t += "&lt;br&gt;PtTime: ";
  // PtTime is the row's local calendar time as MakeLocalTimeValue gives it, with no zone suffix,
  // unlike vv.
  AppendInt(t, MakeLocalTimeValue(row.FullYear(), row.month, row.day, row.hour, row.minute, row.second));
  t += " \"/>\n";
  m_totalSeconds += seconds;
  // A non-finite step is skipped so one bad distance cannot turn the whole sum into NaN; seconds
  // are always added.
  if (std::isfinite(metres)) m_totalMetres += metres;
  m_previous = row;
  ++m_points;
}

void PhotoTrackPageDataFile::AddTotals() {
  if (m_points == 0) return;
  m_text += "<tttj ESTime=\"";
  AppendInt(m_text, m_totalSeconds);
  m_text += "\" ESJourney=\"";
  // The metre sum is converted only here, so rounding happens once: imperial 100 m plus 200 m
  // gives 300 m, about 984.25 ft.
  AppendFinite(m_text, TotalDistance(), 2);
  m_text += "\"/>\n";
}

void PhotoTrackPageDataFile::AddPhotoLink(const PhotoLinkValues& v) {
  std::string& t = m_text;
  const bool photo = v.kind == PhotoItemKind::Photo;
  t += "<photolink  lat=\"";
  t += DataFileAttributeText(v.lat, false);
  t += "\" lng=\"";
  t += DataFileAttributeText(v.lng, false);
  t += "\"\n";
  t += photo                                 ? "lable=\"Photo\"\n"
       : v.kind == PhotoItemKind::UrlPicture ? "lable=\"URL-Photo\"\n"
                                             : "lable=\"URL-Video\"\n";
  t += "imgw=\"";
  AppendInt(t, v.imgw);
  t += "\"\nimgh=\"";
  AppendInt(t, v.imgh);
  t += photo ? "\"\nURL=\"0\"\nPhTime=\"" : "\"\nURL=\"1\"\nPhTime=\"";
  // URL items write 0 whatever phTime holds.
  AppendInt(t, photo ? v.phTime : 0);
  t += "\"\ndes='";
  t += DataFileAttributeText(v.des, true);
  t += "'\nimg=\"";
  t += DataFileAttributeText(v.img, false);
  t += "\"\nhtml='";
  t += DataFileAttributeText(v.html, false);
  t += "'\n";
  // A video's address is in html, so its imglinker is written empty in single quotes.
  if (v.kind == PhotoItemKind::UrlVideo) {
    t += "imglinker=''\n/>\n";
  } else {
    t += "imglinker=\"";
    t += DataFileAttributeText(v.imglinker, false);
    t += "\"\n/>\n";
  }
}

void PhotoTrackPageDataFile::Finish() {
  m_text += "</params>\n";
}

bool PhotoTrackPageDataFile::Save(const std::string& path) const {
  OutputFile file;
  if (!file.Open(path, OutputFile::Binary)) return false;
  file.WriteBytes(m_text.data(), m_text.size());
  return file.Close();  // a failed write leaves the earlier file as it was
}

// For example, {5, 9} gives "var nowPushTrack=[5,9];\n", and an empty list gives "var
// nowPushTrack=[];\n".
std::string PushIndexScript(const std::vector<long>& pointNumbers) {
  std::string out = "var nowPushTrack=[";
  for (size_t i = 0; i < pointNumbers.size(); ++i) {
    if (i > 0) out += ',';
    AppendInt(out, pointNumbers[i]);
  }
  out += "];\n";
  return out;
}

// For example, 12 photos write the two characters "12" in text mode.
bool WritePhotoTrackCountFile(const std::string& path, size_t photos) {
  OutputFile file;
  if (!file.Open(path, OutputFile::Text)) return false;
  std::string digits;
  AppendInt(digits, static_cast<long long>(photos));
  file.Write(digits);
  return file.Close();
}
