/*
 * Maps each target format number to a row of a constant table that holds its combo text, its
 * time-zone handling, whether the loader should fill push rows, and its writer. A compile-time
 * check keeps each row at index type - 1 so that lookup is a direct index. Convert looks up the
 * row and zeroes the zone for UTC formats before loading. For TK2 it restores the caller's zone
 * before writing. It also collects the name the file-replacement layer last refused. ConvertLog
 * wraps Convert and turns memory failures into CONV_ERR_FAILED, and the message functions build
 * the message-box text from an outcome.
 */
#include "convert/Dispatcher.h"

#include <iterator>
#include <new>
#include <stdexcept>

#include "common/Time.h"
#include "convert/GpxWriter.h"
#include "convert/KmzWriter.h"
#include "convert/LogLoader.h"
#include "convert/MapPageWriter.h"
#include "convert/NmeaCsvWriter.h"
#include "convert/OziPltWriter.h"
#include "convert/PapagoWriter.h"
#include "convert/Tk2Writer.h"
#include "convert/TrackRows.h"
#include "convert/UtmTwdWriter.h"
#include "platform/FileReplacement.h"

namespace {
// Adding a format: its writer file plus one row here, in the order of the types (a TargetFormat
// value, the next after the last row's). The rows are the format combo's entries.
constexpr WriterEntry kWriters[] = {
    {FMT_GOOGLE_MAPS, "1. Google Maps (*.html)", RowTime::Local, true,
     [](const ConvertRequest& q, TrackRowSet& r) { return WriteMapPage(q, r, true); }},
    {FMT_GOOGLE_EARTH, "2. Google Earth (*.kmz)", RowTime::Local, false,
     [](const ConvertRequest& q, TrackRowSet& r) { return WriteGoogleEarthKmz(q, r); }},
    {FMT_VIRTUAL_EARTH, "3. Virtual Earth (*.htm)", RowTime::Local, true,
     [](const ConvertRequest& q, TrackRowSet& r) { return WriteMapPage(q, r, false); }},
    {FMT_TK2, "4. Voyaluma (*.tk2)", RowTime::UtcRowsLocalZone, false,
     [](const ConvertRequest& q, TrackRowSet& r) { return WriteTk2(q, r); }},
    {FMT_OZI_PLT, "5. OziExplorer (*.plt)", RowTime::Utc, false,
     [](const ConvertRequest& q, TrackRowSet& r) { return WriteOziPlt(q, r); }},
    {FMT_PAPAGO, "6. PaPaGo (*.txt)", RowTime::Local, false,
     [](const ConvertRequest& q, TrackRowSet& r) { return WritePapagoTxt(q, r); }},
    {FMT_GPX, "7. GPX (*.gpx)", RowTime::Utc, false,
     [](const ConvertRequest& q, TrackRowSet& r) { return WriteGpx(q, r); }},
    {FMT_NMEA, "8. NMEA (*.nmea)", RowTime::Utc, false,
     [](const ConvertRequest& q, TrackRowSet& r) { return WriteNmea(q, r); }},
    {FMT_CSV, "9. Excel (*.csv)", RowTime::Local, false,
     [](const ConvertRequest& q, TrackRowSet& r) { return WriteCsv(q, r); }},
    {FMT_UTM, "10. UTM (*.txt)", RowTime::Local, false,
     [](const ConvertRequest& q, TrackRowSet& r) { return WriteUtmText(q, r); }},
    {FMT_TWD67, "11. TWD67TM2 (*.txt)", RowTime::Local, false,
     [](const ConvertRequest& q, TrackRowSet& r) { return WriteTwd67Text(q, r); }},
};

// Evaluated in the static_assert below, so a row out of order or a skipped type stops the build
// rather than shifting every combo index.
constexpr bool RowsInTypeOrder() {
  for (size_t i = 0; i < std::size(kWriters); ++i)
    if (kWriters[i].type != static_cast<int>(i) + 1) return false;
  return true;
}
static_assert(RowsInTypeOrder(), "a format's row sits at its type - 1: the combo's index is the type - 1");
}  // namespace

// For example, type 7 gives kWriters[6], the GPX row; 0, negatives and anything above the row
// count give nullptr.
const WriterEntry* FindWriter(int type) {
  if (type < 1 || type > TargetFormatCount()) return nullptr;
  return &kWriters[type - 1];
}

int TargetFormatCount() {
  return static_cast<int>(std::size(kWriters));
}

