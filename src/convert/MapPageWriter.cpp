#include "convert/MapPageWriter.h"

#include <cstdint>
#include <vector>

#include "common/Format.h"
#include "common/Geodesy.h"
#include "common/Time.h"
#include "common/Units.h"
#include "convert/ConvertCommon.h"
#include "convert/TrackRows.h"
#include "mapwriter/DataTwin.h"
#include "mapwriter/MapFileWriter.h"
#include "mapwriter/TrackPageFiles.h"
#include "platform/OutputFile.h"
#include "platform/StagedFiles.h"
#include "platform/ZipWriter.h"

namespace {
constexpr int kMaxTrackRows = 10000;
constexpr int kLongGapSeconds = 31536000;  // 365 days
constexpr size_t kFlushBytes = 1 << 20;    // the output file takes pieces this large without a copy

int SecondsApart(const TrackRow& a, const TrackRow& b) {
  return SecondsBetweenRows(a, b);
}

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
    return Classify(rows[i], i, gap);
  }
  // The same for a pass that needs no gap: it is worked out only for the rows it decides.
  RowKind Next(const std::vector<TrackRow>& rows, size_t i) {
    const bool decides = i > 0 && !rows[i].newTrack && rows[i].shake;
    return Classify(rows[i], i, decides ? SecondsApart(rows[i - 1], rows[i]) : 0);
  }
  static bool StartsTrack(RowKind kind) { return kind == RowKind::FirstOfTrack || kind == RowKind::GapStart; }
  int Position() const { return m_position; }  // 1-based position of the last row in its track
  int Track() const { return m_track; }        // number of the last row's track

 private:
  RowKind Classify(const TrackRow& row, size_t i, int gap) {
    RowKind kind = RowKind::Continuing;
    if (i == 0 || row.newTrack)
      kind = RowKind::FirstOfTrack;
    else if (row.shake && gap > kLongGapSeconds)
      kind = RowKind::GapStart;
    else if (m_position >= kMaxTrackRows)
      kind = RowKind::FirstOfTrack;
    else if (row.shake)
      kind = RowKind::ShakeOn;
    if (StartsTrack(kind)) {
      m_position = 1;
      ++m_track;
    } else {
      ++m_position;
    }
    return kind;
  }

  int m_position = 0;
  int m_track = -1;
};

// "20YY-MM-DDTHH:MM:SSZ", to which the zone suffix belongs ("+08:00").
char* PutTimeText(char* p, const TrackRow& r) {
  p = PutFieldDateTime(p, r.Calendar());
  *p++ = 'Z';
  return p;
}

// "2013_03_25 10:20:30"
std::string TrackName(const TrackRow& r) {
  std::string s;
  AppendFieldDateTime(s, r.Calendar(), '_', ' ');
  return s;
}

char* PutAltitude(char* p, const TrackRow& r, bool imperial) {
  if (imperial) {
    p = PutFixed(p, r.alt * kFeetPerMetre, 2);
    return PutText(p, " ft");
  }
  p = PutInt(p, r.alt);
  return PutText(p, " m");
}

char* PutZeroText(char* p, const TrackRow& r, bool imperial) {
  p = imperial ? PutText(p, "&lt;br&gt;Speed: 0 mile/hr&lt;br&gt;Altitude: ")
               : PutText(p, "&lt;br&gt;Speed: 0 km/hr&lt;br&gt;Altitude: ");
  p = PutAltitude(p, r, imperial);
  return PutText(p, "&lt;br&gt;Course: 0 deg.&lt;br&gt;");
}

// Room for either half of a line: two fixed numbers and seven integers at most.
constexpr size_t kLineRoom = 1024;

// The start of a param line up to and with its zone suffix.
void AppendParamHead(std::string& out, const TrackRow& r, std::string_view zone) {
  char buf[kLineRoom];
  char* p = PutText(buf, "\t\t<param lat=\"");
  p = PutFixed(p, r.lat, 7);
  p = PutText(p, "\" lng=\"");
  p = PutFixed(p, r.lon, 7);
  p = PutText(p, "\" vv=\"");
  p = PutTimeText(p, r);
  out.append(buf, static_cast<size_t>(p - buf));
  out += zone;
}

