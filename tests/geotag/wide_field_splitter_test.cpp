/*
 * Exercises CWideFieldSplitter, which keeps its own copy of a UTF-16 text, splits it at one
 * delimiter character and hands out fields by index. Each test builds a splitter and reads fields
 * through GetField, whose pointer is only relied on until the next GetField, so tests copy it into
 * a u16string before calling again. The limits under test are a cap of 511 fields, fields of 512
 * or more units reading as empty, and character positions past 16 bits.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "geotag/WideFieldSplitter.h"

namespace {

// Non-ASCII units become '?'; this is no real UTF-8 encoding, only enough to label failing cases.
std::string Utf8(const std::u16string& s) {  // for failure messages only
  std::string out;
  for (char16_t c : s) out += c < 0x80 ? static_cast<char>(c) : '?';
  return out;
}

// A text with no delimiter reports a count of 0, not 1, and its only field at index 0 reads as
// empty.
struct WideSplitCase {
  std::u16string text;
  char16_t delim;
  int count;
  std::vector<std::u16string> fields;  // fields 0..count-1 (or field 0 alone when count is 0)
};

TEST(CWideFieldSplitter, FieldsByIndexTable) {
  const WideSplitCase cases[] = {
      {u"a,b,c", u',', 3, {u"a", u"b", u"c"}},
      {u"a,,c", u',', 3, {u"a", u"", u"c"}},
      {u",a", u',', 2, {u"", u"a"}},
      {u"a,", u',', 2, {u"a", u""}},
      {u",", u',', 2, {u"", u""}},
      {u"abc", u',', 0, {u""}},
      {u"", u',', 0, {u""}},
      {u"東京,Zürich,😀x", u',', 3, {u"東京", u"Zürich", u"😀x"}},
      {u"a:b:c", u':', 3, {u"a", u"b", u"c"}},
      {u"2013:03:25 10:20:30", u':', 5, {u"2013", u"03", u"25 10", u"20", u"30"}},
      {u"25 10", u' ', 2, {u"25", u"10"}},
      // The open dialog's file list: folder, then names, joined by U+00C5.
      {u"/home/ü/写真Åa.jpgÅb c.JPG", u'\u00C5', 3, {u"/home/ü/写真", u"a.jpg", u"b c.JPG"}},
      {u"x\ty\t\tz", u'\t', 4, {u"x", u"y", u"", u"z"}},
      {u"Latitude:25.033964 N deg. Longitude:121.564468 E deg.",
       u' ',
       6,
       {u"Latitude:25.033964", u"N", u"deg.", u"Longitude:121.564468", u"E", u"deg."}},
  };
  for (const auto& c : cases) {
    CWideFieldSplitter s(c.text, c.delim);
    EXPECT_EQ(s.GetCount(), c.count) << Utf8(c.text);
    for (size_t i = 0; i < c.fields.size(); ++i) {
      const char16_t* f = s.GetField(static_cast<int>(i));
      ASSERT_NE(f, nullptr) << Utf8(c.text) << " field " << i;
      EXPECT_EQ(std::u16string(f), c.fields[i]) << Utf8(c.text) << " field " << i;
    }
    // Index count is still valid and empty, while one past it and any negative index give nullptr;
    // for a,b,c fields 0 to 2 hold text, field 3 is empty and field 4 is null.
    const char16_t* atCount = s.GetField(c.count);
    ASSERT_NE(atCount, nullptr) << Utf8(c.text);
    EXPECT_EQ(std::u16string(atCount), u"") << Utf8(c.text);
    EXPECT_EQ(s.GetField(c.count + 1), nullptr) << Utf8(c.text);
    EXPECT_EQ(s.GetField(-1), nullptr) << Utf8(c.text);
  }
}

TEST(CWideFieldSplitter, ResultStaysValidUntilTheNextGetField) {
  CWideFieldSplitter s(u"längeres-erstes-Feld,б", u',');
  // Copied at once so the next call may reuse the buffer; the check on second then shows the
  // shorter field was terminated properly and no tail of the longer one remains.
  std::u16string first = s.GetField(0);
  const char16_t* second = s.GetField(1);
  EXPECT_EQ(first, u"längeres-erstes-Feld");
  EXPECT_EQ(std::u16string(second), u"б") << "no rest of the longer field left behind";
}

TEST(CWideFieldSplitter, CopiesTheTextSoTheCallerMayFreeIt) {
  // The caller's text is deleted right after construction, so GetField can only succeed from the
  // splitter's own copy.
  auto* text = new std::u16string(u"p,日本");
  CWideFieldSplitter s(*text, u',');
  delete text;
  EXPECT_EQ(std::u16string(s.GetField(1)), u"日本");
}

// Fields of 512 or more UTF-16 units come back empty rather than cut short, while 511 units still
// fit.
TEST(CWideFieldSplitter, OversizeFieldsGiveTheEmptyText) {
  // Lengths count UTF-16 units; a character outside the BMP counts two.
  const std::u16string f511(511, u'ä'), f512(512, u'ö'), f510(510, u'中');
  // Each emoji is a surrogate pair, so 256 of them hit the same 512-unit limit as f512.
  std::u16string pairs;
  for (int i = 0; i < 256; ++i) pairs += u"😀";  // 512 units
  {
    CWideFieldSplitter s(f511 + u"," + f512 + u"," + pairs + u",end", u',');
    EXPECT_EQ(std::u16string(s.GetField(0)), f511);
    EXPECT_EQ(std::u16string(s.GetField(1)), u"");
    EXPECT_EQ(std::u16string(s.GetField(2)), u"") << "256 surrogate pairs are 512 units";
    EXPECT_EQ(std::u16string(s.GetField(3)), u"end");
  }
  {
    // The last field's length counts its terminator: 510 units fit, 511 do not.
    CWideFieldSplitter a(u"a," + f510, u','), b(u"a," + f511, u',');
    EXPECT_EQ(std::u16string(a.GetField(1)), f510);
    EXPECT_EQ(std::u16string(b.GetField(1)), u"");
  }
}

std::u16string Number(int i) {
  std::u16string s;
  for (char c : std::to_string(i)) s += static_cast<char16_t>(c);
  return s;
}

TEST(CWideFieldSplitter, ExtraDelimitersBeyond510StayInTheLastField) {
  // A file list of 600 photos: the names past the 510th delimiter come back as one field.
  std::u16string text;
  for (int i = 0; i < 600; ++i) text += u"é" + Number(i) + u"\u00C5";
  text += u"é600";
  CWideFieldSplitter s(text, u'\u00C5');
  // Only 510 delimiters split, giving 511 fields; the other 90 names and delimiters stay in field
  // 510, about 5 units each, so roughly 454 units that still fit under the limit.
  EXPECT_EQ(s.GetCount(), 511);
  EXPECT_EQ(std::u16string(s.GetField(0)), u"é0");
  EXPECT_EQ(std::u16string(s.GetField(509)), u"é509");
  std::u16string rest;
  for (int i = 510; i < 600; ++i) rest += u"é" + Number(i) + u"\u00C5";
  rest += u"é600";
  EXPECT_EQ(std::u16string(s.GetField(510)), rest);
  EXPECT_EQ(std::u16string(s.GetField(511)), u"");
  EXPECT_EQ(s.GetField(512), nullptr);
}

// The text is nothing but delimiters, so the count stops at 511 and every field from 0 to 511
// reads as empty.
TEST(CWideFieldSplitter, ManyDelimitersNeverRunPastTheStartTable) {
  const std::u16string text(100000, u'；');
  CWideFieldSplitter s(text, u'；');
  EXPECT_EQ(s.GetCount(), 511);
  for (int i = 0; i <= 511; ++i) EXPECT_EQ(std::u16string(s.GetField(i)), u"") << i;
}

// The 70000-unit head pushes later field starts beyond 65535, so the abc and déf lookups would
// fail if positions were kept in 16 bits; both long fields are oversize and read as empty.
TEST(CWideFieldSplitter, PositionsBeyond16Bits) {
  const std::u16string head(70000, u'ß');
  CWideFieldSplitter s(head + u",abc," + std::u16string(65530, u'm') + u",déf", u',');
  EXPECT_EQ(s.GetCount(), 4);
  EXPECT_EQ(std::u16string(s.GetField(0)), u"") << "oversize";
  EXPECT_EQ(std::u16string(s.GetField(1)), u"abc");
  EXPECT_EQ(std::u16string(s.GetField(2)), u"") << "oversize";
  EXPECT_EQ(std::u16string(s.GetField(3)), u"déf");
}

// A second Split returns the same count instead of adding to it, and the fields stay readable
// afterwards.
TEST(CWideFieldSplitter, SplitAgainGivesTheSameCount) {
  CWideFieldSplitter s(u"α β γ", u' ');
  EXPECT_EQ(s.Split(), 3u);
  EXPECT_EQ(s.Split(), 3u);
  EXPECT_EQ(std::u16string(s.GetField(2)), u"γ");
}

}  // namespace
