// The main window on a demo device, shown and painted on the test's private X server with its
// window manager: the start of the tests that open tool windows from it.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "app/KrvToolDlg.h"
#include "geotag/ui/PickerFixture.h"
#include "report/ui/ReportDlg.h"
#include "support/ui/UiTestSupport.h"
#include "x11/X11Test.h"

namespace krvx11 {

class DemoMainWindowTest : public krvui::UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    if (!SkipReason().empty()) GTEST_SKIP() << "needs an X server and a window manager: " << SkipReason();
    krvui::FixtureDevice device;
    device.demoTracks = true;
    krvui::MakeDevice(StartDir(), device);
    main = std::make_unique<CKrvToolDlg>();
    ASSERT_TRUE(main->OnInitDialog());
    pickertest::UseStandInMapScript();  // the map pages load nothing from the network
    server = std::make_unique<XServer>();
    ASSERT_TRUE(server->Ok()) << "no connection of the test's own to the X server";
    main->show();
    mainWatch = std::make_unique<WindowWatch>(main.get());
    ASSERT_TRUE(SettlePaint(*server, *mainWatch)) << "main window never shown";
  }
  void TearDown() override {
    CloseReportWindow();
    mainWatch.reset();
    main.reset();  // the tool windows with it
    server.reset();
    UiTest::TearDown();
  }

 public:
  std::unique_ptr<XServer> server;
  std::unique_ptr<CKrvToolDlg> main;
  std::unique_ptr<WindowWatch> mainWatch;
};

}  // namespace krvx11
