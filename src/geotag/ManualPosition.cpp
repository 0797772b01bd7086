/*
 * Checks and converts the coordinate and altitude texts of the manual geotagging window. Typed
 * fields are read through ReadTypedDecimal: CheckTypedCoordinates reports the first problem for
 * tagging, while CheckMapCentre collects every problem and still yields a centre string.
 * MakeManualGeotag turns checked magnitudes and hemisphere flags into row texts and GPS values.
 * The preview helpers turn existing cells back into map text. ParsePositionReport and
 * PickedNumberText read the picker page's report strictly before its numbers reach the fields.
 */
#include "geotag/ManualPosition.h"

#include <charconv>
#include <cmath>

#include "common/Format.h"
#include "common/TypedNumber.h"
#include "common/Units.h"

namespace {

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// Digits [. digits] [e [sign] digits], the whole token; the value finite and within 0..limit.
bool ReadReportNumber(std::string_view token, double limit) {
  size_t i = 0;
  auto digits = [&] {
    const size_t from = i;
    while (i < token.size() && IsDigit(token[i])) ++i;
    return i > from;
  };
  if (!digits()) return false;
  if (i < token.size() && token[i] == '.') {
    ++i;
    if (!digits()) return false;
  }
  if (i < token.size() && (token[i] == 'e' || token[i] == 'E')) {
    ++i;
    if (i < token.size() && (token[i] == '+' || token[i] == '-')) ++i;
    if (!digits()) return false;
  }
  if (i != token.size()) return false;
  double v = 0;
  const auto r = std::from_chars(token.data(), token.data() + token.size(), v);
  // Example: "1e-400" underflows and is accepted as a tiny number within range, while "1e400" has
  // no '-' after its e and is refused.
  if (r.ec == std::errc::result_out_of_range) {
    // An underflow is a tiny number; an overflow is out of range anyway.
    const size_t e = token.find_first_of("eE");
    return e != std::string_view::npos && e + 1 < token.size() && token[e + 1] == '-';
  }
  return r.ec == std::errc() && r.ptr == token.data() + token.size() && std::isfinite(v) && v >= 0 && v <= limit;
}

bool ConsumeLiteral(std::string_view& text, std::string_view literal) {
  if (text.substr(0, literal.size()) != literal) return false;
  text.remove_prefix(literal.size());
  return true;
}

// A number up to the next blank, then the blank and one of two letters.
bool ConsumeMagnitude(std::string_view& text, double limit, char positive, char negative, std::string& number,
                      bool& isNegative) {
  const size_t blank = text.find(' ');
  // No blank, or a blank as the last character, leaves no hemisphere letter to read.
  if (blank == std::string_view::npos || blank + 1 >= text.size()) return false;
  const std::string_view token = text.substr(0, blank);
  if (!ReadReportNumber(token, limit)) return false;
  const char letter = text[blank + 1];
  if (letter != positive && letter != negative) return false;
  number.assign(token);
  isNegative = letter == negative;
  // Skipping blank + 2 drops the number, the blank and the letter: "35.1 N deg. Longitude:..."
  // leaves " deg. Longitude:...".
  text.remove_prefix(blank + 2);
  return true;
}

}  // namespace

bool ReadTypedMagnitude(std::string_view text, double& value) {
  const TypedDecimal n = ReadTypedDecimal(text);
  value = n.value;  // a typed zero has no sign: "-0" is no southern zero
  return n.kind != TypedKind::NotANumber;
}

bool IsEmptyField(std::string_view text) {
  return ReadTypedDecimal(text).kind == TypedKind::Empty;
}

TypedCoordinates CheckTypedCoordinates(std::string_view latitude, std::string_view longitude) {
  TypedCoordinates r;
  // The checks run in this order: latitude empty, longitude empty, then the two ranges. So an
  // empty longitude is reported even when the latitude is no number at all.
  if (IsEmptyField(latitude)) {
    r.problem = CoordinateProblem::LatitudeEmpty;
    return r;
  }
  const bool latNumber = ReadTypedMagnitude(latitude, r.latitude);
  if (IsEmptyField(longitude)) {
    r.problem = CoordinateProblem::LongitudeEmpty;
    return r;
  }
  const bool lonNumber = ReadTypedMagnitude(longitude, r.longitude);
  // A typed minus sign counts as a range problem, because the hemisphere comes only from the south
  // and west choices.
  if (!latNumber || r.latitude < 0 || r.latitude > 90)
    r.problem = CoordinateProblem::LatitudeRange;
  else if (!lonNumber || r.longitude < 0 || r.longitude > 180)
    r.problem = CoordinateProblem::LongitudeRange;
  return r;
}

const char* CoordinateProblemText(CoordinateProblem problem) {
  switch (problem) {
    case CoordinateProblem::LatitudeEmpty:
    case CoordinateProblem::LatitudeRange:
      return kLatitudeValueError;
    case CoordinateProblem::LongitudeEmpty:
    case CoordinateProblem::LongitudeRange:
      return kLongitudeValueError;
    case CoordinateProblem::None:
      break;
  }
  return "";
}

