// Positions given by hand in the geotagging window: the typed coordinate fields (checked before a
// photo is tagged, a link positioned or the picker page centred), the values written for a
// manually tagged photo, and the position the picker page reports after a drag. The page runs a
// third-party map script, so its report is read by its exact form and anything else is refused.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

inline constexpr char kLatitudeValueError[] = "Latitude value Error: 0.0 ~ 90.0 deg.";
inline constexpr char kLongitudeValueError[] = "Longitude value Error: 0.0 ~ 180.0 deg.";
inline constexpr char kAltitudeValueError[] = "Altitude value Error: the text is not a number.";
inline constexpr char kResetCoordinate[] = "0.0000000";  // what a refused field is set to
inline constexpr char kResetAltitude[] = "0.0";

// A typed field (common/TypedNumber.h: "12,5" is 12.5). False for a text that is no number: it
// counts as out of range. An empty or blank text is 0 here; callers that refuse it ask first.
bool ReadTypedMagnitude(std::string_view text, double& value);
bool IsEmptyField(std::string_view text);

// The first problem of the two fields, in the order the manual commands check them.
enum class CoordinateProblem { None, LatitudeEmpty, LongitudeEmpty, LatitudeRange, LongitudeRange };
struct TypedCoordinates {
  CoordinateProblem problem = CoordinateProblem::None;
  double latitude = 0, longitude = 0;  // magnitudes, valid when problem is None
};
TypedCoordinates CheckTypedCoordinates(std::string_view latitude, std::string_view longitude);
// The message of a problem and whether it resets the latitude field (else the longitude field).
const char* CoordinateProblemText(CoordinateProblem problem);
inline bool IsLatitudeProblem(CoordinateProblem p) {
  return p == CoordinateProblem::LatitudeEmpty || p == CoordinateProblem::LatitudeRange;
}

// The fields on the way to the map page: every problem collected into one message (each line
// ending in "\n"), a bad field reset and taken as 0, the centre "%f,%f" of the signed values.
struct MapCentre {
  std::string message;  // empty when both fields were fine
  bool resetLatitude = false, resetLongitude = false;
  std::string centre;
};
MapCentre CheckMapCentre(std::string_view latitude, std::string_view longitude, bool south, bool west);

// The centre of a previewed photo or link from its position cells ("24.5000000 N"): the cells'
// own digits, "-" for south and west. Empty when a cell is empty.
std::string PreviewCentreText(std::string_view latitudeCell, std::string_view longitudeCell);
// The altitude edit's text for a previewed photo: the cell up to its first blank; "0.0" if empty.
std::string PreviewAltitudeText(std::string_view altitudeCell);

// What a manually tagged photo gets: its row texts and the GPS values.
struct ManualGeotag {
  double latitude = 0, longitude = 0;  // magnitudes
  char latitudeRef = 'N', longitudeRef = 'E';
  std::string latitudeText, longitudeText, altitudeText;  // "%.7f N", "%.7f E", "%ld m" / "%ld ft"
  uint32_t altitudeMetres = 0;                            // whole metres of the magnitude
  bool belowSeaLevel = false;                             // altitude reference 1
  double signedAltitudeMetres = 0;  // the typed altitude in metres, untruncated (the row keeps it)
  double SignedLatitude() const { return latitudeRef == 'S' ? -latitude : latitude; }
  double SignedLongitude() const { return longitudeRef == 'W' ? -longitude : longitude; }
};
// The altitude field is read as a number (empty: 0); callers refuse a text that is no number
// first (ReadTypedMagnitude false).
ManualGeotag MakeManualGeotag(const TypedCoordinates& position, bool south, bool west, std::string_view altitude,
                              bool imperial);
// "%.7f" of a magnitude and the hemisphere letter: the position cells of photos and links.
std::string PositionCell(double magnitude, char hemisphere);

// The picker page's report in the page's body text: from the first "Latitude:" on,
// "Latitude:<lat> <N|S> deg. Longitude:<lon> <E|W> deg.", each number an unsigned decimal
// (optionally with an exponent, as scripts print small numbers) within 0..90 / 0..180.
struct PickedPosition {
  std::string latitude, longitude;  // the numbers as the page wrote them
  bool south = false, west = false;
};
bool ParsePositionReport(std::string_view body, PickedPosition& position);
// A reported number as the coordinate fields show it, as if typed: the page's text when it is
// exact to the position cells' seven decimals, else the number rounded to seven decimals without
// trailing zeros (a dragged marker's "52.543800000000005" shows as "52.5438").
std::string PickedNumberText(const std::string& reported);
