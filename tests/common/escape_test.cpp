// Every escaping rule in one table: an input and what each context makes of it. The first rows
// put the characters that matter through every markup, CDATA and script rule side by side, so a
// difference between two rules is visible (and deliberate) in one place.
#include "common/Escape.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Each value selects one escaping function, named in its trailing comment. Name indexes kNames by
// this enum's integer value, so the order here and in kNames must stay the same. A new context
// needs an entry in both places and a case in Apply.
enum class Ctx {
  XmlSafe,     // XmlSafeText
  Kml,         // AppendKmlText
  Balloon,     // KmlBalloonText
  Xml,         // EscapeXmlText
  Html,        // EscapeHtmlText
  AttrXml,     // DataFileAttributeText(text, false)
  AttrHtml,    // DataFileAttributeText(text, true)
  Lines,       // EscapeHtmlLines
  Cdata,       // AppendCdataText
  Js,          // EscapeJsString
  ScriptData,  // ScriptDataText
  Query,       // UrlEncode
  Path,        // UrlEncodePath
  File,        // FileUrl
  PageUrl,     // IsSafePageUrl: "allowed" or "refused"
};

// Gives the function's name for failure messages. The array position is the enum value, so
// kNames[3] is the name for Xml.
const char* Name(Ctx c) {
  static const char* const kNames[] = {"XmlSafeText",
                                       "AppendKmlText",
                                       "KmlBalloonText",
                                       "EscapeXmlText",
                                       "EscapeHtmlText",
                                       "DataFileAttributeText(xml)",
                                       "DataFileAttributeText(html)",
                                       "EscapeHtmlLines",
                                       "AppendCdataText",
                                       "EscapeJsString",
                                       "ScriptDataText",
                                       "UrlEncode",
                                       "UrlEncodePath",
                                       "FileUrl",
                                       "IsSafePageUrl"};
  return kNames[static_cast<int>(c)];
}

// Runs one context on the input and returns its text. The Append forms start from the empty out,
// so the result holds only what they added. PageUrl turns the boolean of IsSafePageUrl into
// "allowed" or "refused" so that the URL check fits the same string table.
std::string Apply(Ctx c, const std::string& in) {
  std::string out;
  switch (c) {
    case Ctx::XmlSafe:
      return XmlSafeText(in);
    case Ctx::Kml:
      AppendKmlText(out, in);
      return out;
    case Ctx::Balloon:
      return KmlBalloonText(in);
    case Ctx::Xml:
      return EscapeXmlText(in);
    case Ctx::Html:
      return EscapeHtmlText(in);
    case Ctx::AttrXml:
      return DataFileAttributeText(in, false);
    case Ctx::AttrHtml:
      return DataFileAttributeText(in, true);
    case Ctx::Lines:
      return EscapeHtmlLines(in);
    case Ctx::Cdata:
      AppendCdataText(out, in);
      return out;
    case Ctx::Js:
      return EscapeJsString(in);
    case Ctx::ScriptData:
      return ScriptDataText(in);
    case Ctx::Query:
      return UrlEncode(in);
    case Ctx::Path:
      return UrlEncodePath(in);
    case Ctx::File:
      return FileUrl(in);
    case Ctx::PageUrl:
      return IsSafePageUrl(in) ? "allowed" : "refused";
  }
  // Reached only for a value that none of the cases lists; the result is then empty.
  return out;
}

// One checked context and the exact bytes it must produce.
struct Expect {
  Ctx ctx;
  std::string out;
};

// One input and the contexts checked for it. A row lists only some contexts; those it leaves out
// are not checked for that input.
struct Row {
  std::string in;
  std::vector<Expect> expect;
};

using enum Ctx;
// The UTF-8 bytes of the replacement character. Rows build their expected text by joining it. For
// example, "x\xFF\xC3" gives "x" plus two kFffd, one for each invalid byte.
const std::string kFffd = "\xEF\xBF\xBD";  // U+FFFD

