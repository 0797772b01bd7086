// Calendar helpers shared by every reader and writer of track times.
// All of them are plain calendar arithmetic: the computer's own time zone and daylight saving
// never enter, so the same LOG gives the same output on every machine.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

struct CalendarTime {
  int year = 0;  // as the caller holds it: year - 2000 (LOG rows) or the full year
  int month = 0;
  int day = 0;
  int hour = 0;
  int minute = 0;
  int second = 0;
};

// A LOG row's time (year - 2000) with its full year.
inline CalendarTime WithFullYear(CalendarTime t) {
  t.year += 2000;
  return t;
}

// The hours and minutes of zoneHours: the whole hours toward zero, the rest rounded to the
// nearest minute (5.75 gives 5 h 45 min even when the value is 5.7499999; 5.9999 gives 6 h 0 min).
// Each is 0 or of the value's sign (-3.5 gives -3 h -30 min). Offsets beyond +-24 h count as
// +-24 h, a value that is no number as 0.
void ZoneParts(double zoneHours, int& hours, int& minutes);

// Adds the zone's ZoneParts (zoneHours; g_dZoneHours in the first form) to an already decoded
// date-time and carries the minutes into the hour, the hour into the day, the day into the month
// and the month into the year (one step per unit, enough for offsets within +-24 h). Day carries
// follow the month; a month outside 1..12 (damaged data) gets no day adjustment, though a month
// 0 or 13 still becomes December of the year before or January of the year after.
void ShiftByZone(CalendarTime& t);
void ShiftByZone(CalendarTime& t, double zoneHours);

// The zone as every file and window writes it: ZoneParts' hours and minutes as magnitudes, with
// their sign, so a zone that rounds to 0 h 0 min is "+00:00" whatever the sign of the value.
struct WrittenZone {
  bool negative = false;
  int hours = 0;    // 0..24
  int minutes = 0;  // 0..59
};
WrittenZone ZoneAsWritten(double zoneHours);

// "+08:00", "-05:30", "-00:30" of ZoneAsWritten: sign, two hour digits, colon, two minute digits.
constexpr size_t kZoneSuffixSize = 6;
char* PutZoneSuffix(char* p, double zoneHours);
// Rebuilds g_strZoneSuffix from g_dZoneHours.
void FormatZoneSuffix();

// Absolute seconds between two date-times given with full years, at most INT_MAX; safe on
// damaged fields.
int SecondsBetween(int year1, int month1, int day1, int hour1, int minute1, int second1, int year2, int month2,
                   int day2, int hour2, int minute2, int second2);

// Signed seconds from 2000-01-01 00:00:00 (full year).
int64_t SecondsSince2000(int year, int month, int day, int hour, int minute, int second);

// OLE automation date: days since 1899-12-30, fraction = time of day.
double ToOleDate(int year, int month, int day, int hour, int minute, int second);

// Days in a month (1..12) by the leap rule year % 4 == 0, which serves for year - 2000 and the
// full year alike within 2000..2099; 0 for a month outside 1..12.
int DaysInMonth(int year, int month);

// Date-time texts into a buffer, returning the end (no terminator); dateSeparator, middle and
// clockSeparator stand in place of '-', 'T' and ':', and kNoSeparator writes none. kDateTimeRoom
// bytes hold any of these texts, whatever the fields hold.
constexpr size_t kDateTimeRoom = 80;
constexpr char kNoSeparator = '\0';
// "%04d-%02d-%02dT%02d:%02d:%02d" of a time that holds its full year.
char* PutDateTime(char* p, const CalendarTime& t, char dateSeparator = '-', char middle = 'T',
                  char clockSeparator = ':');
// "%04d%02d%02d%02d%02d%02d" (full year), the stamp in the names of output files.
inline char* PutStamp(char* p, const CalendarTime& t) {
  return PutDateTime(p, t, kNoSeparator, kNoSeparator, kNoSeparator);
}
// "%04d-%02d-%02d" and "%02d:%02d:%02d", the halves of PutDateTime.
char* PutDate(char* p, const CalendarTime& t, char separator = '-');
char* PutClock(char* p, const CalendarTime& t, char separator = ':');
// The 12-hour clock of the CSV and PLT files, full year: "%02d/%02d/%02d %02d:%02d:%02d AM"
// (month first) and "%d/%d/%d,AM %d:%d:%d" (year first). Hours 13..23 count from 1; 0 stays 0 and
// 12 stays 12, "PM" from noon on.
char* PutTwelveHourDateTime(char* p, const CalendarTime& t);
char* PutPltDateTime(char* p, const CalendarTime& t);
// "2013_03_25T09:02:03Z+08:00" (full year): the local time with its zone, as the section and TK2
// headers and the track information write it.
char* PutZonedDateTime(char* p, const CalendarTime& t, double zoneHours);
// "20" followed by the fields of a LOG row (year - 2000) as two-digit texts: 2013-03-25T10:20:30.
// A damaged field keeps its own text ("%02d"), so year -1 gives "20-1-...", as the rows print it.
char* PutFieldDateTime(char* p, const CalendarTime& t, char dateSeparator = '-', char middle = 'T');
void AppendFieldDateTime(std::string& out, const CalendarTime& t, char dateSeparator = '-', char middle = 'T');
