// The page-side helpers every generated map page carries, written from one place so the pages
// cannot drift apart: the message line at the foot of the page and the data-file loader.
#pragma once

class CMapFileWriter;

// Defines, at one indentation depth:
//   ShowPageMessage(text)  puts text into the element "PageMessage" (hidden when text is empty);
//   ShowMapUnavailable()   says that the map script could not be loaded, naming the setting that
//                          holds its address;
//   ParseXmlText(text)     a document whose root is "params", else null;
//   importXML(file)        the data file read by a synchronous request, else the page's inline
//                          copy (the script element whose id is the file name), else null after
//                          "The data file <file> could not be loaded." in the message line.
// None of them touches the map API, so they work on a page whose map script did not load.
// The setting the page's map script address comes from.
enum class MapScriptSetting { GoogleMaps, VirtualEarth };
void WritePageHelpers(CMapFileWriter& writer, unsigned indent, MapScriptSetting setting);
