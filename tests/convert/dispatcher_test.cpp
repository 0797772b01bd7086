/*
 * Tests the conversion dispatcher, with small helpers checked alongside it. Most tests write a
 * short TES log into the fixture's temporary folder. They then convert it by format number, either
 * through krvtest::ConvertNow, which is driven by globals the tests set (g_nLogPoints,
 * g_strOutputDir, the chosen zone), or through ConvertLog with a ConvertRequest from
 * ConvertRequestFromSettings. Each test checks the result code, its message, the names and
 * contents of the output files and the globals afterwards. Other tests cover the writer table from
 * FindWriter, zone parsing, bounding boxes, duration splitting and output name claims on their
 * own.
 */
#include "convert/Dispatcher.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "common/Escape.h"
#include "common/Settings.h"
#include "common/UiTextMain.h"
#include "convert/ConvertCommon.h"
#include "convert/ConvertRequest.h"
#include "convert/ConvertTypes.h"
#include "convert/FormatsFixture.h"
#include "convert/TrackRows.h"
#include "support/TestSupport.h"

// Allocation failures on demand (defined in loader_test.cpp).
namespace allocfail {
void Arm(long nth, size_t atLeast);
void Disarm();
}  // namespace allocfail

namespace {

namespace fs = std::filesystem;
using krvtest::ReadFile;
using krvtest::Rec;

// Fixture over CoreTest with helpers for writing logs and choosing a zone; allocation failure is
// disarmed in TearDown.
class DispatcherTest : public krvtest::CoreTest {
 protected:
  void TearDown() override {
    // Disarming here as well as in the test means a failing assertion cannot leave later tests
    // with failing allocations.
    allocfail::Disarm();
    CoreTest::TearDown();
  }
  // Writes the records to tmp/log/name and returns that path, so a conversion from the settings
  // expects exactly as many points as were written.
  std::string Log(const std::vector<TesRecord>& records, const std::string& name = "t.TES") {
    fs::create_directories(tmp / "log");
    krvtest::WriteLog(tmp / "log" / name, records);
    // A test that wants a count that does not match the log (log_shrank) sets g_nLogPoints again
    // after calling Log.
    g_nLogPoints = static_cast<int>(records.size());
    return (tmp / "log" / name).string();
  }
  // Only records the user's choice; RefreshZoneOffset, or a conversion, turns the text into
  // g_dZoneHours and g_strZoneSuffix.
  void ChooseZone(const char* text) {
    g_bZoneChosen = true;
    g_strZoneText = text;
  }
};

// Two records five seconds apart, the first flagged as starting a new track; its 18:20:30 UTC on
// 25 March 2013 is the stamp in every output name below.
std::vector<TesRecord> Track() {
  return {Rec(2013, 3, 25, 18, 20, 30, 25.033, 121.5654, 20, TES_FLAG_NEW_TRACK),
          Rec(2013, 3, 25, 18, 20, 35, 25.0331, 121.5655, 21)};
}

// A UTC format and then a local one run from the same log; after each run the user's +8 must be
// back in g_dZoneHours.
TEST_F(DispatcherTest, NmeaInUtcAndCsvInTheUsersZone) {
  ChooseZone("+8");
  const std::string log = Log(Track());
  ASSERT_EQ(krvtest::ConvertNow(FMT_NMEA, log, 0), CONV_OK);
  EXPECT_DOUBLE_EQ(g_dZoneHours, 8) << "the user's zone is back after a UTC format";
  EXPECT_EQ(g_strZoneSuffix, "+08:00");
  ASSERT_EQ(krvtest::ConvertNow(FMT_CSV, log, 0), CONV_OK);
  EXPECT_DOUBLE_EQ(g_dZoneHours, 8);
  // The same record: 18:20:30 UTC on the 25th is 02:20:30 on the 26th at +8.
  EXPECT_EQ(krvtest::ListFiles(tmp.path(), "NMEA_"), std::vector<std::string>{"NMEA_20130325182030.nmea"});
  EXPECT_EQ(krvtest::ListFiles(tmp.path(), "CSV_"), std::vector<std::string>{"CSV_20130326022030.csv"});
  // The RMC time field is hhmmss in UTC, so 182030 shows that NMEA ignores the +8.
  EXPECT_EQ(ReadFile(tmp / "NMEA_20130325182030.nmea").substr(0, 14), "$GPRMC,182030,");
  // CSV writes month/day/year on a 12-hour clock, so 02:20:30 on the 26th becomes "03/26/2013
  // 02:20:30 AM".
  EXPECT_NE(ReadFile(tmp / "CSV_20130326022030.csv").find(",03/26/2013 02:20:30 AM,"), std::string::npos);
}

// Covers both ways a UTC conversion can fail, at the source and at the target; neither may leave
// the zone at UTC. The suffix -03:30 comes from -3.5 hours, that is 3 hours and 30 minutes west.
TEST_F(DispatcherTest, ZoneIsRestoredWhenAUtcConversionFails) {
  ChooseZone("-3.5");
  EXPECT_EQ(krvtest::ConvertNow(FMT_NMEA, (tmp / "missing.TES").string(), 0), CONV_ERR_OPEN_SOURCE);
  EXPECT_DOUBLE_EQ(g_dZoneHours, -3.5);
  EXPECT_EQ(g_strZoneSuffix, "-03:30");
  // The folder "none" is never created, so the writer cannot open its output and ConvertNow
  // answers the open-target error.
  g_strOutputDir = (tmp / "none").string() + "/";
  EXPECT_EQ(krvtest::ConvertNow(FMT_NMEA, Log(Track()), 0), CONV_ERR_OPEN_TARGET);
  EXPECT_DOUBLE_EQ(g_dZoneHours, -3.5);
}

// Pins the RowTime of each writer in the table; formats without a writer yet are skipped by the
// loop.
TEST_F(DispatcherTest, EachWriterRunsInTheTimeOfItsFormat) {
  const struct {
    int type;
    RowTime time;
  } table[] = {{FMT_GOOGLE_MAPS, RowTime::Local},
               {FMT_GOOGLE_EARTH, RowTime::Local},
               {FMT_VIRTUAL_EARTH, RowTime::Local},
               {FMT_TK2, RowTime::UtcRowsLocalZone},
               {FMT_OZI_PLT, RowTime::Utc},
               {FMT_PAPAGO, RowTime::Local},
               {FMT_GPX, RowTime::Utc},
               {FMT_NMEA, RowTime::Utc},
               {FMT_CSV, RowTime::Local},
               {FMT_UTM, RowTime::Local},
               {FMT_TWD67, RowTime::Local}};
  for (const auto& row : table) {
    const WriterEntry* w = FindWriter(row.type);
    if (!w) continue;  // not written yet: ConvertLog answers CONV_ERR_UNKNOWN_TARGET
    EXPECT_EQ(w->type, row.type);
    EXPECT_EQ(static_cast<int>(w->time), static_cast<int>(row.time)) << row.type;
  }
  // NMEA and CSV must have writers, so the loop above checks at least two entries.
  ASSERT_NE(FindWriter(FMT_NMEA), nullptr);
  ASSERT_NE(FindWriter(FMT_CSV), nullptr);
}

// The zone is chosen again before each format, so each run is checked on its own; 0.75 of an hour
// prints as 45 minutes in "+05:45".
TEST_F(DispatcherTest, UtcFormatsLeaveTheUsersZoneInForce) {
  const std::string log = Log(Track());
  for (int type : {FMT_TK2, FMT_OZI_PLT, FMT_GPX, FMT_NMEA}) {
    if (!FindWriter(type)) continue;
    ChooseZone("+5.75");
    EXPECT_EQ(krvtest::ConvertNow(type, log, 0), CONV_OK) << type;
    EXPECT_DOUBLE_EQ(g_dZoneHours, 5.75) << type;
    EXPECT_EQ(g_strZoneSuffix, "+05:45") << type;
  }
}

// The log does not exist, yet every one of these types answers CONV_ERR_UNKNOWN_TARGET and not
// CONV_ERR_OPEN_SOURCE, so the type is checked before the log is opened.
TEST_F(DispatcherTest, TypesOutsideTheTableNeverTouchTheLog) {
  for (int type : {0, -1, 12, 13, 14, int{FMT_GOOGLE_MAPS_ZIP}, int{FMT_VIRTUAL_EARTH_ZIP}, 99}) {
    EXPECT_EQ(krvtest::ConvertNow(type, (tmp / "missing.TES").string(), 0), CONV_ERR_UNKNOWN_TARGET) << type;
    EXPECT_EQ(FindWriter(type), nullptr) << type;
  }
  EXPECT_STREQ(ConvertResultMessage(CONV_ERR_UNKNOWN_TARGET), "Target Type Error: Unknown Target format!");
}

// A conversion on a worker takes everything from its request: the settings may say anything
// meanwhile, and none of them changes.
TEST_F(DispatcherTest, ConvertLogReadsOnlyItsRequestAndWritesNoGlobal) {
  // The request is built from the settings and then overridden. The globals are then set to values
  // that no conversion would produce, so any read or write of them would show in the files or the
  // checks. The record is at 18:20:30 UTC on the 25th. At -3.5 the CSV name is 14:50:30 on the
  // 25th, NMEA stays at 182030, TK2 at +5.75 is 00:05:30 on the 26th, and Google Maps at +1 is
  // 19:20:30.
  ChooseZone("+8");
  const std::string log = Log(Track());
  const struct {
    int type;
    double zone;
    const char* file;  // named in the zone of its rows
  } cases[] = {{FMT_CSV, -3.5, "CSV_20130325145030.csv"},
               {FMT_NMEA, -3.5, "NMEA_20130325182030.nmea"},
               {FMT_TK2, 5.75, "TK2_20130326000530.tk2"},
               {FMT_GOOGLE_MAPS, 1, "GM_20130325192030.html"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    ConvertRequest request = ConvertRequestFromSettings(c.type, log, 0);
    request.SetZone(c.zone);
    // Two matches the two records in the log, so the points check passes.
    request.logPoints = 2;
    request.outputDir = (tmp / "run").string() + "/";
    // The run folder must exist before the writer opens a file in it.
    fs::create_directories(tmp / "run");
    // What the window thread holds meanwhile.
    g_dZoneHours = 99;
    g_strZoneSuffix = "window";
    g_strOutputDir = (tmp / "elsewhere").string() + "/";
    g_nLogPoints = 1234;
    const ConvertOutcome outcome = ConvertLog(request);
    EXPECT_EQ(outcome.result, CONV_OK);
    // The outcome reports the rows that were kept, here both records.
    EXPECT_EQ(outcome.logPoints, 2);
    EXPECT_TRUE(fs::exists(tmp / "run" / c.file));
    // The folder named by g_strOutputDir is never created, so its absence shows that the global
    // was never read.
    EXPECT_FALSE(fs::exists(tmp / "elsewhere"));
    EXPECT_DOUBLE_EQ(g_dZoneHours, 99);
    EXPECT_EQ(g_strZoneSuffix, "window");
    EXPECT_EQ(g_nLogPoints, 1234);
  }
}

// The map page's labels are those of the language the request was built in, and the settings
// file its message names the one then in use, whatever the window has chosen since.
TEST_F(DispatcherTest, MapPageLabelsAndSettingsFileComeWithTheRequest) {
  // English texts and the first settings file name are in force when the request is built. German
  // and the second name are loaded before ConvertLog runs, so the page shows which set the request
  // carried.
  const std::string log = Log(Track());
  for (int type : {FMT_GOOGLE_MAPS, FMT_VIRTUAL_EARTH}) {
    SCOPED_TRACE(type);
    LoadMainTextsEn();
    g_strSettingsFileName = "first-settings.ini";
    ConvertRequest request = ConvertRequestFromSettings(type, log, 0);
    request.SetZone(0);
    LoadMainTextsDe();
    g_strSettingsFileName = "second-settings.ini";
    ASSERT_EQ(ConvertLog(request).result, CONV_OK);
    const std::string page =
        ReadFile(tmp / (type == FMT_GOOGLE_MAPS ? "GM_20130325182030.html" : "VE_20130325182030.htm"));
    for (const char* label :
         {"Track Information", "Device Name", "Total Track", "Total points", "Track Name", "Track points", "Track_time",
          "Track_Distance", "Selected Track", "Track Point Tour", "Go to", "Track Points Manager",
          "To show one of points by every", "Hide all track", "Show Push LOG", "Track Line Manager", "Color", "Width"})
      EXPECT_NE(page.find(EscapeHtmlText(label)), std::string::npos) << label;
    for (const char* label : {"Track-Informationen", "Gerätename", "Tracks gesamt", "Punkte gesamt", "Trackname",
                              "Trackdauer", "Tracklänge", "Gewählter Track", "Farbe", "Breite"})
      EXPECT_EQ(page.find(EscapeHtmlText(label)), std::string::npos) << label;
    EXPECT_NE(page.find("first-settings.ini"), std::string::npos);
    EXPECT_EQ(page.find("second-settings.ini"), std::string::npos);
  }
}

// Every writer of the table frees the rows it is handed, written or not, so a million rows
// never outlive their conversion.
TEST_F(DispatcherTest, EveryWriterReleasesItsRowsOnEveryReturn) {
  // FindWriter is dereferenced without a check, so every type from 1 to TargetFormatCount() must
  // have a writer.
  for (int type = 1; type <= TargetFormatCount(); ++type) {
    for (bool writable : {true, false}) {
      SCOPED_TRACE(std::string(TargetFormatText(type)) + (writable ? "" : ", no output folder"));
      // The rows are handed straight to the writer, so the request names no log.
      ConvertRequest request = ConvertRequestFromSettings(type, "", 0);
      // For the unwritable case, outputDir names a folder that does not exist, so opening the
      // output fails.
      request.outputDir = writable ? outDir() : (tmp / "none").string() + "/";
      const TrackRow push = krvtest::Row(25.001, 121, 0, 2013, 3, 25, 10, 0, 1, false, true);
      TrackRowSet rows = krvtest::RowsOf({krvtest::Row(25, 121, 0, 2013, 3, 25, 10, 0, 0, true), push});
      // The push row is both in the track rows and in rows.push, with pushPoints 1, so writers
      // that write push points have one to write.
      rows.push = {push};
      rows.pushPoints = 1;
      EXPECT_EQ(FindWriter(type)->write(request, rows), writable ? CONV_OK : CONV_ERR_OPEN_TARGET);
      // Capacity, not size, is checked: clear() may keep the storage, so only a writer that gives
      // the storage back passes.
      EXPECT_EQ(rows.rows.capacity(), 0u);
      EXPECT_EQ(rows.push.capacity(), 0u);
    }
  }
}

// The rows a conversion keeps, which the window records, leave out the records it skips.
TEST_F(DispatcherTest, OutcomeCountsTheRowsKept) {
  // A record with time 0 goes between the two good records, so the log holds three records of
  // which one is unusable.
  TesRecord bad = Rec(2013, 3, 25, 18, 20, 32, 25, 121);
  bad.time = 0;
  std::vector<TesRecord> records = Track();
  records.insert(records.begin() + 1, bad);
  ConvertRequest request = ConvertRequestFromSettings(FMT_CSV, Log(records), 0);
  // Whether the request expects 0 points or all 3 records, the outcome counts the two rows kept.
  for (int counted : {0, 3}) {
    request.logPoints = counted;
    const ConvertOutcome outcome = ConvertLog(request);
    EXPECT_EQ(outcome.result, CONV_OK) << counted;
    EXPECT_EQ(outcome.logPoints, 2) << counted;
  }
  // Type 12 has no writer, so the outcome's count stays 0.
  request.type = 12;
  EXPECT_EQ(ConvertLog(request).logPoints, 0) << "no LOG read for a type outside the table";
}

// Every result a conversion can end with, reached the way a user would reach it, and its text.
TEST_F(DispatcherTest, EveryResultAndItsMessage) {
  // Builds one log for each failure a user can meet: a good log, a log whose records all have time
  // 0, a 15-byte file, and a FIFO.
  const std::string good = Log(Track(), "good.TES");
  TesRecord bad = Rec(2013, 3, 25, 10, 0, 0, 25, 121);
  bad.time = 0;
  const std::string badLog = Log({bad, bad}, "bad.TES");
  krvtest::WriteFile(tmp / "log" / "short.TES", std::string(15, '\x01'));
  const std::string fifo = (tmp / "log" / "pipe.TES").string();
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  // Opening the FIFO read-write and non-blocking gives it a writer without blocking the test, so
  // opening it for reading cannot hang; the conversion must still refuse it with the open-source
  // error.
  const int fifoWriter = open(fifo.c_str(), O_RDWR | O_NONBLOCK);
  ASSERT_GE(fifoWriter, 0);

  struct Case {
    const char* what;
    int type;
    std::string log;
    int points;
    bool outputMissing;
    bool outOfMemory;
    ConvertResult result;
    const char* message;
  } cases[] = {
      {"success", FMT_CSV, good, 2, false, false, CONV_OK, ""},
      {"missing_log", FMT_NMEA, (tmp / "log" / "none.TES").string(), 2, false, false, CONV_ERR_OPEN_SOURCE,
       "Open source file fail, please try again!"},
      {"pipe", FMT_NMEA, fifo, 2, false, false, CONV_ERR_OPEN_SOURCE, "Open source file fail, please try again!"},
      {"short_log", FMT_CSV, (tmp / "log" / "short.TES").string(), 0, false, false, CONV_ERR_READ_SOURCE,
       "Read source file fail, please try again!"},
      {"log_shrank", FMT_CSV, good, 3, false, false, CONV_ERR_READ_SOURCE, "Read source file fail, please try again!"},
      {"no_output_folder", FMT_CSV, good, 2, true, false, CONV_ERR_OPEN_TARGET,
       "Open target file fail, please try again!"},
      {"no_usable_record", FMT_NMEA, badLog, 2, false, false, CONV_ERR_LOG_DATA,
       "Log Data Error!! Please re-load LOG data again!"},
      {"unknown_type", 12, good, 2, false, false, CONV_ERR_UNKNOWN_TARGET, "Target Type Error: Unknown Target format!"},
      {"out_of_memory", FMT_CSV, good, 2, false, true, CONV_ERR_FAILED, "Convert Failed!"},
  };
  for (const Case& c : cases) {
    // The expected point count and the output folder come from the globals, because the request is
    // built from the settings just below. For log_shrank, 3 are expected but good.TES holds 2,
    // which gives the read error.
    g_nLogPoints = c.points;
    g_strOutputDir = c.outputMissing ? (tmp / "none").string() + "/" : outDir();
    const ConvertRequest request = ConvertRequestFromSettings(c.type, c.log, 0);
    if (c.outOfMemory) allocfail::Arm(1, 32);  // the run's first allocation of 32 bytes or more
    // The result is cast to ConvertResult so that it compares with the table; ConvertResultMessage
    // also takes plain ints, as the last loop shows.
    const auto r = static_cast<ConvertResult>(ConvertLog(request).result);
    // Disarmed at once, so the assertions that follow allocate normally.
    allocfail::Disarm();
    EXPECT_EQ(r, c.result) << c.what;
    EXPECT_STREQ(ConvertResultMessage(r), c.message) << c.what;
  }
  close(fifoWriter);
  // Any code outside the known results, including -1, 9 and 99, gets the generic failure text.
  for (int other : {-1, 9, 99}) EXPECT_STREQ(ConvertResultMessage(other), "Convert Failed!") << other;
}

TEST(TargetFormatText, ComboTexts) {
  const char* texts[] = {"1. Google Maps (*.html)", "2. Google Earth (*.kmz)", "3. Virtual Earth (*.htm)",
                         "4. Voyaluma (*.tk2)",     "5. OziExplorer (*.plt)",  "6. PaPaGo (*.txt)",
                         "7. GPX (*.gpx)",          "8. NMEA (*.nmea)",        "9. Excel (*.csv)",
                         "10. UTM (*.txt)",         "11. TWD67TM2 (*.txt)"};
  // Types 1 to 11 give their numbered combo texts; types outside that range, such as 0, 12, 15, 16
  // and -1, give an empty string.
  for (int t = 1; t <= 11; ++t) EXPECT_STREQ(TargetFormatText(t), texts[t - 1]);
  for (int t : {0, 12, 15, 16, -1}) EXPECT_STREQ(TargetFormatText(t), "");
}

// Sets TZ for the scope and puts the previous value back.
class TzScope {
 public:
  // Calls tzset after setenv so that the C library's time conversions use the new TZ at once.
  explicit TzScope(const char* tz) {
    const char* old = std::getenv("TZ");
    // Records whether TZ was set at all, so the destructor can tell an unset TZ from an empty one.
    m_had = old != nullptr;
    if (old) m_old = old;
    setenv("TZ", tz, 1);
    tzset();
  }
  ~TzScope() {
    if (m_had)
      setenv("TZ", m_old.c_str(), 1);
    else
      unsetenv("TZ");
    // Calls tzset again so that later tests see the restored zone and not the one this scope set.
    tzset();
  }

 private:
  bool m_had = false;
  std::string m_old;
};

// Checks both sources of the zone: the text the user chose, and, when nothing is chosen, the
// computer's standard time from TZ.
TEST_F(DispatcherTest, ZoneFromTheChosenTextOrTheComputersStandardTime) {
  const struct {
    const char* text;
    double hours;
    const char* suffix;
  } chosen[] = {{"+8", 8, "+08:00"},        {"-5.75", -5.75, "-05:45"}, {"-3.5", -3.5, "-03:30"},
                {"+14", 14, "+14:00"},      {"-14", -14, "-14:00"},     {"+0", 0, "+00:00"},
                {"13.5 h", 13.5, "+13:30"}, {"", 0, "+00:00"},          {"-0.5", -0.5, "-00:30"}};
  for (const auto& c : chosen) {
    ChooseZone(c.text);
    RefreshZoneOffset();
    EXPECT_DOUBLE_EQ(g_dZoneHours, c.hours) << c.text;
    EXPECT_EQ(g_strZoneSuffix, c.suffix) << c.text;
  }
  // With no zone chosen, RefreshZoneOffset takes its value from the TZ set by TzScope.
  g_bZoneChosen = false;
  const struct {
    const char* tz;
    double before;
    double hours;
  } computer[] = {{"Asia/Kolkata", 0, 5.5},
                  {"America/St_Johns", 0, -3.5},
                  {"Europe/Berlin", 0, 1},  // standard time, summer or not
                  {"Asia/Kathmandu", 0, 5.75},
                  {"UTC", 8, 8}};  // no bias: the zone stays as it was
  for (const auto& c : computer) {
    TzScope tz(c.tz);
    // The value is preset before each refresh, so the UTC case can show that a zone with no bias
    // leaves g_dZoneHours unchanged at 8.
    g_dZoneHours = c.before;
    RefreshZoneOffset();
    EXPECT_DOUBLE_EQ(g_dZoneHours, c.hours) << c.tz;
  }
}

// The box starts as the point 25, 121 widened by the margin m. The same point leaves it unchanged.
// The point 25.5, 120.5 moves maxLat to 25.5 + m and minLon to 120.5 - m and leaves maxLon and
// minLat alone. The point -1, 179 then widens minLat and maxLon.
TEST(GrowBoundingBox, WidensByTheMarginOnlyWhenStrictlyBeyond) {
  const double m = 0.0002778;
  double maxLat = 25 + m, maxLon = 121 + m, minLat = 25 - m, minLon = 121 - m;
  GrowBoundingBox(maxLat, maxLon, minLat, minLon, 25, 121);
  EXPECT_EQ(maxLat, 25 + m);
  EXPECT_EQ(minLon, 121 - m);
  GrowBoundingBox(maxLat, maxLon, minLat, minLon, 25.5, 120.5);
  EXPECT_EQ(maxLat, 25.5 + m);
  EXPECT_EQ(maxLon, 121 + m);
  EXPECT_EQ(minLat, 25 - m);
  EXPECT_EQ(minLon, 120.5 - m);
  GrowBoundingBox(maxLat, maxLon, minLat, minLon, -1, 179);
  EXPECT_EQ(minLat, -1 - m);
  EXPECT_EQ(maxLon, 179 + m);
}

// Edges of a track's box: as GrowBoundingBox's for a track that stays on one side of 180 degrees
// (the margin may pass it), across the meridian from the west edge east, round the globe whole.
TEST(TrackBoundingBox, FollowsTheTrackTheShortWayRound) {
  const double m = 0.0002778;
  const struct {
    const char* what;
    std::vector<double> lons;
    double west, east;
  } cases[] = {
      {"one point", {121.0}, 121.0 - m, 121.0 + m},
      {"one side", {121.0, 120.5, 121.25}, 120.5 - m, 121.25 + m},
      {"beside 180", {179.9999, 179.5}, 179.5 - m, 179.9999 + m},
      {"eastward across", {179.5, -179.5, -179.0}, 179.5 - m, -179.0 + m},
      {"westward across", {-179.5, 179.0}, 179.0 - m, -179.5 + m},
      {"across and back", {179.9, -179.9, 179.8}, 179.8 - m, -179.9 + m},
      {"across, back and across again", {170.0, -170.0, 170.0, -175.0}, 170.0 - m, -170.0 + m},
      {"round the globe", {0.0, 120.0, -120.0, -1.0, 10.0}, -180.0, 180.0},
  };
  // Latitudes are 25 + i, so South is 25 - m and North is 25 + (count - 1) + m in every case. Only
  // the longitudes differ between cases. A crossing case gives a West greater than its East, for
  // example 179.5 - m to -179.0 + m.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TrackBoundingBox box;
    EXPECT_TRUE(box.Empty());
    for (size_t i = 0; i < c.lons.size(); ++i) box.Add(25.0 + static_cast<double>(i), c.lons[i]);
    EXPECT_NEAR(box.West(), c.west, 1e-9);
    EXPECT_NEAR(box.East(), c.east, 1e-9);
    EXPECT_EQ(box.South(), 25.0 - m);
    EXPECT_EQ(box.North(), 25.0 + static_cast<double>(c.lons.size() - 1) + m);
  }
  // The edges of a track that never crosses are GrowBoundingBox's, bit for bit.
  double maxLat = 25.1 + m, maxLon = 179.9999 + m, minLat = 25.1 - m, minLon = 179.9999 - m;
  GrowBoundingBox(maxLat, maxLon, minLat, minLon, 24.3, 178.123456);
  TrackBoundingBox box;
  box.Add(25.1, 179.9999);
  box.Add(24.3, 178.123456);
  EXPECT_EQ(box.West(), minLon);
  EXPECT_EQ(box.East(), maxLon);
  EXPECT_FALSE(box.CrossesAntimeridian());
}

// Tracks of several sections: the step between two sections is never a crossing; a box holds
// every track's box, across 180 degrees only when one track crosses, then as narrow as it can be.
TEST(TrackBoundingBox, SeveralTracksCrossOnlyWhereOneCrosses) {
  const double m = 0.0002778;
  const struct {
    const char* what;
    std::vector<std::vector<double>> tracks;
    double west, east;
    bool crosses;
  } cases[] = {
      {"far apart", {{166.67, 166.7}, {-78.455, -78.4}}, -78.455 - m, 166.7 + m, false},
      {"one point each, far apart", {{-0.5}, {179.9}, {-179.9}}, -179.9 - m, 179.9 + m, false},
      {"margin past 180 beside far apart", {{179.9999}, {-120.0}}, -120.0 - m, 179.9999 + m, false},
      {"a crossing track beside one east of it", {{179.9, -179.9, -100.0}, {50.0}}, 50.0 - m, -100.0 + m, true},
      {"a crossing track beside one west of it", {{179.9, -179.9, -100.0}, {130.0}}, 130.0 - m, -100.0 + m, true},
      {"a crossing track holding another", {{170.0, -170.0}, {179.5, 179.6}}, 170.0 - m, -170.0 + m, true},
      {"a crossing track and two others", {{179.9, -179.9}, {10.0}, {-100.0}}, 179.9 - m, 10.0 + m, true},
      {"two crossing tracks", {{179.9, -179.9}, {179.5, -179.0}}, 179.5 - m, -179.0 + m, true},
      {"a crossing track and a margin past 180",
       {{170.0, -170.0}, {-179.9999}, {179.9999}},
       170.0 - m,
       -170.0 + m,
       true},
      {"a crossing track and a margin past 180 east of it",
       {{170.0, -175.0}, {-130.0, -179.9999}},
       170.0 - m,
       -130.0 + m,
       true},
      {"tracks round the globe between them",
       {{170.0, -170.0}, {-170.0, -90.0, 0.0, 90.0, 170.0}},
       -180.0,
       180.0,
       true},
      {"a track round the globe", {{10.0}, {0.0, 120.0, -120.0, -1.0, 10.0}}, -180.0, 180.0, true},
  };
  // StartTrack comes before each track's points, so the step from the last point of one track to
  // the first point of the next is never taken as a crossing.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TrackBoundingBox box;
    double maxLat = 0, maxLon = 0, minLat = 0, minLon = 0;
    int n = 0;
    for (const std::vector<double>& track : c.tracks) {
      box.StartTrack();
      for (double lon : track) {
        // Latitudes fall by one for each point, so North is the first point's latitude plus m and
        // South is the last point's latitude minus m, the same as the reference box.
        const double lat = 10.0 - n;
        if (n++ == 0) {
          // The reference box is seeded with the first point and the margin, and then grown by
          // GrowBoundingBox for each later point.
          maxLat = lat + m, minLat = lat - m, maxLon = lon + m, minLon = lon - m;
        } else {
          GrowBoundingBox(maxLat, maxLon, minLat, minLon, lat, lon);
        }
        box.Add(lat, lon);
      }
    }
    EXPECT_EQ(box.CrossesAntimeridian(), c.crosses);
    EXPECT_NEAR(box.West(), c.west, 1e-9);
    EXPECT_NEAR(box.East(), c.east, 1e-9);
    EXPECT_EQ(box.North(), maxLat);
    EXPECT_EQ(box.South(), minLat);
    if (!c.crosses) {  // bit for bit the plain box of all points
      EXPECT_EQ(box.West(), minLon);
      EXPECT_EQ(box.East(), maxLon);
    }
  }
}