MapCentre CheckMapCentre(std::string_view latitude, std::string_view longitude, bool south, bool west) {
  MapCentre r;
  double lat = 0, lon = 0;
  const bool latEmpty = IsEmptyField(latitude), lonEmpty = IsEmptyField(longitude);
  // An empty field counts as a number here, so it is refused once by the empty check and not again
  // by the range check.
  const bool latNumber = latEmpty || ReadTypedMagnitude(latitude, lat);
  const bool lonNumber = lonEmpty || ReadTypedMagnitude(longitude, lon);
  auto refuse = [&r](bool& reset, double& value, const char* text) {
    r.message += text;
    r.message += '\n';
    reset = true;
    value = 0;
  };
  // Example: latitude "95" with an empty longitude gives the longitude message, then the latitude
  // one; both fields are reset and the centre is "0.000000,0.000000".
  if (latEmpty) refuse(r.resetLatitude, lat, kLatitudeValueError);
  if (lonEmpty) refuse(r.resetLongitude, lon, kLongitudeValueError);
  if (!latEmpty && (!latNumber || lat < 0 || lat > 90)) refuse(r.resetLatitude, lat, kLatitudeValueError);
  if (!lonEmpty && (!lonNumber || lon < 0 || lon > 180)) refuse(r.resetLongitude, lon, kLongitudeValueError);
  // Only a non-zero value takes the sign, so 0 South stays "0.000000".
  if (south && lat != 0) lat = -lat;
  if (west && lon != 0) lon = -lon;
  r.centre = Format("%f,%f", lat, lon);
  return r;
}

std::string PreviewCentreText(std::string_view latitudeCell, std::string_view longitudeCell) {
  if (latitudeCell.empty() || longitudeCell.empty()) return {};
  auto signedPart = [](std::string_view cell, char lower, char upper) {
    // An s or S anywhere in the cell makes it negative: "24.5000000 S" loses its last blank and
    // letter and becomes "-24.5000000".
    const bool negative = cell.find(lower) != std::string_view::npos || cell.find(upper) != std::string_view::npos;
    const size_t blank = cell.rfind(' ');
    if (blank != std::string_view::npos) {
      // The blank and the hemisphere letter go; anything after them stays.
      std::string s(cell.substr(0, blank));
      if (blank + 2 < cell.size()) s.append(cell.substr(blank + 2));
      return negative ? "-" + s : s;
    }
    return negative ? "-" + std::string(cell) : std::string(cell);
  };
  return signedPart(latitudeCell, 's', 'S') + "," + signedPart(longitudeCell, 'w', 'W');
}

std::string PreviewAltitudeText(std::string_view altitudeCell) {
  // "12 m" gives "12"; a cell without a blank is kept whole.
  const std::string_view number = altitudeCell.substr(0, altitudeCell.find(' '));
  return number.empty() ? std::string("0.0") : std::string(number);
}

std::string PositionCell(double magnitude, char hemisphere) {
  std::string s;
  AppendFixed(s, magnitude, 7);
  s += ' ';
  s += hemisphere;
  return s;
}

ManualGeotag MakeManualGeotag(const TypedCoordinates& position, bool south, bool west, std::string_view altitude,
                              bool imperial) {
  ManualGeotag g;
  g.latitude = position.latitude;
  g.longitude = position.longitude;
  g.latitudeRef = south ? 'S' : 'N';
  g.longitudeRef = west ? 'W' : 'E';
  g.latitudeText = PositionCell(g.latitude, g.latitudeRef);
  g.longitudeText = PositionCell(g.longitude, g.longitudeRef);
  double alt = 0;
  ReadTypedMagnitude(altitude, alt);  // no number: 0
  // Example in metres: "-12.7" gives belowSeaLevel, altitudeMetres 12, signedAltitudeMetres -12.7
  // and the text "-12 m". In feet, the text keeps the whole feet while both metre values are
  // divided by kFeetPerMetre.
  g.belowSeaLevel = alt < 0;
  // Bounded so that the truncation stays defined and the metres fit the EXIF rational.
  const double a = std::fmin(std::fabs(alt), 4294967295.0);
  const auto whole = static_cast<long long>(a);
  g.altitudeMetres = static_cast<uint32_t>(imperial ? static_cast<long long>(a / kFeetPerMetre) : whole);
  g.signedAltitudeMetres = (g.belowSeaLevel ? -a : a) / (imperial ? kFeetPerMetre : 1.0);
  g.altitudeText = g.belowSeaLevel ? "-" : "";
  AppendInt(g.altitudeText, whole);
  g.altitudeText += imperial ? " ft" : " m";
  return g;
}

bool ParsePositionReport(std::string_view body, PickedPosition& position) {
  const size_t at = body.find("Latitude:");
  if (at == std::string_view::npos) return false;
  // Only the text after the first "Latitude:" is read; the skip is the nine characters of that
  // literal.
  std::string_view text = body.substr(at + 9);
  PickedPosition p;
  if (!ConsumeMagnitude(text, 90, 'N', 'S', p.latitude, p.south)) return false;
  if (!ConsumeLiteral(text, " deg. Longitude:")) return false;
  if (!ConsumeMagnitude(text, 180, 'E', 'W', p.longitude, p.west)) return false;
  if (!ConsumeLiteral(text, " deg.")) return false;
  // The fields are filled in a local copy, so a report refused part-way leaves position as it was.
  position = std::move(p);
  return true;
}

std::string PickedNumberText(const std::string& reported) {
  const double value = ParseDouble(reported);
  std::string rounded;
  AppendFixed(rounded, value, 7);
  while (rounded.back() == '0') rounded.pop_back();
  if (rounded.back() == '.') rounded.pop_back();
  return ParseDouble(rounded) == value ? reported : rounded;
}