// One param line of a data file, with its CR LF. `previous` is the row before (unused for the
// first of a track) and `km` the distance from it. Built in stack buffers: this runs for every point.
void AppendParamLine(std::string& out, const TrackRow& r, const TrackRow& previous, RowKind kind, int gap, double km,
                     bool imperial, std::string_view zone) {
  AppendParamHead(out, r, zone);
  char buf[kLineRoom];
  char* p = buf;
  if (kind == RowKind::FirstOfTrack) {
    p = PutZeroText(p, r, imperial);
  } else if (kind == RowKind::Continuing) {
    double speed = SpeedKmhOver(km, static_cast<unsigned>(gap));
    if (imperial) speed /= kKmPerMile;
    p = PutText(p, "&lt;br&gt;Speed: ");
    p = PutFixed(p, speed, 2);
    p = imperial ? PutText(p, " mile/hr&lt;br&gt;Altitude: ") : PutText(p, " km/hr&lt;br&gt;Altitude: ");
    p = PutAltitude(p, r, imperial);
    p = PutText(p, "&lt;br&gt;Course: ");
    p = PutInt(p, BearingDeg(previous.lat, previous.lon, r.lat, r.lon));
    p = PutText(p, " deg.&lt;br&gt;");
  } else {  // a stop: shake-on row, or a new track after a long gap
    const TrackRow& s = previous;
    p = PutZeroText(p, r, imperial);
    out.append(buf, static_cast<size_t>(p - buf));
    p = buf;
    out += "Arrived on:&lt;br&gt;";
    s.AppendDateTime(out);
    out.append("Z").append(zone).append("&lt;br&gt;");
    AppendFormat(out, "Stopped for:&lt;br&gt;%d days %d hr %d min %d sec.&lt;br&gt;", gap / 86400, (gap / 3600) % 24,
                 (gap % 3600) / 60, gap % 60);
  }
  p = PutText(p, "\"/>\r\n");
  out.append(buf, static_cast<size_t>(p - buf));
}

void AppendPushLine(std::string& out, const TrackRow& r, bool imperial, std::string_view zone) {
  AppendParamHead(out, r, zone);
  char buf[kLineRoom];
  char* p = PutZeroText(buf, r, imperial);
  p = PutText(p, "\"/>\r\n");
  out.append(buf, static_cast<size_t>(p - buf));
}

// A twin is only kept beside a data file that was written whole.
bool CloseWithTwin(OutputFile& data, DataTwinFile& twin) {
  if (!data.Close()) {
    twin.Abort();
    return false;
  }
  return twin.Close();
}

class MapPageWriter {
 public:
  MapPageWriter(const ConvertRequest& q, const TrackRowSet& rows, bool googleMaps)
      : m_q(q), m_gm(googleMaps), m_imperial(q.imperial), m_zone(q.zoneSuffix), m_rows(rows.rows), m_push(rows.push) {
    m_page.SetAddresses(q.addresses);
    m_page.SetLook(q.pageLook);
  }
  ConvertResult Write();

 private:
  std::string DataName(int track) const { return TrackPageDataName(m_gm, m_stamp, track); }
  std::string PushName() const { return TrackPagePushName(m_gm, m_stamp); }
  void WriteCases();
  // Stages the data file `name` and its twin and starts both.
  bool OpenDataFile(OutputFile& out, DataTwinFile& twin, const std::string& name);
  bool WriteDataFiles();
  bool WritePushFile();
  void WriteBounds();
  void WriteArrays(const char* name, bool listPush);
  void WriteOptions();
  // Ends the page entry and adds the data files and their twins after it.
  bool Pack(ZipWriter& zip);

  // What a track's case says: its first row, rows, seconds and distance (km or miles).
  struct TrackFigures {
    size_t first = 0;
    size_t count = 0;
    uint64_t seconds = 0;
    double distance = 0;
  };

