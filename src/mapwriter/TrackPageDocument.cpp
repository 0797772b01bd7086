// The markup half of the track viewer page: style sheet, form with the information table and the
// four control panels, the track options, the inline copies of the data files and the end.
// Lines that carry a UI label or the device name are written as fragments without line end
// (the next line's indentation follows on the same line); everything in them is escaped.
#include <string>

#include "common/Escape.h"
#include "common/Format.h"
#include "mapwriter/MapFileWriter.h"
#include "mapwriter/PageHelpers.h"
#include "mapwriter/TrackPage.h"

namespace {

// Rules written into the page's style sheet; block_b, block_d and block_c frame the panels, the
// map and the header table, and selected marks the map service cell.
constexpr std::string_view kStyleRules = R"PAGE(
  .grey {background: #ecedf4;}
  .block_b {border: 1px solid #9b9b9b; padding: 2px 1px 2px 1px; margin: 1px 1px 2px 0.5em; float: right; width: 96%;}
  .block_d {border: 1px solid #9b9b9b; padding: 2px 1px 2px 1px; margin: 1px; float: left; width: 100%;}
  .block_c {border-bottom: 1px solid #9b9b9b; margin: 0.5em 0 1px 1px; float: left; width: 100%;}
  H6 {padding: 0.3em; margin-top: 0; margin-bottom: 0.3em; font-size: 1em; background: #9b9b9b; color: #fff;}
  .selected {background: #9b9b9b;}
  body {margin: 0; padding: 0;}
)PAGE";

// Ends the head and opens the body, the form, the outer table and the header table, leaving a row
// open for the service cell that follows.
constexpr std::string_view kHeadEnd = R"PAGE(
  <basefont size="3" color="#7d7d7d"/>
</head>
<body onload="GetMap()">
  <form name="Myform" id="Myform" method="post" action="">
  <table width="99%" border="0" cellspacing="0" cellpadding="0">
    <tr>
      <td colspan="2">
        <table class="block_c" border="0" cellspacing="0" cellpadding="2">
          <tr>
)PAGE";

// Closes the header table and opens the left cell, which holds the page message and then the map.
constexpr std::string_view kMapRow = R"PAGE(
            <td width="86%">&#160;</td>
          </tr>
        </table>
      </td>
    </tr>
    <tr>
      <td width="70%" valign="top">
)PAGE";

// Holds the map div, then opens the right column and the information panel's table for the rows
// written after it.
constexpr std::string_view kMapCell = R"PAGE(
        <table width="100%" border="0" cellspacing="0" cellpadding="0">
          <tr>
            <td class="block_d"><div id="myMap" style="position: relative; width: 98%;"></div></td>
          </tr>
        </table>
      </td>
      <td width="30%" align="center" valign="top">
        <div class="block_b">
        <table width="95%" border="0" cellspacing="0" cellpadding="2">
)PAGE";

// Closes the information panel and sizes the map from the screen height: 600 is below 768 and
// gives round(522) + 5 = 527, while 1080 gives round(626.4) + 5 = 631. It then opens the track
// list panel.
constexpr std::string_view kMapHeight = R"PAGE(
        </table>
        </div>
        <script type="text/javascript">
          var mapHeight = screen.height < 768 ? Math.round(screen.height * 0.87) + 5 : Math.round(screen.height * 0.58) + 5;
          document.getElementById("myMap").style.height = mapHeight + "px";
        </script>
        <div class="block_b">
        <table width="95%" border="0" cellspacing="0" cellpadding="2">
)PAGE";

// Opens the track select inside the cell left open before it; WriteTrackPageOption adds its
// entries and WriteTrackPageTail closes it.
constexpr std::string_view kTrackList = R"PAGE(
          <select name="alltrack" id="alltrack" onchange="window.status='Reloading new track; please wait!!';ChangeName(this.value);window.status='';" onfocus="window.status='Switch Tracks'">
)PAGE";

// Closes one panel's table and opens the next panel.
constexpr std::string_view kPanelEnd = R"PAGE(
        </table>
        </div>
        <div class="block_b">
        <table width="95%" border="0" cellspacing="0" cellpadding="2">
)PAGE";

// Option value and shown name of each line colour, written in this order.
constexpr const char* kColours[][2] = {
    {"#000000", "Black"},          {"#ffffff", "White"},         {"#696969", "Grey"},
    {"#999999", "Light Grey"},     {"#191970", "Midnight blue"}, {"#6a5acd", "Slate Blue"},
    {"#0000cd", "Medium Blue"},    {"#0000ff", "Blue"},          {"#00bfff", "Deep Sky blue"},
    {"#00ced1", "Dark Turquoise"}, {"#00ffff", "Cyan"},          {"#006400", "Dark Green"},
    {"#2e8b57", "Sea Green"},      {"#00ff7f", "Spring Green"},  {"#7cfc00", "Lawn Green"},
    {"#00ff00", "Green"},          {"#32cd32", "Lime Green"},    {"#ffff00", "Yellow"},
    {"#ffd700", "Gold"},           {"#daa520", "Goldenrod"},     {"#b8860b", "Dark Goldenrod"},
    {"#bc8f8f", "Rosy Brown"},     {"#cd5c5c", "Indian Red"},    {"#8b4513", "Saddle Brown"},
    {"#b22222", "Firebrick"},      {"#a52a2a", "Brown"},         {"#fa8072", "Salmon"},
    {"#ffa500", "Orange"},         {"#f08080", "Light Coral"},   {"#ff0000", "Red"},
    {"#ff1493", "Deep Pink"},      {"#b03060", "Maroon"},        {"#d02090", "Violet Red"},
    {"#ff00ff", "Magenta"},        {"#9932cc", "Dark Orchid"},   {"#8a2be2", "Blue Violet"},
    {"#a020f0", "Purple"},
};

