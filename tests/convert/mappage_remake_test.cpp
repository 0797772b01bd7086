// A map page package re-made under the same stamp holds only its own files: the data files, push
// file and twins of an earlier package that the new one no longer has go to the desktop's trash
// (else they are removed) once the new files have their names, and nothing else in the folder is
// touched. A re-make that fails or is killed before it takes its names retires nothing.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "common/Settings.h"
#include "convert/ConvertTypes.h"
#include "convert/Dispatcher.h"
#include "convert/FormatsFixture.h"
#include "platform/AtomicFile.h"
#include "support/TestSupport.h"

namespace {
namespace fs = std::filesystem;
using krvtest::ListFiles;
using krvtest::ReadFile;
using krvtest::Rec;
using krvtest::WriteFile;
using Names = std::vector<std::string>;
using Snapshot = krvtest::FolderContents;

constexpr uint16_t kNew = TES_FLAG_NEW_TRACK, kPush = TES_FLAG_PUSH;
const std::string S = "20130325102030";  // stamp of the first row, local time (+8)

// `tracks` tracks of `rows` rows each, a second apart, from the same first point; with `push`, the
// second row of each track is a push point.
std::vector<TesRecord> Tracks(int tracks, int rows, bool push) {
  std::vector<TesRecord> records;
  for (int t = 0; t < tracks; ++t)
    for (int i = 0; i < rows; ++i) {
      const int n = t * rows + i, s = 2 * 3600 + 20 * 60 + 30 + n;
      uint16_t flags = i == 0 ? kNew : 0;
      if (push && i == 1) flags |= kPush;
      records.push_back(Rec(2013, 3, 25, s / 3600, s / 60 % 60, s % 60, 25.0 + n * 1e-4, 121.5, 10, flags));
    }
  return records;
}

struct Kind {
  const char* what;
  int type;
  std::string page, data, push;  // the page's name, the data files' and the push file's prefix
};
const Kind kKinds[] = {{"GoogleMaps", FMT_GOOGLE_MAPS, "GM_" + S, "GTK_" + S + "_", "GPH_" + S},
                       {"VirtualEarth", FMT_VIRTUAL_EARTH, "VE_" + S, "VTK_" + S + "_", "VPH_" + S}};

void PrintTo(const Kind& k, std::ostream* os) {
  *os << k.what;
}

// The files of a package of `tracks` tracks, with or without its push file.
Names PackageFiles(const Kind& k, int tracks, bool push) {
  Names names = {k.page + (k.type == FMT_GOOGLE_MAPS ? ".html" : ".htm"), k.page + ".zip"};
  for (int t = 0; t < tracks; ++t) {
    names.push_back(k.data + std::to_string(t) + ".xml");
    names.push_back(k.data + std::to_string(t) + ".xml.js");
  }
  if (push) {
    names.push_back(k.push + ".xml");
    names.push_back(k.push + ".xml.js");
  }
  std::sort(names.begin(), names.end());
  return names;
}

class MapPageRemake : public krvtest::CoreTest, public ::testing::WithParamInterface<Kind> {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    g_bZoneChosen = true;
    g_strZoneText = "+8";
    for (const char* folder : {"out", "ref", "log"}) fs::create_directories(tmp / folder);
    m_dataHome.emplace("XDG_DATA_HOME", (tmp / "data").string());
  }
  void TearDown() override {
    m_dataHome.reset();
    CoreTest::TearDown();
  }
  fs::path Out() const { return tmp / "out"; }
  fs::path TrashFiles() const { return tmp / "data" / "Trash" / "files"; }
  // The LOG of the records, written once per name.
  std::string Log(const std::vector<TesRecord>& records, const std::string& name) {
    const fs::path log = tmp / "log" / name;
    if (!fs::exists(log)) krvtest::WriteLog(log, records);
    return log.string();
  }
  ConvertResult Convert(int type, const std::string& log, const fs::path& folder) {
    g_strOutputDir = folder.string() + "/";
    g_nLogPoints = static_cast<int>(fs::file_size(log) / kTesRecordSize);
    return krvtest::ConvertNow(type, log, 0);
  }
  std::string Earlier() { return Log(Tracks(4, 3, true), "earlier.TES"); }
  std::string Fewer() { return Log(Tracks(2, 3, false), "fewer.TES"); }
  std::optional<krvtest::ScopedEnv> m_dataHome;  // the trash of the test's own
};

