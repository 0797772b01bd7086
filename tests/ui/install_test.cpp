// `cmake --install` into a temporary prefix (with a blank in its name, off PATH): the program, its
// map icons and a desktop entry that desktop-file-validate accepts; the installed program, started
// by the entry's Exec line from a menu's point of view (the home folder, a PATH without the
// prefix), finds its icons under the prefix. The installed program is krv_tool alone, without the
// test hooks of krv_tool_test (app/TestHooks.h): none of their code, and a test script is ignored.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QUrl>
#include <chrono>
#include <map>
#include <regex>

#include "support/ui/UiTestSupport.h"

using namespace krvui;
using namespace std::chrono_literals;

namespace {

std::string DesktopKey(const std::string& entry, const std::string& key) {
  std::smatch m;
  if (std::regex_search(entry, m, std::regex("(^|\n)" + key + "=([^\n]*)"))) return m[2];
  return {};
}

// An Exec value as a desktop reads it: the string escapes first, then the quoting of arguments.
std::vector<std::string> ExecArguments(const std::string& value) {
  std::string text;
  for (size_t i = 0; i < value.size(); ++i) {
    if (value[i] != '\\' || i + 1 == value.size()) {
      text += value[i];
      continue;
    }
    const char c = value[++i];
    text += c == 's' ? ' ' : c == 't' ? '\t' : c == 'n' ? '\n' : c == 'r' ? '\r' : c;
  }
  std::vector<std::string> args;
  std::string arg;
  bool quoted = false, any = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (quoted && c == '\\' && i + 1 < text.size()) {
      arg += text[++i];
    } else if (c == '"') {
      quoted = !quoted;
      any = true;
    } else if (c == ' ' && !quoted) {
      if (any || !arg.empty()) args.push_back(arg);
      arg.clear();
      any = false;
    } else {
      arg += c;
    }
  }
  if (any || !arg.empty()) args.push_back(arg);
  return args;
}