// Entries of the show-every list, written after the fixed entries 0 and 2.
constexpr int kShowEvery[] = {1, 3, 5, 7, 10, 30, 50, 70, 100, 300, 500, 700, 1000, 3000, 5000};

std::string Label(const char* slot) {
  // A missing label becomes an empty text; any label is escaped before it is written.
  return EscapeHtmlText(slot ? slot : "");
}

// A fragment at the current position of the file: no indentation, no line end.
void WriteFragment(CMapFileWriter& w, std::string_view text) {
  // Writes straight to the output file, so the text continues the current line and the indentation
  // of the next WriteLine follows on the same line.
  if (OutputFile* file = w.File())
    file->Write(text);
  else
    w.WriteLine(0, "");  // records the failure of a write to a closed writer
}

void WritePanelHeading(CMapFileWriter& w, const char* slot) {
  WriteFragment(w, "<tr><td colspan=\"2\"><H6>" + Label(slot) + "</H6></td></tr>");
}

// One entry of a select list; value and text are the page's own fixed texts. line is scratch.
void WriteOption(CMapFileWriter& w, std::string& line, std::string_view value, std::string_view text) {
  // The scratch line is reused across calls, so a long list uses one buffer; entries go at depth
  // 6.
  line = "<option value=\"";
  line += value;
  line += "\">";
  line += text;
  line += "</option>";
  w.WriteLine(6, line);
}

void WriteNumberOption(CMapFileWriter& w, std::string& line, int number) {
  std::string text;
  // The number is both the value and the shown text, so 30 gives value "30" and text 30.
  AppendInt(text, number);
  WriteOption(w, line, text, text);
}

}  // namespace

void CMapFileWriter::WriteTrackPageBodyHead(unsigned trackCount, std::string_view deviceName, unsigned totalPoints,
                                            bool googleMaps) {
  const TrackPageLook& look = TrackLook();
  // Closes a script the caller left open in the head, then writes a noscript notice naming the
  // chosen map service.
  WriteLine(1, "</script>");
  WriteLine(1, googleMaps ? "<noscript><b>JavaScript must be enabled in order for you to use Google Maps.</b>"
                          : "<noscript><b>JavaScript must be enabled in order for you to use Virtual Earth.</b>");
  WriteLine(1, "However, it seems JavaScript is either disabled or not supported by your browser.");
  WriteLine(1, "To view the map, enable JavaScript by changing your browser options, and then try again.");
  WriteLine(1, "</noscript>");
  WritePageStyleSheet(*this, 1, kStyleRules);
  WriteTrackPageBlock(*this, kHeadEnd);
  WriteLine(6, googleMaps ? "<td class=\"selected\" width=\"14%\" align=\"center\"><font color=\"#ffffff\">Google "
                            "Maps</font></td>"
                          : "<td class=\"selected\" width=\"14%\" align=\"center\"><font color=\"#ffffff\">Virtual "
                            "Earth</font></td>");
  WriteTrackPageBlock(*this, kMapRow);
  // The message element sits in the left cell above the map.
  WritePageMessageElement(*this, 4);
  WriteTrackPageBlock(*this, kMapCell);

  // Information panel: rows alternate plain and grey.
  WritePanelHeading(*this, look.trackInfo);
  // An empty name or a single blank counts as no name, and the fixed default device name is shown
  // instead; any other name is escaped.
  const bool noName = deviceName.empty() || deviceName == " ";
  const std::string name = noName ? std::string("KRV-505") : EscapeHtmlText(deviceName);
  WriteFragment(*this,
                "<tr><td width=\"43%\">" + Label(look.deviceName) + "</td><td width=\"57%\">" + name + "</td></tr>");
  // count is reused for both numbers of the panel.
  std::string count;
  AppendInt(count, trackCount);
  WriteFragment(*this, "<tr class=\"grey\"><td>" + Label(look.totalTrack) + "</td><td>" + count + "</td></tr>");
  count.clear();
  AppendInt(count, totalPoints);
  WriteFragment(*this, "<tr><td>" + Label(look.totalPoints) + "</td><td>" + count + "</td></tr>");
  // The name, points, time and distance cells are written empty, with only their ids.
  WriteFragment(*this, "<tr class=\"grey\"><td><b>" + Label(look.trackName) + "</b></td><td id=\"CName\"></td></tr>");
  WriteFragment(*this, "<tr><td><b>" + Label(look.trackPoints) + "</b></td><td id=\"CPoint\"></td></tr>");
  WriteFragment(*this, "<tr class=\"grey\"><td><b>" + Label(look.trackTime) + "</b></td><td id=\"CTime\"></td></tr>");
  WriteFragment(*this, "<tr><td><b>" + Label(look.trackDistance) + "</b></td><td id=\"CDis\"></td></tr>");
  WriteTrackPageBlock(*this, kMapHeight);

  // Track list panel, open up to the options.
  WritePanelHeading(*this, look.selectedTrack);
  // The cell stays open: the select list and its options follow inside it.
  WriteFragment(*this, "<tr><td>" + Label(look.selectedTrack) + "<br/>");
  WriteTrackPageBlock(*this, kTrackList);
}

