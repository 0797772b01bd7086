/*
 * Formats and builds track rows. Every text form passes the row's calendar through WithFullYear,
 * since the row keeps year - 2000. MakeTrackRow decodes one LOG record into a row.
 */
#include "convert/TrackRows.h"

#include <initializer_list>

#include "common/Format.h"
#include "common/Time.h"

void TrackRow::AppendText(std::string& out) const {
  AppendFixed(out, lat, 7);
  out.push_back(',');
  AppendFixed(out, lon, 7);
  out.push_back(',');
  AppendInt(out, alt);
  // Each date field takes at least two digits: month 3 gives "03", and the year prints as year -
  // 2000, e.g. "24".
  for (int v : std::initializer_list<int>{year, month, day, hour, minute, second}) {
    out.push_back(',');
    AppendInt(out, v, 2);
  }
  // The three flags print as 1 or 0.
  for (bool f : {newTrack, push, shake}) {
    out.push_back(',');
    out.push_back(f ? '1' : '0');
  }
}

std::string TrackRow::Text() const {
  std::string s;
  AppendText(s);
  return s;
}

std::string TrackRow::Stamp() const {
  char buf[kDateTimeRoom];
  return std::string(buf, PutStamp(buf, WithFullYear(Calendar())));
}

char* TrackRow::PutDateTime(char* p, char dateSeparator, char middle) const {
  return ::PutDateTime(p, WithFullYear(Calendar()), dateSeparator, middle);
}

void TrackRow::AppendDateTime(std::string& out, char dateSeparator, char middle) const {
  char buf[kDateTimeRoom];
  out.append(buf, PutDateTime(buf, dateSeparator, middle));
}

int SecondsBetweenRows(const TrackRow& a, const TrackRow& b) {
  // Both rows are compared with their full years.
  return SecondsBetween(a.FullYear(), a.month, a.day, a.hour, a.minute, a.second, b.FullYear(), b.month, b.day, b.hour,
                        b.minute, b.second);
}

TrackRow MakeTrackRow(const TesRecord& r, bool firstRecord, double zoneHours) {
  TrackRow row;
  // Record integers over 1e7: 250330000 gives 25.033.
  row.lat = r.latitude / 1e7;
  row.lon = r.longitude / 1e7;
  row.alt = r.altitude;
  row.SetCalendar(DecodeTesTime(r.time, zoneHours));
  // The first record of a load always starts a track, whatever its flag says.
  row.newTrack = firstRecord || (r.flags & TES_FLAG_NEW_TRACK);
  row.push = (r.flags & TES_FLAG_PUSH) != 0;
  row.shake = (r.flags & TES_FLAG_SHAKE_ON) != 0;
  return row;
}
