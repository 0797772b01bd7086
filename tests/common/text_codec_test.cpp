#include <gtest/gtest.h>

#include <string>

#include "common/Settings.h"
#include "common/TextCodec.h"
#include "platform/CodePage.h"

namespace {

class CodePageTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetGlobals(); }
  void TearDown() override { ResetGlobals(); }
};

struct RoundTrip {
  const char* codePage;
  std::string utf8;
  std::string bytes;
};

TEST_F(CodePageTest, RoundTripsInEachCodePage) {
  const RoundTrip cases[] = {
      {"CP1252", "Caf\xC3\xA9 \xE2\x82\xAC 5", "Caf\xE9 \x80 5"},
      {"CP1252", "\xC3\x84\xC3\xB6\xC3\x9F", "\xC4\xF6\xDF"},     // Äöß
      {"CP950", "\xE4\xB8\xAD\xE6\x96\x87", "\xA4\xA4\xA4\xE5"},  // 中文
      {"CP950", "A\xE2\x82\xAC", "A\xA3\xE1"},
      {"CP936", "\xE4\xB8\xAD\xE6\x96\x87", "\xD6\xD0\xCE\xC4"},
      {"CP936", "\xC3\xA9", "\xA8\xA6"},                                              // é in the pinyin row
      {"CP932", "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E", "\x93\xFA\x96\x7B\x8C\xEA"},  // 日本語
      {"CP932", "\xEF\xBD\xB1", "\xB1"},                                              // half-width katakana a: one byte
      {"CP932", "KRV-505", "KRV-505"},
  };
  for (const auto& c : cases) {
    g_strCodePage = c.codePage;
    EXPECT_EQ(WideToAnsi(c.utf8), c.bytes) << c.codePage << " " << c.utf8;
    EXPECT_EQ(AnsiToCString(c.bytes), c.utf8) << c.codePage << " " << c.utf8;
  }
}

TEST_F(CodePageTest, UnmappableCharactersBecomeOneQuestionMarkEach) {
  const std::string emoji = "\xF0\x9F\x98\x80";
  const std::string hiragana = "\xE3\x81\x82";  // あ
  struct Case {
    const char* codePage;
    std::string utf8;
    std::string bytes;
  } cases[] = {
      {"CP1252", "a" + emoji + "b", "a?b"},
      {"CP1252", "\xE4\xB8\xAD" + hiragana, "??"},
      {"CP950", "x" + emoji, "x?"},
      {"CP936", emoji + emoji, "??"},
      {"CP932", "\xC3\xA9" + emoji + "z", "??z"},  // no é in CP932
      {"CP1252",
       "a\xFF"
       "b",
       "a?b"},                          // invalid UTF-8
      {"CP1252", "a\xE4\xB8", "a?"},    // UTF-8 cut short at the end
      {"CP1252", "a\xE4\xB8z", "a?z"},  // cut short before the next character
      // Not UTF-8 at all: one "?" for each byte, as for bytes without a lead.
      {"CP1252", "a\x80\x80z", "a??z"},
      {"CP1252", "a\xC0\x80z", "a??z"},            // overlong NUL
      {"CP1252", "a\xE0\x80\x80z", "a???z"},       // overlong three-byte form
      {"CP1252", "a\xED\xA0\x80z", "a???z"},       // surrogate
      {"CP1252", "a\xF4\x90\x80\x80z", "a????z"},  // above U+10FFFF
  };
  for (const auto& c : cases) {
    g_strCodePage = c.codePage;
    EXPECT_EQ(WideToAnsi(c.utf8), c.bytes) << c.codePage;
  }
}

