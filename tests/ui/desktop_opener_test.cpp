// Outputs handed to the desktop as a user's desktop answers: stand-in xdg-mime and xdg-open scripts
// on PATH play a desktop without a program for the type (whose xdg-open, like the real one, goes
// through its fallbacks for seconds before it fails), one that opens the file and one whose
// program fails. The main window's KMZ and page, and Create Report of the report window.
#include <sys/stat.h>

#include <QPushButton>
#include <cstdlib>

#include "app/KrvToolDlg.h"
#include "common/Settings.h"
#include "convert/ConvertTypes.h"
#include "demo/DemoTracks.h"
#include "report/ReportOptions.h"
#include "report/ui/ReportDlg.h"
#include "sections/TrackSection.h"
#include "support/ui/UiTestSupport.h"

namespace {

using namespace krvui;
using krvtest::ReadFile;
using krvtest::WriteFile;

class StandInDesktop : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    const char* path = std::getenv("PATH");
    m_savedPath = path ? path : "";
    const fs::path bin = tmp.path() / "bin";
    fs::create_directories(bin);
    Script(bin / "xdg-mime",
           "case \"$2\" in\n"
           "  filetype) case \"$3\" in *.kmz) echo application/vnd.google-earth.kmz;; *.html) echo text/html;; "
           "*) echo application/octet-stream;; esac;;\n"
           "  default) printf '%s\\n' \"$DESKTOP_DEFAULT\";;\n"
           "esac\n");
    // Addresses always open (there is a browser for the download page); files as DESKTOP_OPEN
    // says: an exit code, or "slow", xdg-open without a program, failing after its fallbacks.
    Script(bin / "xdg-open",
           "printf '%s\\n' \"$1\" >> \"$DESKTOP_LOG\"\n"
           "case \"$1\" in https://*) exit 0;; esac\n"
           "case \"$DESKTOP_OPEN\" in slow) sleep 4; exit 4;; *) exit \"$DESKTOP_OPEN\";; esac\n");
    setenv("PATH", (bin.string() + ":" + m_savedPath).c_str(), 1);
    setenv("DESKTOP_LOG", Log().c_str(), 1);
    SetShellOpener(nullptr);  // the real opener, on the stand-in desktop

    work = tmp.path() / "work";
    fs::create_directories(work);
    g_strWorkDir = work.string() + "/";
    g_bZoneChosen = true;
    g_strZoneText = "+8";
    g_strGoogleEarthDownloadUrl = "https://example.org/earth";
  }
  void TearDown() override {
    CloseReportWindow();
    setenv("PATH", m_savedPath.c_str(), 1);
    unsetenv("DESKTOP_LOG");
    unsetenv("DESKTOP_OPEN");
    unsetenv("DESKTOP_DEFAULT");
    UiTest::TearDown();
  }
  static void Script(const fs::path& file, const std::string& body) {
    WriteFile(file, "#!/bin/sh\n" + body);
    chmod(file.c_str(), 0755);
  }
  fs::path Log() const { return tmp.path() / "opened.txt"; }
  // A report window on a short walk, as the report button leaves it.
  CREPDlg& ReportWindow() {
    std::vector<TesRecord> records;
    for (int i = 0; i < 30; ++i) records.push_back(krvtest::Rec(2013, 3, 25, 2, 0, i, 25.0 + i * 1e-4, 121.5, 10 + i));
    const fs::path log = tmp.path() / "walk.TES";
    EXPECT_TRUE(WriteLogFile(log.string(), records));
    OutputNameClaims names;
    const SectionSplit split = SplitTesFile(log, work, SectionSplitOptions(), names);
    EXPECT_FALSE(split.sections.empty());
    if (!split.sections.empty()) {
      g_nReportPointCount = split.sections[0].pointCount;
      g_strReportTrackFile = g_strWorkDir + split.sections[0].fileName;
    }
    g_strReportTrackColor = ReportTrackColorText(255, 0, 0);
    g_nReportLineWidth = ReportLineWidthFromIndex(4);
    OpenReportWindow(nullptr);
    EXPECT_TRUE(g_pReportDlg && g_pReportDlg->HasSection());
    return *g_pReportDlg;
  }

  fs::path work;
  std::string m_savedPath;
};

TEST_F(StandInDesktop, WhatCannotBeOpenedIsSaidAtOnceAndAWrittenReportCanStillBeSaved) {
  enum Target { Kmz, Page, Report };
  const std::string kmz = (work / "GE_20130325102030.kmz").string();
  const std::string page = (work / "GM_20130325102030.html").string();
  WriteFile(kmz, "PK kmz");
  WriteFile(page, "<html></html>");
  CKrvToolDlg main;
  CREPDlg& report = ReportWindow();
  const std::string reportPage = g_strWorkDir + "REPORT" + g_strReportStamp + ".html";
  const std::string hint = "Please Download and Install Google Earth program, first";
  const std::string notOpened = "This file could not be opened:\n";

  const struct {
    const char* what;
    const char* defaultProgram;  // "" : none for the type
    const char* open;
    Target target;
    std::string message, caption;  // "" : none
    MsgIcon icon;
    std::string launched;  // what xdg-open was given
  } cases[] = {
      {"KMZ without a viewer", "", "slow", Kmz, hint, "NOTE", MsgIcon::Warning, "https://example.org/earth\n"},
      {"KMZ opened", "earth.desktop", "0", Kmz, "", "", MsgIcon::None, kmz + "\n"},
      {"KMZ whose viewer fails", "earth.desktop", "4", Kmz, notOpened + kmz, "NOTE", MsgIcon::Warning, kmz + "\n"},
      {"page without a browser", "", "slow", Page, notOpened + page, "NOTE", MsgIcon::Warning, ""},
      {"page opened", "browser.desktop", "0", Page, "", "", MsgIcon::None, page + "\n"},
      {"report without a browser", "", "slow", Report, kReportNotOpenedMessage + reportPage, "Create Report",
       MsgIcon::Warning, ""},
      {"report whose browser fails", "browser.desktop", "4", Report, kReportNotOpenedMessage + reportPage,
       "Create Report", MsgIcon::Warning, reportPage + "\n"},
      {"report opened", "browser.desktop", "0", Report, "", "", MsgIcon::None, reportPage + "\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    setenv("DESKTOP_DEFAULT", c.defaultProgram, 1);
    setenv("DESKTOP_OPEN", c.open, 1);
    fs::remove(Log());
    auto* save = Ctl<QPushButton>(report, IDC_REPORT_SAVE);
    save->hide();
    if (!c.message.empty()) notifier.Expect(c.message, c.caption, c.icon);
    if (c.target == Report)
      Click(report, IDC_REPORT_CREATE);
    else
      main.OpenOutputPath(c.target == Kmz ? FMT_GOOGLE_EARTH : FMT_GOOGLE_MAPS, c.target == Kmz ? kmz : page);
    notifier.Verify();
    EXPECT_EQ(ReadFile(Log()), c.launched);
    if (c.target == Report) {
      EXPECT_TRUE(fs::is_regular_file(reportPage));
      EXPECT_FALSE(save->isHidden());  // a written report can be saved, shown or not
    }
  }
}

}  // namespace
