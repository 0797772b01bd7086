// What every generated map page carries, written from here so the pages cannot drift apart: the
// message line (its style rule and its element, which the page's script fills through
// ShowPageMessage), the script helpers (ShowPageMessage, the map-unavailable message, the data-file
// loader, the escapers of outside text); and the writer of the pages' fixed script and markup
// blocks.
#pragma once

#include <string_view>

class CMapFileWriter;

// How WritePageBlock indents the lines of a block held as one raw string in the source.
enum class BlockIndent {
  Nested,  // each leading pair of blanks is one tab deeper than depth
  Flat,    // every line at depth, its leading blanks dropped
};
// Writes fixed page text line by line through WriteLine; lines of blanks only are left out.
void WritePageBlock(CMapFileWriter& writer, unsigned depth, std::string_view block, BlockIndent indent);

// The page's style sheet: "<style type=\"text/css\">", "<!--", the page's own rules (one a line,
// leading blanks dropped), the rule of the message line (a bar fixed at the foot of the window, in
// front of the map), "-->", "</style>"; every line at depth.
void WritePageStyleSheet(CMapFileWriter& writer, unsigned depth, std::string_view rules);
// The message line's element "PageMessage", hidden until ShowPageMessage gives it a text.
void WritePageMessageElement(CMapFileWriter& writer, unsigned depth);

// The script helpers. Defines, at one indentation depth:
//   ShowPageMessage(text)  puts text into the element "PageMessage" (hidden when text is empty);
//   ShowMapUnavailable()   says that the map script could not be loaded, naming the setting that
//                          holds its address and the settings file (the writer's addresses);
//   ParseXmlText(text)     a document whose root is "params", else null;
//   DataFileText(file, text)  what a script twin calls: keeps the file's text for the loader;
//   LoadDataFile(file, done) calls done(document) with the data file read by a synchronous
//                          request, else the page's inline copy (the script element whose id is
//                          the file name), else the file's script twin (file + ".js", loaded by
//                          a script element: it runs DataFileText(file, text)); when none gives
//                          a document, done(null) after "The data file <file> could not be
//                          loaded." in the message line. Only the newest load calls done;
//   HtmlText(text)         text for HTML content or a quoted attribute: & < > " ' escaped (null
//                          and undefined as "");
//   LinesHtml(text)        HtmlText with each escaped "<br>" (a data file's line break) a real one;
//   SafeUrl(text)          the address trimmed of blanks when it passes the rule of
//                          IsSafePageUrl (common/Escape.h), which here refuses tabs at its
//                          ends too; else "".
// None of them touches the map API, so they work on a page whose map script did not load.
// The setting the page's map script address comes from.
enum class MapScriptSetting { GoogleMaps, VirtualEarth };
void WritePageHelpers(CMapFileWriter& writer, unsigned indent, MapScriptSetting setting);
