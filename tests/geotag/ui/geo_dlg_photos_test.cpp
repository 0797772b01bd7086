// The geotagging window's photo list as a user meets it: photos another user's link stands for
// are not read (no thumbnail, no row), loading and tagging many photos run as long steps (the
// window painted, input refused, a close kept until the list says the result), and a long name
// leaves the GeoTag column with its reason in view.
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QCheckBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QScrollBar>
#include <atomic>
#include <ctime>
#include <filesystem>
#include <future>
#include <optional>

#include "app/base/CPictureListCtrl.h"
#include "app/base/LongStep.h"
#include "app/base/UiGlobals.h"
#include "common/Format.h"
#include "common/Settings.h"
#include "common/UiTextGeo.h"
#include "geotag/PhotoExif.h"
#include "geotag/PhotoFixtures.h"
#include "geotag/ui/GEODlg.h"
#include "support/ui/UiTestSupport.h"
#include "support/ui/UserInput.h"

namespace {

using namespace krvui;
namespace fs = std::filesystem;

void DrawPhoto(const fs::path& path, const std::string& time = {}) {
  QImage image(64, 48, QImage::Format_RGB32);
  image.fill(QColor(200, 40, 40));
  ASSERT_TRUE(image.save(QString::fromStdString(path.string()), "JPG", 90));
  if (time.empty()) return;
  auto exif = Exiv2::ImageFactory::open(path.string());
  exif->readMetadata();
  photofix::SetValue(exif->exifData(), "Exif.Image.DateTime", Exiv2::asciiString, time);
  exif->writeMetadata();
}

std::string ExifTime(int32_t value) {
  const time_t t = value;
  tm c{};
  gmtime_r(&t, &c);
  return Format("%04d:%02d:%02d %02d:%02d:%02d", c.tm_year + 1900, c.tm_mon + 1, c.tm_mday, c.tm_hour, c.tm_min,
                c.tm_sec);
}

class GeoDlgPhotosTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    g_szStartDir = StartDir().string();
    work = tmp.path() / "work";
    photos = tmp.path() / "photos";
    fs::create_directories(work);
    fs::create_directories(photos);
    g_strWorkDir = work.string() + "/";
    g_bZoneChosen = true;
    g_strZoneText = "+8";
    LoadGeoTexts(0);
  }
  void TearDown() override {
    SetLongStepWorkHookForTest(nullptr);
    delete dlg;
    UiTest::TearDown();
  }
  void Open() {
    FixtureDevice device;
    device.demoTracks = true;
    MakeDevice(StartDir(), device);
    dlg = new GEODlg();
    g_pGeoDlg = dlg;
    g_bGeoDlgOpen = true;
    ASSERT_TRUE(dlg->Create(IDD_GEO, nullptr));
    dlg->show();
    list = dlg->PhotoList();
    ASSERT_FALSE(dlg->Sections().empty());
  }
  void Load(const std::vector<fs::path>& files) {
    std::vector<std::string> paths;
    for (const fs::path& f : files) paths.push_back(f.string());
    dialogs.AnswerOpenMany(paths);
    Click(*dlg, IDC_GEO_LOAD_PHOTOS);
  }
  QString Status() const { return Ctl<QLabel>(*dlg, IDC_GEO_STATUS)->text(); }
  // A time inside the first section, so a photo taken then is tagged at its load.
  std::string InsideTime() const { return ExifTime(dlg->Sections().front().startTime + 1); }

  GEODlg* dlg = nullptr;
  CPictureListCtrl* list = nullptr;
  fs::path work, photos;
};

// A photo name that another user's link holds is read as no photo, with thumbnails or without:
// skipped, its EXIF and picture never shown; the user's own link is read through.
TEST_F(GeoDlgPhotosTest, APhotoBehindAnotherUsersLinkIsSkippedAndItsThumbnailNotMade) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to make links of other users";
  Open();
  DrawPhoto(tmp.path() / "theirs.jpg", "2013:03:25 18:00:05");
  const fs::path theirs = photos / "theirs.jpg", own = photos / "own.jpg";
  ASSERT_EQ(symlink((tmp.path() / "theirs.jpg").c_str(), theirs.c_str()), 0);
  ASSERT_EQ(lchown(theirs.c_str(), 1000, 1000), 0);
  ASSERT_EQ(symlink((tmp.path() / "theirs.jpg").c_str(), own.c_str()), 0);
  EXPECT_TRUE(CPictureListCtrl::MakeThumbnail(QString::fromStdString(theirs.string())).isNull());
  EXPECT_FALSE(CPictureListCtrl::MakeThumbnail(QString::fromStdString(own.string())).isNull());
  for (const bool thumbnails : {true, false}) {
    SCOPED_TRACE(thumbnails ? "with thumbnails" : "without");
    dlg->OnCommandCancelAllPhotos();
    Ctl<QCheckBox>(*dlg, IDC_GEO_SHOW_THUMBNAIL)->setChecked(thumbnails);
    Load({theirs, own});
    ASSERT_EQ(list->RowCount(), 1);
    EXPECT_EQ(list->ItemText(0, PHOTO_COL_FILE_NAME), "own.jpg");
    EXPECT_EQ(Status(), "Photos loaded: 1, skipped: 1. Geotagged: 0, failed: 0.");
  }
}

