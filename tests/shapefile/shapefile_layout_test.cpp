// The shared layout pieces: byte swapping, file lengths that must fit their 32-bit fields, and
// the dBASE table's header and fixed-width, zero-padded values.
#include <gtest/gtest.h>

#include <ctime>
#include <string>

#include "ShapefileFixture.h"
#include "shapefile/ShapefileLayout.h"

namespace {
using namespace shptest;

TEST(ShapefileLayout, SwapBytes32ReversesTheBytes) {
  EXPECT_EQ(SwapBytes32(0x12345678u), 0x78563412u);
  EXPECT_EQ(SwapBytes32(9994u), 0x0A270000u);
  std::string pair;
  AppendBigEndianPair(pair, 50, 10);
  EXPECT_EQ(pair, std::string("\0\0\0\x32\0\0\0\x0A", 8));
}

TEST(ShapefileLayout, LengthsInWordsAndTheirLimits) {
  EXPECT_EQ(PointShpWords(1), 64);
  EXPECT_EQ(PointShxWords(1), 54);
  EXPECT_EQ(PointShpWords(3), 92);
  EXPECT_EQ(PolyLineShpWords(2), 94);
  EXPECT_EQ(PolyLineContentWords(2), 40);
  // A count whose file would not fit the 32-bit length field is refused, not wrapped.
  EXPECT_EQ(PointShpWords(153391686), -1);
  EXPECT_EQ(PointShpWords(153391685), 2147483640);
  EXPECT_EQ(PolyLineShpWords(1ull << 40), -1);
}

TEST(ShapefileLayout, DbfHeaderCountsFieldsAndCarriesTodaysDate) {
  DbfTable table({{"Name", 'C', 5, 0}, {"Value", 'N', 8, 2}});
  EXPECT_EQ(table.HeaderSize(), 97u);
  EXPECT_EQ(table.RecordSize(), 14u);
  std::string h;
  const time_t before = std::time(nullptr);
  table.AppendHeader(h, 7);
  const time_t after = std::time(nullptr);
  ASSERT_EQ(h.size(), 97u);
  EXPECT_EQ(h[0], 3);
  bool dateMatches = false;
  for (time_t t : {before, after}) {
    struct tm lt = {};
    localtime_r(&t, &lt);
    dateMatches |= h[1] == static_cast<char>(lt.tm_year) && h[2] == lt.tm_mon + 1 && h[3] == lt.tm_mday;
  }
  EXPECT_TRUE(dateMatches);
  EXPECT_EQ(Le32(h, 4), 7u);
  EXPECT_EQ(Le16(h, 8), 97);
  EXPECT_EQ(Le16(h, 10), 14);
  EXPECT_EQ(h.substr(12, 20), std::string(20, '\0'));
  EXPECT_EQ(h.substr(32, 11), std::string("Name\0\0\0\0\0\0\0", 11));
  EXPECT_EQ(h[64 + 11], 'N');
  EXPECT_EQ(h[64 + 16], 8);
  EXPECT_EQ(h[64 + 17], 2);
  EXPECT_EQ(h.back(), '\x0D');
}

TEST(ShapefileLayout, DbfValuesAreLeftAlignedAndZeroPadded) {
  DbfTable table({{"A", 'C', 5, 0}, {"B", 'N', 4, 0}});
  struct Case {
    const char* a;
    const char* b;
    std::string record;
  } cases[] = {
      {"abc", "12",
       std::string(" abc\0\0"
                   "12\0\0",
                   10)},
      {"abcde", "1234", " abcde1234"},                   // exactly full: no zero byte
      {"", "", std::string(" \0\0\0\0\0\0\0\0\0", 10)},  // empty: all zero
      {"abcdefg", "123456", " abcde1234"},               // too long: cut, never into the next field
  };
  for (const Case& c : cases) {
    table.ClearRecord();
    table.Set(0, c.a);
    table.Set(1, c.b);
    EXPECT_EQ(table.Record(), c.record) << c.a;
  }
  // A record reused for the next row keeps nothing of the last one.
  table.Set(0, "x");
  EXPECT_EQ(table.Record().substr(1, 5), std::string("x\0\0\0\0", 5));
}

TEST(ShapefileLayout, BoxOfOnePointIsOneArcSecondEachSide) {
  ShapeBox box;
  box.Add(10.0, 20.0);
  EXPECT_DOUBLE_EQ(box.minLat, 10.0 - 0.0002778);
  EXPECT_NEAR(box.maxLat - box.minLat, 0.0005556, 1e-12);
  EXPECT_NEAR(box.maxLon - box.minLon, 0.0005556, 1e-12);
  box.Add(9.0, 21.0);
  EXPECT_DOUBLE_EQ(box.minLat, 9.0 - 0.0002778);
  EXPECT_DOUBLE_EQ(box.maxLon, 21.0 + 0.0002778);
  EXPECT_DOUBLE_EQ(box.maxLat, 10.0 + 0.0002778);
}

}  // namespace
