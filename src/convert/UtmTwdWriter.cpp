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
        // "%04d/%02d/%02d_%02d:%02d:%02d Easting:%f  Nourthing:%f Zone:%d %c\n"
        r.AppendDateTime(text, '/', '_');
        text += " Easting:";
        AppendFixed(text, grid[0], 6);
        text += "  Nourthing:";
        AppendFixed(text, grid[1], 6);
        text += " Zone:";
        AppendInt(text, zone);
        text += ' ';
        text += UtmBandLetter(r.lat);
        text += '\n';
      });
}

ConvertResult WriteTwd67Text(const std::string&) {
  return WriteSectionFiles(
      "TWD67TM2_", ".txt", [](std::string&, int) {},
      [](std::string& text, const TrackRow& r) {
        double easting = 0, northing = 0;
        Wgs84ToTwd67Grid(r.lat, r.lon, r.alt, &easting, &northing);
        AppendFixed(text, easting, 4);
        text += ',';
        AppendFixed(text, northing, 3);
        text += '\n';
      });
}
