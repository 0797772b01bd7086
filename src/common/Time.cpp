/*
 * Does calendar arithmetic on CalendarTime fields without the system clock and writes them as
 * fixed-layout text. ZoneParts splits an hour offset into hours and minutes of one sign;
 * ShiftByZone, ZoneAsWritten and the suffix writers build on it, the one-argument forms reading
 * g_dZoneHours and FormatZoneSuffix writing g_strZoneSuffix. Second counts go through
 * DaysFromCivil, which numbers days from 1970-01-01. Each Put writer fills a caller's buffer and
 * returns the new end, so they chain.
 */
#include "common/Time.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "common/Format.h"
#include "common/Settings.h"

void ZoneParts(double zoneHours, int& hours, int& minutes) {
  // A NaN or infinite offset becomes 0, so trunc and lround below always get a finite value.
  if (!std::isfinite(zoneHours)) zoneHours = 0;
  // Real zones lie within +-14 h; a typed value far beyond would overflow the integer parts.
  zoneHours = std::clamp(zoneHours, -24.0, 24.0);
  hours = static_cast<int>(std::trunc(zoneHours));
  // Example: -3.5 gives hours -3 and lround(-0.5 * 60) = -30 minutes, both negative.
  minutes = static_cast<int>(std::lround((zoneHours - hours) * 60.0));
  if (minutes >= 60 || minutes <= -60) {  // 5.9999 rounds to a whole hour
    // Example: 5.9999 gives hours 5 and lround(59.994) = 60 minutes, which become 6 h 0 min.
    hours += minutes / 60;
    minutes %= 60;
  }
}

int DaysInMonth(int year, int month) {
  static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12) return 0;
  if (month == 2 && year % 4 == 0) return 29;
  return kDays[month - 1];
}

void ShiftByZone(CalendarTime& t, double zoneHours) {
  int h = 0, m = 0;
  ZoneParts(zoneHours, h, m);
  t.hour += h;
  t.minute += m;
  // Example: December 31 23:30 with +1.5 h gives hour 24 and minute 60, then 25:00, then 01:00 on
  // day 32, which the month step below turns into January 1 of the next year.
  if (t.minute >= 60) {
    t.minute -= 60;
    t.hour += 1;
  } else if (t.minute < 0) {
    t.minute += 60;
    t.hour -= 1;
  }
  if (t.hour >= 24) {
    t.hour -= 24;
    t.day += 1;
  } else if (t.hour < 0) {
    t.hour += 24;
    t.day -= 1;
  }
  if (t.month >= 1 && t.month <= 12) {
    if (t.day == DaysInMonth(t.year, t.month) + 1) {
      t.day = 1;
      t.month += 1;
    } else if (t.day == 0) {
      t.month -= 1;
      // Stepping back from January 1 leaves month 0, which takes 31 days here before the step
      // below makes it December of the year before.
      t.day = t.month == 0 ? 31 : DaysInMonth(t.year, t.month);
    }
  }
  if (t.month == 0) {
    t.month = 12;
    t.year -= 1;
  } else if (t.month == 13) {
    t.month = 1;
    t.year += 1;
  }
}

void ShiftByZone(CalendarTime& t) {
  ShiftByZone(t, g_dZoneHours);
}

WrittenZone ZoneAsWritten(double zoneHours) {
  int h = 0, m = 0;
  ZoneParts(zoneHours, h, m);  // of one sign: never -5 h +30 min
  // ZoneParts never mixes signs, so either part being negative marks the whole zone: -0.5 gives h
  // 0, m -30 and so "-00:30".
  const bool negative = h < 0 || m < 0;
  return {negative, negative ? -h : h, negative ? -m : m};
}

char* PutZoneSuffix(char* p, double zoneHours) {
  const WrittenZone z = ZoneAsWritten(zoneHours);
  *p++ = z.negative ? '-' : '+';
  p = PutInt(p, z.hours, 2);
  *p++ = ':';
  return PutInt(p, z.minutes, 2);
}

void FormatZoneSuffix() {
  char buf[kZoneSuffixSize];
  // The buffer has no terminator; the string is built from the range up to the returned end.
  g_strZoneSuffix.assign(buf, PutZoneSuffix(buf, g_dZoneHours));
}

