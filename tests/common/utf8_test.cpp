// The UTF-8 pieces shared by the text conversions, the XML tokenizer and the GPX import: the
// edges of well-formed sequences, the same verdict however a text is cut into pieces, encoding
// read back, outside bytes decoded and walked, and the characters XML allows.
#include "common/Utf8.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(Utf8, SequenceEdgesAndPiecesGiveOneVerdict) {
  struct Case {
    std::string bytes;
    bool valid;  // well-formed as a whole
    bool open;   // valid so far, but a sequence is cut at the end
  } cases[] = {
      {"", true, false},
      {"plain ASCII, longer than eight bytes", true, false},
      {"\xC2\x80\xDF\xBF", true, false},
      {"\xC1\xBF", false, false},                 // overlong two-byte form
      {"\xE0\xA0\x80", true, false},              // U+0800
      {"\xE0\x9F\xBF", false, false},             // overlong three-byte form
      {"\xED\x9F\xBF\xEE\x80\x80", true, false},  // U+D7FF U+E000
      {"\xED\xA0\x80", false, false},             // surrogate
      {"\xEF\xBF\xBF", true, false},              // U+FFFF is UTF-8 (XML is another matter)
      {"\xF0\x90\x80\x80", true, false},          // U+10000
      {"\xF0\x8F\xBF\xBF", false, false},         // overlong four-byte form
      {"\xF4\x8F\xBF\xBF", true, false},          // U+10FFFF
      {"\xF4\x90\x80\x80", false, false},         // above U+10FFFF
      {"\xF5\x80\x80\x80", false, false},
      {"a\x80", false, false},  // continuation byte without a lead
      {"\xC3\x28", false, false},
      {"\xE4\xB8\x80\xE4\xB8", false, true},
      {"abcdefgh\xF0\x9F\x98", false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.bytes));
    // Sequence by sequence over the whole text.
    bool whole = true;
    uint32_t cp = 0;
    for (size_t i = 0; i < c.bytes.size() && whole;) {
      const size_t n = Utf8Sequence(c.bytes, i, cp);
      whole = n > 0;
      i += n;
    }
    EXPECT_EQ(whole, c.valid);
    // Fed in two pieces, cut anywhere, and byte by byte.
    for (size_t cut = 0; cut <= c.bytes.size(); ++cut) {
      Utf8Check check;
      check.Feed(std::string_view(c.bytes).substr(0, cut));
      check.Feed(std::string_view(c.bytes).substr(cut));
      EXPECT_EQ(check.Complete(), c.valid) << cut;
      EXPECT_EQ(check.Valid(), c.valid || c.open) << cut;
    }
    Utf8Check bytes;
    for (char b : c.bytes) bytes.Feed(std::string_view(&b, 1));
    EXPECT_EQ(bytes.Complete(), c.valid);
  }
}

TEST(Utf8, EncodedCodePointsReadBack) {
  const uint32_t points[] = {0, 0x7F, 0x80, 0x7FF, 0x800, 0xD7FF, 0xE000, 0xFFFD, 0xFFFF, 0x10000, 0x10FFFF};
  const size_t lengths[] = {1, 1, 2, 2, 3, 3, 3, 3, 3, 4, 4};
  for (size_t k = 0; k < std::size(points); ++k) {
    std::string s;
    AppendUtf8(s, points[k]);
    ASSERT_EQ(s.size(), lengths[k]) << points[k];
    uint32_t cp = 0;
    EXPECT_EQ(Utf8Sequence(s, 0, cp), lengths[k]) << points[k];
    EXPECT_EQ(cp, points[k]);
  }
}