// Files beside the package that are not its own, though their names are close: another stamp,
// other numbers and endings, a user's files, a photo backup, links.
void AddOthers(const fs::path& out) {
  const std::string other = "20130325102031";
  std::vector<std::string> names = {"BACK_IMG_0001.JPG", "notes.txt"};
  for (const std::string data : {"GTK_", "VTK_", "gtk_"})
    for (const std::string& tail :
         {S + "_03.xml", S + "_3.xml.bak", S + "_notes.xml", S + "_-3.xml", S + "_+3.xml", S + "_3.XML", S + "_3x.xml",
          S + "_3.js", S + "_.xml", S + "_3.xml.js.1", S + "3.xml", other + "_3.xml", other + "_3.xml.js"})
      names.push_back(data + tail);
  for (const std::string push : {"GPH_", "VPH_"})
    for (const std::string& tail : {S + "_2.xml", S + ".xml.bak", S + ".XML", S + ".js", other + ".xml"})
      names.push_back(push + tail);
  for (const std::string& name : names) WriteFile(out / name, "the user's " + name);
  fs::create_symlink(out / "notes.txt", out / ("GTK_" + S + "_7.xml"));
  fs::create_symlink(out / "notes.txt", out / ("VTK_" + S + "_7.xml"));
}

// An archive's entries carry the time they were made, in two-second steps, so two makes of one
// package may differ there: archives are compared by the names and bytes of their entries.
Snapshot WithArchivesUnpacked(Snapshot files, const fs::path& dir) {
  for (auto& [name, bytes] : files) {
    if (name.size() < 4 || name.compare(name.size() - 4, 4, ".zip") != 0) continue;
    const std::string archive = (dir / name).string();
    const krvtest::ToolResult list = krvtest::RunTool({"unzip", "-Z1", archive});
    EXPECT_EQ(list.exitCode, 0) << name << ": " << list.err;
    std::string held;
    size_t start = 0;
    for (size_t end; (end = list.out.find('\n', start)) != std::string::npos; start = end + 1) {
      const std::string entry = list.out.substr(start, end - start);
      held += entry + "\n" + krvtest::RunTool({"unzip", "-p", archive, entry}).out + "\n";
    }
    bytes = held;
  }
  return files;
}

TEST_P(MapPageRemake, FewerTracksAndNoPushPointsLeaveOnlyTheNewPackage) {
  const Kind& k = GetParam();
  // What the new package is, made where nothing was before.
  ASSERT_EQ(Convert(k.type, Fewer(), tmp / "ref"), CONV_OK);
  const Snapshot reference = krvtest::ReadFolder(tmp / "ref");
  const Snapshot referenceHeld = WithArchivesUnpacked(reference, tmp / "ref");
  ASSERT_EQ(ListFiles(tmp / "ref"), PackageFiles(k, 2, false));

  // The earlier package, the other kind's package of the same track, and files that are not ours.
  ASSERT_EQ(Convert(k.type, Earlier(), Out()), CONV_OK);
  ASSERT_EQ(ListFiles(Out()), PackageFiles(k, 4, true));
  const Snapshot earlier = krvtest::ReadFolder(Out());
  const Kind& otherKind = k.type == FMT_GOOGLE_MAPS ? kKinds[1] : kKinds[0];
  ASSERT_EQ(Convert(otherKind.type, Earlier(), Out()), CONV_OK);
  AddOthers(Out());
  Snapshot expected = WithArchivesUnpacked(krvtest::ReadFolder(Out()), Out());
  for (const auto& [name, bytes] : earlier) expected.erase(name);
  for (const auto& [name, bytes] : referenceHeld) expected[name] = bytes;

  ASSERT_EQ(Convert(k.type, Fewer(), Out()), CONV_OK);
  // Exactly the new package, byte for byte (its archive by entries), and every other file as it was.
  EXPECT_EQ(WithArchivesUnpacked(krvtest::ReadFolder(Out()), Out()), expected);
  for (const std::string& link : {"GTK_" + S + "_7.xml", "VTK_" + S + "_7.xml"})
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(Out() / link))) << link;

  // The superseded files are in the trash with the bytes they had, and can be put back.
  Snapshot superseded;
  for (const auto& [name, bytes] : earlier)
    if (!reference.count(name)) superseded[name] = bytes;
  ASSERT_EQ(superseded.size(), 6u);
  EXPECT_EQ(krvtest::ReadFolder(TrashFiles()), superseded);
  for (const auto& [name, bytes] : superseded) {
    const std::string info = ReadFile(tmp / "data" / "Trash" / "info" / (name + ".trashinfo"));
    EXPECT_NE(info.find("\nPath=" + (Out() / name).string() + "\n"), std::string::npos) << info;
  }
}