// Loading photos is a long step: their EXIF heads and thumbnails are read on a worker while the
// window is painted with the busy pointer, a key on the list is refused and a close is kept; it
// is carried out once the list holds every photo and the status says so.
TEST_F(GeoDlgPhotosTest, ACloseWhilePhotosAreLoadedIsCarriedOutOnceTheListIsFilled) {
  Open();
  Ctl<QCheckBox>(*dlg, IDC_GEO_SHOW_THUMBNAIL)->setChecked(true);
  std::vector<fs::path> files;
  for (int i = 0; i < 4; ++i) {
    files.push_back(photos / ("p" + std::to_string(i) + ".jpg"));
    DrawPhoto(files.back());
  }
  Load({files[0]});  // a row the refused key would delete
  ASSERT_EQ(list->RowCount(), 1);
  std::atomic<bool> held{false};
  bool asked = false, busyPointer = false, openDuringStep = false;
  int rowsDuringStep = -1;
  SetLongStepWorkHookForTest([&] {
    if (held.exchange(true)) return;
    QMetaObject::invokeMethod(
        qApp,
        [&] {
          asked = LongStepRunning();
          busyPointer = QGuiApplication::overrideCursor() != nullptr;
          rowsDuringStep = list->RowCount();
          TypeKey(list, Qt::Key_Delete);
          QueueWindowSystemClose(dlg);
          QApplication::processEvents();
          openDuringStep = dlg->isVisible();
        },
        Qt::BlockingQueuedConnection);
  });
  const LookAtClose atClose(dlg, [&] {
    return Status() == "Photos loaded: 3, skipped: 0. Geotagged: 0, failed: 0." && list->RowCount() == 4;
  });
  Load({files[1], files[2], files[3]});
  SetLongStepWorkHookForTest(nullptr);
  ASSERT_TRUE(asked) << "loaded on the window thread";
  EXPECT_TRUE(busyPointer);
  EXPECT_EQ(rowsDuringStep, 1) << "rows listed before the load was read";
  EXPECT_TRUE(openDuringStep) << "closed under the load";
  ASSERT_TRUE(WaitFor([&] { return atClose.closed; })) << "the close was forgotten";
  EXPECT_TRUE(atClose.held) << "closed before the list was filled";
  ASSERT_EQ(list->RowCount(), 4) << "the key was not refused";
  for (int i = 0; i < 4; ++i) EXPECT_EQ(list->ItemText(i, PHOTO_COL_FILE_NAME).toStdString(), files[i].filename());
  EXPECT_EQ(list->ImageCount(), 4);
  EXPECT_EQ(SelectedRows(list), std::vector<int>{3});
}

// A load whose worker cannot start lists nothing and counts every photo chosen as skipped; the
// rows listed before stay.
TEST_F(GeoDlgPhotosTest, ALoadWhoseWorkerCannotStartListsNothing) {
  Open();
  Ctl<QCheckBox>(*dlg, IDC_GEO_SHOW_THUMBNAIL)->setChecked(true);
  for (const char* name : {"a.jpg", "b.jpg", "c.jpg"}) DrawPhoto(photos / name, InsideTime());
  Load({photos / "a.jpg"});
  ASSERT_EQ(list->RowCount(), 1);
  const std::string before = krvtest::ReadFile(photos / "b.jpg");
  dlg->repaint();  // painted before the limit: a whole window's painting may want threads
  {
    NoNewThreads limits;
    Load({photos / "b.jpg", photos / "c.jpg"});
  }
  EXPECT_EQ(Status(), "Photos loaded: 0, skipped: 2. Geotagged: 0, failed: 0.");
  ASSERT_EQ(list->RowCount(), 1);
  EXPECT_EQ(list->ItemText(0, PHOTO_COL_FILE_NAME), "a.jpg");
  EXPECT_EQ(list->ImageCount(), 1);
  EXPECT_EQ(krvtest::ReadFile(photos / "b.jpg"), before);
  Load({photos / "b.jpg"});  // the next load reads it as ever
  EXPECT_EQ(Status(), "Photos loaded: 1, skipped: 0. Geotagged: 1, failed: 0.");
}

