#include "shapefile/TrackShapefiles.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <new>
#include <stdexcept>

#include "common/Format.h"
#include "common/Geodesy.h"
#include "common/Settings.h"
#include "common/TextCodec.h"
#include "common/Time.h"
#include "common/Units.h"
#include "convert/ConvertCommon.h"
#include "platform/CodePage.h"
#include "shapefile/ShapefileLayout.h"
#include "shapefile/TapTrackReader.h"

namespace {
const char* const kPointArchivePrefix[3] = {"SH_POINT_ALL_", "SH_POINT_PUSH_", "SH_POINT_SHAKE_"};

bool IsSelected(const TrackRow& r, int kind) {
  switch (kind) {
    case SHP_POINTS_PUSH:
      return r.push;
    case SHP_POINTS_SHAKE:
      return r.shake;
    default:
      return true;
  }
}

int SecondsApart(const TrackRow& a, const TrackRow& b) {
  return SecondsBetweenRows(a, b);
}

// "%04d_%02d_%02d %02d:%02d:%02d"
void AppendLocalTime(std::string& out, const TrackRow& r) {
  r.AppendDateTime(out, '_', ' ');
}

std::string ZoneText() {
  FormatZoneSuffix();
  return WideToAnsi(g_strZoneSuffix);
}

template <typename Fn>
int Guarded(Fn fn) {
  try {
    return fn();
  } catch (const std::bad_alloc&) {
    return SHP_WRITE_FAILED;
  } catch (const std::length_error&) {
    return SHP_WRITE_FAILED;
  }
}

int WritePoints(const std::vector<TrackRow>& rows, int kind) {
  if (rows.empty()) return SHP_WRITE_FAILED;
  if (kind < SHP_POINTS_ALL || kind > SHP_POINTS_SHAKE) kind = SHP_POINTS_ALL;
  const bool imperial = g_bImperial;
  const double altFactor = imperial ? kFeetPerMetre : 1.0;
  const double speedDivisor = imperial ? kKmPerMile : 1.0;

  // The box spans every point of the section, also when only push or shake-on points are written.
  ShapeBox box;
  uint64_t n = 0;
  for (const TrackRow& r : rows) {
    box.Add(r.lat, r.lon);
    if (IsSelected(r, kind)) ++n;
  }
  const int32_t shpWords = PointShpWords(n);
  const int32_t shxWords = PointShxWords(n);
  if (shpWords < 0 || shxWords < 0 || n > UINT32_MAX) return SHP_WRITE_FAILED;

  DbfTable table({{"Desc.", 'C', 31, 0},
                  {"Longitude", 'N', 13, 7},
                  {"Latitude", 'N', 13, 7},
                  {imperial ? "Alti.(ft)" : "Alti.(m)", 'N', 6, 0},
                  {imperial ? "Spd.(MPH)" : "Spd.(KMH)", 'N', 8, 2},
                  {"Heading", 'N', 4, 0},
                  {"Time", 'C', 20, 0},
                  {"Zone", 'C', 7, 0}});
  ShapefileParts parts;
  if (!parts.Open("Point")) return SHP_WRITE_FAILED;

  std::string shp, shx, dbf;
  AppendShpMainHeader(shp, shpWords, SHAPE_POINT, box);
  AppendShpMainHeader(shx, shxWords, SHAPE_POINT, box);
  table.AppendHeader(dbf, static_cast<uint32_t>(n));
  const std::string zone = ZoneText();

  std::string field;
  int32_t k = 0;
  for (size_t i = 0; i < rows.size(); ++i) {
    const TrackRow& r = rows[i];
    if (!IsSelected(r, kind)) continue;
    double speed = 0;
    int heading = 0;
    if (i > 0 && !r.shake) {  // the start and a power-on after a stop have no motion
      const TrackRow& p = rows[i - 1];
      heading = BearingDeg(p.lat, p.lon, r.lat, r.lon);
      speed = SpeedKmh(p.lat, p.lon, r.lat, r.lon, static_cast<unsigned>(SecondsApart(p, r))) / speedDivisor;
    }
    ++k;
    AppendBigEndianPair(shp, k, kPointContentWords);
    AppendPointShape(shp, r.lon, r.lat);
    AppendBigEndianPair(shx, kShpHeaderWords + 14 * (k - 1), kPointContentWords);

    table.ClearRecord();
    table.Set(0, r.push ? "Push Point" : r.shake ? "Shake on Point" : "");
    field.clear();
    AppendFixed(field, r.lon, 7);
    table.Set(1, field);
    field.clear();
    AppendFixed(field, r.lat, 7);
    table.Set(2, field);
    field.clear();
    const int alt = static_cast<int>(r.alt * altFactor);
    if (alt != 0) AppendInt(field, alt);  // "%.d" prints nothing for 0
    table.Set(3, field);
    field.clear();
    AppendFixed(field, speed, 2);
    table.Set(4, field);
    field.clear();
    AppendInt(field, heading, 3);
    table.Set(5, field);
    field.clear();
    AppendLocalTime(field, r);
    table.Set(6, field);
    table.Set(7, zone);
    dbf += table.Record();

    if (dbf.size() >= (1u << 20)) {
      parts.shp.Write(shp);
      parts.shx.Write(shx);
      parts.dbf.Write(dbf);
      shp.clear();
      shx.clear();
      dbf.clear();
    }
  }
  parts.shp.Write(shp);
  parts.shx.Write(shx);
  parts.dbf.Write(dbf);
  return parts.Finish(g_strOutputDir + PointShapefileArchiveName(rows.front(), kind), ActiveCodePage())
             ? SHP_WRITE_OK
             : SHP_WRITE_FAILED;
}

int WritePolyLine(const std::vector<TrackRow>& rows) {
  if (rows.empty()) return SHP_WRITE_FAILED;
  const bool imperial = g_bImperial;
  const double distanceDivisor = imperial ? kKmPerMile : 1.0;
  const uint64_t n = rows.size();
  const int32_t shpWords = PolyLineShpWords(n);
  const int32_t contentWords = PolyLineContentWords(n);
  if (shpWords < 0 || contentWords < 0) return SHP_WRITE_FAILED;

  ShapeBox box;
  for (const TrackRow& r : rows) box.Add(r.lat, r.lon);

  DbfTable table({{"Desc.", 'C', 31, 0},
                  {"Points", 'N', 9, 0},
                  {imperial ? "Dis.(Mil)" : "Dis.(Km)", 'N', 12, 3},
                  {"Time", 'C', 13, 0},
                  {"1st Lon.", 'N', 13, 7},
                  {"1st Lat.", 'N', 13, 7},
                  {"last Lon.", 'N', 13, 7},
                  {"last Lat.", 'N', 13, 7},
                  {imperial ? "AVG (MPH)" : "AVG (KMH)", 'N', 8, 2},
                  {"Start Time", 'C', 20, 0},
                  {"End Time", 'C', 20, 0},
                  {"Zone", 'C', 7, 0}});
  ShapefileParts parts;
  if (!parts.Open("PolyLine")) return SHP_WRITE_FAILED;

  std::string shp, head;
  AppendShpMainHeader(shp, shpWords, SHAPE_POLYLINE, box);
  AppendShpMainHeader(head, kPolyLineShxWords, SHAPE_POLYLINE, box);
  AppendBigEndianPair(head, kShpHeaderWords, contentWords);
  parts.shx.Write(head);
  AppendBigEndianPair(shp, 1, contentWords);
  AppendPolyLineStart(shp, box, static_cast<int32_t>(n));

  int64_t totalSeconds = 0;
  double totalKm = 0;
  for (size_t i = 0; i < rows.size(); ++i) {
    const TrackRow& r = rows[i];
    AppendPointXY(shp, r.lon, r.lat);
    if (i > 0) {
      const TrackRow& p = rows[i - 1];
      totalSeconds += SecondsApart(p, r);
      totalKm += DistanceKm(p.lat, p.lon, r.lat, r.lon);
    }
    if (shp.size() >= (1u << 20)) {
      parts.shp.Write(shp);
      shp.clear();
    }
  }
  parts.shp.Write(shp);

  const TrackRow& first = rows.front();
  const TrackRow& last = rows.back();
  int days = 0, hours = 0, minutes = 0, seconds = 0;
  SecondsToDhms(static_cast<unsigned>(std::min<int64_t>(totalSeconds, UINT_MAX)), days, hours, minutes, seconds);
  std::string field;
  table.ClearRecord();
  AppendInt(field, static_cast<long long>(n), 8);
  table.Set(1, field);
  field.clear();
  AppendFixed(field, totalKm / distanceDivisor, 3);
  table.Set(2, field);
  field = Format("%03d_%02d:%02d:%02d", days, hours, minutes, seconds);
  table.Set(3, field);
  const double coords[4] = {first.lon, first.lat, last.lon, last.lat};
  for (int c = 0; c < 4; ++c) {
    field.clear();
    AppendFixed(field, coords[c], 7);
    table.Set(4 + c, field);
  }
  field.clear();
  AppendFixed(field, totalSeconds > 0 ? totalKm * 3600.0 / static_cast<double>(totalSeconds) / distanceDivisor : 0.0,
              2);
  table.Set(8, field);
  field.clear();
  AppendLocalTime(field, first);
  table.Set(9, field);
  field.clear();
  AppendLocalTime(field, last);
  table.Set(10, field);
  table.Set(11, ZoneText());
  std::string dbf;
  table.AppendHeader(dbf, 1);
  dbf += table.Record();
  parts.dbf.Write(dbf);
  return parts.Finish(g_strOutputDir + PolyLineShapefileArchiveName(first), ActiveCodePage()) ? SHP_WRITE_OK
                                                                                              : SHP_WRITE_FAILED;
}
}  // namespace