void Install(const fs::path& prefix) {
  const fs::path build = fs::path(ToolBinary()).parent_path();
  // One install of the build at a time: each writes CMake's install manifest there. A lock on
  // the folder itself, so the lock writes nothing either.
  const int folder = open(build.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(folder, 0);
  ASSERT_EQ(flock(folder, LOCK_EX), 0);
  const krvtest::ToolResult install =
      krvtest::RunTool({"cmake", "--install", build.string(), "--prefix", prefix.string()});
  close(folder);
  ASSERT_EQ(install.exitCode, 0) << install.out << install.err;
}

TEST(Install, IntoATemporaryPrefixGivesTheProgramItsIconsAndAValidDesktopEntry) {
  krvtest::TempDir tmp;
  const fs::path prefix = tmp / "my apps";
  ASSERT_NO_FATAL_FAILURE(Install(prefix));

  const fs::path program = prefix / "bin" / "krv_tool";
  struct stat st {};
  ASSERT_EQ(stat(program.c_str(), &st), 0);
  EXPECT_TRUE(st.st_mode & S_IXUSR);
  EXPECT_EQ(krvtest::ListFiles(prefix / "bin"), std::vector<std::string>{"krv_tool"});
  const fs::path icons = prefix / "share" / "krv_tool" / "icons" / "img";
  for (const char* icon : {"track_start.png", "SPEEDBAR.gif", "GESPDBAR.GIF", "SC_6_36.png", "camera.png"})
    EXPECT_TRUE(fs::is_regular_file(icons / icon)) << icon;
  const fs::path entry = prefix / "share" / "applications" / "krv_tool.desktop";
  ASSERT_TRUE(fs::is_regular_file(entry));
  const std::string text = krvtest::ReadFile(entry);
  // The installed program by its absolute path, quoted for the blank: bin/ of a prefix of one's
  // own is seldom on the desktop's PATH.
  const std::string exec = DesktopKey(text, "Exec");
  EXPECT_EQ(exec, "\"" + program.string() + "\"");
  const std::vector<std::string> execArgs = ExecArguments(exec);
  ASSERT_EQ(execArgs.size(), 1u) << exec;
  ASSERT_NE(execArgs[0].find('/'), std::string::npos) << "Exec names " << execArgs[0] << ", not on PATH here";
  EXPECT_EQ(execArgs[0], program.string());
  EXPECT_EQ(DesktopKey(text, "Icon"), "krv_tool");
  EXPECT_TRUE(fs::is_regular_file(prefix / "share" / "icons" / "hicolor" / "scalable" / "apps" / "krv_tool.svg"));
  if (krvtest::HaveTool("desktop-file-validate")) {
    const krvtest::ToolResult check = krvtest::RunTool({"desktop-file-validate", entry.string()});
    EXPECT_EQ(check.exitCode, 0) << check.out << check.err;
    EXPECT_EQ(check.out + check.err, "");
  }

  // The installed program on a device named on the command line, started in the home folder,
  // on a stand-in desktop whose xdg-open says on stderr what it opens: the page it makes at start
  // points at the installed icons. A test script set for it changes nothing: the page goes to
  // the desktop, and nothing of the script's is printed.
  const fs::path bin = tmp / "desktop bin";
  fs::create_directories(bin);
  krvtest::WriteFile(bin / "xdg-mime",
                     "#!/bin/sh\ncase \"$2\" in filetype) echo text/html;; default) echo browser.desktop;; esac\n");
  krvtest::WriteFile(bin / "xdg-open", "#!/bin/sh\nprintf '[xdg-open] %s\\n' \"$1\" >&2\n");
  chmod((bin / "xdg-mime").c_str(), 0755);
  chmod((bin / "xdg-open").c_str(), 0755);
  FixtureDevice device;
  device.demoTracks = true;
  MakeDevice(tmp / "stick", device);
  krvtest::WriteFile(tmp / "script.txt", "Yes\nshow\n");
  std::map<std::string, std::string> env = ProgramEnvironment(tmp.path(), tmp / "script.txt");
  env["PATH"] = bin.string() + ":/usr/bin:/bin";
  const fs::path home = env["HOME"];
  ChildProcess child({execArgs[0], (tmp / "stick").string()}, env, home);
  const std::string opened = "[xdg-open] ";
  ASSERT_TRUE(child.WaitForLine(opened, 60s)) << child.Stderr();
  std::string page;
  for (const std::string& line : child.Lines()) {
    if (line.rfind(opened, 0) == 0) page = line.substr(opened.size());
    for (const char* hook : {"[event]", "[open]", "[message]", "[dialog]", "[mail]", "[script]"})
      EXPECT_FALSE(line.starts_with(hook)) << line;
  }
  EXPECT_EQ(fs::path(page).parent_path(), home / "Documents" / "KRV505");
  const std::string html = krvtest::ReadFile(page);
  const std::string iconUrl = QUrl::fromLocalFile(QString::fromStdString(icons.string())).toEncoded().toStdString();
  EXPECT_NE(html.find("var IconFolder = \"" + iconUrl + "/\";"), std::string::npos) << page;
}

// Every path under the build folder with its last change, but what ctest and CMake keep there of
// their own (the test logs, the install manifest) and the tests' folder, where other tests running
// meanwhile write (the page tests' screenshots).
std::map<std::string, fs::file_time_type> BuildFolderFiles(const fs::path& build) {
  std::map<std::string, fs::file_time_type> files;
  for (auto it = fs::recursive_directory_iterator(build); it != fs::recursive_directory_iterator(); ++it) {
    const std::string rel = fs::relative(it->path(), build).string();
    if (rel == "Testing" || rel == "tests") {
      it.disable_recursion_pending();
      continue;
    }
    if (rel.starts_with("install_manifest")) continue;
    std::error_code ec;
    files[rel] = fs::last_write_time(it->path(), ec);
  }
  return files;
}

// An install writes only under its prefix: two installs of one build at once (the tests of this
// file side by side) must not share a file.
TEST(Install, WritesNothingIntoTheBuildFolder) {
  krvtest::TempDir tmp;
  const fs::path build = fs::path(ToolBinary()).parent_path();
  const std::map<std::string, fs::file_time_type> before = BuildFolderFiles(build);
  ASSERT_NO_FATAL_FAILURE(Install(tmp / "prefix"));
  const std::map<std::string, fs::file_time_type> after = BuildFolderFiles(build);
  for (const auto& [rel, time] : after) {
    const auto was = before.find(rel);
    EXPECT_TRUE(was != before.end()) << "made " << rel;
    if (was != before.end() && !fs::is_directory(build / rel)) {
      EXPECT_TRUE(was->second == time) << "changed " << rel;
    }
  }
  EXPECT_TRUE(fs::is_regular_file(tmp / "prefix" / "share" / "applications" / "krv_tool.desktop"));
}

// What only the test hooks hold: their symbols and texts. The program tests' own program has
// them all (so the check looks for the right names); the installed one has none.
TEST(Install, TheInstalledProgramHoldsNoTestHook) {
  krvtest::TempDir tmp;
  ASSERT_NO_FATAL_FAILURE(Install(tmp.path()));
  ASSERT_TRUE(krvtest::HaveTool("nm"));
  const char* symbols[] = {"InstallTestScriptFromEnvironment",
                           "TestEvent",
                           "ScriptNotifier",
                           "ScriptShellOpener",
                           "ScriptMailer",
                           "RunScriptedDialog"};
  const char* texts[] = {"KRV_TOOL_TEST_SCRIPT", "[message] ", "[event] ", "[dialog] "};
  const struct {
    fs::path program;
    bool hooks;
  } cases[] = {{ToolBinary(), true}, {tmp / "bin" / "krv_tool", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.program.string());
    const krvtest::ToolResult nm = krvtest::RunTool({"nm", "-C", c.program.string()});
    ASSERT_EQ(nm.exitCode, 0) << nm.err;
    const std::string bytes = krvtest::ReadFile(c.program);
    ASSERT_FALSE(bytes.empty());
    for (const char* symbol : symbols) EXPECT_EQ(nm.out.find(symbol) != std::string::npos, c.hooks) << symbol;
    for (const char* text : texts) EXPECT_EQ(bytes.find(text) != std::string::npos, c.hooks) << text;
  }
}

}  // namespace
