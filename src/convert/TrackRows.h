// The rows of one conversion: every LOG record decoded once into the twelve fields of a track
// row. Rows are held as values (not as text lines) so a million points cost one allocation;
// AppendText gives the row's text form, exactly as "%.7f,%.7f,%d,%02d,...,%d,%d,%d" prints it.
#pragma once

#include <string>
#include <vector>

#include "common/Time.h"
#include "device/TesRecord.h"

struct TrackRow {
  double lat = 0;  // field 0, degrees (record value / 1e7)
  double lon = 0;  // field 1
  int alt = 0;     // field 2, metres
  // Fields 3..8: year - 2000 (local or UTC, as loaded), month, day, hour, minute, second. Held as
  // bit-fields so a row takes 32 bytes instead of 48 (5,000,000 rows: 150 MiB instead of 230).
  int year : 16 = 0;
  int month : 8 = 0;
  int day : 8 = 0;
  int hour : 8 = 0;
  int minute : 8 = 0;
  int second : 8 = 0;
  bool newTrack = false;  // field 9
  bool push = false;      // field 10
  bool shake = false;     // field 11

  int FullYear() const { return 2000 + year; }
  // The date and time fields (year - 2000), for PutFieldDateTime: "20" and the fields' own texts.
  CalendarTime Calendar() const { return {year, month, day, hour, minute, second}; }
  void SetCalendar(const CalendarTime& t) {
    year = t.year;
    month = t.month;
    day = t.day;
    hour = t.hour;
    minute = t.minute;
    second = t.second;
  }
  void AppendText(std::string& out) const;
  std::string Text() const;
  // "%04d%02d%02d%02d%02d%02d" of the row's date and time, the stamp of output file names.
  std::string Stamp() const;
  // "YYYY-MM-DDTHH:MM:SS" (full year) with the given separators in place of '-' and 'T'.
  void AppendDateTime(std::string& out, char dateSeparator = '-', char middle = 'T') const;
  // The same into a buffer (at most 32 bytes), returning the end.
  char* PutDateTime(char* p, char dateSeparator = '-', char middle = 'T') const;
};

static_assert(sizeof(TrackRow) <= 32, "a million rows must stay small");

// Whole seconds between the date-times of two rows (calendar arithmetic, either order).
int SecondsBetweenRows(const TrackRow& a, const TrackRow& b);

// Calls track(first, count) for each track of rows in order, the rows [first, first + count): a
// track starts at the first row and at every later row that begins one (newTrack). Stops at the
// first call that returns false, and returns false then.
template <typename TrackFn>
bool ForEachTrack(const std::vector<TrackRow>& rows, TrackFn track) {
  size_t begin = 0;
  while (begin < rows.size()) {
    size_t end = begin + 1;
    while (end < rows.size() && !rows[end].newTrack) ++end;
    if (!track(rows.data() + begin, end - begin)) return false;
    begin = end;
  }
  return true;
}

// Builds the row of one record; the time is decoded in the zone given (hours east of UTC).
TrackRow MakeTrackRow(const TesRecord& r, bool firstRecord, double zoneHours);

// The rows of one conversion as a value: what the loader makes and one writer consumes.
struct TrackRowSet {
  std::vector<TrackRow> rows;
  std::vector<TrackRow> push;  // push rows, built for the two map pages only
  int pushPoints = 0;          // push records, counted for every format
  // Frees them (a writer does this on every return, so a million rows do not outlive it).
  void Release() {
    std::vector<TrackRow>().swap(rows);
    std::vector<TrackRow>().swap(push);
  }
};

// Writers hold one of these so their rows go on every return path.
struct TrackRowSetRelease {
  TrackRowSet& set;
  explicit TrackRowSetRelease(TrackRowSet& rows) : set(rows) {}
  TrackRowSetRelease(const TrackRowSetRelease&) = delete;
  TrackRowSetRelease& operator=(const TrackRowSetRelease&) = delete;
  ~TrackRowSetRelease() { set.Release(); }
};
