// LOG file -> conversion rows. Byte 0 picks the format family, the zone and how many records are
// asked for; the rest is the LOG file.
#include "FuzzSupport.h"
#include "convert/ConvertRequest.h"
#include "convert/ConvertTypes.h"
#include "convert/Dispatcher.h"
#include "convert/LogLoader.h"
#include "convert/TrackRows.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const uint8_t mode = data[0];
  const std::string_view log = fuzz::Bytes(data + 1, size - 1);
  const fuzz::fs::path path = fuzz::Root() / "t.TES";
  fuzz::WriteBytes(path, log);
  ConvertRequest request;
  request.type = (mode & 4) ? FMT_GOOGLE_MAPS : (mode & 8) ? FMT_GPX : FMT_CSV;
  request.logPath = path.string();
  request.SetZone((mode & 0x10) ? -3.5 : 8);
  const size_t records = log.size() / 16;
  switch (mode & 3) {
    case 0:
      request.logPoints = 0;
      break;
    case 1:
      request.logPoints = static_cast<int>(records);
      break;
    case 2:
      request.logPoints = static_cast<int>(records + 1);
      break;  // more than the file holds
    default:
      request.logPoints = static_cast<int>(records / 2);
      break;
  }
  const LoadedTrack loaded = LoadTrack(request, FindWriter(request.type)->pushRows);
  std::string line;
  for (const TrackRow& r : loaded.rows.rows) {
    line.clear();
    r.AppendText(line);
  }
  return 0;
}
