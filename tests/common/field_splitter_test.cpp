/*
 * Tests CFieldSplitter, which splits one line at a delimiter and returns fields by index. A table
 * checks counts, field texts and the bounds of the index. Separate tests check the following: a
 * short field read after a longer one, the line kept after the caller frees its own, fields of 512
 * or more characters, the count capped at 511, offsets above 65535, and the default object.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/FieldSplitter.h"

namespace {

// count is what Count() must return. A line without the delimiter counts 0, and its field 0 is
// then the empty text, not the line itself.
struct SplitCase {
  const char* line;
  char delim;
  unsigned count;
  std::vector<std::string> fields;  // fields 0..count-1 (or field 0 alone when count is 0)
};

TEST(CFieldSplitter, FieldsByIndexTable) {
  const SplitCase cases[] = {
      {"a,b,c", ',', 3, {"a", "b", "c"}},
      {"a,,c", ',', 3, {"a", "", "c"}},
      {",a", ',', 2, {"", "a"}},
      {"a,", ',', 2, {"a", ""}},
      {",", ',', 2, {"", ""}},
      {"abc", ',', 0, {""}},
      {"", ',', 0, {""}},
      {"25.0330000,121.5654000,20,13,03,25,08,20,30,1,0,0",
       ',',
       12,
       {"25.0330000", "121.5654000", "20", "13", "03", "25", "08", "20", "30", "1", "0", "0"}},
      {"x\ty\t\tz", '\t', 4, {"x", "y", "", "z"}},
      {"one two", ' ', 2, {"one", "two"}},
  };
  // Each case checks Count, every listed field and then the indexes just past the end.
  for (const auto& c : cases) {
    CFieldSplitter s(c.line, c.delim);
    EXPECT_EQ(s.Count(), c.count) << c.line;
    for (size_t i = 0; i < c.fields.size(); ++i) {
      const char* f = s.GetField(static_cast<int>(i));
      ASSERT_NE(f, nullptr) << c.line << " field " << i;
      EXPECT_EQ(std::string(f), c.fields[i]) << c.line << " field " << i;
    }
    // Index equal to the count: the empty text; beyond it: null.
    const char* atCount = s.GetField(static_cast<int>(c.count));
    ASSERT_NE(atCount, nullptr) << c.line;
    EXPECT_STREQ(atCount, "") << c.line;
    EXPECT_EQ(s.GetField(static_cast<int>(c.count) + 1), nullptr) << c.line;
    EXPECT_EQ(s.GetField(-1), nullptr) << c.line;
  }
}

// The first field is copied into a std::string before the second call. The check then shows that
// "b" carries no trailing characters of the 16-character field read before it.
TEST(CFieldSplitter, ResultStaysValidUntilTheNextGetField) {
  CFieldSplitter s("long-first-field,b", ',');
  std::string first = s.GetField(0);
  const char* second = s.GetField(1);
  EXPECT_EQ(first, "long-first-field");
  EXPECT_STREQ(second, "b") << "no rest of the longer field left behind";
}

// The source string is deleted before any field is read, so the splitter must keep its own copy of
// the line.
TEST(CFieldSplitter, CopiesTheLineSoTheCallerMayFreeIt) {
  auto* line = new std::string("p,q");
  CFieldSplitter s(*line, ',');
  delete line;
  EXPECT_STREQ(s.GetField(1), "q");
}

// 511 characters come back whole. 512 characters give the empty text, while the fields on either
// side stay correct.
TEST(CFieldSplitter, OversizeFieldsGiveTheEmptyText) {
  const std::string f511(511, 'x'), f512(512, 'y'), f510(510, 'z');
  {
    CFieldSplitter s(f511 + "," + f512 + ",end", ',');
    EXPECT_EQ(std::string(s.GetField(0)), f511);
    EXPECT_STREQ(s.GetField(1), "");
    EXPECT_STREQ(s.GetField(2), "end");
  }
  {
    // The last field's length counts its terminator: 510 characters fit, 511 do not.
    CFieldSplitter a("a," + f510, ','), b("a," + f511, ',');
    EXPECT_EQ(std::string(a.GetField(1)), f510);
    EXPECT_STREQ(b.GetField(1), "");
  }
}

// The line has 600 delimiters. Fields 0 to 509 are separate. Field 510 is the rest of the line,
// "510," through "600", with its delimiters kept. At 363 characters it is short enough to be
// returned.
TEST(CFieldSplitter, ExtraDelimitersBeyond510StayInTheLastField) {
  std::string line;
  for (int i = 0; i < 600; ++i) line += std::to_string(i) + ",";
  line += "600";
  CFieldSplitter s(line, ',');
  EXPECT_EQ(s.Count(), 511u);
  EXPECT_STREQ(s.GetField(0), "0");
  EXPECT_STREQ(s.GetField(509), "509");
  std::string rest;
  for (int i = 510; i < 600; ++i) rest += std::to_string(i) + ",";
  rest += "600";
  EXPECT_EQ(std::string(s.GetField(510)), rest);
  EXPECT_STREQ(s.GetField(511), "");
  EXPECT_EQ(s.GetField(512), nullptr);
}

// Fields 0 to 509 lie between delimiters. Field 510 is the 99 490 remaining delimiters, which is
// oversize. Index 511 is the count index. All of them are empty.
TEST(CFieldSplitter, ManyDelimitersNeverRunPastTheStartTable) {
  // 100 000 delimiters in a row: only the first 510 count, and the rest is one oversize field.
  const std::string line(100000, ';');
  CFieldSplitter s(line, ';');
  EXPECT_EQ(s.Count(), 511u);
  for (int i = 0; i <= 511; ++i) EXPECT_STREQ(s.GetField(i), "") << i;
}

// Both long fields are oversize. "abc" starts at offset 70001 and "def" lies past 135000, so field
// positions need more than 16 bits.
TEST(CFieldSplitter, OffsetsBeyond16Bits) {
  const std::string head(70000, 'h');
  CFieldSplitter s(head + ",abc," + std::string(65530, 'm') + ",def", ',');
  EXPECT_EQ(s.Count(), 4u);
  EXPECT_STREQ(s.GetField(0), "") << "oversize";
  EXPECT_STREQ(s.GetField(1), "abc");
  EXPECT_STREQ(s.GetField(2), "") << "oversize";
  EXPECT_STREQ(s.GetField(3), "def");
}

// LastIndexOf gives the zero-based position of the last match, or -1 when there is none or the
// text is empty. For example, the last backslash of "C:\x\y.tes" is at 4 and the dot is at 6.
TEST(CFieldSplitter, DefaultObjectServesOnlyLastIndexOf) {
  CFieldSplitter s;
  EXPECT_EQ(s.Split(), 0u);
  EXPECT_EQ(s.Count(), 0u);
  EXPECT_STREQ(s.GetField(0), "");
  EXPECT_EQ(s.GetField(1), nullptr);
  EXPECT_EQ(s.LastIndexOf("C:\\x\\y.tes", '\\'), 4);
  EXPECT_EQ(s.LastIndexOf("C:\\x\\y.tes", '.'), 6);
  EXPECT_EQ(s.LastIndexOf("C:\\x\\y.tes", '/'), -1);
  EXPECT_EQ(s.LastIndexOf("", '.'), -1);
  EXPECT_EQ(s.LastIndexOf("/home/u/KRV505/20130325/10_20_30.TES", '/'), 23);
}

}  // namespace
