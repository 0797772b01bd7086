// Shared by the conversion tests: rows built by hand and the request a writer is handed them with, a LOG with three
// sections and two push points, and GPX documents (ours, or a peer tool's) read into a plain structure.
#pragma once

#include <pugixml.hpp>
#include <string>
#include <utility>
#include <vector>

#include "common/Format.h"
#include "common/Time.h"
#include "convert/ConvertRequest.h"
#include "convert/TrackRows.h"
#include "support/TestSupport.h"

namespace krvtest {

// The rows of one conversion, without push rows.
inline TrackRowSet RowsOf(std::vector<TrackRow> rows) {
  TrackRowSet set;
  set.rows = std::move(rows);
  return set;
}

// The request the window builds from the settings as they are now, for a writer handed its rows.
inline ConvertRequest RequestNow(int type, int threeD = 0) {
  return ConvertRequestFromSettings(type, "", threeD);
}

// A row as the loader makes it; year given in full.
inline TrackRow Row(double lat, double lon, int alt, int year, int month, int day, int hour, int minute, int second,
                    bool newTrack = false, bool push = false) {
  TrackRow r;
  r.lat = lat;
  r.lon = lon;
  r.alt = alt;
  r.year = year - 2000;
  r.month = month;
  r.day = day;
  r.hour = hour;
  r.minute = minute;
  r.second = second;
  r.newTrack = newTrack;
  r.push = push;
  return r;
}

// Three sections (Taipei across noon UTC, Kaohsiung in the afternoon, Kinmen after midnight UTC)
// with push points on the third record and on the start of section two. Times are UTC.
inline std::vector<TesRecord> ThreeSectionLog() {
  const uint16_t kNew = TES_FLAG_NEW_TRACK, kPush = TES_FLAG_PUSH;
  return {
      Rec(2013, 3, 25, 11, 59, 58, 25.0339640, 121.5644680, 10, kNew),
      Rec(2013, 3, 25, 11, 59, 59, 25.0340640, 121.5645680, 11),
      Rec(2013, 3, 25, 12, 0, 0, 25.0341640, 121.5646680, 12, kPush),
      Rec(2013, 3, 25, 12, 0, 1, 25.0342640, 121.5647680, 13),
      Rec(2013, 3, 25, 17, 30, 0, 22.6273000, 120.3014000, 5, kNew | kPush),
      Rec(2013, 3, 25, 17, 30, 5, 22.6283000, 120.3024000, 6),
      Rec(2013, 3, 25, 17, 30, 10, 22.6293000, 120.3034000, 7),
      Rec(2013, 3, 26, 0, 5, 9, 24.4367000, 118.3186000, -3, kNew),
      Rec(2013, 3, 26, 0, 5, 19, 24.4368000, 118.3187000, -4),
  };
}
constexpr int kThreeSectionSizes[] = {4, 3, 2};

struct GpxPoint {
  double lat = 0, lon = 0, ele = 0;
  std::string time, name, desc;
};
struct GpxDoc {
  bool parsed = false;
  std::string creator;
  std::vector<GpxPoint> wpts;
  std::vector<std::vector<GpxPoint>> trks;  // the points of each trk, over all its segments
  std::vector<std::string> trkNames, trkDescs;
};

inline GpxPoint ReadGpxPoint(const pugi::xml_node& n) {
  GpxPoint p;
  p.lat = ParseDouble(n.attribute("lat").value());
  p.lon = ParseDouble(n.attribute("lon").value());
  p.ele = ParseDouble(n.child_value("ele"));
  p.time = n.child_value("time");
  p.name = n.child_value("name");
  p.desc = n.child_value("desc");
  return p;
}

inline GpxDoc ParseGpx(const std::string& xml) {
  GpxDoc doc;
  pugi::xml_document x;
  if (!x.load_string(xml.c_str())) return doc;
  doc.parsed = true;
  const pugi::xml_node gpx = x.child("gpx");
  doc.creator = gpx.attribute("creator").value();
  for (pugi::xml_node w : gpx.children("wpt")) doc.wpts.push_back(ReadGpxPoint(w));
  for (pugi::xml_node t : gpx.children("trk")) {
    doc.trkNames.push_back(t.child_value("name"));
    doc.trkDescs.push_back(t.child_value("desc"));
    doc.trks.emplace_back();
    for (pugi::xml_node seg : t.children("trkseg"))
      for (pugi::xml_node p : seg.children("trkpt")) doc.trks.back().push_back(ReadGpxPoint(p));
  }
  return doc;
}

// Whole seconds since 2000 of a GPX time "YYYY-MM-DDTHH:MM:SS[.fff]Z".
inline int64_t GpxTimeSeconds(const std::string& t) {
  if (t.size() < 19) return -1;
  auto num = [&](size_t at, size_t len) { return static_cast<int>(ParseInt(t.substr(at, len))); };
  return SecondsSince2000(num(0, 4), num(5, 2), num(8, 2), num(11, 2), num(14, 2), num(17, 2));
}

// The file as gpsbabel reads it with `format`, written back by gpsbabel as GPX.
inline GpxDoc ReadWithGpsbabel(const std::string& format, const std::string& path) {
  const ToolResult r = RunTool({"gpsbabel", "-t", "-w", "-i", format, "-f", path, "-o", "gpx", "-F", "-"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  return ParseGpx(r.out);
}

}  // namespace krvtest
