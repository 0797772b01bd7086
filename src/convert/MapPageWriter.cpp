#include "convert/MapPageWriter.h"

#include <cstdint>
#include <vector>

#include "common/Format.h"
#include "common/Geodesy.h"
#include "common/OutputFile.h"
#include "common/Settings.h"
#include "common/Time.h"
#include "convert/ConvertCommon.h"
#include "convert/TrackRows.h"
#include "mapwriter/MapFileWriter.h"
#include "platform/ZipWriter.h"

std::string g_strLastPageDir;

namespace {
[[maybe_unused]] const bool kResetRegistered = RegisterGlobalsReset([] { g_strLastPageDir.clear(); });

constexpr int kMaxTrackRows = 10000;
constexpr int kLongGapSeconds = 31536000;  // 365 days
constexpr size_t kFlushBytes = 1 << 16;

int SecondsApart(const TrackRow& a, const TrackRow& b) { return SecondsBetweenRows(a, b); }

// How a row stands in the track split that every list of the page follows.
enum class RowKind {
  FirstOfTrack,  // row 0, a new-track flag, or the previous track is full
  GapStart,      // shake-on row more than 365 days after the previous row: a new track
  ShakeOn,       // shake-on row within 365 days: continues the track after a power-saving stop
  Continuing,
};

class TrackSplit {
 public:
  // Classifies row i; call for i = 0, 1, 2, ... in order. gap receives the seconds from the
  // previous row (0 for row 0).
  RowKind Next(const std::vector<TrackRow>& rows, size_t i, int& gap) {
    gap = i == 0 ? 0 : SecondsApart(rows[i - 1], rows[i]);
    RowKind kind = RowKind::Continuing;
    if (i == 0 || rows[i].newTrack)
      kind = RowKind::FirstOfTrack;
    else if (rows[i].shake && gap > kLongGapSeconds)
      kind = RowKind::GapStart;
    else if (m_position >= kMaxTrackRows)
      kind = RowKind::FirstOfTrack;
    else if (rows[i].shake)
      kind = RowKind::ShakeOn;
    if (StartsTrack(kind)) {
      m_position = 1;
      ++m_track;
    } else {
      ++m_position;
    }
    return kind;
  }
  static bool StartsTrack(RowKind kind) { return kind == RowKind::FirstOfTrack || kind == RowKind::GapStart; }
  int Position() const { return m_position; }  // 1-based position of the last row in its track
  int Track() const { return m_track; }        // number of the last row's track

