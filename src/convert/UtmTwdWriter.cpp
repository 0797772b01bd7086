/*
 * Two section-file writers that differ only in the line built for each row. Both pass
 * WriteSectionFiles an empty section-header callback, so each file holds only point lines ending
 * in CR LF.
 */
#include "convert/UtmTwdWriter.h"

#include "common/Format.h"
#include "convert/Projections.h"
#include "convert/SectionFiles.h"

namespace {
constexpr double kPi = 3.141592653589793;
}

ConvertResult WriteUtmText(const ConvertRequest& q, TrackRowSet& set) {
  return WriteSectionFiles(
      q, set, "UTM_", ".txt", [](std::string&, int) {},
      [](std::string& text, const TrackRow& r) {
        double grid[2];
        // Degrees go to radians. The zone comes from the longitude, and grid[0] is printed as
        // easting and grid[1] as northing.
        const int zone = LatLonToUtm(r.lat * kPi / 180, r.lon * kPi / 180, UtmZoneOf(r.lon), grid);
        // "%04d/%02d/%02d_%02d:%02d:%02d Easting:%f  Nourthing:%f Zone:%d %c\n"
        char line[1024];  // two grid figures of any size (at most 330 bytes each) and the rest
        // The date looks like 2024/03/05_08:09:10, with '/' and '_' in place of '-' and 'T'.
        char* p = r.PutDateTime(line, '/', '_');
        p = PutFixed(PutText(p, " Easting:"), grid[0], 6);
        p = PutFixed(PutText(p, "  Nourthing:"), grid[1], 6);
        p = PutInt(PutText(p, " Zone:"), zone);
        *p++ = ' ';
        *p++ = UtmBandLetter(r.lat);
        p = PutText(p, "\r\n");
        text.append(line, p);
      });
}

ConvertResult WriteTwd67Text(const ConvertRequest& q, TrackRowSet& set) {
  return WriteSectionFiles(
      q, set, "TWD67TM2_", ".txt", [](std::string&, int) {},
      [](std::string& text, const TrackRow& r) {
        double easting = 0, northing = 0;
        Wgs84ToTwd67Grid(r.lat, r.lon, r.alt, &easting, &northing);
        char line[1024];
        // The line is "easting,northing", with four decimals for easting and three for northing.
        char* p = PutFixed(line, easting, 4);
        *p++ = ',';
        p = PutFixed(p, northing, 3);
        p = PutText(p, "\r\n");
        text.append(line, p);
      });
}
