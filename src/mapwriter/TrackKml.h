// The KML document of one track, as both Google Earth packages write it (the track KMZ and the
// photo-track KMZ): the track line with its summary, the push points, every point with its style
// and label, the line cut into speed-coloured segments, and the distance posts. Speeds, courses
// and distances come from the rows here, once per row. mapwriter knows no track rows: the caller
// hands its own rows in through TrackKmlRows.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

class CMapFileWriter;

struct TrackKmlPoint {
  double lat = 0, lon = 0;  // degrees
  int alt = 0;              // metres
  bool push = false;        // a push-to-log point
  bool shake = false;       // power came back on here: no motion from the row before
};

// The rows of one track, in order; at least one.
class TrackKmlRows {
 public:
  virtual size_t Count() const = 0;
  virtual TrackKmlPoint Point(size_t i) const = 0;
  // Row i's date and time as its file shows it, "YYYY-MM-DDTHH:MM:SS".
  virtual void AppendDateTime(size_t i, std::string& out) const = 0;
  // Calendar seconds between rows a and b, never negative.
  virtual int SecondsBetween(size_t a, size_t b) const = 0;

 protected:
  ~TrackKmlRows() = default;
};

struct TrackKmlStyle {
  int altitudeMode = 0;   // 1 lifts every line and point relative to the ground
  bool imperial = false;  // miles, Mile/h and feet
  int lineWidth = 5;
  std::string_view lineColor;  // of the track line, aabbggrr; "" gives the default
  // The two packages have always differed in these; each keeps its own.
  char pushSpeedMark = '=';  // push point names end " Speed=12 Km/h", or with ':'
  // Posts between two rows take the longitude the short way round, or the straight blend of the
  // two longitudes (which may differ in the last digit); a step across the 180 degree meridian
  // goes the short way in both.
  bool postsShortWay = true;
  std::string zoneSuffix;  // "+08:00", the zone of the rows' times; point names end in it
};

// Keeps its buffers from track to track, so a million-point track costs a handful of
// allocations, not one per point.
class TrackKmlWriter {
 public:
  // Writes the document named documentName into the open writer up to its tail: the caller may add
  // folders of its own, then ends it with WriteKmlTail. Point names end in the style's zone suffix.
  void Write(CMapFileWriter& out, std::string_view documentName, const TrackKmlRows& rows, const TrackKmlStyle& style);

 private:
  std::string_view Coordinates(size_t i) const {
    return std::string_view(m_coords).substr(m_coordAt[i], m_coordAt[i + 1] - m_coordAt[i]);
  }
  void AppendPosition(size_t i, bool withMotion);
  void AppendPointName(size_t i, bool withSpeed, char speedMark, int speed);
  void WriteLineAndSummary(std::string_view documentName);
  void WritePushPoints();
  void WriteTrackPoints();
  void WriteSpeedSegments();
  void WriteDistancePosts();
  double PostLongitude(double lon1, double lon2, double f) const;

  CMapFileWriter* m_out = nullptr;
  const TrackKmlRows* m_rows = nullptr;
  TrackKmlStyle m_style;
  size_t m_count = 0;
  std::string m_coords;           // "lon,lat,alt" texts of the track's rows, back to back
  std::vector<size_t> m_coordAt;  // start of row i's text in m_coords (count + 1 entries)
  std::vector<int> m_speed;       // whole speed units from the previous row (0 for the first)
  std::vector<int> m_course;
  std::vector<double> m_km;  // distance from the previous row (0 for the first)
  std::string m_name, m_desc, m_pos, m_segment;
};
