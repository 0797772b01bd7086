// The KML building blocks of CMapFileWriter: fixed element order, fixed values and the exact
// indentation of every line (also where it does not follow the nesting; readers rely on the
// layout, not on the indents). Caller text is escaped here, where it enters the document.
#include <array>

#include "common/Escape.h"
#include "common/Settings.h"
#include "mapwriter/MapFileWriter.h"

namespace {
// One style map written over many lines: its id, the icon and scale of its normal pair, and
// whether its highlight pair gets a scale of 1.
struct StyleMapSpec {
  std::string_view id, icon, scale;
  bool highlightScale;
};
// The six style maps written over many lines (StyleMap_Photo is one line of its own).
constexpr std::array<StyleMapSpec, 6> kStyleMaps = {{
    {"StyleMap_PushToLogPoint", "push_to_log.png", "0.5", false},
    {"StyleMap_ConnectTrack", "marker.png", "0.5", false},
    {"StyleMap_StartTrackPoint", "track_start.png", "0.7", false},
    {"StyleMap_TrackPoint", "track_point.png", "0.5", false},
    {"StyleMap_EndTrackPoint", "track_end.png", "0.5", false},
    {"video", "movies.png", "0.9", true},
}};
}  // namespace

// plain decides whether text needs escaping; only when it does is an escaped copy built in m_line.
// m_line is shared scratch, so a line being composed in it must be written before WriteText,
// WriteCdata or WriteTagged is called.
void CMapFileWriter::WriteEscaped(unsigned indent, std::string_view text, bool (*plain)(std::string_view),
                                  void (*append)(std::string&, std::string_view)) {
  // Most texts need no escaping: they go out as they are, without a copy.
  if (plain(text)) {
    WriteLine(indent, text);
    return;
  }
  m_line.clear();
  append(m_line, text);
  WriteLine(indent, m_line);
}

void CMapFileWriter::WriteText(unsigned indent, std::string_view text) {
  WriteEscaped(indent, text, IsPlainKmlText, AppendKmlText);
}

void CMapFileWriter::WriteTagged(unsigned indent, std::string_view open, std::string_view text,
                                 std::string_view close) {
  // Only text is escaped; open and close go out as they stand and so must be fixed markup.
  m_line.assign(open);
  AppendKmlText(m_line, text);
  m_line += close;
  WriteLine(indent, m_line);
}

void CMapFileWriter::WriteCdata(unsigned indent, std::string_view text) {
  WriteEscaped(indent, text, IsPlainCdataText, AppendCdataText);
}

// Any value other than 1 writes nothing, not only 0.
void CMapFileWriter::WriteAltitudeMode(unsigned indent, int altitudeMode) {
  if (altitudeMode == 1) WriteLine(indent, "<altitudeMode>relativeToGround</altitudeMode>");
}

void CMapFileWriter::WriteStyleMap(std::string_view id, std::string_view icon, std::string_view scale,
                                   bool highlightScale) {
  WriteTagged(3, "<StyleMap id=\"", id, "\">");
  // Two pairs, normal first and then highlight. The highlight pair always uses highlight.png, and
  // it gets "<scale>1</scale>" only when highlightScale is set (in kStyleMaps only the "video"
  // entry).
  for (const bool highlight : {false, true}) {
    WriteLine(4, "<Pair>");
    WriteLine(5, "<key>");
    WriteLine(6, highlight ? "highlight" : "normal");
    WriteLine(5, "</key>");
    // <Style> at indent 3 inside a <Pair> at indent 4 is part of the fixed layout and is not made
    // to follow the nesting.
    WriteLine(3, "<Style>");
    WriteLine(4, "<IconStyle>");
    if (!highlight) {
      WriteTagged(5, "<scale>", scale, "</scale>");
    } else if (highlightScale) {
      WriteLine(5, "<scale>1</scale>");
    }
    WriteLine(5, "<Icon>");
    // With icon base "B" and the normal icon track_point.png, the href is "B/img/track_point.png",
    // escaped as XML text.
    WriteTagged(6, "<href>", MapIconUrl(Addresses().iconBase, highlight ? "highlight.png" : icon), "</href>");
    WriteLine(5, "</Icon>");
    WriteLine(4, "</IconStyle>");
    WriteLine(3, "</Style>");
    WriteLine(4, "</Pair>");
  }
  WriteLine(3, "</StyleMap>");
}

