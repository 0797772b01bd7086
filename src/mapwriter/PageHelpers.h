// The page-side helpers every generated map page carries, written from one place so the pages
// cannot drift apart: the message line at the foot of the page, the data-file loader and the
// script's escapers of outside text; and the writer of the pages' fixed script and markup blocks.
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

// Defines, at one indentation depth:
//   ShowPageMessage(text)  puts text into the element "PageMessage" (hidden when text is empty);
//   ShowMapUnavailable()   says that the map script could not be loaded, naming the setting that
//                          holds its address;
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
