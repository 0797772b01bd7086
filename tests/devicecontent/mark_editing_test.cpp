// The mark editor's window-free rules: the Add checks (with numbers that are not numbers), the
// page data file's escaping, and the strict reading of the map page's drag report.
#include "common/Settings.h"
#include "devicecontent/MarkEditing.h"
#include "support/TestSupport.h"

namespace {

class MarkEditingTest : public krvtest::CoreTest {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    g_strCodePage = "CP950";  // a double-byte code page: a CJK character takes two bytes
  }
};

TEST_F(MarkEditingTest, NewMarkChecksAndTheAltitudeText) {
  struct Case {
    const char *lat, *lon, *alt, *name;
    NewMarkCheck check;
    const char* altAfter;
    bool clamped;
  };
  const Case cases[] = {
      {"90", "-180", "5", "Edge", NewMarkCheck::Ok, "5", false},
      {"-90", "180", "", "Empty altitude", NewMarkCheck::Ok, "0", false},
      {"25.5", "121", "40000", "High", NewMarkCheck::Ok, "32767", true},
      {"25.5abc", "121", "0", "x", NewMarkCheck::LatitudeOutOfRange, "0", false},  // no leading number
      {"0", "12abc", "0", "x", NewMarkCheck::LongitudeOutOfRange, "0", false},
      {"47,5", " 11,25 ", " 7 ", "Comma", NewMarkCheck::Ok, "7", false},
      {"0", "0", "abc", "x", NewMarkCheck::AltitudeNotANumber, "0", false},
      {"0", "0", "12.5", "x", NewMarkCheck::AltitudeNotANumber, "0", false},
      {"0", "0", "99999999999999999999", "Far", NewMarkCheck::Ok, "32767", true},
      {"0", "0", "-40000", "Low", NewMarkCheck::Ok, "-32768", true},
      {"0", "0", "32767", "At the top", NewMarkCheck::Ok, "32767", false},
      {"90.5", "0", "0", "x", NewMarkCheck::LatitudeOutOfRange, "0", false},
      {"", "0", "0", "x", NewMarkCheck::LatitudeOutOfRange, "0", false},
      {"nan", "0", "0", "x", NewMarkCheck::LatitudeOutOfRange, "0", false},
      {"abc", "0", "0", "x", NewMarkCheck::LatitudeOutOfRange, "0", false},
      {"1e999", "0", "0", "x", NewMarkCheck::LatitudeOutOfRange, "0", false},
      {"0", "-180.01", "0", "x", NewMarkCheck::LongitudeOutOfRange, "0", false},
      {"0", "inf", "0", "x", NewMarkCheck::LongitudeOutOfRange, "0", false},
      {"0", "", "0", "x", NewMarkCheck::LongitudeOutOfRange, "0", false},
      {"0", "0", "0", "ABCDEFGHIJKLMNOPQR", NewMarkCheck::Ok, "0", false},  // 18 ASCII
      {"0", "0", "0", "ABCDEFGHIJKLMNOPQRS", NewMarkCheck::NameTooLong, "0", false},
      {"0", "0", "0",
       "\xE4\xB8\x80\xE4\xBA\x8C\xE4\xB8\x89\xE5\x9B\x9B\xE4\xBA\x94\xE5\x85\xAD\xE4\xB8\x83\xE5\x85\xAB"
       "\xE4\xB9\x9D\xE5\x8D\x81",
       NewMarkCheck::NameTooLong, "0", false},                                         // ten CJK characters: 20 bytes
      {"91", "0", "0", "ABCDEFGHIJKLMNOPQRS", NewMarkCheck::NameTooLong, "0", false},  // the name is checked first
      {"0", "0", "0", "\xED\x95\x9C", NewMarkCheck::NameNotHeld, "0", false},          // Hangul: not in CP950
      {"0", "0", "0", "\xF0\x9F\x98\x80", NewMarkCheck::NameNotHeld, "0", false},
      {"0", "0", "0", "\xE3\x81\x82\xE2\x96\xB2\xC3\xBC", NewMarkCheck::Ok, "0", false},  // the device's own
  };
  for (const Case& c : cases) {
    MarkRow row{"3", c.lat, c.lon, c.alt, c.name};
    bool clamped = true;
    EXPECT_EQ(CheckNewMark(row, clamped), c.check) << c.lat << " " << c.lon << " " << c.name;
    if (c.check != NewMarkCheck::Ok) continue;
    EXPECT_EQ(row.altitude, c.altAfter) << c.alt;
    EXPECT_EQ(clamped, c.clamped) << c.alt;
  }
  // The row keeps the typed digits, with a point for a decimal comma: the page and the device
  // file read them so.
  MarkRow row{"3", " 47,5", "11,25 ", "", "Comma"};
  bool clamped = false;
  ASSERT_EQ(CheckNewMark(row, clamped), NewMarkCheck::Ok);
  EXPECT_EQ(row.latitude, "47.5");
  EXPECT_EQ(row.longitude, "11.25");
}

