/*
 * Tests the loader that turns a LOG file into track rows: how the file size and the driver's count
 * `g_nLogPoints` bound the records read, sources that cannot be opened, the text and section
 * starts of rows, push rows, time zones, skipped implausible records, reads in pieces, and
 * out-of-memory handling. The global operator new and delete are replaced with malloc and free
 * wrappers so a test can make one chosen large allocation throw. Each test writes a LOG under
 * `tmp`, sets the count, and calls `Load`, which keeps the `LoadedTrack` in the fixture for the
 * checks. `TearDown` disarms the failures so no later test inherits them.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <string>
#include <vector>

#include "common/Settings.h"
#include "convert/ConvertRequest.h"
#include "convert/ConvertTypes.h"
#include "convert/Dispatcher.h"
#include "convert/LogLoader.h"
#include "convert/TrackRows.h"
#include "demo/DemoTracks.h"
#include "support/TestSupport.h"

// Allocation failures on demand for this test program: once armed, the n-th allocation of at
// least `minSize` bytes throws std::bad_alloc. Disarmed, these are plain malloc and free.
namespace allocfail {
// Positive means armed. Each allocation that qualifies takes one off, and the one that moves it
// from 1 to 0 throws. It is then 0, so all later allocations pass. Example: after Arm(2, 1024),
// the first allocation of 1024 bytes or more leaves 1, and the second throws.
std::atomic<long> countdown{0};
// Allocations smaller than this neither count down nor throw.
std::atomic<size_t> minSize{0};
void Arm(long nth, size_t atLeast) {
  minSize = atLeast;
  countdown = nth;
}
// minSize is left as it was; with countdown at 0 the first test in operator new fails, so the
// threshold is never read.
void Disarm() {
  countdown = 0;
}
}  // namespace allocfail

// Our operator delete frees what our operator new took from malloc; the compiler cannot see the pair.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(std::size_t n) {
  // The relaxed load is a cheap gate for the disarmed case. Short-circuiting means only
  // allocations of at least minSize reach fetch_sub. fetch_sub returns the value before the
  // decrement, so exactly one call sees 1.
  if (allocfail::countdown.load(std::memory_order_relaxed) > 0 && n >= allocfail::minSize.load() &&
      allocfail::countdown.fetch_sub(1) == 1)
    throw std::bad_alloc();
  // malloc(0) may return null, so a zero-byte request asks for one byte. A null result then can
  // only mean out of memory.
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
// Array allocations go through the scalar form, so they count toward the countdown too.
void* operator new[](std::size_t n) {
  return ::operator new(n);
}
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
  try {
    // An injected bad_alloc is caught here as well, so nothrow callers get nullptr instead of an
    // exception.
    return ::operator new(n);
  } catch (...) {
    return nullptr;
  }
}
void* operator new[](std::size_t n, const std::nothrow_t& t) noexcept {
  return ::operator new(n, t);
}
// Every form of new gets its memory from malloc, so every form of delete uses free. The sized
// forms ignore the size.
void operator delete(void* p) noexcept {
  std::free(p);
}
void operator delete[](void* p) noexcept {
  std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
  std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
  std::free(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
  std::free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
  std::free(p);
}

namespace {

using krvtest::Rec;
using krvtest::WriteFile;
using krvtest::WriteLog;

class LoaderTest : public krvtest::CoreTest {
 protected:
  // Disarming before the base teardown means a test that fails while armed cannot make the cleanup
  // or a later test throw.
  void TearDown() override {
    allocfail::Disarm();
    CoreTest::TearDown();
  }
  std::string Log(const std::vector<TesRecord>& records, const std::string& name = "t.TES") {
    const auto p = tmp / name;
    WriteLog(p, records);
    // Tests that need a different count overwrite g_nLogPoints after calling this.
    g_nLogPoints = static_cast<int>(records.size());  // as the driver counts them
    return p.string();
  }
  // The LOG loaded as a conversion to `type` loads it: the count and the zone from the settings,
  // the push rows kept for the formats whose writer reads them.
  ConvertResult Load(const std::string& path, int type) {
    // FindWriter may find no entry; push rows are then not kept. Each call replaces `loaded`
    // whole, so the accessors below show only the last load.
    const WriterEntry* writer = FindWriter(type);
    loaded = LoadTrack(ConvertRequestFromSettings(type, path, 0), writer && writer->pushRows);
    return loaded.result;
  }
  // These return references into `loaded`, which become invalid at the next Load.
  const std::vector<TrackRow>& Rows() const { return loaded.rows.rows; }
  const std::vector<TrackRow>& PushRows() const { return loaded.rows.push; }
  std::vector<std::string> Texts() const {
    std::vector<std::string> out;
    for (const TrackRow& r : Rows()) out.push_back(r.Text());
    return out;
  }
  LoadedTrack loaded;
};

std::string Bytes(size_t n) {
  std::string s;
  // The records are 16 bytes each in the file, going by the cases below (16 bytes give one row, 48
  // give three). Only the first record starts a track.
  const TesRecord a = Rec(2013, 3, 25, 10, 20, 30, 25.033, 121.5654, 20, TES_FLAG_NEW_TRACK);
  const TesRecord b = Rec(2013, 3, 25, 10, 20, 35, 25.0331, 121.5655, 21);
  const std::string bytes = LogFileBytes({a, b, b});
  // Cutting at n can end inside a record. For example, n = 40 leaves two whole records and 8 bytes
  // of the third.
  return bytes.substr(0, n);
}

// A file shorter than one record cannot be read. A trailing partial record is dropped, so 31 bytes
// give one row.
TEST_F(LoaderTest, WholeRecordsOnlyByFileSize) {
  const struct {
    size_t size;
    ConvertResult result;
    size_t rows;
  } cases[] = {{0, CONV_ERR_READ_SOURCE, 0},
               {15, CONV_ERR_READ_SOURCE, 0},
               {16, CONV_OK, 1},
               {31, CONV_OK, 1},
               {40, CONV_OK, 2},
               {48, CONV_OK, 3}};
  for (const auto& c : cases) {
    const auto p = tmp / ("s" + std::to_string(c.size) + ".TES");
    WriteFile(p, Bytes(c.size));
    // Each size is loaded both uncounted (0) and with its whole-record count, and both loads must
    // give the same result.
    for (bool counted : {false, true}) {
      // For example, size 40 gives a count of 2 and size 15 gives 0.
      g_nLogPoints = counted ? static_cast<int>(c.size / 16) : 0;  // as the driver counts, or not at all
      EXPECT_EQ(Load(p.string(), FMT_CSV), c.result) << c.size;
      EXPECT_EQ(Rows().size(), c.rows) << c.size;
    }
  }
}

TEST_F(LoaderTest, CountBeyondTheFileIsAReadFailureAndShorterCountReadsThatMany) {
  WriteFile(tmp / "t.TES", Bytes(48));
  // Bytes(48) holds three records, so a count of 4 cannot be met.
  g_nLogPoints = 4;  // the file shrank since it was counted
  EXPECT_EQ(Load((tmp / "t.TES").string(), FMT_CSV), CONV_ERR_READ_SOURCE);
  EXPECT_TRUE(Rows().empty());
  // A count below the file's records reads only that many, from the start.
  g_nLogPoints = 2;
  EXPECT_EQ(Load((tmp / "t.TES").string(), FMT_CSV), CONV_OK);
  EXPECT_EQ(Rows().size(), 2u);
}

TEST_F(LoaderTest, SourceThatCannotBeOpenedOrSeeked) {
  EXPECT_EQ(Load((tmp / "missing.TES").string(), FMT_CSV), CONV_ERR_OPEN_SOURCE);
  EXPECT_EQ(Load("", FMT_CSV), CONV_ERR_OPEN_SOURCE);
  // A folder named like a LOG file: no attempt to read (or allocate for) its "size".
  std::filesystem::create_directory(tmp / "folder.TES");
  // Both the uncounted load and a count of 16 must fail at open, before any size-based read.
  for (int counted : {0, 16}) {
    g_nLogPoints = counted;
    EXPECT_EQ(Load((tmp / "folder.TES").string(), FMT_CSV), CONV_ERR_OPEN_SOURCE) << counted;
  }
  // A named pipe is no LOG file either. Held open for writing, so that old code's open returns.
  const std::string fifo = (tmp / "pipe.TES").string();
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  // With O_RDWR and O_NONBLOCK this open returns at once, and a writer stays attached while the
  // loader opens the pipe.
  const int writer = open(fifo.c_str(), O_RDWR | O_NONBLOCK);
  ASSERT_GE(writer, 0);
  EXPECT_EQ(Load(fifo, FMT_CSV), CONV_ERR_OPEN_SOURCE);
  close(writer);
  // The failed load must leave no rows from the earlier loads in this test.
  EXPECT_TRUE(Rows().empty());
}

TEST_F(LoaderTest, RowsCarryTheTwelveFieldsAsText) {
  const std::string p =
      Log({Rec(2013, 3, 25, 10, 20, 30, 25.033, 121.5654, 20),
           Rec(2013, 3, 25, 10, 20, 35, -33.8688, -151.2093, -12, TES_FLAG_PUSH),
           Rec(2013, 3, 25, 10, 20, 40, 0.0000001, -0.0000001, 8848, TES_FLAG_NEW_TRACK | TES_FLAG_SHAKE_ON),
           Rec(2013, 3, 25, 10, 20, 45, 89.9999999, 179.9999999, -32768, 0xFFF8)});
  ASSERT_EQ(Load(p, FMT_CSV), CONV_OK);
  std::vector<std::string> expected;
  const struct {
    double lat, lon;
    int alt, sec, nt, push, shake;
  } want[] = {{25.033, 121.5654, 20, 30, 1, 0, 0},
              {-33.8688, -151.2093, -12, 35, 0, 1, 0},
              {0.0000001, -0.0000001, 8848, 40, 1, 0, 1},
              {89.9999999, 179.9999999, -32768, 45, 0, 0, 0}};
  // setlocale's result can be overwritten by the next call, so it is copied into `saved` first.
  // The "C" locale makes %.7f print a '.' decimal point; the caller's locale is restored
  // afterwards.
  const char* old = std::setlocale(LC_NUMERIC, nullptr);
  const std::string saved = old ? old : "C";
  std::setlocale(LC_NUMERIC, "C");
  for (const auto& w : want) {
    char buf[128];
    // Field order: latitude, longitude, altitude, then two-digit year, month, day, hour, minute
    // and second, then the new-track, push and shake flags.
    std::snprintf(buf, sizeof buf, "%.7f,%.7f,%d,%02d,%02d,%02d,%02d,%02d,%02d,%d,%d,%d", w.lat, w.lon, w.alt, 13, 3,
                  25, 10, 20, w.sec, w.nt, w.push, w.shake);
    expected.push_back(buf);
  }
  std::setlocale(LC_NUMERIC, saved.c_str());
  EXPECT_EQ(Texts(), expected);
  // Stamp uses the four-digit year, unlike the two-digit year in Text.
  EXPECT_EQ(Rows()[0].Stamp(), "20130325102030");
}

TEST_F(LoaderTest, FirstRowAlwaysStartsASection) {
  const std::string p =
      Log({Rec(2013, 3, 25, 10, 0, 0, 25, 121), Rec(2013, 3, 25, 10, 0, 1, 25, 121),
           Rec(2013, 3, 25, 10, 0, 2, 25, 121, 0, TES_FLAG_NEW_TRACK), Rec(2013, 3, 25, 10, 0, 3, 25, 121)});
  ASSERT_EQ(Load(p, FMT_NMEA), CONV_OK);
  ASSERT_EQ(Rows().size(), 4u);
  EXPECT_TRUE(Rows()[0].newTrack);
  EXPECT_FALSE(Rows()[1].newTrack);
  EXPECT_TRUE(Rows()[2].newTrack);
  EXPECT_FALSE(Rows()[3].newTrack);
}

TEST_F(LoaderTest, PushRowsOnlyForTheTwoMapPagesButCountedForAll) {
  std::vector<TesRecord> recs;
  for (int i = 0; i < 10; ++i)
    recs.push_back(Rec(2013, 3, 25, 10, 0, i, 25 + i * 0.001, 121, i, i % 3 == 1 ? TES_FLAG_PUSH : 0));
  const std::string p = Log(recs);
  // pushPoints must be 3 for every type, but push rows are stored only when the writer for the
  // type reads them.
  for (int type = 0; type <= 16; ++type) {
    ASSERT_EQ(Load(p, type), CONV_OK) << type;
    EXPECT_EQ(loaded.rows.pushPoints, 3) << type;
    if (type == FMT_GOOGLE_MAPS || type == FMT_VIRTUAL_EARTH) {
      ASSERT_EQ(PushRows().size(), 3u) << type;
      EXPECT_EQ(PushRows()[0].second, 1);
      EXPECT_EQ(PushRows()[1].second, 4);
      EXPECT_EQ(PushRows()[2].second, 7);
      EXPECT_FALSE(PushRows()[0].newTrack) << "forced only on the file's first record";
      // Row 4 is record i = 4, the second push row, so the two copies must render alike.
      EXPECT_EQ(PushRows()[1].Text(), Rows()[4].Text());
    } else {
      EXPECT_TRUE(PushRows().empty()) << type;
    }
  }
  // A lone push record is also the file's first, so its push row carries the forced section start.
  const std::string first = Log({Rec(2013, 3, 25, 10, 0, 0, 25, 121, 0, TES_FLAG_PUSH)}, "first.TES");
  ASSERT_EQ(Load(first, FMT_GOOGLE_MAPS), CONV_OK);
  ASSERT_EQ(PushRows().size(), 1u);
  EXPECT_TRUE(PushRows()[0].newTrack);
}

TEST_F(LoaderTest, TimesDecodedWithTheZoneInForceAtLoad) {
  // Both times are chosen so that shifting them by a zone crosses a day, month or year.
  const std::string p = Log({Rec(2012, 12, 31, 20, 10, 0, 25, 121), Rec(2013, 3, 1, 1, 0, 0, 25, 121)});
  const struct {
    double zone;
    const char* first;
    const char* second;
  } cases[] = {{0, "20121231201000", "20130301010000"},
               {8, "20130101041000", "20130301090000"},
               {-3.5, "20121231164000", "20130228213000"},
               {5.75, "20130101015500", "20130301064500"}};
  for (const auto& c : cases) {
    // Load reads the zone from the settings, so it must be set before each call.
    g_dZoneHours = c.zone;
    ASSERT_EQ(Load(p, FMT_CSV), CONV_OK);
    EXPECT_EQ(Rows()[0].Stamp(), c.first) << c.zone;
    EXPECT_EQ(Rows()[1].Stamp(), c.second) << c.zone;
  }
}

// Records the logger cannot have written: each is skipped, and a following record takes over a
// section start it carried.
struct BadRecord {
  const char* what;
  TesRecord rec;
};

std::vector<BadRecord> BadRecords() {
  // Each bad record starts from a valid one and changes only its time or only its coordinates.
  auto withTime = [](uint32_t t) {
    TesRecord r = Rec(2013, 3, 25, 10, 0, 0, 25, 121);
    r.time = t;
    return r;
  };
  auto at = [](int32_t lat, int32_t lon) {
    TesRecord r = Rec(2013, 3, 25, 10, 0, 0, 25, 121);
    r.latitude = lat;
    r.longitude = lon;
    return r;
  };
  // 2013 is a common year, so 29 February is invalid. Each coordinate case is one unit past the
  // limit that EdgesOfTheGlobeAreKept accepts.
  return {
      {"time_0", withTime(0)},
      {"month_0", withTime(PackTesTime(13, 0, 10, 10, 0, 0))},
      {"month_15", withTime(PackTesTime(13, 15, 10, 10, 0, 0))},
      {"day_0", withTime(PackTesTime(13, 3, 0, 10, 0, 0))},
      {"hour_31", withTime(PackTesTime(13, 3, 10, 31, 0, 0))},
      {"minute_63", withTime(PackTesTime(13, 3, 10, 10, 63, 0))},
      {"second_60", withTime(PackTesTime(13, 3, 10, 10, 0, 60))},
      {"april_31", withTime(PackTesTime(13, 4, 31, 10, 0, 0))},
      {"feb_29_common_year", withTime(PackTesTime(13, 2, 29, 10, 0, 0))},
      {"all_bits", withTime(0xFFFFFFFFu)},
      {"lat_above_90", at(900000001, 1210000000)},
      {"lat_below_minus_90", at(-900000001, 1210000000)},
      {"lon_above_180", at(250000000, 1800000001)},
      {"lon_below_minus_180", at(250000000, -1800000001)},
      {"lat_int_min", at(INT32_MIN, 0)},
      {"lon_int_max", at(0, INT32_MAX)},
  };
}

TEST_F(LoaderTest, ImplausibleRecordsAreSkippedAndPassOnTheirSectionStart) {
  for (const BadRecord& bad : BadRecords()) {
    TesRecord b = bad.rec;
    // Both flags are set so the test can tell that the section start passes on and the push mark
    // does not.
    b.flags = TES_FLAG_NEW_TRACK | TES_FLAG_PUSH;
    const std::string p = Log({Rec(2013, 3, 25, 10, 0, 0, 25, 121), Rec(2013, 3, 25, 10, 0, 1, 25, 121), b,
                               Rec(2013, 3, 25, 10, 0, 3, 25, 121), Rec(2013, 3, 25, 10, 0, 4, 25, 121)});
    g_nLogPoints = 5;
    ASSERT_EQ(Load(p, FMT_GOOGLE_MAPS), CONV_OK) << bad.what;
    ASSERT_EQ(Rows().size(), 4u) << bad.what;
    // After the skip, row 2 is the record stamped second 3.
    EXPECT_EQ(Rows()[2].second, 3) << bad.what;
    EXPECT_TRUE(Rows()[2].newTrack) << bad.what << ": inherits the skipped section start";
    EXPECT_FALSE(Rows()[3].newTrack) << bad.what;
    EXPECT_EQ(loaded.rows.pushPoints, 0) << bad.what << ": a skipped push point is not counted";
    EXPECT_TRUE(PushRows().empty()) << bad.what;
  }
}

// The file is read in pieces of 16,384 records: a skipped section start on the last record of a
// piece still passes to the first record of the next, and a counted load stops inside a piece.
TEST_F(LoaderTest, RecordsAcrossReadPiecesKeepTheirOrderAndSectionStarts) {
  constexpr int kPiece = 16384;
  std::vector<TesRecord> recs;
  for (int i = 0; i < 2 * kPiece + 5; ++i) recs.push_back(Rec(2013, 3, 25, 10, 0, 0, 25 + i * 1e-6, 121));
  // The implausible record is the last one of the first piece.
  recs[kPiece - 1].time = 0;  // implausible
  recs[kPiece - 1].flags = TES_FLAG_NEW_TRACK;
  const std::string p = Log(recs);
  // 0 reads the whole file. kPiece + 1 stops one record into the second piece. 2 * kPiece + 2
  // stops inside the third piece.
  for (int counted : {0, 2 * kPiece + 5, kPiece + 1, 2 * kPiece + 2}) {
    g_nLogPoints = counted;
    ASSERT_EQ(Load(p, FMT_CSV), CONV_OK) << counted;
    const size_t wanted = counted == 0 ? recs.size() : static_cast<size_t>(counted);
    // One fewer row than records read, because one record was skipped.
    ASSERT_EQ(Rows().size(), wanted - 1) << counted;
    EXPECT_TRUE(Rows()[kPiece - 1].newTrack) << counted;
    // Row kPiece - 1 is record kPiece, the first record of the second piece, which takes over the
    // section start.
    EXPECT_DOUBLE_EQ(Rows()[kPiece - 1].lat, 25 + kPiece * 1e-6) << counted;
    EXPECT_DOUBLE_EQ(Rows().back().lat, 25 + (wanted - 1) * 1e-6) << counted;
  }
}

TEST_F(LoaderTest, SkippedFirstRecordLeavesTheSectionStartToTheNext) {
  TesRecord bad = Rec(2013, 3, 25, 10, 0, 0, 25, 121);
  bad.time = 0;
  const std::string p = Log({bad, Rec(2013, 3, 25, 10, 0, 1, 25, 121), Rec(2013, 3, 25, 10, 0, 2, 25, 121)});
  ASSERT_EQ(Load(p, FMT_CSV), CONV_OK);
  ASSERT_EQ(Rows().size(), 2u);
  // The skipped record had no new-track flag, yet the first kept row still starts a section.
  EXPECT_TRUE(Rows()[0].newTrack);
  EXPECT_FALSE(Rows()[1].newTrack);
}

TEST_F(LoaderTest, EdgesOfTheGlobeAreKept) {
  TesRecord r = Rec(2013, 3, 25, 10, 0, 0, 0, 0);
  std::vector<TesRecord> recs;
  // Coordinates exactly at ±90 and ±180 are on the edge and must be kept.
  for (auto [lat, lon] : {std::pair{900000000, 1800000000}, std::pair{-900000000, -1800000000}}) {
    r.latitude = lat;
    r.longitude = lon;
    recs.push_back(r);
  }
  // A leap day and the two end dates of the range the test expects must all be kept.
  recs.push_back(Rec(2012, 2, 29, 23, 59, 59, 1, 1));
  recs.push_back(Rec(2063, 12, 31, 0, 0, 0, 1, 1));
  recs.push_back(Rec(2000, 1, 1, 0, 0, 0, 1, 1));
  ASSERT_EQ(Load(Log(recs), FMT_CSV), CONV_OK);
  EXPECT_EQ(Rows().size(), recs.size());
}

TEST_F(LoaderTest, NoUsableRecordIsALogDataError) {
  std::vector<TesRecord> recs;
  for (const BadRecord& bad : BadRecords()) recs.push_back(bad.rec);
  g_nLogPoints = static_cast<int>(recs.size());
  EXPECT_EQ(Load(Log(recs), FMT_GOOGLE_MAPS), CONV_ERR_LOG_DATA);
  EXPECT_TRUE(Rows().empty());
  EXPECT_TRUE(PushRows().empty());
  // A file of zero bytes throughout (a wiped card) is the same.
  WriteFile(tmp / "zeros.TES", std::string(160, '\0'));
  g_nLogPoints = 10;
  EXPECT_EQ(Load((tmp / "zeros.TES").string(), FMT_CSV), CONV_ERR_LOG_DATA);
  EXPECT_TRUE(Rows().empty());
}

TEST_F(LoaderTest, EachLoadHoldsOnlyItsOwnRows) {
  const std::string p = Log({Rec(2013, 3, 25, 10, 0, 0, 25, 121, 0, TES_FLAG_PUSH)});
  ASSERT_EQ(Load(p, FMT_GOOGLE_MAPS), CONV_OK);
  // Loading twice must not append: one record gives one row.
  ASSERT_EQ(Load(p, FMT_GOOGLE_MAPS), CONV_OK);
  EXPECT_EQ(Rows().size(), 1u);
  EXPECT_EQ(PushRows().size(), 1u);
  // A failed open must also clear the push count left by the previous load.
  EXPECT_EQ(Load((tmp / "missing").string(), FMT_GOOGLE_MAPS), CONV_ERR_OPEN_SOURCE);
  EXPECT_TRUE(Rows().empty());
  EXPECT_TRUE(PushRows().empty());
  EXPECT_EQ(loaded.rows.pushPoints, 0);
}

TEST_F(LoaderTest, RunningOutOfMemoryFailsCleanly) {
  std::vector<TesRecord> recs;
  for (int i = 0; i < 1000; ++i)
    recs.push_back(Rec(2013, 3, 25, 10, i / 60, i % 60, 25, 121, 0, i % 10 == 0 ? TES_FLAG_PUSH : 0));
  const std::string p = Log(recs);
  // The loader's large allocations in order: the rows, the read buffer, the push rows.
  for (long nth : {1, 2, 3}) {
    g_nLogPoints = 1000;
    // The 1024-byte floor lets small allocations through, so nth picks one of the large
    // allocations named above.
    allocfail::Arm(nth, 1024);
    EXPECT_EQ(Load(p, FMT_GOOGLE_MAPS), CONV_ERR_FAILED) << nth;
    // Disarming before the checks keeps the test's own allocations from failing.
    allocfail::Disarm();
    EXPECT_TRUE(Rows().empty()) << nth;
    EXPECT_TRUE(PushRows().empty()) << nth;
    // A capacity of 0 shows the row storage was released, not only emptied.
    EXPECT_EQ(loaded.rows.rows.capacity(), 0u) << nth << ": freed, not only cleared";
    EXPECT_STREQ(ConvertResultMessage(CONV_ERR_FAILED), "Convert Failed!");
  }
  g_nLogPoints = 1000;
  // Once disarmed, the same file must load in full, showing the failures left no lasting state.
  ASSERT_EQ(Load(p, FMT_GOOGLE_MAPS), CONV_OK);
  EXPECT_EQ(PushRows().size(), 100u);
}

}  // namespace