  const ConvertRequest& m_q;
  const bool m_gm;
  const bool m_imperial;
  const std::string m_zone;  // "+08:00" of the rows' times
  const std::vector<TrackRow>& m_rows;
  const std::vector<TrackRow>& m_push;
  // Every file of the package is staged, the page and the archive last: they take their names
  // together at the end, so a failed or killed re-make leaves the earlier package whole.
  StagedFiles m_staged;
  struct StagedData {
    std::string name, temp, twinTemp;
  };
  std::vector<StagedData> m_data;  // the data files in archive order
  std::string m_stamp;
  int m_tracks = 0;
  std::vector<TrackFigures> m_figures;  // one per track, gathered while the data files are written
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
  std::string line;
  for (size_t track = 0; track < m_figures.size(); ++track) {
    const TrackFigures& f = m_figures[track];
    int h = 0, m = 0, s = 0;
    SecondsToHms(f.seconds > UINT32_MAX ? UINT32_MAX : static_cast<unsigned>(f.seconds), h, m, s);
    const int t = static_cast<int>(track);
    line.clear();
    AppendTrackPageCaseHead(line, t, DataName(t));
    AppendFormat(line,
                 m_gm ? "cname=\"%s\";cpoint=\"%zu\";ctime=\"%dh:%dm:%ds\";cdis=\"%.2f%s\";nowBounds=Bounds%d;"
                      : "cname=\"%s\";cpoint=\"%zu\";ctime=\"%dh:%dm:%ds\";cdis=\"%.2f%s\";nowid ='%d';",
                 TrackName(m_rows[f.first]).c_str(), f.count, h, m, s, f.distance, m_imperial ? "mile" : "km", t);
    AppendFormat(line, "nowConnectTrack=ConnectTrack%d;nowPushTrack=PushTrack%d;allPushFlag = 0;break;", t, t);
    m_page.WriteTrackPageCase(line);
  }
  if (!m_push.empty()) {
    line.clear();
    AppendTrackPageCaseHead(line, m_tracks, PushName());
    AppendFormat(line,
                 m_gm ? "cname=\"All Push LOG Points\";cpoint=\"%zu\";ctime=\"\";"
                        "cdis=\"\";nowBounds=Bounds%d;nowConnectTrack=null;nowPushTrack=null;allPushFlag = 1;break;"
                      : "cname=\"All Push LOG Points\";cpoint=\"%zu\";ctime=\"\";"
                        "cdis=\"\";nowid ='%d';nowConnectTrack=null;nowPushTrack=null;allPushFlag = 1;break;",
                 m_push.size(), m_tracks);
    m_page.WriteTrackPageCase(line);
  }
}

bool MapPageWriter::OpenDataFile(OutputFile& out, DataTwinFile& twin, const std::string& name) {
  const std::string path = m_q.outputDir + name;
  const std::string temp = m_staged.Stage(path);
  const std::string twinTemp = temp.empty() ? std::string() : m_staged.Stage(DataTwinName(path));
  if (twinTemp.empty() || !out.Open(temp, OutputFile::Binary) || !twin.Open(twinTemp, name)) return false;
  m_data.push_back({name, temp, twinTemp});
  out.SetTee(twin.Tee());
  out.Write("<params>\r\n");
  return true;
}

// Each data file is written with its script twin beside it: the same bytes reach both. The
// figures of each track's case are summed on the way, so the distance of a point is worked out once.
bool MapPageWriter::WriteDataFiles() {
  OutputFile out;
  DataTwinFile twin;
  auto finish = [&] {
    out.Write(m_buffer);
    out.Write("</params>\r\n");
    m_buffer.clear();
    return CloseWithTwin(out, twin);
  };
  m_figures.clear();
  TrackSplit split;
  int gap = 0;
  for (size_t i = 0; i < m_rows.size(); ++i) {
    const RowKind kind = split.Next(m_rows, i, gap);
    const TrackRow& r = m_rows[i];
    const TrackRow& previous = m_rows[i > 0 ? i - 1 : 0];
    double km = 0;
    if (TrackSplit::StartsTrack(kind)) {
      if (out.IsOpen() && !finish()) return false;
      if (!OpenDataFile(out, twin, DataName(split.Track()))) return false;
      m_figures.push_back({i, 0, 0, 0});
    } else {
      km = DistanceKm(previous.lat, previous.lon, r.lat, r.lon);
      TrackFigures& f = m_figures.back();
      f.seconds += static_cast<unsigned>(gap);
      f.distance += m_imperial ? km / kKmPerMile : km;
    }
    ++m_figures.back().count;
    AppendParamLine(m_buffer, r, previous, kind, gap, km, m_imperial, m_zone);
    Spill(out, false);
  }
  m_tracks = static_cast<int>(m_figures.size());
  return finish();
}

