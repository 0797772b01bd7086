// The program's command line: -h and --help print the usage on standard output and end with 0;
// an option it does not take is refused with the usage and exit code 2. Either way the program
// starts nothing: no folder of the argument's name, no settings, no device folders.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "support/ui/UiTestSupport.h"

using namespace krvui;

namespace {

// Every path under root, relative to it, sorted.
std::vector<std::string> Tree(const fs::path& root) {
  std::vector<std::string> paths;
  for (const auto& e : fs::recursive_directory_iterator(root)) paths.push_back(fs::relative(e.path(), root).string());
  std::sort(paths.begin(), paths.end());
  return paths;
}

TEST(CommandLine, HelpAndUnknownOptionsAreAnsweredAndStartNothing) {
  const struct {
    std::vector<std::string> args;
    int exitCode;
  } cases[] = {
      {{"--help"}, 0}, {{"-h"}, 0}, {{"stick", "--help"}, 0}, {{"--frobnicate"}, 2}, {{"-x"}, 2}, {{"stick", "-x"}, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args.back() + " of " + std::to_string(c.args.size()));
    krvtest::TempDir tmp;
    const fs::path cwd = tmp / "cwd";
    fs::create_directories(cwd);
    // A clean environment of the test's own folders, the program started in cwd.
    std::vector<std::string> argv = {"timeout", "60", "env", "-i", "-C", cwd.string()};
    for (const auto& [name, value] : ProgramEnvironment(tmp / "user", "")) argv.push_back(name + "=" + value);
    argv.push_back(ToolBinary());
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    const fs::path user = tmp / "user";  // the home and runtime folders
    const std::vector<std::string> before = Tree(user);

    const krvtest::ToolResult r = krvtest::RunTool(argv);
    EXPECT_EQ(r.exitCode, c.exitCode) << r.err;
    const std::string usage = "usage: krv_tool [OPTION] [DEVICE-FOLDER]\n";
    if (c.exitCode == 0) {
      EXPECT_TRUE(r.out.starts_with(usage)) << r.out;
    } else {
      EXPECT_EQ(r.out, "");
      EXPECT_TRUE(r.err.starts_with("unknown option " + c.args.back() + "\n" + usage)) << r.err;
    }
    EXPECT_TRUE(fs::is_empty(cwd)) << "made " << fs::directory_iterator(cwd)->path();
    EXPECT_EQ(Tree(user), before) << "wrote into the user's folders";
  }
}

}  // namespace
