#include "convert/UtmTwdWriter.h"

#include "common/Format.h"
#include "convert/Projections.h"
#include "convert/SectionFiles.h"

namespace {
constexpr double kPi = 3.141592653589793;
}

ConvertResult WriteUtmText(const std::string&) {
  return WriteSectionFiles(
      "UTM_", ".txt", [](std::string&, int) {},
      [](std::string& text, const TrackRow& r) {
        double grid[2];
        const int zone = LatLonToUtm(r.lat * kPi / 180, r.lon * kPi / 180, UtmZoneOf(r.lon), grid);
        AppendFormat(text, "%04d/%02d/%02d_%02d:%02d:%02d Easting:%f  Nourthing:%f Zone:%d %c\n", r.FullYear(), r.month,
                     r.day, r.hour, r.minute, r.second, grid[0], grid[1], zone, UtmBandLetter(r.lat));
      });
}

ConvertResult WriteTwd67Text(const std::string&) {
  return WriteSectionFiles(
      "TWD67TM2_", ".txt", [](std::string&, int) {},
      [](std::string& text, const TrackRow& r) {
        double easting = 0, northing = 0;
        Wgs84ToTwd67Grid(r.lat, r.lon, r.alt, &easting, &northing);
        AppendFormat(text, "%.4f,%.3f\n", easting, northing);
      });
}