TEST_F(MarkEditingTest, TheRefusalNamesWhatTheDeviceCannotHold) {
  g_strCodePage = "CP1252";
  EXPECT_EQ(MarkNameNotHeldText("\xE6\xBC\xA2\xE5\xAD\x97 \xE6\xBC\xA2 \xE2\x82\xAC \xC3\xA9"),
            "The device cannot store these characters of the Mark Name: \xE6\xBC\xA2\xE5\xAD\x97\xE2\x82\xAC\xC3\xA9");
  // In CP932: one-byte kana, and kanji whose first byte the device reads as a letter of its own
  // (8A is its e grave, 8E its A umlaut) are lost; other kanji are kept.
  g_strCodePage = "CP932";
  EXPECT_EQ(MarkNameMissingCharacters("\xE6\x97\xA5\xE6\x9C\xAC \xEF\xBD\xB1 \xE6\xBC\xA2\xE5\xAD\x97"),
            "\xEF\xBD\xB1\xE6\xBC\xA2\xE5\xAD\x97");
}

// A name is taken only when the device gives it back: every character comes back from its bytes
// wherever it stands, and the whole fits the device's 18 bytes (a kana takes two, whatever the
// code page makes of it). `readBack` is what the device's bytes of a refused name would read as.
TEST_F(MarkEditingTest, ANameIsTakenOnlyAsTheDeviceGivesItBack) {
  const std::string tenKana =
      "\xE3\x81\x82\xE3\x81\x84\xE3\x81\x86\xE3\x81\x88\xE3\x81\x8A\xE3\x81\x8B\xE3\x81\x8D\xE3\x81\x8F"
      "\xE3\x81\x91\xE3\x81\x93";
  const std::string nineKana = tenKana.substr(0, 27);
  struct Case {
    const char* codePage;
    std::string name;
    std::string missing;
    NewMarkCheck check;
    std::string readBack;  // refused names only
  };
  const Case cases[] = {
      {"CP1252", "Caf\xC3\xA9 Paris", "\xC3\xA9", NewMarkCheck::NameNotHeld, "Caf\xC3\xA9Paris"},
      {"CP1252", "Se\xC3\xB1or", "\xC3\xB1", NewMarkCheck::NameNotHeld, "Se\xC3\xB1r"},
      {"CP1252", "10\xC2\xB0N", "\xC2\xB0", NewMarkCheck::NameNotHeld, "10\xC2\xB0"},
      {"CP1252", "\xC3\x85land", "\xC3\x85", NewMarkCheck::NameNotHeld,
       "\xC3\x85"
       "and"},
      {"CP1252", "caf\xC3\xA9", "\xC3\xA9", NewMarkCheck::NameNotHeld, ""},        // at the end too
      {"CP1252", "a\xE2\x82\xAC", "\xE2\x82\xAC", NewMarkCheck::NameNotHeld, ""},  // one byte in CP1252
      {"CP1252",
       "Gr\xC3\xBC\xC3\x9F"
       "e K\xC3\xB6ln \xE2\x96\xB2",
       "", NewMarkCheck::Ok, ""},  // its own letters
      {"CP1252", tenKana, "", NewMarkCheck::NameTooLong, ""},
      {"CP1252", nineKana, "", NewMarkCheck::Ok, ""},
      {"CP1252", "ABCDEFGHIJKLMNOPQ\xE3\x81\x82", "", NewMarkCheck::NameTooLong, ""},  // 19 bytes
      {"CP932", "caf\xC3\xA9", "\xC3\xA9", NewMarkCheck::NameNotHeld, "caf?"},
      {"CP932", "\xE6\x97\xA5\xE6\x9C\xAC", "", NewMarkCheck::Ok, ""},
      {"CP932",
       "\xC2\xA5"
       "100",
       "\xC2\xA5", NewMarkCheck::NameNotHeld, ""},
      {"CP932", tenKana, "", NewMarkCheck::NameTooLong, ""},
      {"CP936", "caf\xC3\xA9", "\xC3\xA9", NewMarkCheck::NameNotHeld, "caf?"},
      {"CP936", "\xE4\xB8\xAD\xE6\x96\x87", "", NewMarkCheck::Ok, ""},
      {"CP936", "\xE4\xB8\x82", "\xE4\xB8\x82", NewMarkCheck::NameNotHeld, ""},  // 81 40: its u umlaut first
      {"CP949", "caf\xC3\xA9", "\xC3\xA9", NewMarkCheck::NameNotHeld, "caf?"},
      {"CP949", "\xEA\xB0\x80\xEB\x82\x98", "", NewMarkCheck::Ok, ""},
      {"CP950", "caf\xC3\xA9", "\xC3\xA9", NewMarkCheck::NameNotHeld, "caf?"},
      {"CP950", "Ort \xE4\xB8\xAD\xE6\x96\x87", "", NewMarkCheck::Ok, ""},
      {"CP950", tenKana, "", NewMarkCheck::NameTooLong, ""},
      {"CP950", nineKana, "", NewMarkCheck::Ok, ""},
      {"CP1258", "caf\xC3\xA9", "\xC3\xA9", NewMarkCheck::NameNotHeld, ""},
      {"CP1258", "Vi\xE1\xBB\x87t", "", NewMarkCheck::Ok, ""},  // e with circumflex and dot: two bytes
      {"CP1258", "H\xC3\xA0 N\xE1\xBB\x99i", "\xC3\xA0", NewMarkCheck::NameNotHeld, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.codePage) + " " + c.name);
    g_strCodePage = c.codePage;
    EXPECT_EQ(MarkNameMissingCharacters(c.name), c.missing);
    MarkRow row{"3", "1", "2", "0", c.name};
    bool clamped = false;
    EXPECT_EQ(CheckNewMark(row, clamped), c.check);
    const std::string back = DecodeMarkName(EncodeMarkName(c.name).data());
    if (c.check == NewMarkCheck::Ok) {
      EXPECT_EQ(back, c.name);
    } else if (!c.readBack.empty()) {
      EXPECT_EQ(back, c.readBack);
    }
  }
}

