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
// Adding a format: its writer file plus one row here.
const WriterEntry kWriters[] = {
    {FMT_GOOGLE_MAPS, RowTime::Local, [](const std::string& p, int) { return WriteMapPage(p, true); }},
    {FMT_VIRTUAL_EARTH, RowTime::Local, [](const std::string& p, int) { return WriteMapPage(p, false); }},
    {FMT_GOOGLE_EARTH, RowTime::Local, [](const std::string& p, int threeD) { return WriteGoogleEarthKmz(p, threeD); }},
    {FMT_TK2, RowTime::UtcRowsLocalZone, [](const std::string& p, int) { return WriteTk2(p); }},
    {FMT_NMEA, RowTime::Utc, [](const std::string& p, int) { return WriteNmea(p); }},
    {FMT_CSV, RowTime::Local, [](const std::string& p, int) { return WriteCsv(p); }},
    {FMT_OZI_PLT, RowTime::Utc, [](const std::string& p, int) { return WriteOziPlt(p); }},
    {FMT_PAPAGO, RowTime::Local, [](const std::string& p, int) { return WritePapagoTxt(p); }},
    {FMT_GPX, RowTime::Utc, [](const std::string& p, int) { return WriteGpx(p); }},
    {FMT_UTM, RowTime::Local, [](const std::string& p, int) { return WriteUtmText(p); }},
    {FMT_TWD67, RowTime::Local, [](const std::string& p, int) { return WriteTwd67Text(p); }},
};

void UseUtc() {
  g_dZoneHours = 0;
  FormatZoneSuffix();
}
}  // namespace

const WriterEntry* FindWriter(int type) {
  for (const WriterEntry& e : kWriters)
    if (e.type == type) return &e;
  return nullptr;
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
  static const char* const kTexts[] = {
      "1. Google Maps (*.html)", "2. Google Earth (*.kmz)", "3. Virtual Earth (*.htm)", "4. Voyaluma (*.tk2)",
      "5. OziExplorer (*.plt)",  "6. PaPaGo (*.txt)",       "7. GPX (*.gpx)",           "8. NMEA (*.nmea)",
      "9. Excel (*.csv)",        "10. UTM (*.txt)",         "11. TWD67TM2 (*.txt)"};
  if (type < 1 || type > static_cast<int>(std::size(kTexts))) return "";
  return kTexts[type - 1];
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
    default: return "Convert Failed!";
  }
}
