// What the user keeps is flushed to the disk once a file, before it takes its name: outputs,
// every file of a map page package, archives, device files. The section files a scan makes again from the
// LOG at every run, and other work files, are not flushed at all.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "common/Settings.h"
#include "convert/ConvertTypes.h"
#include "convert/FormatsFixture.h"
#include "mapwriter/TrackPageFiles.h"
#include "platform/AtomicFile.h"
#include "platform/OutputFile.h"
#include "platform/WriteSteps.h"
#include "sections/TrackSection.h"
#include "shapefile/ShapefileLayout.h"
#include "support/TestSupport.h"

namespace {

namespace fs = std::filesystem;
using Counts = std::map<std::string, int>;

struct Flushed {
  Counts files;  // by the name of the file each one became (a staged file's writer flushes a
                 // temporary file that the set's commit renames again)
  int folders = 0;
};

Flushed FlushesOf(const std::function<void()>& work) {
  std::vector<std::string> synced;
  std::map<std::string, std::string> renamed;
  int folders = 0;
  SetWriteStepHookForTest([&](const WriteStepNote& note) {
    if (note.step == WriteStep::Synced) synced.push_back(note.temp);
    if (note.step == WriteStep::Renaming) renamed[note.temp] = note.target;
    if (note.step == WriteStep::FolderSynced) ++folders;
  });
  work();
  SetWriteStepHookForTest(nullptr);
  Flushed flushed;
  for (std::string path : synced) {
    for (auto it = renamed.find(path); it != renamed.end(); it = renamed.find(path)) path = it->second;
    ++flushed.files[fs::path(path).filename().string()];
  }
  flushed.folders = folders;
  return flushed;
}

Counts OnceEach(const fs::path& folder) {
  Counts counts;
  for (const std::string& name : krvtest::ListFiles(folder)) counts[name] = 1;
  return counts;
}

class Flushes : public krvtest::CoreTest {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    g_bZoneChosen = true;
    g_strZoneText = "+8";
    fs::create_directories(Out());
    krvtest::WriteLog(Log(), krvtest::ThreeSectionLog());
  }
  fs::path Out() const { return tmp / "out"; }
  fs::path Log() const { return tmp / "log.TES"; }
  ConvertResult Convert(int type) {
    g_strOutputDir = Out().string() + "/";
    g_nLogPoints = static_cast<int>(fs::file_size(Log()) / kTesRecordSize);
    return krvtest::ConvertNow(type, Log().string(), 0);
  }
};

TEST_F(Flushes, WhatIsKeptOnceEachAndWorkFilesNever) {
  // A map page to copy, made before the flushes are counted.
  const fs::path made = tmp / "made";
  fs::create_directories(made);
  g_strOutputDir = made.string() + "/";
  g_nLogPoints = static_cast<int>(fs::file_size(Log()) / kTesRecordSize);
  ASSERT_EQ(krvtest::ConvertNow(FMT_GOOGLE_MAPS, Log().string(), 0), CONV_OK);
  std::string page;
  for (const std::string& name : krvtest::ListFiles(made))
    if (name.size() > 5 && name.compare(name.size() - 5, 5, ".html") == 0) page = name;
  ASSERT_FALSE(page.empty());
  const struct {
    const char* what;
    std::function<void()> work;
    bool kept;    // each file of the folder once; else none
    int folders;  // flushes of the folder after its renames
  } cases[] = {
      {"a section split of a scan",
       [&] {
         OutputNameClaims names;
         EXPECT_EQ(SplitTesFile(Log(), Out(), {}, names).result, SPLIT_OK);
       },
       false, 0},
      {"a track output", [&] { EXPECT_EQ(Convert(FMT_GPX), CONV_OK); }, true, 0},
      {"a map page package", [&] { EXPECT_EQ(Convert(FMT_GOOGLE_MAPS), CONV_OK); }, true, 1},
      {"a KMZ a section", [&] { EXPECT_EQ(Convert(FMT_GOOGLE_EARTH), CONV_OK); }, true, 3},
      {"outputs of one file a section", [&] { EXPECT_EQ(Convert(FMT_CSV), CONV_OK); }, true, 0},
      {"a device file",
       [&] {
         const std::string bytes(64, 'p');
         EXPECT_EQ(WriteFileAtomically((Out() / "SYS.BIN").string(), bytes.data(), bytes.size()),
                   AtomicWriteResult::Ok);
       },
       true, 1},
      {"a map page copied with its data files",
       [&] {
         fs::remove_all(Out());
         ASSERT_TRUE(CopyTrackPage(true, made.string() + "/", page, (tmp / "chosen.html").string()));
         fs::rename(tmp / page.substr(0, page.size() - 5), Out());
       },
       true, 1},
      {"a zipped shapefile (its parts are scratch)",
       [&] {
         ShapefileParts parts;
         ASSERT_TRUE(parts.Open("Point"));
         parts.shp.Write("shp");
         parts.shx.Write("shx");
         parts.dbf.Write("dbf");
         EXPECT_TRUE(parts.Finish((Out() / "Point.zip").string(), "UTF-8"));
       },
       true, 1},
      {"a work file",
       [&] {
         OutputFile file;
         ASSERT_TRUE(file.Open((Out() / "GPX2MFT.MFT").string(), OutputFile::Binary, Durability::NotFlushed));
         file.Write("track");
         EXPECT_TRUE(file.Close());
       },
       false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(Out());
    fs::create_directories(Out());
    const Flushed flushed = FlushesOf(c.work);
    ASSERT_FALSE(krvtest::ListFiles(Out()).empty());
    EXPECT_EQ(flushed.files, c.kept ? OnceEach(Out()) : Counts{});
    EXPECT_EQ(flushed.folders, c.folders);
  }
}

}  // namespace
