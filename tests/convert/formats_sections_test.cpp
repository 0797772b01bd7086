// The five formats end to end from one LOG with three sections and two push points: how many
// files each writes, how the sections show in them, and what a failed section file leaves.
#include <gtest/gtest.h>

#include <filesystem>

#include "common/Settings.h"
#include "convert/Dispatcher.h"
#include "convert/FormatsFixture.h"
#include "convert/LogLoader.h"

namespace {

// One format's case: the name used in test output, the format, the prefix of its files, and the
// file names expected, in the order ListFiles gives them.
struct SectionCase {
  const char* what;
  TargetFormat type;
  const char* prefix;
  std::vector<std::string> files;
};

// Lets gtest print a case by its name instead of its bytes.
void PrintTo(const SectionCase& c, std::ostream* os) {
  *os << c.what;
}

// Every test starts with the three-section log in.TES and a user zone of +8.
class FormatSections : public krvtest::CoreTest, public ::testing::WithParamInterface<SectionCase> {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    g_bZoneChosen = true;
    g_strZoneText = "+8";
    krvtest::WriteLog(tmp / "in.TES", krvtest::ThreeSectionLog());
  }
  std::string logPath() const { return (tmp / "in.TES").string(); }
};

// Counts occurrences that do not overlap, because each search starts after the end of the last
// match; "aa" occurs twice in "aaaa".
int Count(const std::string& text, const std::string& what) {
  int n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++n;
  return n;
}

TEST_P(FormatSections, ThreeSectionsWithTwoPushPoints) {
  const SectionCase& c = GetParam();
  ASSERT_EQ(krvtest::ConvertNow(c.type, logPath(), 0), CONV_OK);
  EXPECT_EQ(g_dZoneHours, 8.0);
  ASSERT_EQ(krvtest::ListFiles(tmp.path(), c.prefix), c.files);
  // GPX holds all three sections in one file: one track and one segment each, nine track points in
  // all, and a waypoint for each of the two push points.
  if (c.type == FMT_GPX) {
    const std::string text = krvtest::ReadFile(tmp / c.files[0]);
    EXPECT_EQ(Count(text, "<wpt "), 2);
    EXPECT_EQ(Count(text, "<trk>"), 3);
    EXPECT_EQ(Count(text, "<trkseg>"), 3);
    EXPECT_EQ(Count(text, "<trkpt "), 9);
  } else if (c.type == FMT_PAPAGO) {
    const auto lines = krvtest::SplitLines(krvtest::ReadFile(tmp / c.files[0]));
    ASSERT_EQ(lines.size(), 10u);
    int starts = 0;
    // The first line is skipped; a line that ends in '1' starts a section, so three such lines
    // mean three sections.
    for (size_t i = 1; i < lines.size(); ++i) starts += lines[i].back() == '1';
    EXPECT_EQ(starts, 3);
  } else {
    // OziExplorer files have six header lines and the other formats none, so each file's line
    // count is the header plus its section's size.
    const size_t head = c.type == FMT_OZI_PLT ? 6 : 0;
    for (size_t f = 0; f < 3; ++f) {
      const auto lines = krvtest::SplitLines(krvtest::ReadFile(tmp / c.files[f]));
      EXPECT_EQ(lines.size(), head + krvtest::kThreeSectionSizes[f]) << c.files[f];
      if (c.type == FMT_OZI_PLT) {
        // The track line is numbered by section, starting at 1.
        EXPECT_EQ(lines[4], Format("0,5,16711680,Track %zu,0,0,2,8421376", f + 1));
        EXPECT_EQ(Count(krvtest::ReadFile(tmp / c.files[f]), ",1,"), 1) << "one break flag per file";
      }
    }
  }
}

// GPX and OZI names are stamped in UTC (11:59:58); the other formats use +8, which gives 19:59:58.
const SectionCase kSingleFile[] = {
    {"Gpx", FMT_GPX, "sGPX_", {"sGPX_20130325115958.gpx"}},
    {"Papago", FMT_PAPAGO, "PPG_", {"PPG_20130325195958.txt"}},
};
const SectionCase kPerSection[] = {
    {"OziPlt", FMT_OZI_PLT, "OZI_", {"OZI_20130325115958.plt", "OZI_20130325173000.plt", "OZI_20130326000509.plt"}},
    {"Utm", FMT_UTM, "UTM_", {"UTM_20130325195958.txt", "UTM_20130326013000.txt", "UTM_20130326080509.txt"}},
    {"Twd67",
     FMT_TWD67,
     "TWD67TM2_",
     {"TWD67TM2_20130325195958.txt", "TWD67TM2_20130326013000.txt", "TWD67TM2_20130326080509.txt"}},
};
std::string CaseName(const ::testing::TestParamInfo<SectionCase>& info) {
  return info.param.what;
}

INSTANTIATE_TEST_SUITE_P(SingleFile, FormatSections, ::testing::ValuesIn(kSingleFile), CaseName);
INSTANTIATE_TEST_SUITE_P(PerSection, FormatSections, ::testing::ValuesIn(kPerSection), CaseName);

// The second section's file cannot be opened (a folder has its name): the writer stops with the
// open-target error, the first section's file stays complete, and the rows are released.
class SectionFileFailure : public FormatSections {};

// A folder with the second file's name makes that file impossible to open.
TEST_P(SectionFileFailure, KeepsEarlierFilesAndReleasesRows) {
  const SectionCase& c = GetParam();
  std::filesystem::create_directory(tmp / c.files[1]);
  EXPECT_EQ(krvtest::ConvertNow(c.type, logPath(), 0), CONV_ERR_OPEN_TARGET);
  EXPECT_EQ(g_dZoneHours, 8.0);
  const auto lines = krvtest::SplitLines(krvtest::ReadFile(tmp / c.files[0]));
  EXPECT_EQ(lines.size(), (c.type == FMT_OZI_PLT ? 6u : 0u) + krvtest::kThreeSectionSizes[0]);
  EXPECT_FALSE(std::filesystem::exists(tmp / c.files[2]));
  // The writer that stopped there freed the rows it was handed.
  ConvertRequest request = ConvertRequestFromSettings(c.type, logPath(), 0);
  const WriterEntry* writer = FindWriter(c.type);
  // A writer whose rows are not in Local time gets zone 0 on the request before the rows are
  // loaded.
  if (writer->time != RowTime::Local) request.SetZone(0);
  LoadedTrack loaded = LoadTrack(request, writer->pushRows);
  ASSERT_EQ(loaded.result, CONV_OK);
  EXPECT_EQ(writer->write(request, loaded.rows), CONV_ERR_OPEN_TARGET);
  // Even on the failure path, the writer has given back the storage of the rows.
  EXPECT_EQ(loaded.rows.rows.capacity(), 0u);
}

INSTANTIATE_TEST_SUITE_P(PerSection, SectionFileFailure, ::testing::ValuesIn(kPerSection), CaseName);

}  // namespace
