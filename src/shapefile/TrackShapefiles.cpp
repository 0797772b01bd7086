/*
 * Turns one LOG section file into a zipped Point or PolyLine shapefile and decides, from the
 * window's field texts, whether that export may run at all. The flow is TransferShapefile or
 * RunShapefileTransfer, then Transfer, PlanTransfer, ReadTapTrackRows, WritePointShapefile or
 * WritePolyLineShapefile, and finally parts.Finish, which zips the parts. The writers build the
 * .shp, .shx and .dbf contents in strings and flush them to the part files in 1 MiB chunks. Every
 * value an export needs arrives in ShapefileSettings, so nothing after ShapefileSettingsNow reads
 * a global. Allocation and length failures become SHP_WRITE_FAILED or SHP_TRANSFER_WRITE_FAILED.
 */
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
#include "convert/Dispatcher.h"
#include "platform/CodePage.h"
#include "platform/FileReplacement.h"
#include "shapefile/ShapefileLayout.h"
#include "shapefile/TapTrackReader.h"

namespace {
// Indexed by ShapefilePointKind (0 all, 1 push, 2 shake), so this order must stay in step with
// that enum.
const char* const kPointArchivePrefix[3] = {"SH_POINT_ALL_", "SH_POINT_PUSH_", "SH_POINT_SHAKE_"};

// Any kind other than push or shake selects every row, so the all-points kind and out-of-range
// kinds behave alike.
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

// Turns std::bad_alloc and std::length_error thrown while building the strings into
// SHP_WRITE_FAILED; any other exception still propagates to the caller.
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

int WritePoints(const std::vector<TrackRow>& rows, int kind, const ShapefileSettings& settings) {
  if (rows.empty()) return SHP_WRITE_FAILED;
  // An out-of-range kind falls back to all points, as PointShapefileArchiveName also does, so the
  // archive name and the written rows agree.
  if (kind < SHP_POINTS_ALL || kind > SHP_POINTS_SHAKE) kind = SHP_POINTS_ALL;
  const bool imperial = settings.imperial;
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
  // Negative word counts are refused, as is a point count too large for the .dbf header's 32-bit
  // record count (the cast on the AppendHeader call relies on this check).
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
  const std::string& zone = settings.zoneText;

  std::string field;
  int32_t k = 0;
  for (size_t i = 0; i < rows.size(); ++i) {
    const TrackRow& r = rows[i];
    if (!IsSelected(r, kind)) continue;
    double speed = 0;
    int heading = 0;
    // Heading and speed are measured from the previous row of the whole section, not from the
    // previous written row, so a push-only export still gets the motion of each point's real
    // predecessor.
    if (i > 0 && !r.shake) {  // the start and a power-on after a stop have no motion
      const TrackRow& p = rows[i - 1];
      heading = BearingDeg(p.lat, p.lon, r.lat, r.lon);
      // For imperial output the km/h value is divided by kKmPerMile to give MPH; metric output
      // divides by 1.
      speed = SpeedKmh(p.lat, p.lon, r.lat, r.lon, static_cast<unsigned>(SecondsApart(p, r))) / speedDivisor;
    }
    ++k;
    AppendBigEndianPair(shp, k, kPointContentWords);
    AppendPointShape(shp, r.lon, r.lat);
    // The .shx entry holds the record's offset in 16-bit words: the main header, then 14 words (4
    // header plus 10 content) per earlier point record; for k = 3 that is kShpHeaderWords + 28.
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
    // The conversion truncates toward zero: 12.9 m gives 12, and any altitude under 1 m (or 1 ft)
    // leaves the field empty.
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

    // Flushing all three parts together once the .dbf buffer reaches 1 MiB bounds memory for long
    // sections while keeping each part's bytes in order.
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
  // The archive is named after the section's first row even when that row is not of the selected
  // kind.
  return parts.Finish(settings.outputDir + PointShapefileArchiveName(rows.front(), kind), settings.codePage)
             ? SHP_WRITE_OK
             : SHP_WRITE_FAILED;
}

// Writes a single PolyLine record through every row, plus one .dbf row that summarises the
// section's point count, distance, duration, end coordinates and average speed.
int WritePolyLine(const std::vector<TrackRow>& rows, const ShapefileSettings& settings) {
  if (rows.empty()) return SHP_WRITE_FAILED;
  const bool imperial = settings.imperial;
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
  // The .shx holds one entry: the single record starts right after the 50-word... main header, at
  // kShpHeaderWords, with contentWords of content, so the whole index can be written before any
  // point.
  AppendBigEndianPair(head, kShpHeaderWords, contentWords);
  parts.shx.Write(head);
  // Record number 1 is the only record; AppendPolyLineStart then writes the box, one part and the
  // n-point count that the points after it must match.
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
  // The total is clamped to UINT_MAX before conversion, so an overlong duration prints as the
  // largest value SecondsToDhms accepts instead of wrapping.
  SecondsToDhms(static_cast<unsigned>(std::min<int64_t>(totalSeconds, UINT_MAX)), days, hours, minutes, seconds);
  std::string field;
  table.ClearRecord();
  // Field 0 (Desc.) is left as cleared, so the summary row has an empty description.
  AppendInt(field, static_cast<long long>(n), 8);
  table.Set(1, field);
  field.clear();
  AppendFixed(field, totalKm / distanceDivisor, 3);
  table.Set(2, field);
  // Days are printed with three digits: 1 day, 2 h, 3 min, 4 s gives "001_02:03:04".
  field = Format("%03d_%02d:%02d:%02d", days, hours, minutes, seconds);
  table.Set(3, field);
  const double coords[4] = {first.lon, first.lat, last.lon, last.lat};
  for (int c = 0; c < 4; ++c) {
    field.clear();
    AppendFixed(field, coords[c], 7);
    table.Set(4 + c, field);
  }
  field.clear();
  // Average speed is distance over time in hours: 30 km over 1800 s gives 30 × 3600 / 1800 =
  // 60.00; a zero duration gives 0 rather than dividing by zero.
  AppendFixed(field, totalSeconds > 0 ? totalKm * 3600.0 / static_cast<double>(totalSeconds) / distanceDivisor : 0.0,
              2);
  table.Set(8, field);
  field.clear();
  AppendLocalTime(field, first);
  table.Set(9, field);
  field.clear();
  AppendLocalTime(field, last);
  table.Set(10, field);
  table.Set(11, settings.zoneText);
  std::string dbf;
  // The .dbf is built only now because its single record is complete only after the points loop
  // has summed time and distance.
  table.AppendHeader(dbf, 1);
  dbf += table.Record();
  parts.dbf.Write(dbf);
  return parts.Finish(settings.outputDir + PolyLineShapefileArchiveName(first), settings.codePage) ? SHP_WRITE_OK
                                                                                                   : SHP_WRITE_FAILED;
}
}  // namespace

// The clamp keeps the index inside the three prefixes of kPointArchivePrefix.
std::string PointShapefileArchiveName(const TrackRow& first, int kind) {
  if (kind < SHP_POINTS_ALL || kind > SHP_POINTS_SHAKE) kind = SHP_POINTS_ALL;
  return kPointArchivePrefix[kind] + first.Stamp() + ".zip";
}

std::string PolyLineShapefileArchiveName(const TrackRow& first) {
  return "SH_POLYLINE_" + first.Stamp() + ".zip";
}

int WritePointShapefile(const std::vector<TrackRow>& rows, int kind, const ShapefileSettings& settings) {
  return Guarded([&] { return WritePoints(rows, kind, settings); });
}

int WritePolyLineShapefile(const std::vector<TrackRow>& rows, const ShapefileSettings& settings) {
  return Guarded([&] { return WritePolyLine(rows, settings); });
}

// Must run on the window thread: FormatZoneSuffix refreshes g_strZoneSuffix, which is read on the
// next line, so the two calls must stay in this order.
ShapefileSettings ShapefileSettingsNow() {
  ShapefileSettings settings;
  settings.outputDir = g_strOutputDir;
  settings.zone = CurrentZone();
  FormatZoneSuffix();
  settings.zoneText = WideToAnsi(g_strZoneSuffix);
  settings.imperial = g_bImperial;
  settings.codePage = ActiveCodePage();
  return settings;
}

namespace {

// What the request's fields decide before anything is read.
struct TransferPlan {
  // An unknown combo index becomes 0 (PolyLine) in PlanTransfer.
  int type = 0;  // 0 PolyLine, 1 Point
  int kind = SHP_POINTS_ALL;
  bool withStatus = true;
  bool selectPolyLine = false;
  // Stays SHP_TRANSFER_OK unless a count check refuses; Transfer reports it only after the section
  // has been read.
  int refusal = SHP_TRANSFER_OK;  // a count that refuses the export, with its message
  const char* refusalText = "";
};

// Decides the type, kind and refusal from the request's texts alone, so the status text, the
// failure text and Transfer all reach the same verdict for one request.
TransferPlan PlanTransfer(const ShapefileTransferRequest& request) {
  TransferPlan plan;
  const long long points = ParseInt(request.pointCountText);
  plan.type = request.shapeType;
  // With no type chosen, the export runs as PolyLine without a status line and asks the window to
  // select PolyLine.
  if (plan.type != 0 && plan.type != 1) {
    plan.type = 0;
    plan.withStatus = false;
    plan.selectPolyLine = true;
  }
  // A refused export also shows no status text, because it never reaches the writer.
  auto refuse = [&](int result, const char* text) {
    plan.refusal = result;
    plan.refusalText = text;
    plan.withStatus = false;
  };
  if (plan.type == 0) {
    // A line needs at least two points; "1", "0" or any value that ParseInt turns below 2 refuses
    // it.
    if (points < 2) refuse(SHP_TRANSFER_TOO_FEW_POINTS, "Record points too less!\n At least 2 points.");
    return plan;
  }
  plan.kind = request.pointKind;
  if (plan.kind < SHP_POINTS_ALL || plan.kind > SHP_POINTS_SHAKE) plan.kind = SHP_POINTS_ALL;
  // Each kind checks only its own counter: push points need the push count, shake-on points the
  // shake count.
  if (plan.kind == SHP_POINTS_ALL && points <= 0) refuse(SHP_TRANSFER_NO_POINTS, "No record points!");
  if (plan.kind == SHP_POINTS_PUSH && ParseInt(request.pushCountText) <= 0)
    refuse(SHP_TRANSFER_NO_POINTS, "No push points!");
  if (plan.kind == SHP_POINTS_SHAKE && ParseInt(request.shakeCountText) <= 0)
    refuse(SHP_TRANSFER_NO_POINTS, "No shake on points!");
  return plan;
}

const char* StatusText(const TransferPlan& plan) {
  if (!plan.withStatus) return "";
  return plan.type == 0 ? "Transfer LOG data to Shap File (PolyLine type)..."
                        : "Transfer LOG data to Shap File (Point type)...";
}

const char* FailedText(const TransferPlan& plan) {
  return plan.type == 0 ? "Create Shapefile failed! (PolyLine)" : "Create Shapefile failed! (Point)";
}

// Why a section could not be read, after its path.
const char* ReadFailureReason(TapReadResult result) {
  switch (result) {
    case TAP_READ_NOT_REGULAR:
      return "is not a regular file: it is not read.";
    case TAP_READ_HEADER_FAILED:
      return "has no whole section header.";
    case TAP_READ_RECORD_FAILED:
      return "holds fewer points than its header counts.";
    default:
      return "cannot be opened.";
  }
}

ShapefileTransferOutcome Transfer(const ShapefileTransferRequest& request, const ShapefileSettings& settings,
                                  const std::function<void(const std::string&)>& status) {
  ShapefileTransferOutcome outcome;
  // Returns a copy of outcome, so fields set before the failure (such as selectPolyLine) travel
  // with the error.
  auto fail = [&](int result, std::string message) {
    outcome.result = result;
    outcome.message = std::move(message);
    return outcome;
  };
  const TransferPlan plan = PlanTransfer(request);

  std::vector<TrackRow> rows;  // the transfer owns the rows; they go when it ends
  const long long points = ParseInt(request.pointCountText);
  // The count is clamped into int range: "-5" reads no record, and a value above INT_MAX reads
  // INT_MAX.
  const int count = static_cast<int>(std::clamp<long long>(points, 0, INT_MAX));
  const std::string section = settings.outputDir + request.sectionName;
  const TapReadResult read = ReadTapTrackRows(section, count, settings.zone, rows);
  // A read failure is reported ahead of any count refusal, and then selectPolyLine is not passed
  // back.
  if (read != TAP_READ_OK)
    return fail(SHP_TRANSFER_READ_FAILED,
                std::string("Decode Log file (*.tap) failed!\n\n") + section + "\n" + ReadFailureReason(read));
  outcome.selectPolyLine = plan.selectPolyLine;
  if (plan.refusal != SHP_TRANSFER_OK) return fail(plan.refusal, plan.refusalText);

  const std::string archive =
      settings.outputDir + (plan.type == 0 ? PolyLineShapefileArchiveName(rows.front())
                                           : PointShapefileArchiveName(rows.front(), plan.kind));
  if (status && plan.withStatus) status(StatusText(plan));
  // Cleared before the writer runs, so a refused name left over from an earlier operation cannot
  // be blamed on this archive.
  ClearLastRefusedName();
  const int written =
      plan.type == 0 ? WritePolyLineShapefile(rows, settings) : WritePointShapefile(rows, plan.kind, settings);
  if (status && plan.withStatus) status("");
  if (written != SHP_WRITE_OK) {
    std::string message = FailedText(plan);
    // Only the archive reaches a folder of the user's: a name refused there is the archive's.
    const RefusedName& refused = LastRefusedName();
    // The refusal lines are added only when the refused name is exactly this archive's full path.
    if (refused.name == archive) message += RefusedNameLines(archive, refused.refusal == ReplaceRefusal::ForeignLink);
    return fail(SHP_TRANSFER_WRITE_FAILED, message);
  }
  // 1 for a line, 21 to 23 for all, push or shake-on points: the kinds the window's archive list
  // knows.
  outcome.listKind = plan.type == 0 ? 1 : 21 + plan.kind;
  outcome.archivePath = archive;
  return outcome;
}

}  // namespace

ShapefileTransferOutcome TransferShapefile(const ShapefileTransferRequest& request,
                                           const std::function<void(const std::string&)>& status) {
  return Transfer(request, ShapefileSettingsNow(), status);
}

ShapefileTransferOutcome RunShapefileTransfer(const ShapefileTransferRequest& request,
                                              const ShapefileSettings& settings) {
  // Catches allocation and length failures outside the writers as well, such as while reading the
  // rows, and reports them with the type's failure text.
  try {
    return Transfer(request, settings, nullptr);
  } catch (const std::bad_alloc&) {
  } catch (const std::length_error&) {
  }
  ShapefileTransferOutcome failed;
  failed.result = SHP_TRANSFER_WRITE_FAILED;
  failed.message = ShapefileTransferFailedText(request);
  return failed;
}

std::string ShapefileTransferStatusText(const ShapefileTransferRequest& request) {
  return StatusText(PlanTransfer(request));
}

std::string ShapefileTransferFailedText(const ShapefileTransferRequest& request) {
  return FailedText(PlanTransfer(request));
}