namespace {
// Days from 1970-01-01 of a proleptic Gregorian date; months outside 1..12 are folded into the
// year first so that damaged fields still give a defined number.
int64_t FloorDiv(int64_t a, int64_t b) {
  // Rounds toward negative infinity: FloorDiv(-1, 12) = -((1 + 11) / 12) = -1, where -1 / 12 would
  // give 0.
  return a >= 0 ? a / b : -((-a + b - 1) / b);
}

int64_t DaysFromCivil(int64_t y, int64_t m, int64_t d) {
  // Month 13 of 2012 becomes month 1 of 2013; month 0 becomes December of the year before.
  const int64_t carry = FloorDiv(m - 1, 12);
  y += carry;
  m -= carry * 12;
  // Years are counted from March, so a leap day falls at a year's end. Check for 1970-01-01: y
  // 1969, era 4, yoe 369, doy 306, doe 135080, and 4 * 146097 + 135080 - 719468 = 0.
  y -= m <= 2;
  const int64_t era = FloorDiv(y, 400);
  const int64_t yoe = y - era * 400;
  const int64_t doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

// Day, hour, minute and second are added linearly, so day 0 or hour 31 still give a number.
int64_t AbsSeconds(int year, int month, int day, int hour, int minute, int second) {
  // Only the month is folded; the day is added linearly, so day 0 of March is the last day of
  // February.
  return DaysFromCivil(year, month, 1) * 86400 + (static_cast<int64_t>(day) - 1) * 86400 +
         static_cast<int64_t>(hour) * 3600 + static_cast<int64_t>(minute) * 60 + second;
}
}  // namespace

int64_t SecondsSince2000(int year, int month, int day, int hour, int minute, int second) {
  return AbsSeconds(year, month, day, hour, minute, second) - AbsSeconds(2000, 1, 1, 0, 0, 0);
}

int SecondsBetween(int year1, int month1, int day1, int hour1, int minute1, int second1, int year2, int month2,
                   int day2, int hour2, int minute2, int second2) {
  // Consecutive track points mostly share their month: the days of the months then cancel.
  const int64_t monthStart = year1 == year2 && month1 == month2
                                 ? 0
                                 : DaysFromCivil(year1, month1, 1) * 86400 - DaysFromCivil(year2, month2, 1) * 86400;
  int64_t d = monthStart + (static_cast<int64_t>(day1) - day2) * 86400 + (static_cast<int64_t>(hour1) - hour2) * 3600 +
              (static_cast<int64_t>(minute1) - minute2) * 60 + (static_cast<int64_t>(second1) - second2);
  // The order of the two times does not matter; the magnitude is capped at INT_MAX for far-apart
  // or damaged dates.
  if (d < 0) d = -d;
  return d > INT_MAX ? INT_MAX : static_cast<int>(d);
}

double ToOleDate(int year, int month, int day, int hour, int minute, int second) {
  // 36526 is the OLE day of 2000-01-01, so 2000-01-02 12:00 gives 36526 + 1.5 = 36527.5.
  return 36526.0 + static_cast<double>(SecondsSince2000(year, month, day, hour, minute, second)) / 86400.0;
}

namespace {
char* PutSeparator(char* p, char separator) {
  if (separator != kNoSeparator) *p++ = separator;
  return p;
}

char* PutYear(char* p, int year) {
  if (year >= 0 && year <= 9999) {  // two two-digit halves: the fast path of PutInt
    p = PutInt(p, year / 100, 2);
    return PutInt(p, year % 100, 2);
  }
  return PutInt(p, year, 4);
}

// Month and day, each after its separator.
char* PutMonthDay(char* p, const CalendarTime& t, char separator) {
  p = PutSeparator(p, separator);
  p = PutInt(p, t.month, 2);
  p = PutSeparator(p, separator);
  return PutInt(p, t.day, 2);
}
}  // namespace

char* PutDate(char* p, const CalendarTime& t, char separator) {
  return PutMonthDay(PutYear(p, t.year), t, separator);
}

char* PutClock(char* p, const CalendarTime& t, char separator) {
  p = PutInt(p, t.hour, 2);
  p = PutSeparator(p, separator);
  p = PutInt(p, t.minute, 2);
  p = PutSeparator(p, separator);
  return PutInt(p, t.second, 2);
}

namespace {
int TwelveHour(int hour) {
  return hour > 12 ? hour - 12 : hour;
}
const char* Meridiem(int hour) {
  return hour >= 12 ? "PM" : "AM";
}
char* PutText(char* p, const char* text) {
  while (*text) *p++ = *text++;
  return p;
}
}  // namespace

char* PutTwelveHourDateTime(char* p, const CalendarTime& t) {
  p = PutInt(p, t.month, 2);
  *p++ = '/';
  p = PutInt(p, t.day, 2);
  *p++ = '/';
  p = PutInt(p, t.year, 2);
  *p++ = ' ';
  // The date fields stay zero because PutClock writes only hour, minute and second.
  const CalendarTime clock{0, 0, 0, TwelveHour(t.hour), t.minute, t.second};
  p = PutClock(p, clock);
  *p++ = ' ';
  return PutText(p, Meridiem(t.hour));
}

char* PutPltDateTime(char* p, const CalendarTime& t) {
  p = PutInt(p, t.year);
  *p++ = '/';
  p = PutInt(p, t.month);
  *p++ = '/';
  p = PutInt(p, t.day);
  *p++ = ',';
  p = PutText(p, Meridiem(t.hour));
  *p++ = ' ';
  p = PutInt(p, TwelveHour(t.hour));
  *p++ = ':';
  p = PutInt(p, t.minute);
  *p++ = ':';
  return PutInt(p, t.second);
}

char* PutDateTime(char* p, const CalendarTime& t, char dateSeparator, char middle, char clockSeparator) {
  p = PutDate(p, t, dateSeparator);
  return PutClock(PutSeparator(p, middle), t, clockSeparator);
}

char* PutFieldDateTime(char* p, const CalendarTime& t, char dateSeparator, char middle) {
  *p++ = '2';
  *p++ = '0';
  // The "20" written above and the two-digit LOG year make the full year: year 13 gives "2013".
  p = PutMonthDay(PutInt(p, t.year, 2), t, dateSeparator);
  return PutClock(PutSeparator(p, middle), t, ':');
}

void AppendFieldDateTime(std::string& out, const CalendarTime& t, char dateSeparator, char middle) {
  char buf[kDateTimeRoom];
  out.append(buf, PutFieldDateTime(buf, t, dateSeparator, middle));
}

char* PutZonedDateTime(char* p, const CalendarTime& t, double zoneHours) {
  p = PutDateTime(p, t, '_', 'T');
  *p++ = 'Z';
  return PutZoneSuffix(p, zoneHours);
}