void CMapFileWriter::WriteTrackPageOption(int optionValue, std::string_view optionText) {
  // Entries take the track's number as value and the text as given, at depth 4 inside the open
  // track list.
  std::string line = "<option value=\"";
  AppendInt(line, optionValue);
  line += "\">";
  line += optionText;
  line += "</option>";
  WriteLine(4, line);
}

void CMapFileWriter::WriteTrackPageTail(bool) {
  const TrackPageLook& look = TrackLook();
  // Closes the track list opened by WriteTrackPageBodyHead, so this must follow it and every
  // WriteTrackPageOption call.
  WriteLine(5, "</select></td></tr>");
  WriteTrackPageBlock(*this, kPanelEnd);

  WritePanelHeading(*this, look.pointTour);
  // The go-to button, the number sign and the point-number box, which starts at 1, share one cell.
  WriteFragment(*this, "<tr><td><input type=\"button\" name=\"gotopoint\" id=\"gotopoint\" value=\"" +
                           Label(look.goTo) + "\" onclick=\"GoToPoint()\"/> " + Label(look.numberSign) +
                           " <input type=\"text\" name=\"ToPoint\" id=\"ToPoint\" size=\"6\" value=\"1\"/> " +
                           Label(look.point) + "</td></tr>");
  WriteTrackPageBlock(*this, kPanelEnd);

  WritePanelHeading(*this, look.pointsManager);
  WriteFragment(*this, "<tr><td>" + Label(look.showEvery) + "<br/>");
  WriteLine(5,
            "<select name=\"show_point_select\" id=\"show_point_select\" onchange=\"window.status='Marking track "
            "points; please wait!!';ShowAllShapes();\">");
  // The two fixed entries, value 0 with the hide-all label and 2 with the show-push label, carry
  // labels and so are written as escaped fragments; the numeric entries follow.
  WriteFragment(*this, "<option value=\"0\">" + Label(look.hideAll) + "</option>");
  WriteFragment(*this, "<option value=\"2\">" + Label(look.showPush) + "</option>");
  std::string line;
  for (int every : kShowEvery) WriteNumberOption(*this, line, every);
  WriteLine(5, "</select>");
  WriteFragment(*this, Label(look.points) + "</td></tr>");
  WriteTrackPageBlock(*this, kPanelEnd);

  WritePanelHeading(*this, look.lineManager);
  // Both the colour list and the width list call ChangeColor when they change.
  WriteFragment(*this, "<tr><td>" + Label(look.color) + "</td><td>");
  WriteLine(5,
            "<select name=\"colorselect\" id=\"colorselect\" onchange=\"window.status='Re-drawing track line; "
            "please wait!!';ChangeColor();\" onfocus=\"window.status='Switch Track line color'\">");
  for (const auto& colour : kColours) WriteOption(*this, line, colour[0], colour[1]);
  WriteLine(5, "</select></td></tr>");
  WriteFragment(*this, "<tr><td>" + Label(look.width) + "</td><td>");
  WriteLine(5,
            "<select name=\"Widthselect\" id=\"Widthselect\" onchange=\"window.status='Re-drawing track line; "
            "please wait!!';ChangeColor();\" onfocus=\"window.status='Switch Track line width'\">");
  // Line widths 1 to 15, each number serving as its own value and text.
  for (int width = 1; width <= 15; ++width) WriteNumberOption(*this, line, width);
  WriteLine(5, "</select></td></tr>");
  // Closes the last panel, the right column, the outer table and the form, in that order.
  WriteLine(4, "</table>");
  WriteLine(4, "</div>");
  WriteLine(3, "</td>");
  WriteLine(2, "</tr>");
  WriteLine(1, "</table>");
  WriteLine(1, "</form>");
}

void CMapFileWriter::WriteTrackPageDataCopyHead(std::string_view fileName) {
  // The script type is not JavaScript, so the browser keeps the copy as text; the escaped file
  // name is its id.
  WriteLine(1, "<script type=\"application/xml\" id=\"" + EscapeXmlText(fileName) + "\">");
}

void CMapFileWriter::WriteTrackPageDataCopyTail() {
  WriteLine(1, "</script>");
}

void CMapFileWriter::WriteTrackPageEnd() {
  // Closes body and html, so the data copies must be written before this call.
  WriteLine(0, "</body>");
  WriteLine(0, "</html>");
}