 private:
  int m_position = 0;
  int m_track = -1;
};

void AppendTwo(std::string& out, int v) {
  AppendInt(out, v, 2);
}

// "20YY-MM-DDTHH:MM:SSZ+08:00"
void AppendTimeText(std::string& out, const TrackRow& r) {
  out += "20";
  AppendTwo(out, r.year);
  out += '-';
  AppendTwo(out, r.month);
  out += '-';
  AppendTwo(out, r.day);
  out += 'T';
  AppendTwo(out, r.hour);
  out += ':';
  AppendTwo(out, r.minute);
  out += ':';
  AppendTwo(out, r.second);
  out += 'Z';
  out += g_strZoneSuffix;
}

// "2013_03_25 10:20:30"
std::string TrackName(const TrackRow& r) {
  std::string s = "20";
  AppendTwo(s, r.year);
  s += '_';
  AppendTwo(s, r.month);
  s += '_';
  AppendTwo(s, r.day);
  s += ' ';
  AppendTwo(s, r.hour);
  s += ':';
  AppendTwo(s, r.minute);
  s += ':';
  AppendTwo(s, r.second);
  return s;
}

void AppendAltitude(std::string& out, const TrackRow& r, bool imperial) {
  if (imperial) {
    AppendFixed(out, r.alt * kFeetPerMetre, 2);
    out += " ft";
  } else {
    AppendInt(out, r.alt);
    out += " m";
  }
}

void AppendZeroText(std::string& out, const TrackRow& r, bool imperial) {
  out += imperial ? "&lt;br&gt;Speed: 0 mile/hr&lt;br&gt;Altitude: " : "&lt;br&gt;Speed: 0 km/hr&lt;br&gt;Altitude: ";
  AppendAltitude(out, r, imperial);
  out += "&lt;br&gt;Course: 0 deg.&lt;br&gt;";
}

// One param line of a data file, with its line end.
void AppendParamLine(std::string& out, const std::vector<TrackRow>& rows, size_t i, RowKind kind, int gap,
                     bool imperial) {
  const TrackRow& r = rows[i];
  out += "\t\t<param lat=\"";
  AppendFixed(out, r.lat, 7);
  out += "\" lng=\"";
  AppendFixed(out, r.lon, 7);
  out += "\" vv=\"";
  AppendTimeText(out, r);
  if (kind == RowKind::FirstOfTrack) {
    AppendZeroText(out, r, imperial);
  } else if (kind == RowKind::Continuing) {
    const TrackRow& p = rows[i - 1];
    double speed = SpeedKmh(p.lat, p.lon, r.lat, r.lon, static_cast<unsigned>(gap));
    if (imperial) speed /= kKmPerMile;
    out += "&lt;br&gt;Speed: ";
    AppendFixed(out, speed, 2);
    out += imperial ? " mile/hr&lt;br&gt;Altitude: " : " km/hr&lt;br&gt;Altitude: ";
    AppendAltitude(out, r, imperial);
    out += "&lt;br&gt;Course: ";
    AppendInt(out, BearingDeg(p.lat, p.lon, r.lat, r.lon));
    out += " deg.&lt;br&gt;";
  } else {  // a stop: shake-on row, or a new track after a long gap
    const TrackRow& p = rows[i - 1];
    AppendZeroText(out, r, imperial);
    AppendFormat(out, "Arrived on:&lt;br&gt;%04d-%02d-%02dT%02d:%02d:%02dZ%s&lt;br&gt;", p.FullYear(), p.month, p.day,
                 p.hour, p.minute, p.second, g_strZoneSuffix.c_str());
    AppendFormat(out, "Stopped for:&lt;br&gt;%d days %d hr %d min %d sec.&lt;br&gt;", gap / 86400, (gap / 3600) % 24,
                 (gap % 3600) / 60, gap % 60);
  }
  out += "\"/>\n";
}

void AppendPushLine(std::string& out, const TrackRow& r, bool imperial) {
  out += "\t\t<param lat=\"";
  AppendFixed(out, r.lat, 7);
  out += "\" lng=\"";
  AppendFixed(out, r.lon, 7);
  out += "\" vv=\"";
  AppendTimeText(out, r);
  AppendZeroText(out, r, imperial);
  out += "\"/>\n";
}

class MapPageWriter {
 public:
  explicit MapPageWriter(bool googleMaps)
      : m_gm(googleMaps), m_imperial(g_bImperial), m_rows(g_trackRows), m_push(g_pushRows) {}
  ConvertResult Write();

 private:
  std::string DataName(int track) const {
    std::string s = m_gm ? "GTK_" : "VTK_";
    s += m_stamp;
    s += '_';
    AppendInt(s, track);
    return s + ".xml";
  }
  std::string PushName() const { return (m_gm ? "GPH_" : "VPH_") + m_stamp + ".xml"; }
  void WriteCases();
  bool WriteDataFiles();
  bool WritePushFile();
  void WriteBounds();
  void WriteArrays(const char* name, bool listPush);
  void WriteOptions();
  void WriteDataCopies();
  // Ends the page entry and adds the data files after it.
  bool Pack(ZipWriter& zip);

  // Walks every row's data line; begin(track) at each track start, line(text) per row.
  template <typename Begin, typename Line>
  bool ForEachDataLine(Begin begin, Line line);