std::string PointShapefileArchiveName(const TrackRow& first, int kind) {
  if (kind < SHP_POINTS_ALL || kind > SHP_POINTS_SHAKE) kind = SHP_POINTS_ALL;
  return kPointArchivePrefix[kind] + first.Stamp() + ".zip";
}

std::string PolyLineShapefileArchiveName(const TrackRow& first) {
  return "SH_POLYLINE_" + first.Stamp() + ".zip";
}

int WritePointShapefile(const std::vector<TrackRow>& rows, int kind) {
  return Guarded([&] { return WritePoints(rows, kind); });
}

int WritePolyLineShapefile(const std::vector<TrackRow>& rows) {
  return Guarded([&] { return WritePolyLine(rows); });
}

ShapefileTransferOutcome TransferShapefile(const ShapefileTransferRequest& request,
                                           const std::function<void(const std::string&)>& status) {
  ShapefileTransferOutcome outcome;
  auto fail = [&](int result, const char* message) {
    outcome.result = result;
    outcome.message = message;
    return outcome;
  };
  auto setStatus = [&](const std::string& text) {
    if (status) status(text);
  };

  std::vector<TrackRow> rows;  // the transfer owns the rows; they go when it ends
  const long long points = ParseInt(request.pointCountText);
  const int count = static_cast<int>(std::clamp<long long>(points, 0, INT_MAX));
  if (ReadTapTrackRows(g_strOutputDir + request.sectionName, count, rows) != TAP_READ_OK)
    return fail(SHP_TRANSFER_READ_FAILED, "Decode Log file (*.tap) failed!");
  const long long push = ParseInt(request.pushCountText);
  const long long shake = ParseInt(request.shakeCountText);

  int type = request.shapeType;
  bool withStatus = true;
  if (type != 0 && type != 1) {
    type = 0;
    withStatus = false;
    outcome.selectPolyLine = true;
  }
  int written;
  if (type == 0) {
    if (points < 2) return fail(SHP_TRANSFER_TOO_FEW_POINTS, "Record points too less!\n At least 2 points.");
    if (withStatus) setStatus("Transfer LOG data to Shap File (PolyLine type)...");
    written = WritePolyLineShapefile(rows);
    if (withStatus) setStatus("");
    if (written == SHP_WRITE_OK) {
      outcome.listKind = 1;
      outcome.archivePath = g_strOutputDir + PolyLineShapefileArchiveName(rows.front());
    } else {
      return fail(SHP_TRANSFER_WRITE_FAILED, "Create Shapefile failed! (PolyLine)");
    }
    return outcome;
  }

  int kind = request.pointKind;
  if (kind < SHP_POINTS_ALL || kind > SHP_POINTS_SHAKE) kind = SHP_POINTS_ALL;
  if (kind == SHP_POINTS_ALL && points <= 0) return fail(SHP_TRANSFER_NO_POINTS, "No record points!");
  if (kind == SHP_POINTS_PUSH && push <= 0) return fail(SHP_TRANSFER_NO_POINTS, "No push points!");
  if (kind == SHP_POINTS_SHAKE && shake <= 0) return fail(SHP_TRANSFER_NO_POINTS, "No shake on points!");
  setStatus("Transfer LOG data to Shap File (Point type)...");
  written = WritePointShapefile(rows, kind);
  setStatus("");
  if (written != SHP_WRITE_OK) return fail(SHP_TRANSFER_WRITE_FAILED, "Create Shapefile failed! (Point)");
  outcome.listKind = 21 + kind;
  outcome.archivePath = g_strOutputDir + PointShapefileArchiveName(rows.front(), kind);
  return outcome;
}