// clang-format off
const Row kRows[] = {
    // ---- One character through every markup, CDATA and script rule ----
    {"&", {{Kml, "&amp;"}, {Balloon, "&amp;"}, {Xml, "&amp;"}, {Html, "&amp;"}, {AttrXml, "&amp;"},
           {AttrHtml, "&amp;"}, {Lines, "&amp;"}, {Cdata, "&"}, {Js, "\\x26"}}},
    {"<", {{Kml, "&lt;"}, {Balloon, "&lt;"}, {Xml, "&lt;"}, {Html, "&lt;"}, {AttrXml, "&lt;"}, {AttrHtml, "&lt;"},
           {Lines, "&lt;"}, {Cdata, "<"}, {Js, "\\x3C"}}},
    {">", {{Kml, "&gt;"}, {Balloon, "&gt;"}, {Xml, "&gt;"}, {Html, "&gt;"}, {AttrXml, "&gt;"}, {AttrHtml, "&gt;"},
           {Lines, "&gt;"}, {Cdata, ">"}, {Js, "\\x3E"}}},
    {"\"", {{Kml, "&quot;"}, {Balloon, "&quot;"}, {Xml, "&quot;"}, {Html, "&quot;"}, {AttrXml, "&quot;"},
            {AttrHtml, "&quot;"}, {Lines, "&quot;"}, {Cdata, "\""}, {Js, "\\\""}}},
    // The pages' own texts keep the apostrophe; what may sit between apostrophes escapes it.
    {"it's", {{Kml, "it&#39;s"}, {Balloon, "it&#39;s"}, {Xml, "it's"}, {Html, "it's"}, {AttrXml, "it&#39;s"},
              {AttrHtml, "it&#39;s"}, {Lines, "it's"}, {Cdata, "it's"}, {Js, "it\\'s"}}},
    // A KML reader keeps line ends; a balloon and the report break the line; the pages' data
    // carries the escaped break that the page turns into one.
    {"a\nb", {{Kml, "a\nb"}, {Balloon, "a<br>b"}, {Xml, "a&lt;br&gt;b"}, {Html, "a&lt;br&gt;b"},
              {AttrXml, "a&lt;br&gt;b"}, {AttrHtml, "a&lt;br&gt;b"}, {Lines, "a<br>b"}, {Cdata, "a\nb"},
              {Js, "a\\nb"}}},
    {"a\rb", {{Kml, "a\rb"}, {Balloon, "ab"}, {Xml, "ab"}, {Html, "ab"}, {AttrXml, "ab"}, {AttrHtml, "ab"},
              {Lines, "ab"}, {Cdata, "a\rb"}, {Js, "a\\rb"}}},
    {"a\r\nb", {{Kml, "a\r\nb"}, {Balloon, "a<br>b"}, {Xml, "a&lt;br&gt;b"}, {Html, "a&lt;br&gt;b"},
                {Lines, "a<br>b"}, {Js, "a\\r\\nb"}}},
    {"a\tb", {{Kml, "a\tb"}, {Balloon, "a\tb"}, {Xml, "a\tb"}, {Html, "a\tb"}, {AttrXml, "a\tb"},
              {AttrHtml, "a\tb"}, {Lines, "a\tb"}, {Cdata, "a\tb"}, {Js, "a\\tb"}}},
    {"a b", {{Kml, "a b"}, {Balloon, "a b"}, {Xml, "a b"}, {Html, "a&#160;b"}, {AttrXml, "a b"},
             {AttrHtml, "a&#160;b"}, {Lines, "a&#160;b"}, {Cdata, "a b"}, {Js, "a b"}}},
    // Controls XML does not allow are dropped from documents; a script string spells them out.
    {std::string("a\0b\x01\x1F" "c", 6),
     {{XmlSafe, "abc"}, {Kml, "abc"}, {Balloon, "abc"}, {Xml, "abc"}, {Html, "abc"}, {AttrXml, "abc"},
      {AttrHtml, "abc"}, {Lines, "abc"}, {Cdata, "abc"}, {Js, "a\\x00b\\x01\\x1Fc"}}},
    {"a\x7F", {{XmlSafe, "a\x7F"}, {Kml, "a\x7F"}, {Balloon, "a\x7F"}, {Xml, "a\x7F"}, {Html, "a\x7F"},
               {AttrXml, "a\x7F"}, {AttrHtml, "a\x7F"}, {Lines, "a\x7F"}, {Cdata, "a\x7F"}, {Js, "a\\x7F"}}},
    // Invalid UTF-8: each byte as U+FFFD, in every context.
    {"x\xFF\xC3", {{XmlSafe, "x" + kFffd + kFffd}, {Kml, "x" + kFffd + kFffd}, {Balloon, "x" + kFffd + kFffd},
                   {Xml, "x" + kFffd + kFffd}, {Html, "x" + kFffd + kFffd}, {AttrXml, "x" + kFffd + kFffd},
                   {AttrHtml, "x" + kFffd + kFffd}, {Lines, "x" + kFffd + kFffd}, {Cdata, "x" + kFffd + kFffd},
                   {Js, "x" + kFffd + kFffd}}},
    // Line and paragraph separators end a line only inside a script.
    {"a\xE2\x80\xA8" "b\xE2\x80\xA9",
     {{Kml, "a\xE2\x80\xA8" "b\xE2\x80\xA9"}, {Balloon, "a\xE2\x80\xA8" "b\xE2\x80\xA9"},
      {Html, "a\xE2\x80\xA8" "b\xE2\x80\xA9"}, {Cdata, "a\xE2\x80\xA8" "b\xE2\x80\xA9"}, {Js, "a\\u2028b\\u2029"}}},
    {"]]>", {{Kml, "]]&gt;"}, {Balloon, "]]&gt;"}, {Xml, "]]&gt;"}, {Html, "]]&gt;"}, {AttrXml, "]]&gt;"},
             {AttrHtml, "]]&gt;"}, {Lines, "]]&gt;"}, {Cdata, "]]]]><![CDATA[>"}, {Js, "]]\\x3E"}}},
    {"</script>", {{Kml, "&lt;/script&gt;"}, {Balloon, "&lt;/script&gt;"}, {Xml, "&lt;/script&gt;"},
                   {Html, "&lt;/script&gt;"}, {AttrXml, "&lt;/script&gt;"}, {AttrHtml, "&lt;/script&gt;"},
                   {Lines, "&lt;/script&gt;"}, {Cdata, "</script>"}, {Js, "\\x3C/script\\x3E"},
                   {ScriptData, "&lt;/script>"}}},
    // The placeholder of the pages' two-pass ampersand step, as their readers have always seen it.
    {"[IWillReplaceAnd]", {{Kml, "[IWillReplaceAnd]"}, {Balloon, "[IWillReplaceAnd]"}, {Xml, "&amp;"},
                           {Html, "&amp;"}, {AttrXml, "&amp;"}, {AttrHtml, "&amp;"}, {Lines, "&amp;"},
                           {Cdata, "[IWillReplaceAnd]"}, {Js, "[IWillReplaceAnd]"}}},
    {"a\xEF\xBF\xBE\xEF\xBF\xBF" "b", {{XmlSafe, "ab"}, {Kml, "ab"}, {Balloon, "ab"}, {Html, "ab"}, {Cdata, "ab"},
                                        {Js, "ab"}}},
    {"", {{XmlSafe, ""}, {Kml, ""}, {Balloon, ""}, {Xml, ""}, {Html, ""}, {AttrXml, ""}, {AttrHtml, ""}, {Lines, ""},
          {Cdata, ""}, {Js, ""}, {ScriptData, ""}, {Query, ""}, {Path, ""}, {File, "file://"}, {PageUrl, "refused"}}},

    // ---- The pages' text (EscapeHtmlText, EscapeXmlText) and its variants ----
    {"A & B <C> \"D\"\r\nE",
     {{Html, "A&#160;&amp;&#160;B&#160;&lt;C&gt;&#160;&quot;D&quot;&lt;br&gt;E"},
      {Xml, "A &amp; B &lt;C&gt; &quot;D&quot;&lt;br&gt;E"}}},
    {"&amp;", {{Html, "&amp;amp;"}, {Xml, "&amp;amp;"}, {Kml, "&amp;amp;"}}},
    {"x[IWillReplaceAnd][IWillReplaceAnd]", {{Html, "x&amp;&amp;"}, {Xml, "x&amp;&amp;"}}},
    {"[IWillReplace&]", {{Html, "[IWillReplace&amp;]"}, {Xml, "[IWillReplace&amp;]"}}},
    {"[IWillReplaceAnd", {{Html, "[IWillReplaceAnd"}, {Xml, "[IWillReplaceAnd"}}},
    {"[IWill\x01ReplaceAnd]", {{Html, "&amp;"}, {Lines, "&amp;"}}},  // controls go first
    {"\n\n", {{Html, "&lt;br&gt;&lt;br&gt;"}, {Xml, "&lt;br&gt;&lt;br&gt;"}, {Lines, "<br><br>"}}},
    {"  ", {{Html, "&#160;&#160;"}, {Xml, "  "}}},
    {"Caf\xC3\xA9 \xE5\x8F\xB0\xE5\x8C\x97",
     {{Html, "Caf\xC3\xA9&#160;\xE5\x8F\xB0\xE5\x8C\x97"}, {Xml, "Caf\xC3\xA9 \xE5\x8F\xB0\xE5\x8C\x97"}}},
    {"<b>x</b>", {{Html, "&lt;b&gt;x&lt;/b&gt;"}, {Xml, "&lt;b&gt;x&lt;/b&gt;"}}},
    {"\"\">>", {{Html, "&quot;&quot;&gt;&gt;"}, {Xml, "&quot;&quot;&gt;&gt;"}}},
    {std::string("a\0b\x01\x1F\x7F\x0B", 7), {{Html, "ab\x7F"}, {Xml, "ab\x7F"}}},
    {"<\x01&\xFF>", {{Html, "&lt;&amp;" + kFffd + "&gt;"}, {Xml, "&lt;&amp;" + kFffd + "&gt;"}}},
    {"a<b>&'\"\nc", {{Balloon, "a&lt;b&gt;&amp;&#39;&quot;<br>c"}, {AttrXml, "a&lt;b&gt;&amp;&#39;&quot;&lt;br&gt;c"}}},
    {std::string("N\0a\x01m\x7F", 6), {{Balloon, "Nam\x7F"}, {AttrXml, "Nam\x7F"}}},
    {"x\xFFy\xC3", {{Balloon, "x" + kFffd + "y" + kFffd}, {AttrXml, "x" + kFffd + "y" + kFffd}}},
    {"it's a\nnote", {{AttrHtml, "it&#39;s&#160;a&lt;br&gt;note"}, {Lines, "it's&#160;a<br>note"}}},
    {"line1\r\n\r\nline 3\n", {{Lines, "line1<br><br>line&#160;3<br>"}}},

    // ---- XML characters ----
    {"\xC0\xAF\xED\xA0\x80", {{XmlSafe, kFffd + kFffd + kFffd + kFffd + kFffd}}},  // overlong, surrogate
    {"ab\xE5\x8F", {{XmlSafe, "ab" + kFffd + kFffd}}},                              // cut short at the end
    {"\xF4\x90\x80\x80", {{XmlSafe, kFffd + kFffd + kFffd + kFffd}}},                // above U+10FFFF
    {"\t\n\r\xF0\x9F\x98\x80", {{XmlSafe, "\t\n\r\xF0\x9F\x98\x80"}}},

    // ---- JavaScript strings ----
    {"plain text 1.5", {{Js, "plain text 1.5"}}},
    {"a\\b", {{Js, "a\\\\b"}}},
    {"</script><!--", {{Js, "\\x3C/script\\x3E\\x3C!--"}}},
    {"\xC3\xA9\xE4\xB8\xAD\xE2\x82\xAC", {{Js, "\xC3\xA9\xE4\xB8\xAD\xE2\x82\xAC"}}},
    {"a\xFF\xE4\xB8", {{Js, "a" + kFffd + kFffd + kFffd}}},

    // ---- Script data blocks ----
    {"<pnt name=\"a</script><b>\"/>", {{ScriptData, "<pnt name=\"a&lt;/script><b>\"/>"}}},
    {"</SCRIPT <!-- x --> </scripts", {{ScriptData, "&lt;/SCRIPT &lt;!-- x --> &lt;/scripts"}}},
    {"</scrip <p> <!- </script", {{ScriptData, "</scrip <p> <!- &lt;/script"}}},
    {"a</scrip", {{ScriptData, "a</scrip"}}},

    // ---- URLs ----
    {"k&y \"1\"/\xC3\xA9", {{Query, "k%26y%20%221%22%2F%C3%A9"}, {Path, "k%26y%20%221%22/%C3%A9"}}},
    {"Az09-._~", {{Query, "Az09-._~"}, {Path, "Az09-._~"}}},
    {"/opt/krv tool/icons#1", {{File, "file:///opt/krv%20tool/icons%231"}}},
    {"http://a.example/p.jpg", {{PageUrl, "allowed"}}},
    {"HTTPS://a.example/p.jpg?x=1&y=2", {{PageUrl, "allowed"}}},
    {"PTGM_1_Photo0.jpg", {{PageUrl, "allowed"}}},
    {"photos/My Photo.jpg", {{PageUrl, "allowed"}}},
    {"../p.jpg?v=a:b", {{PageUrl, "allowed"}}},
    {" http://a.example/p.jpg\t", {{PageUrl, "allowed"}}},
    {"javascript:alert(1)", {{PageUrl, "refused"}}},
    {" JavaScript:alert(1)", {{PageUrl, "refused"}}},
    {"java\tscript:alert(1)", {{PageUrl, "refused"}}},
    {"data:image/png;base64,AAAA", {{PageUrl, "refused"}}},
    {"file:///etc/passwd", {{PageUrl, "refused"}}},
    {"//evil.example/p.jpg", {{PageUrl, "refused"}}},
    {"\\\\evil\\p.jpg", {{PageUrl, "refused"}}},
    {"vbscript:x", {{PageUrl, "refused"}}},
    {"p.jpg\n", {{PageUrl, "refused"}}},
    {" \t ", {{PageUrl, "refused"}}},
};
// clang-format on