  const bool m_gm;
  const bool m_imperial;
  const std::vector<TrackRow>& m_rows;
  const std::vector<TrackRow>& m_push;
  std::string m_stamp;
  int m_tracks = 0;
  CMapFileWriter m_page;
  std::string m_buffer;
  // Hands the buffer to `out` once it is large (always with `all`), so no document is held whole.
  void Spill(OutputFile& out, bool all) {
    if (!all && m_buffer.size() < kFlushBytes) return;
    out.Write(m_buffer);
    m_buffer.clear();
  }
};

void MapPageWriter::WriteCases() {
  TrackSplit split;
  uint64_t seconds = 0;
  double distance = 0;
  size_t first = 0;
  int gap = 0;
  std::string line;
  auto flush = [&](int track, size_t count) {
    int h = 0, m = 0, s = 0;
    SecondsToHms(seconds > UINT32_MAX ? UINT32_MAX : static_cast<unsigned>(seconds), h, m, s);
    line.clear();
    AppendFormat(line,
                 m_gm ? "case \"%d\":nowxml=\"GTK_%s_%d.xml\";cname=\"%s\";cpoint=\"%zu\";ctime=\"%dh:%dm:%ds\";"
                        "cdis=\"%.2f%s\";nowBounds=Bounds%d;"
                      : "case \"%d\":nowxml=\"VTK_%s_%d.xml\";cname=\"%s\";cpoint=\"%zu\";ctime=\"%dh:%dm:%ds\";"
                        "cdis=\"%.2f%s\";nowid ='%d';",
                 track, m_stamp.c_str(), track, TrackName(m_rows[first]).c_str(), count, h, m, s, distance,
                 m_imperial ? "mile" : "km", track);
    AppendFormat(line, "nowConnectTrack=ConnectTrack%d;nowPushTrack=PushTrack%d;allPushFlag = 0;break;", track, track);
    m_page.WriteTrackPageCase(line);
  };
  for (size_t i = 0; i < m_rows.size(); ++i) {
    const RowKind kind = split.Next(m_rows, i, gap);
    if (TrackSplit::StartsTrack(kind)) {
      if (i > 0) flush(split.Track() - 1, i - first);
      first = i;
      seconds = 0;
      distance = 0;
      continue;
    }
    const TrackRow& p = m_rows[i - 1];
    const TrackRow& r = m_rows[i];
    seconds += static_cast<unsigned>(gap);
    double step = DistanceKm(p.lat, p.lon, r.lat, r.lon);
    if (m_imperial) step /= kKmPerMile;
    distance += step;
  }
  flush(split.Track(), m_rows.size() - first);
  m_tracks = split.Track() + 1;
  if (!m_push.empty()) {
    line.clear();
    AppendFormat(line,
                 m_gm ? "case \"%d\":nowxml=\"GPH_%s.xml\";cname=\"All Push LOG Points\";cpoint=\"%zu\";ctime=\"\";"
                        "cdis=\"\";nowBounds=Bounds%d;nowConnectTrack=null;nowPushTrack=null;allPushFlag = 1;break;"
                      : "case \"%d\":nowxml=\"VPH_%s.xml\";cname=\"All Push LOG Points\";cpoint=\"%zu\";ctime=\"\";"
                        "cdis=\"\";nowid ='%d';nowConnectTrack=null;nowPushTrack=null;allPushFlag = 1;break;",
                 m_tracks, m_stamp.c_str(), m_push.size(), m_tracks);
    m_page.WriteTrackPageCase(line);
  }
}

template <typename Begin, typename Line>
bool MapPageWriter::ForEachDataLine(Begin begin, Line line) {
  TrackSplit split;
  int gap = 0;
  for (size_t i = 0; i < m_rows.size(); ++i) {
    const RowKind kind = split.Next(m_rows, i, gap);
    if (TrackSplit::StartsTrack(kind) && !begin(split.Track())) return false;
    AppendParamLine(m_buffer, m_rows, i, kind, gap, m_imperial);
    line();
  }
  return true;
}

bool MapPageWriter::WriteDataFiles() {
  OutputFile out;
  auto finish = [&] {
    out.Write(m_buffer);
    out.Write("</params>\n");
    m_buffer.clear();
    return out.Close();
  };
  const bool ok = ForEachDataLine(
      [&](int track) {
        if (out.IsOpen() && !finish()) return false;
        if (!out.Open(g_strOutputDir + DataName(track), OutputFile::Text)) return false;
        out.Write("<params>\n");
        return true;
      },
      [&] {
        Spill(out, false);
      });
  if (!ok) return false;
  return finish();
}

bool MapPageWriter::WritePushFile() {
  if (m_push.empty()) return true;
  OutputFile out;
  if (!out.Open(g_strOutputDir + PushName(), OutputFile::Text)) return false;
  out.Write("<params>\n");
  m_buffer.clear();
  for (const TrackRow& r : m_push) {
    AppendPushLine(m_buffer, r, m_imperial);
    Spill(out, false);
  }
  Spill(out, true);
  out.Write("</params>\n");
  return out.Close();
}

void MapPageWriter::WriteBounds() {
  TrackBoundingBox box;
  std::string ne, sw;
  // South-west then north-east: across 180 degrees the west edge is the larger longitude.
  auto write = [&](int index) {
    ne.clear();
    sw.clear();
    AppendFormat(ne, "%f,%f", box.North(), box.East());
    AppendFormat(sw, "%f,%f", box.South(), box.West());
    m_page.WriteTrackPageBounds(index, ne, sw);
  };
  // The bounds are the only statements outside functions that use the map API.
  m_page.WriteLine(2, "if (MapReady) {");
  TrackSplit split;
  int gap = 0;
  for (size_t i = 0; i < m_rows.size(); ++i) {
    const RowKind kind = split.Next(m_rows, i, gap);
    if (TrackSplit::StartsTrack(kind)) {
      if (i > 0) write(split.Track() - 1);
      box = TrackBoundingBox();
    }
    box.Add(m_rows[i].lat, m_rows[i].lon);
  }
  write(split.Track());
  if (!m_push.empty()) {
    box = TrackBoundingBox();
    for (const TrackRow& r : m_push) box.Add(r.lat, r.lon);
    write(m_tracks);
  }
  m_page.WriteLine(2, "}");
}

void MapPageWriter::WriteArrays(const char* name, bool listPush) {
  TrackSplit split;
  int gap = 0;
  bool any = false;
  std::string line;
  for (size_t i = 0; i < m_rows.size(); ++i) {
    const RowKind kind = split.Next(m_rows, i, gap);
    if (TrackSplit::StartsTrack(kind)) {
      if (i > 0) m_page.WriteLine(2, "];");
      line = "var ";
      line += name;
      AppendInt(line, split.Track());
      line += "=[";
      m_page.WriteLine(2, line);
      any = false;
      continue;
    }
    const bool listed = listPush ? m_rows[i].push : kind == RowKind::ShakeOn;
    if (!listed) continue;
    line.clear();
    if (any) line += ',';
    AppendInt(line, split.Position());
    m_page.WriteLine(2, line);
    any = true;
  }
  m_page.WriteLine(2, "];");
}

void MapPageWriter::WriteOptions() {
  TrackSplit split;
  int gap = 0;
  for (size_t i = 0; i < m_rows.size(); ++i)
    if (TrackSplit::StartsTrack(split.Next(m_rows, i, gap)))
      m_page.WriteTrackPageOption(split.Track(), TrackName(m_rows[i]));
  if (!m_push.empty()) m_page.WriteTrackPageOption(m_tracks, "All Push LOG points");
}

void MapPageWriter::WriteDataCopies() {
  OutputFile* out = m_page.File();
  if (!out) return;
  ForEachDataLine(
      [&](int track) {
        if (track > 0) {
          out->Write(m_buffer);
          m_buffer.clear();
          out->Write("</params>\n");
          m_page.WriteTrackPageDataCopyTail();
        }
        m_page.WriteTrackPageDataCopyHead(DataName(track));
        out->Write("<params>\n");
        return true;
      },
      [&] {
        Spill(*out, false);
      });
  out->Write(m_buffer);
  m_buffer.clear();
  out->Write("</params>\n");
  m_page.WriteTrackPageDataCopyTail();
  if (m_push.empty()) return;
  m_page.WriteTrackPageDataCopyHead(PushName());
  out->Write("<params>\n");
  for (const TrackRow& r : m_push) {
    AppendPushLine(m_buffer, r, m_imperial);
    Spill(*out, false);
  }
  Spill(*out, true);
  out->Write("</params>\n");
  m_page.WriteTrackPageDataCopyTail();
}

bool MapPageWriter::Pack(ZipWriter& zip) {
  if (!zip.EndEntry()) return false;
  for (int t = 0; t < m_tracks; ++t) zip.AddFile(g_strOutputDir + DataName(t), DataName(t));
  if (!m_push.empty()) zip.AddFile(g_strOutputDir + PushName(), PushName());
  return zip.Close();
}

ConvertResult MapPageWriter::Write() {
  if (m_rows.empty()) return CONV_ERR_LOG_DATA;
  const TrackRow& first = m_rows[0];
  m_stamp = first.Stamp();
  const std::string pageName = (m_gm ? "GM_" : "VE_") + m_stamp + (m_gm ? ".html" : ".htm");
  const std::string pagePath = g_strOutputDir + pageName;
  g_strLastPageDir = pagePath.substr(0, pagePath.rfind('/') + 1);
  // The page is the archive's first entry and is compressed while it is written; the pages
  // work without the archive, but a failed archive step is still a failed conversion.
  ZipWriter zip;
  const bool zipped = zip.Create(pagePath.substr(0, pagePath.rfind('.')) + ".zip") && zip.BeginEntry(pageName);
  if (!zipped) zip.Abort();
  // Every early return drops the archive (a closed one stays) and the page's tee into it.
  struct DropArchive {
    ZipWriter& zip;
    CMapFileWriter& page;
    ~DropArchive() {
      if (OutputFile* f = page.File()) f->SetTee(nullptr);
      zip.Abort();
    }
  } drop{zip, m_page};
  if (!m_page.Open(pagePath)) return CONV_ERR_OPEN_TARGET;
  if (zipped) m_page.File()->SetTee([&zip](const char* data, size_t size) { zip.WriteEntry(data, size); });

  std::string centre;
  AppendFixed(centre, first.lat, 7);
  centre += ',';
  AppendFixed(centre, first.lon, 7);
  m_page.WriteTrackPageHead(m_gm, centre, !m_push.empty());
  WriteCases();
  m_page.WriteTrackPageLoader(m_gm);
  if (!WriteDataFiles() || !WritePushFile()) return CONV_ERR_OPEN_TARGET;
  if (m_gm) WriteBounds();
  WriteArrays("ConnectTrack", false);
  WriteArrays("PushTrack", true);
  m_page.WriteLine(1, " //]]>");
  m_page.WriteTrackPageBodyHead(static_cast<unsigned>(m_tracks), g_strDeviceName, static_cast<unsigned>(m_rows.size()),
                                m_gm);
  WriteOptions();
  m_page.WriteTrackPageTail(m_gm);
  WriteDataCopies();
  m_page.WriteTrackPageEnd();
  if (!m_page.Close()) return CONV_ERR_OPEN_TARGET;
  return zipped && Pack(zip) ? CONV_OK : CONV_ERR_OPEN_TARGET;
}
}  // namespace

ConvertResult WriteMapPage(const std::string&, bool googleMaps) {
  TrackRowsRelease release;
  MapPageWriter writer(googleMaps);
  return writer.Write();
}