TEST_F(CodePageTest, UndefinedBytesDecodeToOneQuestionMarkEach) {
  struct Case {
    const char* codePage;
    std::string bytes;
    std::string utf8;
  } cases[] = {
      {"CP1252", "a\x81z", "a?z"},
      // A double-byte code without a character (user-defined or unassigned area) is one "?", its
      // trail byte is not read as a character of its own.
      {"CP950", "\xFA\x40z", "?z"},
      {"CP932", "\x85\x40z", "?z"},
      {"CP932", "\xEB\x40\x93\xFA", "?\xE6\x97\xA5"},
      {"CP949", "\xC9\x41z", "?z"},
      // A lead byte before a byte that cannot trail: only the lead byte is lost.
      {"CP950", "\xA4\x0D\x0A", "?\r\n"},
      {"CP936", "ab\xD6", "ab?"},  // cut short at the end
  };
  for (const auto& c : cases) {
    g_strCodePage = c.codePage;
    EXPECT_EQ(AnsiToCString(c.bytes), c.utf8) << c.codePage;
  }
}

// Every code page the program names, the locale's and the double-byte ones the setting may give.
constexpr const char* kNamedCodePages[] = {"CP1252", "CP932", "CP936", "CP949", "CP950"};

TEST_F(CodePageTest, ACodeWithoutACharacterCostsOneQuestionMarkAndNoOtherByte) {
  // glibc's CP949 takes A2 E8 whole before it reports it.
  struct Case {
    std::string bytes, utf8;
  } cases[] = {
      {"\xA2\xE8"
       "ABC",
       "?ABC"},
      {"Hi\xA2\xE8", "Hi?"},
      {"\xA2\xE8\xA2\xE8", "??"},
      {"\xA2\xE8\xB0\xA1", "?\xEA\xB0\x80"},  // then a Hangul syllable
      {"\xA2\xE8\xFF"
       "z",
       "??z"},
  };
  g_strCodePage = "CP949";
  for (const Case& c : cases) EXPECT_EQ(AnsiToCString(c.bytes), c.utf8) << c.utf8;

  // Whatever two bytes a text ends with, nothing after them is lost and nothing beyond is read.
  for (const char* cp : kNamedCodePages) {
    g_strCodePage = cp;
    for (unsigned lead = 0x80; lead <= 0xFF; ++lead) {
      for (unsigned trail = 0; trail <= 0xFF; ++trail) {
        const std::string pair = {static_cast<char>(lead), static_cast<char>(trail)};
        const std::string alone = AnsiToCString(pair);
        ASSERT_LE(alone.size(), 8u) << cp << " " << lead << " " << trail;
        ASSERT_EQ(AnsiToCString(pair + "\r\n"), alone + "\r\n") << cp << " " << lead << " " << trail;
      }
    }
  }
}

TEST_F(CodePageTest, WhatACodePageCannotHoldIsNamed) {
  const std::string zhong = "\xE4\xB8\xAD", wen = "\xE6\x96\x87", kan = "\xE6\xBC\xA2";
  const std::string euro = "\xE2\x82\xAC", emoji = "\xF0\x9F\x98\x80", hangul = "\xEA\xB0\x80";
  struct Case {
    const char* codePage;
    std::string utf8, missing;
  } cases[] = {
      {"CP1252", "Caf\xC3\xA9 " + euro, ""},
      {"CP1252", "a" + zhong + wen + "b" + zhong, zhong + wen},
      {"CP1252", "e\xCC\x81", "\xCC\x81"},   // the combining accent itself
      {"CP1252", "a\xFFz", "\xEF\xBF\xBD"},  // no UTF-8 character
      {"CP932", kan + "\xEF\xBD\xB1", ""},
      {"CP932", hangul, hangul},
      {"CP936", zhong + emoji, emoji},
      {"CP949", hangul + kan, ""},
      {"CP950", zhong + wen, ""},
      {"CP950", euro + "?", ""},  // a question mark typed is no loss
      {"CP1252", "", ""},
      // Converted, but read back as other characters: fullwidth forms, U+2015, U+2225, U+FF5E.
      {"CP932", "\xC2\xA2\xC2\xA3 \xC2\xA5\xC2\xAC", "\xC2\xA2\xC2\xA3\xC2\xA5\xC2\xAC"},
      {"CP932", "\xE2\x80\x94\xE2\x80\x96\xE3\x80\x9C" + kan, "\xE2\x80\x94\xE2\x80\x96\xE3\x80\x9C"},
      {"CP1258", "\xCD\x80\xCD\x81", "\xCD\x80\xCD\x81"},  // read back as U+0300, U+0301
      {"CP1258", "a\xCC\x80\xCC\x81\xC6\xA0", ""},
  };
  // Tag characters (of flag emoji): dropped without an error, so held by no code page.
  const std::string tagB = "\xF3\xA0\x81\xA2", cancelTag = "\xF3\xA0\x81\xBF";
  for (const char* cp : {"CP1252", "CP932", "CP936", "CP949", "CP950", "CP1258"}) {
    EXPECT_EQ(CharactersMissingFromCodePage("x" + tagB + "y" + cancelTag, cp), tagB + cancelTag) << cp;
  }
  for (const Case& c : cases) {
    EXPECT_EQ(CharactersMissingFromCodePage(c.utf8, c.codePage), c.missing) << c.codePage << " " << c.utf8;
    EXPECT_EQ(ConvertsWithoutLoss(c.utf8, c.codePage), c.missing.empty()) << c.codePage << " " << c.utf8;
  }
  // The device's form composes accents first, as WideToAnsi does.
  g_strCodePage = "CP1252";
  EXPECT_EQ(AnsiMissingCharacters("Cafe\xCC\x81"), "");
  EXPECT_EQ(AnsiMissingCharacters("Ort " + kan), kan);
}

