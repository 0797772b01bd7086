// Google Earth output: one KMZ per track section, each holding one KML document with the track
// line and its summary, push points, every track point, speed-coloured segments and distance posts
// (mapwriter/TrackKml.h). The KML streams into its archive entry; no KML file is written.
#pragma once

#include <string>

#include "convert/ConvertRequest.h"
#include "convert/ConvertTypes.h"
#include "convert/TrackRows.h"
#include "mapwriter/TrackKml.h"

// Writes the rows (local times); the request's threeD 1 lifts every geometry relative to the ground.
// CONV_OK, CONV_ERR_OPEN_TARGET (an archive step that fails; nothing of that section is left) or
// CONV_ERR_LOG_DATA (a section's first row holds an impossible date or time, or there are no
// rows). Earlier sections' KMZ files stay.
ConvertResult WriteGoogleEarthKmz(const ConvertRequest& request, TrackRowSet& rows);

// The rows [rows, rows + count) of one track as the track KML writer reads them.
class TrackRowsKml final : public TrackKmlRows {
 public:
  TrackRowsKml(const TrackRow* rows, size_t count) : m_rows(rows), m_count(count) {}
  size_t Count() const override { return m_count; }
  TrackKmlPoint Point(size_t i) const override {
    const TrackRow& r = m_rows[i];
    return {r.lat, r.lon, r.alt, r.push, r.shake};
  }
  void AppendDateTime(size_t i, std::string& out) const override { m_rows[i].AppendDateTime(out); }
  int SecondsBetween(size_t a, size_t b) const override { return SecondsBetweenRows(m_rows[a], m_rows[b]); }

 private:
  const TrackRow* m_rows;
  size_t m_count;
};
