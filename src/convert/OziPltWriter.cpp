/*
 * Writes OziExplorer PLT tracks through WriteSectionFiles: the head lambda gives each section's
 * file the fixed preamble and a track line numbered by section, and the point lambda appends one
 * comma-separated line per row, with its altitude in feet.
 */
#include "convert/OziPltWriter.h"

#include "common/Format.h"
#include "common/Time.h"
#include "convert/SectionFiles.h"

namespace {
// The PLT altitude factor differs from the program's usual 3.28084 in its last digits.
constexpr double kPltFeetPerMetre = 3.2808399;
}  // namespace

ConvertResult WriteOziPlt(const ConvertRequest& q, TrackRowSet& set) {
  return WriteSectionFiles(
      q, set, "OZI_", ".plt",
      [](std::string& text, int section) {
        text += "OziExplorer Track Point File Version 2.1\nWGS 84\nAltitude is in Feet\nReserved 3\n";
        AppendFormat(text, "0,5,16711680,Track %d,0,0,2,8421376\n0\n", section);
      },
      [](std::string& text, const TrackRow& r) {
        // Day-number form of the row's full-year UTC time, written with eight decimals.
        const double ole = ToOleDate(r.FullYear(), r.month, r.day, r.hour, r.minute, r.second);
        // "%.7f,%.7f,%d,%.1f,%.8f,%d/%d/%d,%s %d:%d:%d \n"
        AppendFixed(text, r.lat, 7);
        text += ',';
        AppendFixed(text, r.lon, 7);
        // The third field is 1 on the first row of a section and 0 on every other row.
        text += r.newTrack ? ",1," : ",0,";
        AppendFixed(text, r.alt * kPltFeetPerMetre, 1);
        text += ',';
        AppendFixed(text, ole, 8);
        text += ',';
        char time[kDateTimeRoom];
        text.append(time, PutPltDateTime(time, WithFullYear(r.Calendar())));
        text += " \r\n";
      });
}