// Points passed without being boxed are followed, so only the boxed points' own stretch counts.
TEST(TrackBoundingBox, PassedPointsAreFollowedNotBoxed) {
  // Pass follows a longitude without adding it to the box. Pass(179.9) and then Add(-179.9) is not
  // a crossing, because only the path between boxed points counts. The later Pass(179.0) followed
  // by Add(179.5) comes after the step from -170.0 to 179.0, which is a crossing, so the box then
  // runs from 179.5 - m east to -179.8 + m.
  const double m = 0.0002778;
  TrackBoundingBox box;
  box.Pass(179.9);
  EXPECT_TRUE(box.Empty());
  box.Add(0.0, -179.9);  // east of the crossing, as is the next one
  box.Pass(-170.0);
  box.Add(1.0, -179.8);
  EXPECT_FALSE(box.CrossesAntimeridian());
  EXPECT_EQ(box.West(), -179.9 - m);
  EXPECT_EQ(box.East(), -179.8 + m);
  box.Pass(179.0);  // back across
  box.Add(2.0, 179.5);
  EXPECT_TRUE(box.CrossesAntimeridian());
  EXPECT_NEAR(box.West(), 179.5 - m, 1e-9);
  EXPECT_NEAR(box.East(), -179.8 + m, 1e-9);
  // The long way round without crossing: 100 east, by 0, to 100 west.
  TrackBoundingBox longWay;
  longWay.Add(0.0, 100.0);
  // Passing 50, 0 and -50 shows the path going the long way through 0, so the box stays -100 - m
  // to 100 + m and is not a crossing.
  for (double lon : {50.0, 0.0, -50.0}) longWay.Pass(lon);
  longWay.Add(0.0, -100.0);
  EXPECT_FALSE(longWay.CrossesAntimeridian());
  EXPECT_EQ(longWay.West(), -100.0 - m);
  EXPECT_EQ(longWay.East(), 100.0 + m);
}

