/*
 * Checks and settles a mark typed into the editor's Add fields, writes the map page's data text,
 * and parses the drag report the page sends back. CheckNewMark stops at the first check that fails
 * and rewrites the row's texts in place only when every check passes. ParseMarkDragReport returns
 * nothing unless the report's row, icon file and both coordinates all pass, using the two helpers
 * in the anonymous namespace for the strict number and digit tests.
 */
#include "devicecontent/MarkEditing.h"

#include <charconv>
#include <climits>
#include <cmath>

#include "common/Escape.h"
#include "common/Format.h"
#include "common/TypedNumber.h"

namespace {

// The report is taken from the first start marker and the first end marker after it; text outside
// them is ignored.
constexpr std::string_view kReportStart = "[[[[[Index=";
constexpr std::string_view kReportEnd = ",Drag]]]]]";

// A whole text that is one finite number (no blanks, no trailing characters).
std::optional<double> WholeFiniteNumber(std::string_view text) {
  if (text.empty()) return std::nullopt;
  // from_chars takes no leading '+', so one is dropped here: "+47.5" reads as 47.5.
  if (text.front() == '+') text.remove_prefix(1);
  double value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // "1e999" comes back with an error code, "inf" parses but fails isfinite, and "12.5x" leaves
  // characters unread; each of these gives nothing.
  if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) return std::nullopt;
  return value;
}

bool IsDigits(std::string_view text) {
  // At most six digits, so std::stoi on such a text cannot overflow.
  if (text.empty() || text.size() > 6) return false;
  for (char c : text)
    if (c < '0' || c > '9') return false;
  return true;
}

}  // namespace

std::string MarkNameNotHeldText(std::string_view name) {
  return "The device cannot store these characters of the Mark Name: " + MarkNameMissingCharacters(name);
}

NewMarkCheck CheckNewMark(MarkRow& row, bool& altitudeClamped) {
  altitudeClamped = false;
  if (!MarkNameMissingCharacters(row.name).empty()) return NewMarkCheck::NameNotHeld;
  if (MarkNameDeviceBytes(row.name) > kMarkNameMaxChars) return NewMarkCheck::NameTooLong;
  const TypedDecimal lat = ReadTypedDecimal(row.latitude);
  if (!lat.IsNumber() || lat.value > 90 || lat.value < -90) return NewMarkCheck::LatitudeOutOfRange;
  const TypedDecimal lon = ReadTypedDecimal(row.longitude);
  if (!lon.IsNumber() || lon.value > 180 || lon.value < -180) return NewMarkCheck::LongitudeOutOfRange;
  const TypedWhole alt = ReadTypedWhole(row.altitude);
  if (alt.kind == TypedKind::NotANumber) return NewMarkCheck::AltitudeNotANumber;
  // The page, the list and the device file read these texts with a point.
  row.latitude = lat.text;
  row.longitude = lon.text;
  // The altitude is clamped rather than wrapped: 40000 becomes "32767" and the caller learns of it
  // through altitudeClamped. An altitude in range is written back as its bare whole number.
  if (alt.value > INT16_MAX || alt.value < INT16_MIN) {
    row.altitude = alt.value > INT16_MAX ? "32767" : "-32768";
    altitudeClamped = true;
  } else {
    row.altitude = Format("%lld", alt.value);
  }
  return NewMarkCheck::Ok;
}

std::string MarkPageData(const std::vector<MarkRow>& rows, const std::string& iconFolder) {
  std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<params>\n";
  for (const MarkRow& r : rows) {
    xml += "<pnt name=\"" + EscapeXmlText(r.name) + "\" lat=\"" + EscapeXmlText(r.latitude) + "\" lng=\"" +
           EscapeXmlText(r.longitude) + "\" alt=\"" + EscapeXmlText(r.altitude) + "\" icon=\"" +
           EscapeXmlText(iconFolder + "/" + r.icon) + ".bmp\"/>\n";
  }
  xml += "</params>";
  return xml;
}

std::optional<MarkDragReport> ParseMarkDragReport(std::string_view text) {
  const size_t start = text.find(kReportStart);
  if (start == std::string_view::npos) return std::nullopt;
  text.remove_prefix(start + kReportStart.size());
  const size_t end = text.find(kReportEnd);
  if (end == std::string_view::npos) return std::nullopt;
  text = text.substr(0, end);

  // The first four comma-separated fields are cut off here, and what remains before the end marker
  // is the name, so commas in the name survive.
  std::string_view fields[4];
  for (std::string_view& f : fields) {
    const size_t comma = text.find(',');
    if (comma == std::string_view::npos) return std::nullopt;
    f = text.substr(0, comma);
    text.remove_prefix(comma + 1);
  }
  MarkDragReport report;
  if (!IsDigits(fields[0])) return std::nullopt;
  report.row = std::stoi(std::string(fields[0]));

  std::string_view icon = fields[1];
  const size_t slash = icon.find_last_of("/\\");
  if (slash != std::string_view::npos) icon.remove_prefix(slash + 1);
  // At least one character must come before ".bmp": "12.bmp" passes on, ".bmp" does not.
  if (icon.size() < 5 || icon.substr(icon.size() - 4) != ".bmp") return std::nullopt;
  const std::string_view number = icon.substr(0, icon.size() - 4);
  // One or two digits with no leading zero: "7" and "31" pass, "07" and "123" fail, and values 32
  // to 99 are turned away next.
  if (!IsDigits(number) || number.size() > 2 || (number.size() == 2 && number[0] == '0')) return std::nullopt;
  report.icon = std::stoi(std::string(number));
  if (report.icon >= kMarkIconCount) return std::nullopt;
  report.iconFile = std::string(icon);

  const auto lat = WholeFiniteNumber(fields[2]);
  const auto lon = WholeFiniteNumber(fields[3]);
  if (!lat || *lat < -90 || *lat > 90 || !lon || *lon < -180 || *lon > 180) return std::nullopt;
  // Shown beside the rows read from the device, so with their six decimals: a dragged marker
  // reports its position unrounded (-9.878799000000006).
  report.latitude = Format("%f", *lat);
  report.longitude = Format("%f", *lon);
  report.name = std::string(text);
  return report;
}
