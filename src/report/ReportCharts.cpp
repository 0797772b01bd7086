/*
 * Turns a report track into chart data and chart files. The eight specs choose the plotted value
 * and whether a chart is labelled by time or by distance travelled. BuildReportSeries walks the
 * track once and, for each point, keeps a label, a value text and the number parsed back from that
 * text. The title functions map a chart index to three global title strings through pointer
 * tables. WriteDibFile encodes a 32-bit pixel buffer as a 24-bit bottom-up BMP through OutputFile.
 * Every chart argument indexes the tables directly, so it must be 0..7.
 */
#include "report/ReportCharts.h"

#include <cmath>
#include <cstdio>

#include "common/Format.h"
#include "common/Time.h"
#include "common/UiTextGeo.h"
#include "platform/OutputFile.h"

// Index k here must match index k of kChartTitles and the HTML page's title table: time charts
// 0..3, journey charts 4..7.
const ReportChartSpec kReportChartSpecs[8] = {
    {"SPD", false, ReportValue::Speed},    {"ALT", false, ReportValue::Altitude}, {"HEAD", false, ReportValue::Heading},
    {"DIS", false, ReportValue::Distance}, {"JSPD", true, ReportValue::Speed},    {"JALT", true, ReportValue::Altitude},
    {"JHEAD", true, ReportValue::Heading}, {"JDIS", true, ReportValue::Distance},
};

namespace {

// What "%.2f" of v reads back as, so chart values equal their texts.
double Round2(double v) {
  // For example, 3.14159 becomes 3.14, so a plotted value never differs from the text shown beside
  // it.
  return ParseDouble(Format("%.2f", v));
}

}  // namespace

namespace {

// Indexed by chart number, in the same order as kReportChartSpecs.
std::string* const kChartTitles[8] = {&g_strChartSpeed,    &g_strChartAltitude, &g_strChartHeading,
                                      &g_strChartDistance, &g_strChartSpeedJ,   &g_strChartAltitudeJ,
                                      &g_strChartHeadingJ, &g_strChartDistanceJ};
// Indexed by the ReportValue's integer value, so the enum order Speed, Altitude, Heading, Distance
// must match this table.
std::string* const kValueAxes[4] = {&g_strAxisSpeed, &g_strAxisAltitude, &g_strAxisHeading, &g_strAxisDistance};

// The three title strings of chart k (the strings the text table copies into).
void TitleCopies(int chart, std::string* out[3]) {
  // The slots are pointers to the globals, not copies. The language overload depends on this,
  // because it finds each title's text rows by comparing addresses.
  const ReportChartSpec& spec = kReportChartSpecs[chart];
  out[0] = kChartTitles[chart];
  out[1] = spec.journey ? &g_strAxisJourney : &g_strAxisTime;
  out[2] = kValueAxes[static_cast<int>(spec.value)];
}

}  // namespace

ReportChartTitles ReportChartTitlesOf(int chart) {
  std::string* copies[3];
  TitleCopies(chart, copies);
  // Copies whatever the globals hold now, which is the currently loaded language.
  return {*copies[0], *copies[1], *copies[2]};
}

ReportChartTitles ReportChartTitlesOf(int chart, int language, bool imperial) {
  std::string* copies[3];
  TitleCopies(chart, copies);
  std::string texts[3];
  // Matches by address. A title with no row stays empty, and a later matching row overwrites an
  // earlier one.
  for (const UiTextRow& row : kGeoTextGroup.rows)
    for (int i = 0; i < 3; ++i)
      if (row.copy == copies[i]) texts[i] = UiTextFor(row, language, imperial);
  return {texts[0], texts[1], texts[2]};
}

std::string ReportTimeLabel(const ReportPoint& p) {
  std::string s;
  AppendFieldDateTime(s, p.local);
  return s;
}