namespace {
ConvertOutcome Convert(const ConvertRequest& request) {
  ConvertOutcome outcome;
  const WriterEntry* writer = FindWriter(request.type);
  if (!writer) {
    outcome.result = CONV_ERR_UNKNOWN_TARGET;
    return outcome;
  }
  // A copy, so zone changes for loading never reach the caller's request.
  ConvertRequest run = request;
  // Both Utc and UtcRowsLocalZone rows are decoded with zone 0, so their times are UTC.
  if (writer->time != RowTime::Local) run.SetZone(0);
  LoadedTrack loaded = LoadTrack(run, writer->pushRows);
  outcome.result = loaded.result;
  // On a load failure logPoints stays at its default and no writer runs.
  if (loaded.result != CONV_OK) return outcome;
  // Counts kept rows; records the loader skipped as implausible are not included.
  outcome.logPoints = static_cast<int>(loaded.rows.rows.size());
  // TK2 rows stay in UTC, but its writer gets the caller's zone hours and suffix for the header.
  if (writer->time == RowTime::UtcRowsLocalZone) {
    run.zoneHours = request.zoneHours;
    run.zoneSuffix = request.zoneSuffix;
  }
  // Cleared first so that a name refused during an earlier conversion is not reported for this
  // one.
  ClearLastRefusedName();
  outcome.result = writer->write(run, loaded.rows);
  // A refused name is reported only with an open-target failure; refusedAsLink is set only for a
  // ForeignLink refusal.
  if (outcome.result == CONV_ERR_OPEN_TARGET && !LastRefusedName().name.empty()) {
    outcome.refusedName = LastRefusedName().name;
    outcome.refusedAsLink = LastRefusedName().refusal == ReplaceRefusal::ForeignLink;
  }
  return outcome;
}
}  // namespace

// Allocation failures and length_error from loading or writing become CONV_ERR_FAILED with no
// refused name; other exceptions propagate.
ConvertOutcome ConvertLog(const ConvertRequest& request) {
  try {
    return Convert(request);
  } catch (const std::bad_alloc&) {
  } catch (const std::length_error&) {
  }
  ConvertOutcome failed;
  failed.result = CONV_ERR_FAILED;
  return failed;
}

const char* TargetFormatText(int type) {
  const WriterEntry* writer = FindWriter(type);
  // An unknown type gives an empty entry instead of null.
  return writer ? writer->text : "";
}

bool ConvertResultHasOutputs(int result) {
  // The kept-outputs result still means the conversion wrote its files.
  return result == CONV_OK || result == CONV_EARLIER_OUTPUTS_KEPT;
}

std::string ConvertOutcomeMessage(const ConvertOutcome& outcome) {
  std::string text = ConvertResultMessage(outcome.result);
  // Other results, or an open failure with no recorded name, give the plain result text.
  if (outcome.result != CONV_ERR_OPEN_TARGET || outcome.refusedName.empty()) return text;
  return text + RefusedNameLines(outcome.refusedName, outcome.refusedAsLink);
}

const char* RefusalReason(bool asLink) {
  return asLink ? "is a link that another user made: it is not followed."
                : "is not a regular file: it is not replaced.";
}

std::string RefusedNameLines(const std::string& name, bool asLink) {
  // For example, name "a.gpx" with asLink false adds two line breaks, "a.gpx", a line break and
  // "is not a regular file: it is not replaced."
  return "\n\n" + name + "\n" + RefusalReason(asLink);
}

const char* ConvertResultMessage(int result) {
  switch (result) {
    case CONV_OK:
      return "";
    case CONV_ERR_OPEN_SOURCE:
      return "Open source file fail, please try again!";
    case CONV_ERR_SEEK_SOURCE:
      return "Access source file fail, please try again!";
    case CONV_ERR_READ_SOURCE:
      return "Read source file fail, please try again!";
    case CONV_ERR_OPEN_TARGET:
      return "Open target file fail, please try again!";
    case CONV_ERR_LOG_DATA:
      return "Log Data Error!! Please re-load LOG data again!";
    case CONV_ERR_UNKNOWN_TARGET:
      return "Target Type Error: Unknown Target format!";
    case CONV_EARLIER_OUTPUTS_KEPT:
      return "Convert OK. Read-only files of an earlier conversion could not be moved to the trash and were left in "
             "the output folder.";
    // Covers CONV_ERR_FAILED and any unlisted value.
    default:
      return "Convert Failed!";
  }
}
