// Outside text made safe for each place it lands in a document: XML characters, markup text and
// attribute values, CDATA, JavaScript strings, script data blocks, URLs. Every writer calls these,
// and the pages' own script escapers (HtmlText, LinesHtml, SafeUrl) are written once, in
// mapwriter/PageHelpers. Where two outputs need different bytes because their readers rely on
// them, the variant is a function of its own, named for that reader.
#pragma once

#include <string>
#include <string_view>

// ---- XML characters ----
// Text as XML 1.0 allows it: control characters other than tab, LF and CR, U+FFFE and U+FFFF are
// dropped, each byte of invalid UTF-8 becomes U+FFFD. The markup, CDATA and JavaScript rules
// below pass the text through here too, so no document is made malformed by a device name, a file
// name or typed text.
bool IsXmlSafeText(std::string_view text);  // true: AppendXmlSafeText would copy it unchanged
void AppendXmlSafeText(std::string& out, std::string_view text);
std::string XmlSafeText(std::string_view text);

// ---- Markup text and attribute values ----
// Each escapes & < > " and, where the table says so, more ("-": unchanged):
//                          '      LF          CR    blank   "[IWillReplaceAnd]"
//   AppendKmlText          &#39;  -           -     -       -
//   KmlBalloonText         &#39;  <br>        drop  -       -
//   EscapeXmlText          -      &lt;br&gt;  drop  -       &amp;
//   EscapeHtmlText         -      &lt;br&gt;  drop  &#160;  &amp;
//   DataFileAttributeText  &#39;  &lt;br&gt;  drop  (as EscapeHtmlText or EscapeXmlText)
//   EscapeHtmlLines        -      <br>        drop  &#160;  &amp;

// KML element text and attribute values in either quote: what a KML reader shows is the text as
// it was, line ends included.
void AppendKmlText(std::string& out, std::string_view text);
// True when AppendKmlText would copy the text unchanged.
bool IsPlainKmlText(std::string_view text);
// Plain text inside the HTML of a KML balloon, which the reader shows as HTML: its line feeds
// become "<br>" so they still break the line.
std::string KmlBalloonText(std::string_view text);

// Text of the map pages and of the XML data files they load. A line feed becomes the escaped
// line break "&lt;br&gt;": the page inserts the value it reads from a data file as HTML, where it
// breaks the line. "[IWillReplaceAnd]" also becomes "&amp;" (the placeholder of the two-pass
// ampersand step that the pages' readers have always seen). Blanks as "&#160;".
std::string EscapeHtmlText(std::string_view text);
// The same, blanks kept.
std::string EscapeXmlText(std::string_view text);
// EscapeHtmlText (blanksAsNbsp) or EscapeXmlText for an attribute of the photo-track data file,
// some of which are delimited by apostrophes: an apostrophe as "&#39;".
std::string DataFileAttributeText(std::string_view text, bool blanksAsNbsp);
// EscapeHtmlText for text shown straight in an HTML page (the report): a line feed is a real
// line break "<br>".
std::string EscapeHtmlLines(std::string_view text);

// ---- CDATA ----
// Text inside a CDATA section: made XML-safe, each "]]>" split as "]]]]><![CDATA[>" so it cannot
// end the section early.
void AppendCdataText(std::string& out, std::string_view text);
// True when AppendCdataText would copy the text unchanged.
bool IsPlainCdataText(std::string_view text);

// ---- JavaScript ----
// Text placed inside a double- or single-quoted JavaScript string in a script element or a script
// file: backslash, quotes, "<", ">", "&", control characters and U+2028/U+2029 escaped, so it can
// neither end the string nor the script element ("</script", "<!--"). As in XmlSafeText,
// invalid UTF-8 becomes U+FFFD and U+FFFE, U+FFFF are dropped; other UTF-8 passes unchanged.
std::string EscapeJsString(std::string_view text);
// The same between double quotes.
std::string QuotedJsString(std::string_view text);

// An XML document as the text of a script data block (<script type="application/xml">), which
// ends at the first "</script" of any case: that "<", and the one of "<!--", as "&lt;", which the
// XML parser reads back as "<" in the attribute values and text these documents hold.
std::string ScriptDataText(std::string_view xml);

// ---- URLs ----
// Every byte outside A-Z a-z 0-9 - . _ ~ as %XX (a query value).
std::string UrlEncode(std::string_view text);
// The same with "/" kept (a path).
std::string UrlEncodePath(std::string_view path);
// "file://" and the absolute path, encoded as UrlEncodePath.
std::string FileUrl(std::string_view absolutePath);
// True for an address a page may load or link: "http://" or "https://" (any case), or a relative
// name (no scheme, not starting with two slashes or backslashes), blanks and tabs around it
// ignored. Tabs and line ends, which browsers drop from addresses, are not allowed inside it.
bool IsSafePageUrl(std::string_view url);
