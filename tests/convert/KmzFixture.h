// Shared by the KMZ tests: a Google Earth archive read back through unzip and parsed into its
// folders and placemarks, with the text of every element trimmed of the layout's tabs and line ends.
#pragma once

#include <filesystem>
#include <pugixml.hpp>
#include <string>
#include <vector>

#include "support/TestSupport.h"

namespace krvtest {

struct KmlMark {
  std::string name, description, style, visibility, labelColor, lineColor, coordinates;
  bool relativeAltitude = false;
};

struct KmlDoc {
  bool parsed = false;
  std::string text;        // the KML as stored in the archive
  std::string entryNames;  // `unzip -Z1`: one line per entry
  std::string docName;
  std::string trackColor, trackCoordinates, summary;
  bool trackRelative = false;
  std::vector<std::string> folderNames;
  std::vector<KmlMark> push, points, segments, posts;
};

inline std::string Trimmed(const pugi::xml_node& n) {
  std::string s;
  for (pugi::xml_node c : n.children()) s += c.value();  // a split CDATA section is several nodes
  const size_t a = s.find_first_not_of("\t\r\n");
  const size_t b = s.find_last_not_of("\t\r\n");
  return a == std::string::npos ? std::string() : s.substr(a, b - a + 1);
}

inline KmlMark ReadMark(const pugi::xml_node& p) {
  KmlMark m;
  m.name = Trimmed(p.child("name"));
  m.description = Trimmed(p.child("description"));
  m.style = Trimmed(p.child("styleUrl"));
  m.visibility = Trimmed(p.child("visibility"));
  m.labelColor = Trimmed(p.child("Style").child("LabelStyle").child("color"));
  m.lineColor = Trimmed(p.child("Style").child("LineStyle").child("color"));
  pugi::xml_node geometry = p.child("Point") ? p.child("Point") : p.child("LineString");
  m.coordinates = Trimmed(geometry.child("coordinates"));
  m.relativeAltitude = Trimmed(geometry.child("altitudeMode")) == "relativeToGround";
  return m;
}

inline KmlDoc ParseKml(const std::string& text) {
  KmlDoc k;
  k.text = text;
  pugi::xml_document x;
  if (!x.load_string(text.c_str())) return k;
  k.parsed = true;
  const pugi::xml_node doc = x.child("kml").child("Document");
  k.docName = Trimmed(doc.child("name"));
  for (pugi::xml_node f : doc.children("Folder")) {
    const std::string name = Trimmed(f.child("name"));
    k.folderNames.push_back(name);
    std::vector<KmlMark>* into = name == "Push_Log_Point"             ? &k.push
                                 : name == "Track Point"              ? &k.points
                                 : name.rfind("Speed_Track(", 0) == 0 ? &k.segments
                                 : name == "Journey_Posts"            ? &k.posts
                                                                      : nullptr;
    if (name == "Track") {
      const pugi::xml_node p = f.child("Placemark");
      k.trackColor = Trimmed(p.child("Style").child("LineStyle").child("color"));
      k.trackCoordinates = Trimmed(p.child("LineString").child("coordinates"));
      k.trackRelative = Trimmed(p.child("LineString").child("altitudeMode")) == "relativeToGround";
      k.summary = Trimmed(p.child("description"));
    }
    if (into)
      for (pugi::xml_node p : f.children("Placemark")) into->push_back(ReadMark(p));
  }
  return k;
}

inline KmlDoc ReadKmz(const std::filesystem::path& kmz) {
  const ToolResult list = RunTool({"unzip", "-Z1", kmz.string()});
  const std::string entry = list.out.substr(0, list.out.find('\n'));
  const ToolResult content = RunTool({"unzip", "-p", kmz.string(), entry});
  KmlDoc k = ParseKml(content.out);
  k.entryNames = list.out;
  return k;
}

// Lines of a coordinate block, "\r\n" or "\n" separated, blank lines and tabs dropped.
inline std::vector<std::string> CoordinateLines(const std::string& block) {
  std::vector<std::string> lines;
  std::string cur;
  for (char c : block + "\n") {
    if (c == '\n') {
      if (!cur.empty()) lines.push_back(cur);
      cur.clear();
    } else if (c != '\r' && c != '\t') {
      cur += c;
    }
  }
  return lines;
}

}  // namespace krvtest
