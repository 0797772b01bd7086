// Conversion targets and result codes shared by the dispatcher, the writers and the windows.
#pragma once

#include <string>

enum TargetFormat : int {
  FMT_GOOGLE_MAPS = 1,
  FMT_GOOGLE_EARTH = 2,
  FMT_VIRTUAL_EARTH = 3,
  FMT_TK2 = 4,
  FMT_OZI_PLT = 5,
  FMT_PAPAGO = 6,
  FMT_GPX = 7,
  FMT_NMEA = 8,
  FMT_CSV = 9,
  FMT_UTM = 10,
  FMT_TWD67 = 11,
  FMT_GOOGLE_MAPS_ZIP = 15,    // archive of a Google Maps page (output list only)
  FMT_VIRTUAL_EARTH_ZIP = 16,  // archive of a Virtual Earth page (output list only)
};

enum ConvertResult : int {
  CONV_OK = 0,
  CONV_ERR_OPEN_SOURCE = 1,
  CONV_ERR_SEEK_SOURCE = 2,
  CONV_ERR_READ_SOURCE = 3,
  CONV_ERR_OPEN_TARGET = 4,  // also a failed write or close of an output
  CONV_ERR_LOG_DATA = 5,     // no usable record, or a date check failed
  CONV_ERR_UNKNOWN_TARGET = 6,
  CONV_ERR_FAILED = 7,  // anything else (out of memory): "Convert Failed!"
  // The outputs are whole, but an earlier set's files that the set no longer has stayed: no
  // trash took them and their user may not write them, so they were not removed either.
  CONV_EARLIER_OUTPUTS_KEPT = 8,
};

// The number of conversion types, 1 .. TargetFormatCount(): the rows of the dispatcher's table.
int TargetFormatCount();
// The combo text of a conversion type ("8. NMEA (*.nmea)"); "" for other values.
const char* TargetFormatText(int type);
// The outputs of this result are in place (CONV_OK, CONV_EARLIER_OUTPUTS_KEPT).
bool ConvertResultHasOutputs(int result);
// The message box text of a result; "" for CONV_OK.
const char* ConvertResultMessage(int result);