// Tagging the loaded photos is a long step: while its worker writes, the window is painted with
// the busy pointer and a close is kept; it is carried out once every row and the status say the
// result, and the photos are tagged.
TEST_F(GeoDlgPhotosTest, ACloseWhilePhotosAreTaggedIsCarriedOutOnceTheRowsSayTheResult) {
  Open();
  const std::string inside = InsideTime();
  std::vector<fs::path> files;
  for (int i = 0; i < 6; ++i) {
    files.push_back(photos / ("p" + std::to_string(i) + ".jpg"));
    DrawPhoto(files.back(), inside);
  }
  std::atomic<int> steps{0};  // the load's, then the tagging's
  bool asked = false, busyPointer = false, openDuringStep = false;
  SetLongStepWorkHookForTest([&] {
    if (++steps != 2) return;
    QMetaObject::invokeMethod(
        qApp,
        [&] {
          asked = LongStepRunning();
          busyPointer = QGuiApplication::overrideCursor() != nullptr;
          QueueWindowSystemClose(dlg);
          QApplication::processEvents();
          openDuringStep = dlg->isVisible();
        },
        Qt::BlockingQueuedConnection);
  });
  const LookAtClose atClose(dlg, [&] {
    return Status() == "Photos loaded: 6, skipped: 0. Geotagged: 6, failed: 0." &&
           list->ItemText(5, PHOTO_COL_GEOTAG) == "Y";
  });
  Load(files);
  SetLongStepWorkHookForTest(nullptr);
  ASSERT_TRUE(asked) << "tagged on the window thread";
  EXPECT_TRUE(busyPointer);
  EXPECT_TRUE(openDuringStep) << "closed under the tagging";
  ASSERT_TRUE(WaitFor([&] { return atClose.closed; })) << "the close was forgotten";
  EXPECT_TRUE(atClose.held) << "closed before the rows said the result";
  for (const fs::path& f : files) EXPECT_TRUE(ReadPhotoExif(f.string()).hasLatitude) << f;
}

// A tagging whose worker cannot start writes nothing and says so in every row and the status.
TEST_F(GeoDlgPhotosTest, ATaggingWhoseWorkerCannotStartCountsEveryPhotoFailed) {
  Open();
  const fs::path p = photos / "p.jpg";
  DrawPhoto(p, InsideTime());
  const std::string before = krvtest::ReadFile(p);
  // The load's worker starts; the limit comes once its row is listed and selected, for the
  // tagging's, and ends when the row says the result (painting may want threads of its own).
  std::optional<NoNewThreads> limits;
  bool limited = false;
  const QMetaObject::Connection selected =
      QObject::connect(list->selectionModel(), &QItemSelectionModel::selectionChanged, [&] {
        limits.emplace();
        limited = true;
      });
  const QMetaObject::Connection said =
      QObject::connect(list->model(), &QAbstractItemModel::dataChanged, [&] { limits.reset(); });
  Load({p});
  QObject::disconnect(selected);
  QObject::disconnect(said);
  limits.reset();
  ASSERT_TRUE(limited);
  EXPECT_EQ(Status(), "Photos loaded: 1, skipped: 0. Geotagged: 0, failed: 1.");
  EXPECT_EQ(list->ItemText(0, PHOTO_COL_GEOTAG).toStdString(), std::string("N (") + g_txtGeoWhyReplaceFailed + ")");
  EXPECT_EQ(krvtest::ReadFile(p), before);
}

// A long photo name is cut in its middle and whole in its tooltip, so the GeoTag column, with
// the reason a photo was not tagged, stays in view where a short name shows it.
TEST_F(GeoDlgPhotosTest, ALongNameLeavesTheGeoTagColumnInView) {
  Open();
  DrawPhoto(photos / "a.jpg", InsideTime());
  Load({photos / "a.jpg"});
  ASSERT_EQ(list->RowCount(), 1);
  // The window widened until the short name's row shows its GeoTag cell, with room for a reason
  // there (but not for a long name besides).
  const int shown = list->header()->sectionPosition(PHOTO_COL_GEOTAG) + 300;
  dlg->resize(dlg->width() + shown - list->viewport()->width(), dlg->height());
  ASSERT_GE(list->viewport()->width(), shown);

  std::string name;
  for (int i = 0; i < 83; ++i) name += "景";
  name += ".jpg";  // 253 bytes: its backup's name would pass the folder's limit
  DrawPhoto(photos / name, InsideTime());
  Load({photos / name});
  ASSERT_EQ(list->RowCount(), 2);
  ASSERT_EQ(list->ItemText(1, PHOTO_COL_GEOTAG), "N (Backup name would be too long)");
  const QRect cell = list->visualRect(list->model()->index(1, PHOTO_COL_GEOTAG));
  EXPECT_TRUE(list->viewport()->rect().contains(cell))
      << cell.x() << "+" << cell.width() << " in " << list->viewport()->width();
  const QModelIndex fileName = list->model()->index(1, PHOTO_COL_FILE_NAME);
  EXPECT_EQ(list->model()->data(fileName, Qt::ToolTipRole).toString().toStdString(), name);
  EXPECT_EQ(list->textElideMode(), Qt::ElideMiddle);
}

}  // namespace