TEST(Escape, EveryContextOfTheTable) {
  // Every row is checked against each context it lists, and in the order it lists them.
  for (const Row& row : kRows) {
    for (const Expect& e : row.expect) {
      // The failure message names the function and quotes the input, so a failing row can be found
      // in the table.
      EXPECT_EQ(Apply(e.ctx, row.in), e.out) << Name(e.ctx) << " of \"" << row.in << "\"";
      // The writers' shortcuts for text that needs no change agree with the rules.
      const bool unchanged = e.out == row.in;
      // Only the Kml, Cdata and XmlSafe contexts have a shortcut predicate; the other contexts are
      // checked only by their output.
      if (e.ctx == Kml) {
        EXPECT_EQ(IsPlainKmlText(row.in), unchanged) << "IsPlainKmlText of " << row.in;
      } else if (e.ctx == Cdata) {
        EXPECT_EQ(IsPlainCdataText(row.in), unchanged) << "IsPlainCdataText of " << row.in;
      } else if (e.ctx == XmlSafe) {
        EXPECT_EQ(IsXmlSafeText(row.in), unchanged) << "IsXmlSafeText of " << row.in;
      }
    }
  }
}

// Each Append call must keep what is already in out and add to its end. Starting from "<a>", the
// KML call adds "b&amp;c". The CDATA call splits "]]>" into "]]]]><![CDATA[>", so the closing
// sequence never appears whole. The XML-safe call drops \x01 and keeps "z".
TEST(Escape, AppendFormsAddToWhatIsThere) {
  std::string out = "<a>";
  AppendKmlText(out, "b&c");
  AppendCdataText(out, "]]>");
  AppendXmlSafeText(out, "\x01z");
  EXPECT_EQ(out, "<a>b&amp;c]]]]><![CDATA[>z");
}

}  // namespace