// Outside bytes read as characters: the well-formed forms give their code points, anything else
// U+FFFD, one for each byte that cannot begin a character and one for a sequence cut short.
TEST(Utf8, DecoderReadsOnlyWellFormedSequences) {
  constexpr uint32_t R = kReplacementCharacter;
  struct Case {
    std::string bytes;
    std::vector<uint32_t> points;
    std::vector<size_t> lengths;
  } cases[] = {
      {"A", {0x41}, {1}},
      {"\x7F", {0x7F}, {1}},
      {"\xC2\x80", {0x80}, {2}},
      {"\xC3\xA9", {0xE9}, {2}},
      {"\xE0\xA0\x80", {0x800}, {3}},
      {"\xE4\xB8\xAD", {0x4E2D}, {3}},
      {"\xED\x9F\xBF", {0xD7FF}, {3}},
      {"\xEF\xBF\xBD", {0xFFFD}, {3}},
      {"\xF0\x90\x80\x80", {0x10000}, {4}},
      {"\xF0\x9F\x98\x80", {0x1F600}, {4}},
      {"\xF4\x8F\xBF\xBF", {0x10FFFF}, {4}},
      {"\xC0\x80", {R, R}, {1, 1}},            // overlong NUL
      {"\xC1\xBF", {R, R}, {1, 1}},            // overlong DEL
      {"\xE0\x80\x80", {R, R, R}, {1, 1, 1}},  // overlong three-byte form
      {"\xE0\x9F\xBF", {R, R, R}, {1, 1, 1}},
      {"\xF0\x80\x80\x80", {R, R, R, R}, {1, 1, 1, 1}},  // overlong four-byte form
      {"\xF0\x8F\xBF\xBF", {R, R, R, R}, {1, 1, 1, 1}},
      {"\xED\xA0\x80", {R, R, R}, {1, 1, 1}},  // surrogates
      {"\xED\xBF\xBF", {R, R, R}, {1, 1, 1}},
      {"\xF4\x90\x80\x80", {R, R, R, R}, {1, 1, 1, 1}},  // above U+10FFFF
      {"\xF5\x80\x80\x80", {R, R, R, R}, {1, 1, 1, 1}},
      {"\xFF", {R}, {1}},
      {"\x80\xBF", {R, R}, {1, 1}},  // continuation bytes without a lead
      {"\xC3", {R}, {1}},            // cut short at the end
      {"\xE4\xB8", {R}, {2}},
      {"\xF0\x9F\x98", {R}, {3}},
      {"\xE4\xB8"
       "A",
       {R, 0x41},
       {2, 1}},  // cut short before the next character
      {"\xC3\xC3\xA9", {R, 0xE9}, {1, 2}},
      {"\xF0\x9F\xE4\xB8\xAD", {R, 0x4E2D}, {2, 3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.bytes));
    std::vector<uint32_t> points;
    std::vector<size_t> lengths;
    for (size_t i = 0; i < c.bytes.size();) {
      uint32_t cp = 0;
      const size_t n = DecodeUtf8(c.bytes, i, cp);
      // The strict form agrees: a length where the decoder read a character, 0 where it replaced.
      uint32_t strict = 0;
      const bool replaced = cp == kReplacementCharacter && c.bytes.compare(i, 3, "\xEF\xBF\xBD") != 0;
      EXPECT_EQ(Utf8Sequence(c.bytes, i, strict), replaced ? 0 : n) << i;
      points.push_back(cp);
      lengths.push_back(n);
      i += n;
    }
    EXPECT_EQ(points, c.points);
    EXPECT_EQ(lengths, c.lengths);
    EXPECT_EQ(Utf8CharCount(c.bytes), c.points.size());
    EXPECT_EQ(Utf8PrefixLength(c.bytes, 1), c.lengths[0]);
    EXPECT_EQ(Utf8PrefixLength(c.bytes, c.points.size()), c.bytes.size());
  }
}

TEST(Utf8, PrefixesEndOnCharacters) {
  const std::string text = "a\xC3\xA9\xE4\xB8\xAD\xF0\x9F\x98\x80z";  // a é 中 😀 z
  const size_t ends[] = {0, 1, 3, 6, 10, 11, 11};
  for (size_t n = 0; n < std::size(ends); ++n) EXPECT_EQ(Utf8PrefixLength(text, n), ends[n]) << n;
  EXPECT_EQ(Utf8CharCount(text), 5u);
  EXPECT_EQ(Utf8CharCount(""), 0u);
  EXPECT_EQ(Utf8PrefixLength("", 3), 0u);
}

TEST(Utf8, XmlCharsAreTheCharProduction) {
  struct Case {
    uint32_t cp;
    bool allowed;
  } cases[] = {
      {0, false},      {0x8, false},     {0x9, true},       {0xA, true},         {0xB, false},
      {0xD, true},     {0x1F, false},    {0x20, true},      {0xD7FF, true},      {0xD800, false},
      {0xDFFF, false}, {0xE000, true},   {0xFFFD, true},    {0xFFFE, false},     {0xFFFF, false},
      {0x10000, true}, {0x10FFFF, true}, {0x110000, false}, {0xFFFFFFFF, false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsXmlChar(c.cp), c.allowed) << std::hex << c.cp;
}

}  // namespace