TEST(SecondsToHms, DurationsTable) {
  const struct {
    unsigned s;
    int d, h, m, sec;  // as SecondsToDhms splits them
    int hoursOnly;     // hours of SecondsToHms
  } cases[] = {{0, 0, 0, 0, 0, 0},      {59, 0, 0, 0, 59, 0},
               {3599, 0, 0, 59, 59, 0}, {3600, 0, 1, 0, 0, 1},
               {90061, 1, 1, 1, 1, 25}, {86399, 0, 23, 59, 59, 23},
               {86400, 1, 0, 0, 0, 24}, {4294967295u, 49710, 6, 28, 15, 1193046}};
  for (const auto& c : cases) {
    // The outputs are preset to -1, so the checks show that every output is written.
    int h = -1, m = -1, s = -1, d = -1;
    SecondsToHms(c.s, h, m, s);
    EXPECT_EQ(h, c.hoursOnly) << c.s;
    EXPECT_EQ(m, c.m) << c.s;
    EXPECT_EQ(s, c.sec) << c.s;
    SecondsToDhms(c.s, d, h, m, s);
    EXPECT_EQ(d, c.d) << c.s;
    EXPECT_EQ(h, c.h) << c.s;
    EXPECT_EQ(m, c.m) << c.s;
    EXPECT_EQ(s, c.sec) << c.s;
  }
}