// Where there is no trash to take them, the superseded files are removed all the same.
TEST_P(MapPageRemake, WithoutATrashTheSupersededFilesAreRemoved) {
  const Kind& k = GetParam();
  ASSERT_EQ(Convert(k.type, Earlier(), Out()), CONV_OK);
  WriteFile(tmp / "data", "a file where the data folder should be");
  ASSERT_EQ(Convert(k.type, Fewer(), Out()), CONV_OK);
  EXPECT_EQ(ListFiles(Out()), PackageFiles(k, 2, false));
}

// Without a trash a superseded file that its user made read-only is not removed: it stays as it
// was, and the conversion says so with outputs that are whole.
TEST_P(MapPageRemake, WithoutATrashAReadOnlySupersededFileStaysAndIsToldOf) {
  const Kind& k = GetParam();
  const std::string earlier = Earlier(), fewer = Fewer();
  for (const fs::path& dir : {tmp.path(), tmp / "log", Out()}) ASSERT_EQ(chmod(dir.c_str(), 0777), 0);
  const auto convertAsUser = [&](const std::string& log) {
    g_strOutputDir = Out().string() + "/";
    g_nLogPoints = static_cast<int>(fs::file_size(log) / kTesRecordSize);
    return krvtest::RunAsOtherUser([&] { return static_cast<int>(krvtest::ConvertNow(k.type, log, 0)); });
  };
  ASSERT_EQ(convertAsUser(earlier), CONV_OK);
  const std::string locked = k.data + "3.xml";
  const std::string lockedBytes = ReadFile(Out() / locked);
  ASSERT_EQ(chmod((Out() / locked).c_str(), 0444), 0);
  WriteFile(tmp / "data", "a file where the data folder should be");

  EXPECT_EQ(convertAsUser(fewer), CONV_EARLIER_OUTPUTS_KEPT);
  EXPECT_NE(std::string(ConvertResultMessage(CONV_EARLIER_OUTPUTS_KEPT)).find("left in the output folder"),
            std::string::npos);
  Names expected = PackageFiles(k, 2, false);
  expected.push_back(locked);
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(ListFiles(Out()), expected);
  EXPECT_EQ(ReadFile(Out() / locked), lockedBytes);
}

// A re-make that fails before its files take their names keeps the earlier package whole, its
// higher-numbered tracks and push file included, and puts nothing in the trash.
TEST_P(MapPageRemake, AFailedRemakeRetiresNothing) {
  const Kind& k = GetParam();
  ASSERT_EQ(Convert(k.type, Earlier(), Out()), CONV_OK);
  const Snapshot before = krvtest::ReadFolder(Out());
  // At 256 bytes the first data file fails, at 4096 the page (the data files are whole by then).
  for (rlim_t limit : {256, 4096}) {
    SCOPED_TRACE(limit);
    const std::string log = Fewer();
    ConvertResult result;
    {
      krvtest::FileSizeLimit full(limit);
      result = Convert(k.type, log, Out());
    }
    EXPECT_EQ(result, CONV_ERR_OPEN_TARGET);
    EXPECT_EQ(krvtest::ReadFolder(Out()), before);
    EXPECT_FALSE(fs::exists(TrashFiles()));
  }
}