bool MapPageWriter::WritePushFile() {
  if (m_push.empty()) return true;
  OutputFile out;
  DataTwinFile twin;
  m_buffer.clear();
  if (!OpenDataFile(out, twin, PushName())) return false;
  for (const TrackRow& r : m_push) {
    AppendPushLine(m_buffer, r, m_imperial, m_zone);
    Spill(out, false);
  }
  Spill(out, true);
  out.Write("</params>\r\n");
  return CloseWithTwin(out, twin);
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
  // The push points' box follows each section's longitude through all its rows, so it crosses
  // 180 degrees only where a section does.
  TrackBoundingBox push;
  const bool anyPush = !m_push.empty();
  for (size_t i = 0; i < m_rows.size(); ++i) {
    const TrackRow& r = m_rows[i];
    const RowKind kind = split.Next(m_rows, i);
    if (TrackSplit::StartsTrack(kind)) {
      if (i > 0) write(split.Track() - 1);
      box = TrackBoundingBox();
    }
    box.Add(r.lat, r.lon);
    if (!anyPush) continue;
    if (r.newTrack) push.StartTrack();
    if (r.push)
      push.Add(r.lat, r.lon);
    else
      push.Pass(r.lon);
  }
  write(split.Track());
  if (anyPush) {
    box = push;
    write(m_tracks);
  }
  m_page.WriteLine(2, "}");
}

void MapPageWriter::WriteArrays(const char* name, bool listPush) {
  TrackSplit split;
  bool any = false;
  std::string line;
  for (size_t i = 0; i < m_rows.size(); ++i) {
    const RowKind kind = split.Next(m_rows, i);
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
  for (size_t track = 0; track < m_figures.size(); ++track)
    m_page.WriteTrackPageOption(static_cast<int>(track), TrackName(m_rows[m_figures[track].first]));
  if (!m_push.empty()) m_page.WriteTrackPageOption(m_tracks, "All Push LOG points");
}

bool MapPageWriter::Pack(ZipWriter& zip) {
  if (!zip.EndEntry()) return false;
  for (const StagedData& d : m_data)
    if (!AddDataFileAndTwin(zip, d.temp, d.twinTemp, d.name, true)) return false;
  return zip.Close();
}

ConvertResult MapPageWriter::Write() {
  if (m_rows.empty()) return CONV_ERR_LOG_DATA;
  const TrackRow& first = m_rows[0];
  m_stamp = first.Stamp();
  const std::string pageName = TrackPageName(m_gm, m_stamp);
  const std::string pagePath = m_q.outputDir + pageName;
  // The data files come first: the page's cases give figures summed while they are written.
  if (!WriteDataFiles() || !WritePushFile()) return CONV_ERR_OPEN_TARGET;

  // The page is the archive's first entry and is compressed while it is written. A failed
  // archive fails the package: an earlier archive would hold another page.
  const std::string pageTemp = m_staged.Stage(pagePath);
  const std::string zipTemp =
      pageTemp.empty() ? std::string() : m_staged.Stage(m_q.outputDir + PageArchiveName(pageName));
  ZipWriter zip;
  // Every early return drops the archive and the page's tee into it.
  struct DropArchive {
    ZipWriter& zip;
    CMapFileWriter& page;
    ~DropArchive() {
      if (OutputFile* f = page.File()) f->SetTee(nullptr);
      zip.Abort();
    }
  } drop{zip, m_page};
  if (zipTemp.empty() || !zip.Create(zipTemp) || !zip.BeginEntry(pageName) || !m_page.Open(pageTemp))
    return CONV_ERR_OPEN_TARGET;
  m_page.File()->SetTee([&zip](const char* data, size_t size) { zip.WriteEntry(data, size); });

  std::string centre;
  AppendFixed(centre, first.lat, 7);
  centre += ',';
  AppendFixed(centre, first.lon, 7);
  m_page.WriteTrackPageHead(m_gm, centre, !m_push.empty());
  WriteCases();
  m_page.WriteTrackPageLoader(m_gm);
  if (m_gm) WriteBounds();
  WriteArrays("ConnectTrack", false);
  WriteArrays("PushTrack", true);
  m_page.WriteLine(1, " //]]>");
  m_page.WriteTrackPageBodyHead(static_cast<unsigned>(m_tracks), m_q.deviceName, static_cast<unsigned>(m_rows.size()),
                                m_gm);
  WriteOptions();
  m_page.WriteTrackPageTail(m_gm);
  m_page.WriteTrackPageEnd();
  if (!m_page.Close() || !Pack(zip)) return CONV_ERR_OPEN_TARGET;
  std::vector<std::string> kept;
  if (!m_staged.Commit(TrackPageOwnNames(m_gm, m_stamp, m_q.outputDir), &kept)) return CONV_ERR_OPEN_TARGET;
  return kept.empty() ? CONV_OK : CONV_EARLIER_OUTPUTS_KEPT;
}
}  // namespace

ConvertResult WriteMapPage(const ConvertRequest& q, TrackRowSet& set, bool googleMaps) {
  const TrackRowSetRelease release{set};
  MapPageWriter writer(q, set, googleMaps);
  return writer.Write();
}