// A name claimed again gets _2, _3 and so on before its extension, or at the end when it has no
// dot. A claim of a numbered name such as "a_2.csv" takes that number, so the next repeat of
// "a.csv" skips to _3.
TEST(OutputNameClaims, RepeatedNamesGetANumber) {
  OutputNameClaims names;
  EXPECT_EQ(names.Claim("NMEA_20130325102030.nmea"), "NMEA_20130325102030.nmea");
  EXPECT_EQ(names.Claim("NMEA_20130325102030.nmea"), "NMEA_20130325102030_2.nmea");
  EXPECT_EQ(names.Claim("NMEA_20130325102030.nmea"), "NMEA_20130325102030_3.nmea");
  EXPECT_EQ(names.Claim("NMEA_20130325102031.nmea"), "NMEA_20130325102031.nmea");
  EXPECT_EQ(names.Claim("GE.kml_x"), "GE.kml_x");
  EXPECT_EQ(names.Claim("noext"), "noext");
  EXPECT_EQ(names.Claim("noext"), "noext_2");
  EXPECT_EQ(names.Claim("a_2.csv"), "a_2.csv");
  EXPECT_EQ(names.Claim("a.csv"), "a.csv");
  EXPECT_EQ(names.Claim("a.csv"), "a_3.csv") << "a_2.csv is taken already";
}

}  // namespace
