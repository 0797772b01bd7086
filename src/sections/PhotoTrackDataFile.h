// The XML data file of the photo-track map pages (photo-track page, photos-only page, report map
// page): track points with their information texts, the track totals, and the photos and links.
// The text is built whole in memory first, because the file's script twin (mapwriter/DataTwin.h)
// is written from it too; Save writes it in one go (LF line ends, UTF-8, no byte-order mark).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "convert/TrackRows.h"
#include "sections/PhotoItemKind.h"

// Values of one photolink element; texts are plain and escaped by AddPhotoLink
// (DataFileAttributeText of common/Escape.h).
struct PhotoLinkValues {
  std::string lat, lng;  // position texts as the lists show them
  PhotoItemKind kind = PhotoItemKind::Photo;
  int imgw = 0, imgh = 0;
  int32_t phTime = 0;  // photos only; URL items always write 0
  std::string des;     // text description with line feeds
  std::string img;     // picture address (a photo's copy beside the page, a URL picture)
  std::string html;    // video items: the address
  std::string imglinker;
};

class PhotoTrackPageDataFile {
 public:
  // Units are fixed for the whole file: imperial writes feet and mile/hr.
  // Its times are followed by zoneSuffix ("+08:00"); without one, by the zone in force now
  // (g_strZoneSuffix, read here: for the user-interface thread).
  explicit PhotoTrackPageDataFile(bool imperial);
  PhotoTrackPageDataFile(bool imperial, std::string zoneSuffix);
  // Room for this many points (about 190 bytes each), so a long track grows the text once.
  void Reserve(size_t points) { m_text.reserve(m_text.size() + points * 190); }

  // One param element for a row holding local time (year - 2000). The first point gets the
  // six-decimal form and zero speed, seconds and distance; later ones are measured from the
  // point before (calendar seconds).
  void AddPoint(const TrackRow& row);
  // The tttj line; nothing when no point was added.
  void AddTotals();
  void AddPhotoLink(const PhotoLinkValues& link);
  // The root end; the text is then complete.
  void Finish();

  const std::string& Text() const { return m_text; }
  size_t PointCount() const { return m_points; }
  int64_t TotalSeconds() const { return m_totalSeconds; }
  double TotalDistance() const;  // metres, or feet when imperial
  // Writes the text as the whole file (binary). False when it cannot be written completely;
  // the file under the name is then as it was before (an earlier one kept, none made).
  bool Save(const std::string& path) const;

 private:
  bool m_imperial;
  std::string m_zoneSuffix;
  std::string m_text;
  size_t m_points = 0;
  TrackRow m_previous;
  int64_t m_totalSeconds = 0;
  double m_totalMetres = 0;
};

// "var nowPushTrack=[5,9];\n" of 1-based point numbers.
std::string PushIndexScript(const std::vector<long>& pointNumbers);

// The photo count file beside a photo-track page: the number as decimal digits, no line end.
bool WritePhotoTrackCountFile(const std::string& path, size_t photos);
