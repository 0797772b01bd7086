#include "convert/Dispatcher.h"

#include <iterator>

#include "common/Settings.h"
#include "common/Time.h"
#include "convert/ConvertCommon.h"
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

namespace {
// Adding a format: its writer file plus one row here, in the order of the types (a TargetFormat
// value, the next after the last row's). The rows are the format combo's entries.
constexpr WriterEntry kWriters[] = {
    {FMT_GOOGLE_MAPS, "1. Google Maps (*.html)", RowTime::Local, true,
     [](const std::string& p, int) { return WriteMapPage(p, true); }},
    {FMT_GOOGLE_EARTH, "2. Google Earth (*.kmz)", RowTime::Local, false,
     [](const std::string& p, int threeD) { return WriteGoogleEarthKmz(p, threeD); }},
    {FMT_VIRTUAL_EARTH, "3. Virtual Earth (*.htm)", RowTime::Local, true,
     [](const std::string& p, int) { return WriteMapPage(p, false); }},
    {FMT_TK2, "4. Voyaluma (*.tk2)", RowTime::UtcRowsLocalZone, false,
     [](const std::string& p, int) { return WriteTk2(p); }},
    {FMT_OZI_PLT, "5. OziExplorer (*.plt)", RowTime::Utc, false,
     [](const std::string& p, int) { return WriteOziPlt(p); }},
    {FMT_PAPAGO, "6. PaPaGo (*.txt)", RowTime::Local, false,
     [](const std::string& p, int) { return WritePapagoTxt(p); }},
    {FMT_GPX, "7. GPX (*.gpx)", RowTime::Utc, false, [](const std::string& p, int) { return WriteGpx(p); }},
    {FMT_NMEA, "8. NMEA (*.nmea)", RowTime::Utc, false, [](const std::string& p, int) { return WriteNmea(p); }},
    {FMT_CSV, "9. Excel (*.csv)", RowTime::Local, false, [](const std::string& p, int) { return WriteCsv(p); }},
    {FMT_UTM, "10. UTM (*.txt)", RowTime::Local, false, [](const std::string& p, int) { return WriteUtmText(p); }},
    {FMT_TWD67, "11. TWD67TM2 (*.txt)", RowTime::Local, false,
     [](const std::string& p, int) { return WriteTwd67Text(p); }},
};

constexpr bool RowsInTypeOrder() {
  for (size_t i = 0; i < std::size(kWriters); ++i)
    if (kWriters[i].type != static_cast<int>(i) + 1) return false;
  return true;
}
static_assert(RowsInTypeOrder(), "a format's row sits at its type - 1: the combo's index is the type - 1");

void UseUtc() {
  g_dZoneHours = 0;
  FormatZoneSuffix();
}
}  // namespace

const WriterEntry* FindWriter(int type) {
  if (type < 1 || type > TargetFormatCount()) return nullptr;
  return &kWriters[type - 1];
}

int TargetFormatCount() {
  return static_cast<int>(std::size(kWriters));
}

ConvertResult ConvertTrack(int type, const std::string& logPath, int threeD) {
  RefreshZoneOffset();
  const WriterEntry* writer = FindWriter(type);
  if (!writer) return CONV_ERR_UNKNOWN_TARGET;
  if (writer->time != RowTime::Local) UseUtc();
  ConvertResult result = LoadTrackRows(logPath, type);
  if (result != CONV_OK) {
    RefreshZoneOffset();
    return result;
  }
  if (writer->time == RowTime::UtcRowsLocalZone) RefreshZoneOffset();
  if (writer->time == RowTime::Utc) UseUtc();
  result = writer->write(logPath, threeD);
  ReleaseTrackRows();
  if (writer->time == RowTime::Utc) RefreshZoneOffset();
  return result;
}

const char* TargetFormatText(int type) {
  const WriterEntry* writer = FindWriter(type);
  return writer ? writer->text : "";
}

bool ConvertResultHasOutputs(int result) {
  return result == CONV_OK || result == CONV_EARLIER_OUTPUTS_KEPT;
}

const char* ConvertResultMessage(int result) {
  switch (result) {
    case CONV_OK: return "";
    case CONV_ERR_OPEN_SOURCE: return "Open source file fail, please try again!";
    case CONV_ERR_SEEK_SOURCE: return "Access source file fail, please try again!";
    case CONV_ERR_READ_SOURCE: return "Read source file fail, please try again!";
    case CONV_ERR_OPEN_TARGET: return "Open target file fail, please try again!";
    case CONV_ERR_LOG_DATA: return "Log Data Error!! Please re-load LOG data again!";
    case CONV_ERR_UNKNOWN_TARGET: return "Target Type Error: Unknown Target format!";
    case CONV_EARLIER_OUTPUTS_KEPT:
      return "Convert OK. Read-only files of an earlier conversion could not be moved to the trash and were left in "
             "the output folder.";
    default: return "Convert Failed!";
  }
}
