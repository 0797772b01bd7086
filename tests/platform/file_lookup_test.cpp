// Device names: exact case first, then ignoring case.
#include "platform/FileLookup.h"
#include "support/TestSupport.h"

namespace {

namespace fs = std::filesystem;

TEST(FileLookup, ExactCaseWinsThenAnyCase) {
  krvtest::TempDir dir;
  fs::create_directories(dir / "KRV505" / "sys");
  fs::create_directories(dir / "krv505");
  krvtest::WriteFile(dir / "KRV505" / "sys" / "Sys.Bin", "x");
  const struct {
    const char* name;
    const char* found;
  } cases[] = {
      {"KRV505", "KRV505"}, {"krv505", "krv505"},
      {"Krv505", "KRV505"},  // name order picks the upper case
      {"MISSING", ""},      {"", ""},
      {"..", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(FindNameInDir(dir.str(), c.name), c.found) << c.name;
  EXPECT_EQ(ResolveDevicePath(dir.str(), {"KRV505", "SYS", "SYS.BIN"}), (dir / "KRV505" / "sys" / "Sys.Bin").string());
  // From the first missing part on, names stay as spelled.
  EXPECT_EQ(ResolveDevicePath(dir.str(), {"krv505", "SYS", "SYS.BIN"}), (dir / "krv505" / "SYS" / "SYS.BIN").string());
  EXPECT_EQ(FindNameInDir((dir / "nowhere").string(), "x"), "");
}

}  // namespace
