/*
 * Writes one KMZ per track section. ForEachTrack passes each section's rows to a single
 * KmzSectionWriter, which claims a KML name, opens the package and streams the KML into it. Name
 * claims and KML buffers persist from section to section. The first failing section stops the
 * loop, and its result is returned.
 */
#include "convert/KmzWriter.h"

#include <vector>

#include "convert/ConvertCommon.h"
#include "convert/TrackRows.h"
#include "mapwriter/KmzPackage.h"

namespace {

// A range check only: day 31 passes for any month.
bool IsRealDateTime(const TrackRow& r) {
  return r.month >= 1 && r.month <= 12 && r.day >= 1 && r.day <= 31 && r.hour >= 0 && r.hour <= 23 && r.minute >= 0 &&
         r.minute <= 59 && r.second >= 0 && r.second <= 59;
}

// Writes the sections of one conversion; the document writer keeps its buffers from section to
// section.
class KmzSectionWriter {
 public:
  explicit KmzSectionWriter(const ConvertRequest& q) : m_q(q) {
    m_style.altitudeMode = q.threeD ? 1 : 0;
    m_style.imperial = q.imperial;
    m_style.zoneSuffix = q.zoneSuffix;
  }
  ConvertResult Write(const TrackRow* rows, size_t count);

 private:
  const ConvertRequest& m_q;
  TrackKmlStyle m_style;
  TrackKmlWriter m_kml;
  OutputNameClaims m_names;
};

ConvertResult KmzSectionWriter::Write(const TrackRow* rows, size_t count) {
  // Checked before any file is opened, so a bad section leaves nothing.
  if (!IsRealDateTime(rows[0])) return CONV_ERR_LOG_DATA;
  const std::string kmlName = m_names.Claim("GE_" + rows[0].Stamp() + ".kml");
  // Drops ".kml": "GE_x.kml" gives stem "GE_x" and archive "GE_x.kmz".
  const std::string stem = kmlName.substr(0, kmlName.size() - 4);
  KmzPackage kmz;
  kmz.Kml().SetAddresses(m_q.addresses);
  if (!kmz.Open(m_q.outputDir + stem + ".kmz", kmlName, OutputFile::Text)) return CONV_ERR_OPEN_TARGET;
  m_kml.Write(kmz.Kml(), stem, TrackRowsKml(rows, count), m_style);
  return kmz.Finish() ? CONV_OK : CONV_ERR_OPEN_TARGET;
}
}  // namespace

ConvertResult WriteGoogleEarthKmz(const ConvertRequest& q, TrackRowSet& set) {
  const TrackRowSetRelease release{set};
  const std::vector<TrackRow>& rows = set.rows;
  if (rows.empty()) return CONV_ERR_LOG_DATA;
  KmzSectionWriter writer(q);
  ConvertResult result = CONV_OK;
  // Returning false stops the iteration at that section.
  ForEachTrack(rows, [&](const TrackRow* track, size_t count) {
    result = writer.Write(track, count);
    return result == CONV_OK;
  });
  return result;
}