struct KillCase {
  Kind kind;
  const char* during;  // a temporary file whose name matches this
};

void PrintTo(const KillCase& c, std::ostream* os) {
  *os << c.kind.what << " during " << c.during;
}

class MapPageRemakeKilled : public MapPageRemake {};

// The re-make runs in a child that is killed while the new package is being written: the
// earlier package stays whole, and the next start-up's sweep of temporary names leaves exactly it.
TEST_F(MapPageRemakeKilled, TheEarlierPackageStaysWhole) {
  const KillCase cases[] = {
      {kKinds[0], R"(GTK_\d+_1\.xml\.)"},
      {kKinds[0], R"(GM_\d+\.zip\.)"},
      {kKinds[1], R"(VTK_\d+_1\.xml\.)"},
      {kKinds[1], R"(VE_\d+\.zip\.)"},
  };
  for (const KillCase& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c));
    for (const std::string& name : ListFiles(Out())) fs::remove(Out() / name);
    ASSERT_EQ(Convert(c.kind.type, Earlier(), Out()), CONV_OK);
    const Snapshot before = krvtest::ReadFolder(Out());
    // Two full tracks: long enough to be caught on the way.
    const std::string large = Log(Tracks(2, 10000, false), "large.TES");
    const bool killed = krvtest::KillWhileStaged(Out(), c.during, 0, [&] { Convert(c.kind.type, large, Out()); });
    EXPECT_TRUE(killed) << "the re-make ended before it could be killed";
    EXPECT_GE(RemoveStaleTempFiles(Out().string()), 1);
    EXPECT_EQ(krvtest::ReadFolder(Out()), before);
    EXPECT_EQ(ListFiles(Out()), PackageFiles(c.kind, 4, true));
    EXPECT_FALSE(fs::exists(TrashFiles()));
  }
}

// Killed between two renames of its commit, a package leaves no new page that names a missing or
// older data file: the data files, push file and twins take their names first, the page and the
// archive last. A kill falls before each rename of the package in turn, first make and re-make.
TEST_F(MapPageRemakeKilled, BetweenTwoRenamesNoPageNamesAMissingOrOlderFile) {
  for (const Kind& k : kKinds) {
    const std::string remade = Log(Tracks(2, 3, true), "remade.TES");
    const fs::path ref = tmp / "ref" / k.what;
    fs::create_directories(ref);
    ASSERT_EQ(Convert(k.type, remade, ref), CONV_OK);
    const Snapshot reference = krvtest::ReadFolder(ref);
    const Names files = PackageFiles(k, 2, true);
    ASSERT_EQ(ListFiles(ref), files);
    // The page names every other file but the archive.
    const std::string page = k.page + (k.type == FMT_GOOGLE_MAPS ? ".html" : ".htm");
    krvtest::NamedFiles names{{page, {}}};
    for (const std::string& name : files)
      if (name != page && name != k.page + ".zip") names[page].push_back(name);
    for (const bool remake : {false, true}) {
      int renames = 0;
      for (bool killed = true; killed; ++renames) {
        SCOPED_TRACE(std::string(k.what) + (remake ? " re-made" : " first made") + ", killed before rename " +
                     std::to_string(renames + 1));
        for (const std::string& name : ListFiles(Out())) fs::remove(Out() / name);
        if (remake) {
          ASSERT_EQ(Convert(k.type, Earlier(), Out()), CONV_OK);
        }
        const Snapshot before = krvtest::ReadFolder(Out());
        killed = krvtest::KillBeforeRename(Out(), renames + 1, [&] { Convert(k.type, remade, Out()); });
        EXPECT_EQ(krvtest::NamesMissingOrOlder(krvtest::ReadFolder(Out()), before, reference, names), "");
      }
      EXPECT_EQ(renames - 1, static_cast<int>(files.size())) << "a kill before each rename of the package";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Kinds, MapPageRemake, ::testing::ValuesIn(kKinds),
                         [](const auto& info) { return std::string(info.param.what); });

}  // namespace
