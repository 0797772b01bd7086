/*
 * Tests the time helpers of common/Time.h. The tests cover decoding a packed device time under the
 * zone in g_dZoneHours, carrying minutes, hours and days into the next field, and zone shifts on
 * full years. They also cover FormatZoneSuffix writing g_strZoneSuffix, calendar differences in
 * seconds and OLE dates. The date-time text writers, including TrackRow's, are compared with the
 * printf forms they stand for. The zone and suffix are globals that persist between tests, so each
 * test that sets them calls ResetGlobals before and after.
 */
#include "common/Time.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <utility>

#include "common/Settings.h"
#include "convert/TrackRows.h"
#include "device/TesRecord.h"

namespace {

// One packed record per case: the zone in hours, the UTC fields as PackTesTime takes them with the
// year counted from 2000, then the local fields DecodeTesTime must give, with the year also
// counted from 2000.
struct DecodeCase {
  const char* what;
  double zone;
  int y, mo, d, h, mi, s;        // UTC, year - 2000
  int ey, emo, ed, eh, emi, es;  // expected local
};

class DecodeTesTimeTest : public ::testing::TestWithParam<DecodeCase> {
 protected:
  // Each case writes g_dZoneHours; without the reset it would leak into later tests.
  void TearDown() override { ResetGlobals(); }
};

// Each local field is checked on its own, so a wrong carry shows in the field where it went wrong.
TEST_P(DecodeTesTimeTest, AppliesZoneAndCarries) {
  const DecodeCase& c = GetParam();
  g_dZoneHours = c.zone;
  const CalendarTime t = DecodeTesTime(PackTesTime(c.y, c.mo, c.d, c.h, c.mi, c.s));
  EXPECT_EQ(t.year, c.ey);
  EXPECT_EQ(t.month, c.emo);
  EXPECT_EQ(t.day, c.ed);
  EXPECT_EQ(t.hour, c.eh);
  EXPECT_EQ(t.minute, c.emi);
  EXPECT_EQ(t.second, c.es);
}

// For example, minus1_leap_march takes 2012-03-01 00:30 back to 29 February because 2012 is a leap
// year, while the same in 2013 lands on 28 February. The plus5_75_two_carries case adds 5:45 to
// 18:15 on 31 March, carrying into the hour, the day and April. A zone a hair under 5.75 acts as
// 5:45: 10:15 becomes 16:00.
INSTANTIATE_TEST_SUITE_P(
    Table, DecodeTesTimeTest,
    ::testing::Values(DecodeCase{"utc", 0, 13, 3, 25, 10, 20, 30, 13, 3, 25, 10, 20, 30},
                      DecodeCase{"plus8", 8, 13, 3, 25, 10, 20, 30, 13, 3, 25, 18, 20, 30},
                      DecodeCase{"plus8_day_end", 8, 13, 3, 25, 18, 0, 0, 13, 3, 26, 2, 0, 0},
                      DecodeCase{"minute_carry_5_5", 5.5, 13, 3, 25, 10, 30, 0, 13, 3, 25, 16, 0, 0},
                      DecodeCase{"year_end_half_hour", 0.5, 12, 12, 31, 23, 45, 0, 13, 1, 1, 0, 15, 0},
                      DecodeCase{"minus1_leap_march", -1, 12, 3, 1, 0, 30, 0, 12, 2, 29, 23, 30, 0},
                      DecodeCase{"minus1_common_march", -1, 13, 3, 1, 0, 30, 0, 13, 2, 28, 23, 30, 0},
                      DecodeCase{"minus1_august", -1, 13, 8, 1, 0, 0, 0, 13, 7, 31, 23, 0, 0},
                      DecodeCase{"minus1_may", -1, 13, 5, 1, 0, 0, 0, 13, 4, 30, 23, 0, 0},
                      DecodeCase{"minus1_new_year", -1, 13, 1, 1, 0, 0, 0, 12, 12, 31, 23, 0, 0},
                      DecodeCase{"plus2_into_feb29", 2, 12, 2, 28, 23, 0, 0, 12, 2, 29, 1, 0, 0},
                      DecodeCase{"plus2_past_feb28", 2, 13, 2, 28, 23, 0, 0, 13, 3, 1, 1, 0, 0},
                      DecodeCase{"minus3_5_borrow_minute", -3.5, 13, 6, 1, 2, 10, 5, 13, 5, 31, 22, 40, 5},
                      DecodeCase{"plus5_75", 5.75, 13, 6, 30, 18, 20, 0, 13, 7, 1, 0, 5, 0},
                      DecodeCase{"minus12", -12, 13, 1, 1, 11, 59, 59, 12, 12, 31, 23, 59, 59},
                      DecodeCase{"plus14_year_end", 14, 13, 12, 31, 10, 0, 0, 14, 1, 1, 0, 0, 0},
                      DecodeCase{"plus14_hour_carry", 14, 13, 4, 30, 9, 59, 0, 13, 4, 30, 23, 59, 0},
                      DecodeCase{"plus8_month_end", 8, 13, 1, 31, 20, 0, 0, 13, 2, 1, 4, 0, 0},
                      DecodeCase{"plus8_into_feb29", 8, 12, 2, 28, 16, 30, 0, 12, 2, 29, 0, 30, 0},
                      DecodeCase{"plus8_past_feb29", 8, 12, 2, 29, 16, 0, 1, 12, 3, 1, 0, 0, 1},
                      DecodeCase{"plus8_year_end", 8, 13, 12, 31, 23, 59, 59, 14, 1, 1, 7, 59, 59},
                      DecodeCase{"plus8_30_day_month", 8, 13, 9, 30, 16, 0, 0, 13, 10, 1, 0, 0, 0},
                      DecodeCase{"minus3_5_year_start", -3.5, 13, 1, 1, 2, 0, 0, 12, 12, 31, 22, 30, 0},
                      DecodeCase{"minus3_5_no_carry", -3.5, 13, 1, 1, 12, 45, 0, 13, 1, 1, 9, 15, 0},
                      DecodeCase{"plus5_75_leap_day_end", 5.75, 12, 2, 29, 18, 30, 0, 12, 3, 1, 0, 15, 0},
                      DecodeCase{"plus5_75_two_carries", 5.75, 13, 3, 31, 18, 15, 0, 13, 4, 1, 0, 0, 0},
                      DecodeCase{"minus12_leap_march", -12, 12, 3, 1, 6, 0, 0, 12, 2, 29, 18, 0, 0},
                      DecodeCase{"minus12_common_march", -12, 13, 3, 1, 6, 0, 0, 13, 2, 28, 18, 0, 0},
                      DecodeCase{"plus14_leap_feb28", 14, 12, 2, 28, 12, 0, 0, 12, 2, 29, 2, 0, 0},
                      DecodeCase{"plus14_minute_and_day", 14, 13, 6, 30, 9, 59, 59, 13, 6, 30, 23, 59, 59},
                      DecodeCase{"rounded_zone_5_7499999", 5.7499999, 13, 6, 1, 10, 15, 0, 13, 6, 1, 16, 0, 0},
                      DecodeCase{"rounded_zone_minus_5_7499999", -5.7499999, 13, 6, 1, 10, 15, 0, 13, 6, 1, 4, 30, 0},
                      DecodeCase{"year_2063", 8, 63, 12, 31, 16, 0, 0, 64, 1, 1, 0, 0, 0}),
    [](const auto& info) { return std::string(info.param.what); });

TEST(DecodeTesTime, PackedExampleMatchesItsBytes) {
  ResetGlobals();
  const unsigned char bytes[4] = {0x1E, 0xA5, 0xF2, 0x34};
  // Only the top byte is cast, because a byte of 0x80 or more shifted by 24 would not fit in a
  // signed int.
  const uint32_t t = bytes[0] | (bytes[1] << 8) | (bytes[2] << 16) | (static_cast<uint32_t>(bytes[3]) << 24);
  EXPECT_EQ(t, PackTesTime(13, 3, 25, 10, 20, 30));
}

TEST(DecodeTesTime, ZeroDecodesLikeAnyValue) {
  ResetGlobals();
  g_dZoneHours = 0;
  // With zone 0 nothing shifts, so day 0 and the zero clock fields come back as they were packed.
  const CalendarTime t = DecodeTesTime(0);
  // Month 0 takes the month carry like any damaged value: December of the year before.
  EXPECT_EQ(t.year, -1);
  EXPECT_EQ(t.month, 12);
  EXPECT_EQ(t.day, 0);
  EXPECT_EQ(t.hour, 0);
  EXPECT_EQ(t.minute, 0);
  EXPECT_EQ(t.second, 0);
  // Zero still decodes, but IsPlausibleTesTime refuses it.
  EXPECT_FALSE(IsPlausibleTesTime(0));
}

TEST(ShiftByZone, ShiftsAFullYearDateTime) {
  // A full year such as 2013 is accepted; 23:40 plus half an hour crosses midnight at the end of
  // June, so day and month both carry.
  CalendarTime t{2013, 6, 30, 23, 40, 0};
  ShiftByZone(t, 0.5);
  EXPECT_EQ(t.year, 2013);
  EXPECT_EQ(t.month, 7);
  EXPECT_EQ(t.day, 1);
  EXPECT_EQ(t.hour, 0);
  EXPECT_EQ(t.minute, 10);
  EXPECT_EQ(t.second, 0);
}

TEST(DecodeTesTime, AbsurdZoneStaysWithinOneDay) {
  // Each zone beyond a day acts as exactly one day: 1e11 and 30 give the next day at the same
  // clock time, and -1e300 gives the day before.
  for (double zone : {1e11, -1e300, 30.0}) {
    ResetGlobals();
    g_dZoneHours = zone;
    const CalendarTime t = DecodeTesTime(PackTesTime(13, 3, 25, 10, 20, 30));
    EXPECT_EQ(t.month, 3) << zone;
    EXPECT_EQ(t.day, zone > 0 ? 26 : 24) << zone;
    EXPECT_EQ(t.hour, 10) << zone;
    EXPECT_EQ(t.minute, 20) << zone;
  }
  // Resets after the loop so the last absurd zone does not reach other tests.
  ResetGlobals();
}

TEST(DecodeTesTime, DamagedFieldsStayDefined) {
  ResetGlobals();
  g_dZoneHours = 8;
  struct {
    int mo, d, h;
  } cases[] = {{0, 1, 1}, {15, 10, 3}, {3, 0, 2}, {3, 10, 31}, {14, 31, 20}};
  for (auto c : cases) {
    const CalendarTime t = DecodeTesTime(PackTesTime(13, c.mo, c.d, c.h, 0, 0));
    EXPECT_GE(t.hour, 0);
    // The hour never goes negative and stays below 24 plus the +8 zone.
    EXPECT_LT(t.hour, 24 + 8);
    // Every damaged value is refused as implausible even though it decodes.
    EXPECT_FALSE(IsPlausibleTesTime(PackTesTime(13, c.mo, c.d, c.h, 0, 0)));
  }
  ResetGlobals();
}

struct ZoneCase {
  double zone;
  const char* text;
};

// Minutes are rounded before printing: 5.9999999 h is 359.999994 minutes and prints as +06:00. A
// zone of -0.004 h comes to zero and prints with a plus sign, as do -0.0 and NaN.
TEST(FormatZoneSuffix, SignHoursColonMinutes) {
  const ZoneCase cases[] = {{0, "+00:00"},
                            {8, "+08:00"},
                            {5.75, "+05:45"},
                            {-5.5, "-05:30"},
                            {-0.5, "-00:30"},
                            {-10, "-10:00"},
                            {-3.25, "-03:15"},
                            {5.5, "+05:30"},
                            {5.7499999, "+05:45"},
                            {14, "+14:00"},
                            {-12, "-12:00"},
                            {-5.7499999, "-05:45"},
                            {5.9999999, "+06:00"},
                            {-0.9999999, "-01:00"},
                            // typed far beyond any zone: held at a day, never an overflow
                            {1e11, "+24:00"},
                            {-1e300, "-24:00"},
                            // rounds to no zone: no sign of its own
                            {-0.004, "+00:00"},
                            {-0.0, "+00:00"},
                            {std::nan(""), "+00:00"}};
  for (const auto& c : cases) {
    // Resetting before each case means a suffix left from an earlier case cannot pass by chance.
    ResetGlobals();
    g_dZoneHours = c.zone;
    FormatZoneSuffix();
    EXPECT_EQ(g_strZoneSuffix, c.text) << c.zone;
  }
  ResetGlobals();
}

struct SecondsCase {
  // Full year, month, day, hour, minute and second, in that order.
  int a[6];
  int b[6];
  int expected;
};

// The result is the absolute difference. For example, 2000-01-01 to 2064-01-01 is 64 years with 16
// leap days, 23376 days or 2019686400 s, so one second earlier gives 2019686399. Damaged fields
// count on linearly: month 0 of 2013 is December 2012, day 0 is 30 November and hour 31 is 1
// December 07:00, which is 31 days less 7 hours before New Year.
TEST(SecondsBetween, CalendarDifferenceInEitherOrder) {
  const SecondsCase cases[] = {
      {{2013, 1, 1, 0, 0, 0}, {2012, 12, 31, 23, 59, 0}, 60},
      {{2012, 3, 1, 0, 0, 0}, {2012, 2, 28, 0, 0, 0}, 2 * 86400},
      {{2013, 3, 1, 0, 0, 0}, {2013, 2, 28, 0, 0, 0}, 86400},
      {{2013, 3, 31, 2, 30, 0}, {2013, 3, 31, 1, 30, 0}, 3600},  // a DST change night in Europe
      {{2013, 10, 27, 3, 0, 0}, {2013, 10, 27, 1, 0, 0}, 7200},
      {{2013, 5, 5, 5, 5, 5}, {2013, 5, 5, 5, 5, 5}, 0},
      {{2000, 1, 1, 0, 0, 0}, {2063, 12, 31, 23, 59, 59}, 2019686399},
      {{2012, 2, 29, 12, 0, 0}, {2013, 2, 28, 12, 0, 0}, 365 * 86400},
      {{2013, 3, 25, 10, 20, 30}, {2013, 3, 25, 10, 20, 29}, 1},
      // damaged fields give a number, not a crash: counted on linearly from the month start
      {{2013, 0, 0, 31, 0, 0}, {2013, 1, 1, 0, 0, 0}, 31 * 86400 + 86400 - 31 * 3600},
      {{2013, 15, 1, 0, 0, 0}, {2014, 3, 1, 0, 0, 0}, 0},
      {{2013, 3, 10, 31, 0, 0}, {2013, 3, 11, 7, 0, 0}, 0},
      {{2013, 4, 31, 0, 0, 0}, {2013, 5, 1, 0, 0, 0}, 0},
      {{2013, 3, 25, 0, 63, 63}, {2013, 3, 25, 1, 4, 3}, 0},
      {{2000, 1, 1, 0, 0, 0}, {1000000, 1, 1, 0, 0, 0}, INT_MAX},  // clamped, never wraps
  };
  for (const auto& c : cases) {
    EXPECT_EQ(
        SecondsBetween(c.a[0], c.a[1], c.a[2], c.a[3], c.a[4], c.a[5], c.b[0], c.b[1], c.b[2], c.b[3], c.b[4], c.b[5]),
        c.expected);
    // The same case with the arguments swapped must give the same non-negative number.
    EXPECT_EQ(
        SecondsBetween(c.b[0], c.b[1], c.b[2], c.b[3], c.b[4], c.b[5], c.a[0], c.a[1], c.a[2], c.a[3], c.a[4], c.a[5]),
        c.expected);
  }
}

// The Berlin daylight-saving night of 2013-03-31 still gives two hours between 1:00 and 3:00 under
// every TZ, so the count is made on the calendar, not through local time.
TEST(SecondsBetween, IndependentOfTheComputersZone) {
  const char* old = std::getenv("TZ");
  const std::string saved = old ? old : "";
  for (const char* tz : {"UTC", "Europe/Berlin", "America/St_Johns", "Asia/Kathmandu"}) {
    setenv("TZ", tz, 1);
    tzset();
    EXPECT_EQ(SecondsBetween(2013, 3, 31, 3, 0, 0, 2013, 3, 31, 1, 0, 0), 7200) << tz;
  }
  // TZ is put back as found, or removed if it was unset, and tzset makes the C library read it
  // again, so later tests see the original zone.
  if (old)
    setenv("TZ", saved.c_str(), 1);
  else
    unsetenv("TZ");
  tzset();
}

TEST(ToOleDate, DaysSince1899) {
  // The zero date is 1899-12-30, so 2000-01-01 is day 36526, and noon adds half a day.
  EXPECT_DOUBLE_EQ(ToOleDate(2000, 1, 1, 0, 0, 0), 36526.0);
  EXPECT_DOUBLE_EQ(ToOleDate(2000, 1, 2, 12, 0, 0), 36527.5);
  EXPECT_DOUBLE_EQ(ToOleDate(1999, 12, 31, 0, 0, 0), 36525.0);
  EXPECT_DOUBLE_EQ(ToOleDate(2013, 3, 25, 12, 0, 0), 41358.5);
}

// The date-time texts against the printf forms they stand for: the full year as "%04d", the
// fields of a LOG row as "20" and "%02d" each, with every field damaged in turn. A record of the
// first minutes of 2000 read west of UTC has year -1: 1999 as a full year, "20-1" as a row prints it.
TEST(DateTimeTexts, MatchTheirPrintfFormsWhateverTheFieldsHold) {
  ResetGlobals();
  g_dZoneHours = -5;
  // 2000-01-01 00:10 UTC under -5 hours is 1999-12-31 19:10, held as year -1. The globals are
  // reset right after so the zone cannot affect the writers below.
  const CalendarTime west = DecodeTesTime(PackTesTime(0, 1, 1, 0, 10, 0));
  ResetGlobals();
  ASSERT_EQ(west.year, -1);

  const CalendarTime cases[] = {{13, 3, 25, 10, 20, 30},  {0, 1, 1, 0, 0, 0},       west,
                                {63, 15, 31, 31, 63, 63}, {7, -3, 100, 9, -12, 99}, {-30768, -128, 127, 0, 5, 50}};
  // The date separator goes between year, month and day, the middle one between date and clock,
  // and the clock one between hour, minute and second.
  struct Separators {
    char date, middle, clock;
  };
  // As the writers use them: files and pages, shapefiles, UTM lines, the report's stamp, the TK2
  // conversion time, output file stamps, section file names.
  const Separators separators[] = {{'-', 'T', ':'},
                                   {'_', ' ', ':'},
                                   {'/', ',', ':'},
                                   {'-', 'T', '-'},
                                   {'_', '_', ':'},
                                   {kNoSeparator, kNoSeparator, kNoSeparator},
                                   {kNoSeparator, '_', kNoSeparator}};
  // kNoSeparator becomes an empty string, so the printf format simply leaves that separator out.
  const auto text = [](char c) { return c == kNoSeparator ? std::string() : std::string(1, c); };
  for (const CalendarTime& t : cases) {
    for (const Separators& sep : separators) {
      const std::string date = text(sep.date), middle = text(sep.middle), clock = text(sep.clock);
      // The year form and its value are passed in, because the full-year writers print
      // WithFullYear's year as "%04d", while the field form prints "20" and the stored year as
      // "%02d".
      const auto expect = [&](const std::string& year, int yearValue, const std::string& clockSep) {
        const std::string format =
            year + date + "%02d" + date + "%02d" + middle + "%02d" + clockSep + "%02d" + clockSep + "%02d";
        char buf[128];
        std::snprintf(buf, sizeof buf, format.c_str(), yearValue, t.month, t.day, t.hour, t.minute, t.second);
        return std::string(buf);
      };
      const std::string where =
          std::to_string(t.year) + "," + std::to_string(t.month) + " [" + date + middle + clock + "]";
      const CalendarTime full = WithFullYear(t);
      char buf[kDateTimeRoom];
      // PutDateTime returns the end of what it wrote, and the compared text runs from buf to that
      // end; nothing needs a terminating NUL.
      EXPECT_EQ(std::string(buf, PutDateTime(buf, full, sep.date, sep.middle, sep.clock)),
                expect("%04d", full.year, clock))
          << where;

      // The field and row forms are checked only with a colon clock separator and a middle
      // separator present; the other separator sets skip them.
      if (sep.clock != ':' || sep.middle == kNoSeparator) continue;
      std::string field;
      AppendFieldDateTime(field, t, sep.date, sep.middle);
      // For example, year 13 prints as "2013", while the west record's year -1 prints as "20-1".
      EXPECT_EQ(field, expect("20%02d", t.year, ":")) << where;

      TrackRow row;
      row.SetCalendar(t);
      std::string rowText;
      row.AppendDateTime(rowText, sep.date, sep.middle);
      // TrackRow's own date-time text uses the full year.
      EXPECT_EQ(rowText, expect("%04d", full.year, ":")) << where;
      rowText.clear();
      AppendFieldDateTime(rowText, row.Calendar(), sep.date, sep.middle);
      // The calendar a row gives back yields the same field text as the fields it was set from.
      EXPECT_EQ(rowText, field) << where;
    }
    const CalendarTime full = WithFullYear(t);
    char buf[kDateTimeRoom], printed[128];
    std::snprintf(printed, sizeof printed, "%04d%02d%02d%02d%02d%02d", full.year, full.month, full.day, full.hour,
                  full.minute, full.second);
    // The stamp is fourteen digits with no separators, the same as PutStamp writes for the
    // full-year fields.
    EXPECT_EQ(std::string(buf, PutStamp(buf, full)), printed);
    TrackRow row;
    row.SetCalendar(t);
    EXPECT_EQ(row.Stamp(), printed);
    std::snprintf(printed, sizeof printed, "%04d%02d%02d", full.year, full.month, full.day);
    EXPECT_EQ(std::string(buf, PutDate(buf, full, kNoSeparator)), printed);
    std::snprintf(printed, sizeof printed, "%02d_%02d_%02d", full.hour, full.minute, full.second);
    EXPECT_EQ(std::string(buf, PutClock(buf, full, '_')), printed);
    std::snprintf(printed, sizeof printed, "%04d_%02d_%02dT%02d:%02d:%02dZ-05:30", full.year, full.month, full.day,
                  full.hour, full.minute, full.second);
    // The zoned form puts "Z" after the clock and then the zone, so -5.5 appears as "-05:30".
    EXPECT_EQ(std::string(buf, PutZonedDateTime(buf, full, -5.5)), printed);
  }
  // The room holds the longest texts the fields can give.
  const CalendarTime widest{INT_MIN, INT_MIN, INT_MIN, INT_MIN, INT_MIN, INT_MIN};
  // The buffer has four times the room, so a text longer than kDateTimeRoom is measured instead of
  // being written past the end. INT_MIN fields and a -1e300 zone give the widest signed numbers.
  char big[4 * kDateTimeRoom];
  EXPECT_LE(static_cast<size_t>(PutFieldDateTime(big, widest) - big), kDateTimeRoom);
  EXPECT_LE(static_cast<size_t>(PutDateTime(big, widest) - big), kDateTimeRoom);
  EXPECT_LE(static_cast<size_t>(PutZonedDateTime(big, widest, -1e300) - big), kDateTimeRoom);
  EXPECT_LE(static_cast<size_t>(PutTwelveHourDateTime(big, widest) - big), kDateTimeRoom);
  EXPECT_LE(static_cast<size_t>(PutPltDateTime(big, widest) - big), kDateTimeRoom);
}

// The twelve-hour hour is the hour minus 12 from 13 on, so 0 stays 0 AM, 12 is 12 PM and the
// damaged 31 gives 19 PM. The CSV form pads each field to two digits in month/day/year order,
// while the PLT form prints year/month/day, then the meridiem before an unpadded clock.
TEST(DateTimeTexts, TheTwelveHourFormsOfCsvAndPlt) {
  struct Case {
    CalendarTime t;
    int hour12;
    const char* meridiem;
  };
  const Case cases[] = {
      {{2013, 3, 25, 0, 5, 9}, 0, "AM"},      {{2013, 3, 25, 1, 0, 0}, 1, "AM"},
      {{2013, 3, 25, 11, 59, 59}, 11, "AM"},  {{2013, 3, 25, 12, 0, 0}, 12, "PM"},
      {{2013, 12, 1, 13, 7, 30}, 1, "PM"},    {{2099, 1, 31, 23, 59, 0}, 11, "PM"},
      {{2063, 15, 31, 31, 63, 63}, 19, "PM"},
  };
  for (const Case& c : cases) {
    const CalendarTime& t = c.t;
    char buf[kDateTimeRoom], printed[128];
    std::snprintf(printed, sizeof printed, "%02d/%02d/%02d %02d:%02d:%02d %s", t.month, t.day, t.year, c.hour12,
                  t.minute, t.second, c.meridiem);
    EXPECT_EQ(std::string(buf, PutTwelveHourDateTime(buf, t)), printed);
    std::snprintf(printed, sizeof printed, "%d/%d/%d,%s %d:%d:%d", t.year, t.month, t.day, c.meridiem, c.hour12,
                  t.minute, t.second);
    EXPECT_EQ(std::string(buf, PutPltDateTime(buf, t)), printed);
  }
}

}  // namespace