TEST_F(MarkEditingTest, PageDataEscapesEveryValue) {
  const std::vector<MarkRow> rows = {{"5", "25.040000", "121.560000", "10", "A&B"},
                                     {"7", "1", "2", "3", "say \"<hi>\""}};
  EXPECT_EQ(MarkPageData(rows, "/media/a&b/KRV505/SYS/ICON"),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<params>\n"
            "<pnt name=\"A&amp;B\" lat=\"25.040000\" lng=\"121.560000\" alt=\"10\" "
            "icon=\"/media/a&amp;b/KRV505/SYS/ICON/5.bmp\"/>\n"
            "<pnt name=\"say &quot;&lt;hi&gt;&quot;\" lat=\"1\" lng=\"2\" alt=\"3\" "
            "icon=\"/media/a&amp;b/KRV505/SYS/ICON/7.bmp\"/>\n"
            "</params>");
  EXPECT_EQ(MarkPageData({}, "/x"), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<params>\n</params>");
}

TEST(MarkDragReport, OnlyWellFormedReportsInRangeAreRead) {
  const auto good = ParseMarkDragReport("Map text [[[[[Index=2,5.bmp,25.04,121.56,Home, north gate,Drag]]]]] more");
  ASSERT_TRUE(good);
  EXPECT_EQ(good->row, 2);
  EXPECT_EQ(good->icon, 5);
  EXPECT_EQ(good->iconFile, "5.bmp");
  EXPECT_EQ(good->latitude, "25.040000");
  EXPECT_EQ(good->longitude, "121.560000");
  EXPECT_EQ(good->name, "Home, north gate");

  // The position as the rows read from the device show it: six decimals, rounded.
  struct Shown {
    const char* lat;
    const char* lng;
    const char* latShown;
    const char* lngShown;
  };
  const Shown shown[] = {
      {"-9.878799000000006", "121.5600004", "-9.878799", "121.560000"},
      {"+1", "-180", "1.000000", "-180.000000"},
      {"0.0000006", "179.9999996", "0.000001", "180.000000"},
      {"90", "-0.25", "90.000000", "-0.250000"},
  };
  for (const Shown& c : shown) {
    const std::string report = std::string("[[[[[Index=0,5.bmp,") + c.lat + "," + c.lng + ",n,Drag]]]]]";
    const auto r = ParseMarkDragReport(report);
    ASSERT_TRUE(r) << report;
    EXPECT_EQ(r->latitude, c.latShown) << report;
    EXPECT_EQ(r->longitude, c.lngShown) << report;
  }

  struct Case {
    const char* report;
    int icon;  // -1: refused
  };
  const Case cases[] = {
      {"[[[[[Index=0,/media/u/KRV505/SYS/ICON/5.bmp,1,2,n,Drag]]]]]", 5},
      {"[[[[[Index=0,C:\\Tool\\KRV505\\SYS\\ICON\\31.bmp,-90,-180,,Drag]]]]]", 31},
      {"[[[[[Index=0,0.bmp,90,180,n,Drag]]]]]", 0},
      {"[[[[[Index=0,32.bmp,1,2,n,Drag]]]]]", -1},
      {"[[[[[Index=0,05.bmp,1,2,n,Drag]]]]]", -1},
      {"[[[[[Index=0,5.bmp.exe,1,2,n,Drag]]]]]", -1},
      {"[[[[[Index=0,x5.bmp,1,2,n,Drag]]]]]", -1},
      {"[[[[[Index=0,.bmp,1,2,n,Drag]]]]]", -1},
      {"[[[[[Index=0,5.bmp,nan,2,n,Drag]]]]]", -1},
      {"[[[[[Index=0,5.bmp,1,Infinity,n,Drag]]]]]", -1},
      {"[[[[[Index=0,5.bmp,90.0001,2,n,Drag]]]]]", -1},
      {"[[[[[Index=0,5.bmp,1,-180.5,n,Drag]]]]]", -1},
      {"[[[[[Index=0,5.bmp,1 ,2,n,Drag]]]]]", -1},
      {"[[[[[Index=0,5.bmp,1,2x,n,Drag]]]]]", -1},
      {"[[[[[Index=0,5.bmp,,2,n,Drag]]]]]", -1},
      {"[[[[[Index=-1,5.bmp,1,2,n,Drag]]]]]", -1},
      {"[[[[[Index=2x,5.bmp,1,2,n,Drag]]]]]", -1},
      {"[[[[[Index=99999999999,5.bmp,1,2,n,Drag]]]]]", -1},
      {"[[[[[Index=,5.bmp,1,2,n,Drag]]]]]", -1},
      {"[[[[[Index=0,5.bmp,1,2,Drag]]]]]", -1},  // no name field
      {"[[[[[Index=0,5.bmp,1,2,n", -1},
      {"Index=0,5.bmp,1,2,n,Drag]]]]]", -1},
      {"", -1},
  };
  for (const Case& c : cases) {
    const auto r = ParseMarkDragReport(c.report);
    EXPECT_EQ(r ? r->icon : -1, c.icon) << c.report;
  }
}

}  // namespace