TEST_F(CodePageTest, CombiningAccentsAreComposedFirst) {
  g_strCodePage = "CP1252";
  EXPECT_EQ(WideToAnsi("Cafe\xCC\x81"), "Caf\xE9");
  EXPECT_EQ(WideToAnsi("A\xCC\x8A"
                       "ngstr\xC3\xB6m"),
            "\xC5ngstr\xF6m");
  EXPECT_EQ(WideToAnsi("c\xCC\xA7"
                       "a"),
            "\xE7"
            "a");
  EXPECT_EQ(ComposeLatin("x\xCC\x81"), "x\xCC\x81") << "no precomposed x with acute";
}

TEST_F(CodePageTest, EmptyTextStaysEmpty) {
  for (const char* cp : {"CP1252", "CP950", "CP936", "CP932"}) {
    g_strCodePage = cp;
    EXPECT_EQ(WideToAnsi(""), "");
    EXPECT_EQ(AnsiToCString(""), "");
  }
}

TEST_F(CodePageTest, SettingWinsOverTheLocale) {
  g_strCodePage = "CP936";
  EXPECT_EQ(ActiveCodePage(), "CP936");
  g_strCodePage.clear();
  const std::string fromLocale = ActiveCodePage();
  EXPECT_TRUE(fromLocale == "CP1252" || fromLocale == "CP950" || fromLocale == "CP936" || fromLocale == "CP932");
}

TEST(CodePageForLocale, FromTheUsersLanguage) {
  const struct {
    const char* locale;
    const char* codePage;
  } cases[] = {{"zh_TW.UTF-8", "CP950"}, {"zh_HK", "CP950"},       {"zh_CN.UTF-8", "CP936"},
               {"zh_SG", "CP936"},       {"ja_JP.UTF-8", "CP932"}, {"de_DE.UTF-8", "CP1252"},
               {"en_US", "CP1252"},      {"C", "CP1252"},          {"", "CP1252"}};
  for (const auto& c : cases) EXPECT_EQ(CodePageForLocale(c.locale), c.codePage) << c.locale;
}

}  // namespace

TEST(IsValidUtf8, AcceptsWellFormedTextOnly) {
  struct Case {
    const char* bytes;
    bool valid;
  } cases[] = {
      {"", true},
      {"plain", true},
      {"Caf\xC3\xA9", true},
      {"\xE8\xB7\xAF\xE7\xB7\x9A", true},
      {"\xF0\x9F\x98\x80", true},
      {"Caf\xE9", false},           // CP1252
      {"\xC3", false},              // cut short
      {"\xC0\xAF", false},          // overlong
      {"\xED\xA0\x80", false},      // surrogate
      {"\xF4\x90\x80\x80", false},  // above U+10FFFF
      {"\xA4\x40", false},          // Big5 bytes
  };
  for (const Case& c : cases) EXPECT_EQ(IsValidUtf8(c.bytes), c.valid) << c.bytes;
}
