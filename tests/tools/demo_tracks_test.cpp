/*
 * Tests the demo-track generator from several sides. The same spec must give the same bytes, and
 * the spec set must have the right length and distinct seeds. The section, push and shake flag
 * counts must match the spec, timestamps must advance regularly, and positions and altitudes must
 * stay in bounds. When KRV_DEMO_TOOL names the demo tool, the tests also run it and check its
 * folder tree, its help output and how it refuses bad options; otherwise those tests are skipped.
 * Two helpers turn a record's time into seconds since 2000 and measure a step between two records
 * in metres.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "common/Format.h"
#include "common/Time.h"
#include "demo/DemoTracks.h"
#include "device/TesRecord.h"
#include "support/TestSupport.h"

namespace {

namespace fs = std::filesystem;

int64_t Seconds(const TesRecord& r) {
  const CalendarTime t = UnpackTesTime(r.time);
  // The unpacked year is stored as an offset from 2000. Absolute seconds make differences correct
  // across midnight and month ends.
  return SecondsSince2000(2000 + t.year, t.month, t.day, t.hour, t.minute, t.second);
}

// A flat-earth approximation, close enough for steps of a few metres. Coordinates are in units of
// 1e-7 degree, one degree is about 111320 m, and east is scaled by the cosine of the latitude. For
// example, 1000 units of latitude are 11.132 m north.
double StepMetres(const TesRecord& a, const TesRecord& b) {
  const double lat = a.latitude * 1e-7 * 3.141592653589793 / 180;
  const double north = (b.latitude - a.latitude) * 1e-7 * 111320;
  const double east = (b.longitude - a.longitude) * 1e-7 * 111320 * std::cos(lat);
  return std::hypot(north, east);
}

TEST(DemoTracks, SameSpecGivesTheSameBytes) {
  // Passing 3000 adds a long fifth track of 3000 points, so that track is checked too.
  for (const DemoTrackSpec& spec : DemoTrackSet(3000)) {
    const std::string a = LogFileBytes(MakeDemoTrack(spec));
    const std::string b = LogFileBytes(MakeDemoTrack(spec));
    // Each record takes 16 bytes with no header, so 3000 points make 48000 bytes.
    EXPECT_EQ(a.size(), static_cast<size_t>(spec.points) * 16) << spec.name;
    EXPECT_TRUE(a == b) << spec.name;
  }
  krvtest::TempDir tmp;
  const DemoTrackSpec spec = DemoTrackSet()[1];
  const auto records = MakeDemoTrack(spec);
  ASSERT_TRUE(WriteLogFile((tmp / "d.TES").string(), records));
  EXPECT_TRUE(krvtest::ReadFile(tmp / "d.TES") == LogFileBytes(records));
  // Writing into a folder that does not exist must fail rather than create the folder.
  EXPECT_FALSE(WriteLogFile((tmp / "no-folder" / "d.TES").string(), records));
}

TEST(DemoTracks, SetHoldsTheFourTracksAndAnOptionalLongOne) {
  const auto set = DemoTrackSet();
  ASSERT_EQ(set.size(), 4u);
  // With no argument the set has four tracks; an argument adds a fifth with that many points.
  const auto withLong = DemoTrackSet(1000000);
  ASSERT_EQ(withLong.size(), 5u);
  EXPECT_EQ(withLong.back().points, 1000000);
  // Seeds differ, so no two tracks share their wander.
  for (size_t i = 0; i < withLong.size(); ++i)
    for (size_t j = i + 1; j < withLong.size(); ++j) EXPECT_NE(withLong[i].seed, withLong[j].seed);
}

TEST(DemoTracks, SectionsPushAndShakePoints) {
  for (const DemoTrackSpec& spec : DemoTrackSet(3000)) {
    const auto recs = MakeDemoTrack(spec);
    ASSERT_FALSE(recs.empty()) << spec.name;
    EXPECT_TRUE(recs[0].flags & TES_FLAG_NEW_TRACK) << spec.name;
    EXPECT_FALSE(recs[0].flags & TES_FLAG_SHAKE_ON) << spec.name << ": the first section starts at power-on";
    int sections = 0, shakes = 0, pushes = 0;
    for (size_t i = 0; i < recs.size(); ++i) {
      const uint16_t f = recs[i].flags;
      // No flag other than these three may be set.
      EXPECT_EQ(f & ~(TES_FLAG_NEW_TRACK | TES_FLAG_PUSH | TES_FLAG_SHAKE_ON), 0) << spec.name << " " << i;
      sections += (f & TES_FLAG_NEW_TRACK) != 0;
      pushes += (f & TES_FLAG_PUSH) != 0;
      if (f & TES_FLAG_SHAKE_ON) {
        ++shakes;
        EXPECT_TRUE(f & TES_FLAG_NEW_TRACK) << spec.name << ": the sensor wakes the logger at a section start";
      }
    }
    // For example, 3000 points with a section every 1000 give 1 + 2999/1000 = 3 sections. A
    // sectionEvery of 0 gives a single section. Each section after the first starts with a shake,
    // hence shakes = sections - 1.
    const int expectedSections = spec.sectionEvery > 0 ? 1 + (spec.points - 1) / spec.sectionEvery : 1;
    EXPECT_EQ(sections, expectedSections) << spec.name;
    EXPECT_EQ(shakes, expectedSections - 1) << spec.name;
    // Record 0 is never counted as a push: 3000 points with a push every 500 give 2999/500 = 5
    // pushes.
    EXPECT_EQ(pushes, spec.pushEvery > 0 ? (spec.points - 1) / spec.pushEvery : 0) << spec.name;
  }
  // The set as a whole shows several sections, push points and shake points.
  const auto drive = MakeDemoTrack(DemoTrackSet()[1]);
  int driveSections = 0;
  for (const auto& r : drive) driveSections += (r.flags & TES_FLAG_NEW_TRACK) != 0;
  // The second default track, at its default length, has three sections.
  EXPECT_EQ(driveSections, 3);
}

TEST(DemoTracks, TimesStrictlyIncreaseAtTheIntervalOrAcrossAStop) {
  for (const DemoTrackSpec& spec : DemoTrackSet(3000)) {
    const auto recs = MakeDemoTrack(spec);
    const CalendarTime first = UnpackTesTime(recs[0].time);
    EXPECT_EQ(2000 + first.year, spec.year);
    EXPECT_EQ(first.month, spec.month);
    EXPECT_EQ(first.day, spec.day);
    EXPECT_EQ(first.hour * 3600 + first.minute * 60 + first.second, spec.hour * 3600 + spec.minute * 60 + spec.second)
        << spec.name;
    for (size_t i = 1; i < recs.size(); ++i) {
      const int64_t step = Seconds(recs[i]) - Seconds(recs[i - 1]);
      // A section start follows a stop of 20 to 40 minutes (1200 to 2400 s). Any other step must
      // equal the interval exactly, and ASSERT ends the test at the first bad step.
      if (recs[i].flags & TES_FLAG_NEW_TRACK) {
        EXPECT_GE(step, 1200) << spec.name << " " << i;
        EXPECT_LE(step, 2400) << spec.name << " " << i;
      } else {
        ASSERT_EQ(step, spec.intervalSec) << spec.name << " " << i;
      }
    }
  }
  // The ride crosses midnight UTC.
  const auto ride = MakeDemoTrack(DemoTrackSet()[2]);
  EXPECT_NE(UnpackTesTime(ride.front().time).day, UnpackTesTime(ride.back().time).day);
}

TEST(DemoTracks, PositionsAndAltitudesArePlausible) {
  for (const DemoTrackSpec& spec : DemoTrackSet(3000)) {
    const auto recs = MakeDemoTrack(spec);
    // The tolerance of 1e-7 degree is one stored unit.
    EXPECT_NEAR(recs[0].latitude * 1e-7, spec.lat, 1e-7) << spec.name;
    EXPECT_NEAR(recs[0].longitude * 1e-7, spec.lon, 1e-7) << spec.name;
    EXPECT_EQ(recs[0].altitude, static_cast<int16_t>(std::lround(spec.startAltM))) << spec.name;
    // Steps must lie between 0.7 and 1.3 times speed times interval, with 1% slack and 5 cm for
    // rounding. At 10 m/s and 1 s, that allows 6.88 m to 13.18 m.
    const double maxStep = spec.speedMps * spec.intervalSec * 1.3 * 1.01 + 0.05;
    for (size_t i = 0; i < recs.size(); ++i) {
      ASSERT_TRUE(IsPlausibleTesRecord(recs[i])) << spec.name << " " << i;
      EXPECT_GE(recs[i].altitude, -50);
      EXPECT_LE(recs[i].altitude, 8000);
      if (i == 0) continue;
      const double m = StepMetres(recs[i - 1], recs[i]);
      EXPECT_LE(m, maxStep) << spec.name << " " << i;
      EXPECT_GE(m, spec.speedMps * spec.intervalSec * 0.7 * 0.99 - 0.05) << spec.name << " " << i;
      // Altitude may change by at most |climbMPerPoint| plus 2.5 m per point.
      EXPECT_LE(std::abs(recs[i].altitude - recs[i - 1].altitude), std::abs(spec.climbMPerPoint) + 2.5)
          << spec.name << " " << i;
    }
  }
}

TEST(DemoDevice, ToolWritesParameterFilesAndOneLogPerTrack) {
  const char* tool = std::getenv("KRV_DEMO_TOOL");
  // Skipped when the variable is unset or empty.
  if (!tool || !*tool) GTEST_SKIP() << "KRV_DEMO_TOOL not set";
  krvtest::TempDir tmp;
  const krvtest::ToolResult r = krvtest::RunTool({tool, tmp.str()});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const fs::path device = tmp / "KRV505";
  for (const char* f : {"SYS.BIN", "LOG.BIN", "GPS.BIN"}) EXPECT_TRUE(fs::is_regular_file(device / "SYS" / f)) << f;
  for (const DemoTrackSpec& spec : DemoTrackSet()) {
    // Zero-padded: the log path is YYYYMMDD/HH_MM_SS.TES under the KRV505 folder.
    const fs::path log = device / Format("%04d%02d%02d", spec.year, spec.month, spec.day) /
                         Format("%02d_%02d_%02d.TES", spec.hour, spec.minute, spec.second);
    ASSERT_TRUE(fs::is_regular_file(log)) << log;
    EXPECT_TRUE(krvtest::ReadFile(log) == LogFileBytes(MakeDemoTrack(spec))) << log;
  }
  // With no folder argument the tool must exit with a nonzero code.
  EXPECT_NE(krvtest::RunTool({tool}).exitCode, 0) << "no folder given";
}

// -h and --help print the usage on standard output; an option the tool does not take is refused
// with the usage (exit 2). Neither writes anything: no folder of the argument's name. The options
// it takes still work.
TEST(DemoDevice, ToolAnswersHelpAndUnknownOptionsWithoutWriting) {
  const char* tool = std::getenv("KRV_DEMO_TOOL");
  if (!tool || !*tool) GTEST_SKIP() << "KRV_DEMO_TOOL not set";
  // Help anywhere in the arguments exits 0. An unknown option, or --long with no value, exits 2.
  const struct {
    std::vector<std::string> args;
    int exitCode;
  } cases[] = {
      {{"--help"}, 0},    {{"-h"}, 0},        {{"dev", "--help"}, 0}, {{"--no-such"}, 2},
      {{"-x", "dev"}, 2}, {{"dev", "-x"}, 2}, {{"dev", "--long"}, 2},
  };
  const std::string usage = "usage: krv_make_demo <folder> [--long POINTS] [--no-params]\n";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args.front() + " ... " + c.args.back());
    krvtest::TempDir tmp;
    // env -C starts the tool inside the empty temp folder, so any folder it wrongly makes shows up
    // in the emptiness check below.
    std::vector<std::string> argv = {"env", "-C", tmp.str(), tool};  // started in tmp
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    const krvtest::ToolResult r = krvtest::RunTool(argv);
    EXPECT_EQ(r.exitCode, c.exitCode) << r.err;
    if (c.exitCode == 0) {
      EXPECT_TRUE(r.out.starts_with(usage)) << r.out;
    } else {
      // On an error, standard output stays empty and the usage goes to standard error.
      EXPECT_EQ(r.out, "");
      EXPECT_NE(r.err.find(usage), std::string::npos) << r.err;
    }
    // The failure message names the first entry found.
    EXPECT_TRUE(fs::is_empty(tmp.path())) << "made " << fs::directory_iterator(tmp.path())->path();
  }
  krvtest::TempDir tmp;
  // --no-params skips the parameter files but still makes the KRV505 folder.
  const krvtest::ToolResult r = krvtest::RunTool({tool, tmp.str(), "--long", "50", "--no-params"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_FALSE(fs::exists(tmp / "KRV505" / "SYS" / "SYS.BIN"));
  EXPECT_TRUE(fs::is_directory(tmp / "KRV505"));
}

}  // namespace