ReportSeries BuildReportSeries(int chart, const ReportTrack& track, double distanceFactor, double altitudeFactor) {
  const ReportChartSpec& spec = kReportChartSpecs[chart];
  ReportSeries out;
  const size_t n = track.points.size();
  out.labels.reserve(n);
  out.values.reserve(n);
  out.valueTexts.reserve(n);
  // Summed unrounded, in the order the reader sums the track's distance, so the last label
  // reads as the report's distance does: rounded steps would count every 6.5 m as 10 m.
  double journeyKm = 0.0;
  for (size_t i = 0; i < n; ++i) {
    const ReportPoint& p = track.points[i];
    // The rows carry distance and speed with two decimals; the charts plot those.
    const double rowKm = Round2(p.distanceKm);
    if (spec.journey) {
      // The first point adds nothing, so the first label is always 0.00. For example, steps of 0,
      // 0.0065 and 0.0065 km give labels 0.00, 0.01, 0.01.
      if (i > 0) journeyKm += p.distanceKm;
      // With distanceFactor 1.60934, a sum of 16.0934 km reads "10.00".
      out.labels.push_back(Format("%.2f", journeyKm / distanceFactor));
    } else {
      out.labels.push_back(ReportTimeLabel(p));
    }
    std::string text;
    switch (spec.value) {
      case ReportValue::Speed:
        // Rounded in km/h first, as the row shows it, then converted. For example, 80.4672 becomes
        // 80.47, and 80.47 / 1.60934 gives "50.00".
        text = Format("%.2f", Round2(p.speedKmh) / distanceFactor);
        break;
      case ReportValue::Altitude:
        text = Format("%.2f", p.altitude * altitudeFactor);
        break;
      case ReportValue::Heading:
        text = Format("%d", p.heading);
        break;
      case ReportValue::Distance:
        text = Format("%.2f", rowKm / distanceFactor);
        break;
    }
    // Parsing the text back makes the plotted number equal the text exactly.
    out.values.push_back(ParseDouble(text));
    out.valueTexts.push_back(std::move(text));
  }
  return out;
}

std::string ReportChartBmpName(int chart, const std::string& stamp) {
  // For example, chart 4 with stamp "S" gives "JSPDS.bmp".
  return kReportChartSpecs[chart].prefix + stamp + ".bmp";
}
std::string ReportChartJpgName(int chart, const std::string& stamp) {
  return kReportChartSpecs[chart].prefix + stamp + ".jpg";
}

namespace {

// Little-endian, as BMP header fields are stored.
void Put16(unsigned char* p, uint16_t v) {
  p[0] = static_cast<unsigned char>(v);
  p[1] = static_cast<unsigned char>(v >> 8);
}
void Put32(unsigned char* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<unsigned char>(v >> (8 * i));
}

}  // namespace

bool WriteDibFile(const std::string& path, int width, int height, const uint32_t* pixels, int stride) {
  if (width <= 0 || height <= 0 || !pixels || stride < width) return false;
  // Each row is padded to a multiple of 4 bytes. For example, width 3 needs 9 bytes of BGR, and
  // (72 + 31) / 32 * 4 = 12.
  const uint32_t rowBytes = (static_cast<uint32_t>(width) * 24 + 31) / 32 * 4;
  const uint64_t imageSize = static_cast<uint64_t>(rowBytes) * static_cast<uint32_t>(height);
  // Keeps the size within the header's 32-bit fields.
  if (imageSize > 0x7fffffffu) return false;
  // A 14-byte file header plus a 40-byte info header, so pixels start at byte 54.
  constexpr uint32_t kOffset = 14 + 40;
  unsigned char head[kOffset] = {};
  head[0] = 'B';
  head[1] = 'M';
  Put32(head + 2, kOffset + static_cast<uint32_t>(imageSize));
  Put32(head + 10, kOffset);
  Put32(head + 14, 40);
  Put32(head + 18, static_cast<uint32_t>(width));
  // A positive height marks the rows as bottom-up, which is why the loop below starts at the last
  // source row.
  Put32(head + 22, static_cast<uint32_t>(height));
  Put16(head + 26, 1);
  Put16(head + 28, 24);
  // Compression, at byte 30, stays 0 (uncompressed), and the resolution and colour-count fields
  // stay 0.
  Put32(head + 34, static_cast<uint32_t>(imageSize));

  // Written beside and renamed over the earlier picture only when whole: a failed or killed
  // rewrite keeps the earlier one.
  OutputFile out;
  if (!out.Open(path, OutputFile::Binary)) return false;
  out.WriteBytes(head, sizeof head);
  // Zeroed once. Only the first 3 * width bytes are rewritten per row, so the padding bytes stay
  // 0.
  std::string row(rowBytes, '\0');
  for (int y = height - 1; y >= 0; --y) {
    const uint32_t* src = pixels + static_cast<size_t>(y) * static_cast<size_t>(stride);
    for (int x = 0; x < width; ++x) {
      // BMP stores blue, green, red. From 0xAARRGGBB that is bits 0–7, 8–15 and 16–23; alpha is
      // dropped.
      row[3 * x] = static_cast<char>(src[x] & 0xff);
      row[3 * x + 1] = static_cast<char>((src[x] >> 8) & 0xff);
      row[3 * x + 2] = static_cast<char>((src[x] >> 16) & 0xff);
    }
    out.WriteBytes(row.data(), row.size());
  }
  return out.Close();
}