void CMapFileWriter::WriteKmlHead(std::string_view documentName, bool withSpeedBar) {
  WriteLine(0, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>");
  // The version text from the addresses is escaped and appended directly after the namespace
  // prefix inside the attribute.
  WriteTagged(1, "<kml xmlns=\"http://earth.google.com/kml/", Addresses().geApiVersion, "\">");
  WriteLine(2, "<Document>");
  WriteLine(3, "<name>");
  WriteText(4, documentName);
  WriteLine(3, "</name>");
  WriteLine(3, "<visibility>1</visibility>");

  // StyleMap_Photo goes out as a single line; its two icon URLs come from the addresses, so each
  // is escaped as it is appended.
  std::string photo =
      "<StyleMap id=\"StyleMap_Photo\"><Pair><key>normal</key><Style><IconStyle><scale>0.5</scale><Icon><href>";
  AppendKmlText(photo, MapIconUrl(Addresses().iconBase, "camera.png"));
  photo += "</href></Icon></IconStyle></Style></Pair><Pair><key>highlight</key><Style><IconStyle><Icon><href>";
  AppendKmlText(photo, MapIconUrl(Addresses().iconBase, "highlight.png"));
  photo += "</href></Icon></IconStyle></Style></Pair></StyleMap><visibility>1</visibility>";
  WriteLine(3, photo);
  // The table's entries follow in order; WritePhotoPlacemark refers to the last of them as
  // "#video".
  for (const StyleMapSpec& s : kStyleMaps) WriteStyleMap(s.id, s.icon, s.scale, s.highlightScale);

  if (withSpeedBar) {
    // The trailing spaces on these overlay lines are part of the fixed layout.
    WriteLine(3, "<ScreenOverlay><name>SpeedBar</name>");
    WriteLine(3, "<visibility>1</visibility> ");
    WriteTagged(3, "<Icon><href>", MapIconUrl(Addresses().iconBase, "GESPDBAR.GIF"), "</href></Icon> ");
    WriteLine(3, "<overlayXY x=\"0\" y=\"0.1\" xunits=\"fraction\" yunits=\"fraction\"/> ");
    WriteLine(3, "<screenXY x=\"0\" y=\"0.1\" xunits=\"fraction\" yunits=\"fraction\"/> ");
    WriteLine(3, "<size x=\"160\" y=\"30\" xunits=\"pixels\" yunits=\"pixels\"/> ");
    WriteLine(3, "</ScreenOverlay> ");
  }
}

// The result is Close's, so a write that failed anywhere in the document makes the tail report
// false.
bool CMapFileWriter::WriteKmlTail() {
  WriteLine(2, "</Document>");
  WriteLine(1, "</kml>");
  return Close();
}

// The placemark is left open at <coordinates>; EndTrack must follow the caller's coordinate lines
// to close it and the folder. The colour argument is read only when useColor is set.
void CMapFileWriter::BeginTrack(int altitudeMode, int lineWidth, bool useColor, std::string_view color) {
  BeginFolder("Track");
  WriteLine(3, "<Placemark>");
  WriteLine(4, "<name>");
  WriteLine(5, "This track information as below");
  WriteLine(4, "</name>");
  WriteLine(4, "<Style>");
  WriteLine(5, "<Icon>");
  WriteLine(6, "<href>root://icons/palette-2.png</href>");
  WriteLine(6, "<y>128</y><w>32</w><h>32</h>");
  WriteLine(5, "</Icon>");
  WriteLine(5, "<LineStyle>");
  WriteLine(6, "<color>");
  WriteText(7, useColor ? color : std::string_view("ff7733cc"));
  WriteLine(6, "</color>");
  // The line width goes out as a decimal number, e.g. 4 gives "<width>4</width>".
  WriteTagged(6, "<width>", std::to_string(lineWidth), "</width>");
  WriteLine(5, "</LineStyle>");
  WriteLine(4, "</Style>");
  WriteLine(4, "<LineString>");
  WriteAltitudeMode(5, altitudeMode);
  WriteLine(5, "<tessellate>1</tessellate>");
  WriteLine(5, "<coordinates>");
}

void CMapFileWriter::EndTrack(std::string_view description) {
  WriteLine(5, "</coordinates>");
  WriteLine(4, "</LineString>");
  // The description is HTML placed inside CDATA; WriteCdata splits any "]]>" so it cannot end the
  // section early.
  WriteLine(4, "<description><![CDATA[");
  WriteCdata(5, description);
  WriteLine(4, "]]></description>");
  WriteLine(3, "</Placemark>");
  EndFolder();
}

void CMapFileWriter::BeginFolder(std::string_view name) {
  WriteLine(2, "<Folder>");
  // The name line stays at the same indent 2 as <Folder>.
  WriteTagged(2, "<name>", name, "</name>");
}

void CMapFileWriter::BeginFolderEx(std::string_view name, std::string_view visibility, std::string_view open) {
  BeginFolder(name);
  WriteTagged(2, "<visibility>", visibility, "</visibility>");
  WriteTagged(2, "<open>", open, "</open>");
}

void CMapFileWriter::EndFolder() {
  WriteLine(2, "</Folder>");
}

void CMapFileWriter::WritePointPlacemark(bool visible, std::string_view name, std::string_view description,
                                         std::string_view styleUrl, std::string_view coordinates, int altitudeMode,
                                         std::string_view labelColor, std::string_view iconHref) {
  WriteLine(3, "<Placemark>");
  WriteLine(4, "<name>");
  WriteText(5, name);
  WriteLine(4, "</name>");
  WriteLine(4, "<description><![CDATA[");
  WriteCdata(5, description);
  WriteLine(4, "]]></description>");
  WriteLine(4, visible ? "<visibility>1</visibility>" : "<visibility>0</visibility>");
  WriteLine(4, "<styleUrl>");
  WriteText(5, styleUrl);
  WriteLine(4, "</styleUrl>");
  WriteLine(4, "<Style><LabelStyle><color>");
  WriteText(5, labelColor);
  WriteLine(4, "</color></LabelStyle>");
  // An empty href leaves out the whole IconStyle, so only the label colour is styled.
  if (!iconHref.empty()) {
    WriteLine(4, "<IconStyle><scale>0.5</scale><Icon><href>");
    WriteText(5, iconHref);
    WriteLine(4, "</href></Icon></IconStyle>");
  }
  WriteLine(4, "</Style>");
  WriteLine(4, "<Point>");
  WriteLine(5, "<tessellate>1</tessellate>");
  WriteLine(5, "<extrude>1</extrude>");
  // WritePointEnd writes the altitude mode, the coordinates and the closing </Point> and
  // </Placemark>, shared with the hidden placemark.
  WritePointEnd(altitudeMode, coordinates);
}

void CMapFileWriter::WritePointEnd(int altitudeMode, std::string_view coordinates) {
  WriteAltitudeMode(5, altitudeMode);
  WriteLine(5, "<coordinates>");
  WriteText(6, coordinates);
  WriteLine(5, "</coordinates>");
  WriteLine(4, "</Point>");
  WriteLine(3, "</Placemark>");
}

void CMapFileWriter::WriteLinePlacemark(int altitudeMode, std::string_view name, std::string_view color,
                                        std::string_view coordinates) {
  WriteLine(3, "<Placemark>");
  WriteLine(4, "<name>");
  WriteText(5, name);
  WriteLine(4, "</name>");
  WriteLine(4, "<Style><LineStyle><color>");
  WriteText(5, color);
  WriteLine(4, "</color><colorMode>normal</colorMode><width>5</width></LineStyle></Style>");
  WriteLine(4, "<LineString>");
  WriteAltitudeMode(5, altitudeMode);
  WriteLine(5, "<tessellate>1</tessellate><coordinates>");
  WriteText(5, coordinates);
  WriteLine(4, "</coordinates></LineString>");
  WriteLine(3, "</Placemark>");
}

void CMapFileWriter::WriteHiddenPointPlacemark(int altitudeMode, std::string_view name, std::string_view coordinates) {
  WriteLine(3, "<Placemark>");
  WriteLine(4, "<name>");
  WriteText(5, name);
  WriteLine(4, "</name>");
  WriteLine(4, "<visibility>0</visibility>");
  WriteLine(4, "<Point>");
  // This point gets no tessellate, extrude or style; it uses only the shared end.
  WritePointEnd(altitudeMode, coordinates);
}

void CMapFileWriter::WritePhotoPlacemark(bool relativeAltitude, std::string_view src, std::string_view description,
                                         std::string_view coordinates, std::string_view height, std::string_view width,
                                         std::string_view name, bool isVideo, std::string_view altName) {
  WriteLine(3, "<Placemark>");
  WriteLine(4, "<name>");
  // Fallback order: an empty name with altName "x" gives "x"; with both empty, src is used.
  WriteText(5, !name.empty() ? name : !altName.empty() ? altName : src);
  WriteLine(4, "</name>");
  WriteLine(4, "<description><![CDATA[");
  // The description is the caller's HTML; the file name and sizes are plain text, escaped for
  // the HTML attribute they land in (which also keeps "]]>" out of them).
  m_line.clear();
  AppendCdataText(m_line, description);
  // For a video, the escaped src follows a line feed inside the same composed text, so it starts
  // an unindented line after the description.
  if (isVideo) {
    m_line += '\n';
    AppendKmlText(m_line, src);
    WriteLine(8, m_line);
  } else {
    // The image tag is opened here and left open; the optional height and width attributes follow
    // on lines of their own, and "></br>" closes it.
    m_line += "<br><img src='";
    AppendKmlText(m_line, src);
    m_line += "' ";
    WriteLine(8, m_line);
    if (!height.empty()) WriteTagged(8, " height='", height, "' ");
    if (!width.empty()) WriteTagged(8, " width='", width, "' ");
    WriteLine(8, "></br>");
  }
  WriteLine(4, "]]></description>");
  WriteLine(4, "<styleUrl>");
  WriteLine(5, isVideo ? "#video" : "#StyleMap_Photo");
  WriteLine(4, "</styleUrl>");
  WriteLine(4, "<Point>");
  // This takes a bool rather than the int altitude mode, so WriteAltitudeMode is not used here.
  if (relativeAltitude) WriteLine(5, "<altitudeMode>relativeToGround</altitudeMode>");
  WriteLine(5, "<coordinates>");
  WriteText(6, coordinates);
  WriteLine(5, "</coordinates>");
  WriteLine(4, "</Point>");
  WriteLine(3, "</Placemark>");
}
