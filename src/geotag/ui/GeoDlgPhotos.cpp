// The photo list of the geotagging window: loading photos with their EXIF and thumbnails,
// automatic geotagging from the LOG sections, and the list's commands (open, popup menu, keys,
// cancel, description, the altitude cells after a unit change).
#include <sys/stat.h>
#include <unistd.h>

#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QImage>
#include <QLabel>
#include <filesystem>
#include <unordered_set>

#include "app/base/CPictureListCtrl.h"
#include "app/base/LongStep.h"
#include "app/base/PopupMenu.h"
#include "app/base/SmallDialogs.h"
#include "common/Format.h"
#include "common/Settings.h"
#include "geotag/AutoGeotag.h"
#include "geotag/PhotoExif.h"
#include "geotag/ui/GEODlg.h"
#include "platform/AtomicFile.h"
#include "platform/FileDialogs.h"
#include "platform/FileRead.h"
#include "platform/Notifier.h"
#include "platform/ShellOpener.h"

namespace fs = std::filesystem;

void GEODlg::OnBnClickedLoadPhotos() {
  const bool thumbnails = Ctl<QCheckBox>(IDC_GEO_SHOW_THUMBNAIL)->isChecked();
  const bool ignoreTagged = Ctl<QCheckBox>(IDC_GEO_IGNORE_TAGGED)->isChecked();
  FileDialogRequest request;
  request.owner = this;
  request.title = "Open...";
  request.filters = {{"JPG Photo (*.jpg;*.jpeg)", "*.jpg;*.jpeg"}};
  request.defaultExtension = "jpg";
  const FileDialogMultiResult chosen = TheFileDialogs().GetOpenFileNames(request);
  if (!chosen.accepted) return;

  SetStatus("Loading Photo, please wait!");
  // Full-size photo copies that a kill left in these folders, by the program's temporary names.
  std::unordered_set<std::string> swept;
  for (const std::string& chosenPath : chosen.paths) {
    const fs::path folder = fs::path(chosenPath).lexically_normal().parent_path();
    if (swept.insert(folder.string()).second) RemoveStaleTempFiles(folder.empty() ? "." : folder.string());
  }
  std::unordered_set<std::string> listed;  // every photo already in the list, this load's too
  for (int i = 0, n = m_photoList->RowCount(); i < n; ++i)
    if (const PhotoRow* row = m_photoList->Photo(i)) listed.insert(row->Path());
  // Reading the photos (their EXIF heads, their thumbnails decoded, their track positions) runs
  // on a worker; the list is filled from what it read once it is done, in the order chosen.
  struct ReadPhoto {
    PhotoRow row;
    QImage thumbnail;
    bool toTag = false;
    TrackFix fix;
  };
  std::vector<ReadPhoto> read;
  int skipped = 0;
  const std::vector<LogSection>& sections = m_sections;
  TrackMatcher& matcher = m_matcher;
  const std::string workDir = g_strWorkDir;
  auto readPhotos = [&] {
    read.reserve(chosen.paths.size());
    for (const std::string& chosenPath : chosen.paths) {
      const fs::path path = fs::path(chosenPath).lexically_normal();
      // Only what is read as a photo is listed: a regular file, another user's link refused.
      struct stat st {};
      const int fd = OpenRegularForReading(path.string(), &st);
      if (fd < 0) {
        ++skipped;
        continue;
      }
      ::close(fd);
      PhotoRow row;
      row.fileName = path.filename().string();
      row.folder = path.parent_path().string();
      if (row.folder.empty() || row.folder.back() != '/') row.folder += '/';
      if (!listed.insert(row.Path()).second) {
        ++skipped;
        continue;
      }
      QImage thumbnail;
      if (thumbnails) {
        thumbnail = CPictureListCtrl::MakeThumbnailImage(QString::fromStdString(row.Path()));
        if (thumbnail.isNull()) {
          listed.erase(row.Path());
          ++skipped;
          continue;
        }
      }
      row.hasSize = true;
      row.sizeBytes = static_cast<uintmax_t>(st.st_size);
      const int r = FillPhotoRow(row.Path(), row);
      ReadPhoto& photo = read.emplace_back();
      photo.row = std::move(row);
      photo.thumbnail = std::move(thumbnail);
      photo.toTag =
          (r == 1 || (r == 3 && !ignoreTagged)) && FindPhotoFix(photo.row, sections, workDir, matcher, photo.fix);
    }
  };
  // A close asked during the load or the tagging is carried out once the rows and the status say
  // the result.
  KeptCloses closes;
  if (RunLongStep(readPhotos, &closes) != StepRun::Ran) {
    // Nothing is listed: every photo chosen was skipped.
    read.clear();
    skipped = static_cast<int>(chosen.paths.size());
  }
  int loaded = 0, tagged = 0, failed = 0;
  // Photos to tag are written together after the load, several at a time.
  const bool backup = Ctl<QCheckBox>(IDC_GEO_BACKUP)->isChecked();
  std::vector<GpsWriteJob> jobs;
  std::vector<int> jobRows;
  for (ReadPhoto& photo : read) {
    int image = -1;
    if (thumbnails) image = m_photoList->AddImage(QPixmap::fromImage(photo.thumbnail));
    photo.thumbnail = QImage();  // each picture is held once, as its pixmap
    const int index = m_photoList->AppendPhotoRow(photo.row, image);
    ++loaded;
    if (photo.toTag) {
      jobs.push_back({photo.row.Path(), photo.fix, backup});
      jobRows.push_back(index);
    }
  }
  if (loaded > 0) {
    m_photoList->SelectOnly(m_photoList->RowCount() - 1);
    m_photoList->setFocus();
  }
  // The tagging (seconds for many photos) runs on a worker over the jobs taken here; the rows are
  // filled after it.
  if (!jobs.empty() && RunLongStep([&jobs] { WriteGpsToPhotos(jobs); }, &closes) != StepRun::Ran)
    for (GpsWriteJob& job : jobs) job.result = GpsWriteResult::ReplaceFailed;  // nothing was written
  for (size_t i = 0; i < jobs.size(); ++i) {
    if (jobs[i].result != GpsWriteResult::Ok) {
      ++failed;
      ShowNotTagged(jobRows[i], jobs[i].result);
      continue;
    }
    ++tagged;
    ShowTagged(jobRows[i], jobs[i].fix);
  }
  g_nPhotoCount = m_photoList->RowCount();
  SetStatus(QString::fromStdString(
      Format("Photos loaded: %d, skipped: %d. Geotagged: %d, failed: %d.", loaded, skipped, tagged, failed)));
  CloseKeptWindows(closes);
}

// A photo written with its track position: the row shows it, the hemisphere boxes follow it.
void GEODlg::ShowTagged(int index, const TrackFix& fix) {
  PhotoRow* row = m_photoList->Photo(index);
  if (!row) return;
  row->SetGpsFix(fix.latitude, fix.longitude, fix.altitudeMetres);
  Ctl<QComboBox>(IDC_GEO_NS)->setCurrentIndex(fix.latitude < 0 ? 1 : 0);
  Ctl<QComboBox>(IDC_GEO_EW)->setCurrentIndex(fix.longitude < 0 ? 1 : 0);
  m_photoList->RefreshPhotoRow(index);
}

// A photo that could not be written: its row says why.
void GEODlg::ShowNotTagged(int index, GpsWriteResult why) {
  PhotoRow* row = m_photoList->Photo(index);
  if (!row) return;
  row->tagFailure = why;
  m_photoList->RefreshPhotoRow(index);
}

AutoTagResult GEODlg::GeotagPhotoFromLog(int index) {
  PhotoRow* row = m_photoList->Photo(index);
  TrackFix fix;
  if (!row || !FindPhotoFix(*row, m_sections, g_strWorkDir, m_matcher, fix)) return AutoTagResult::NotTagged;
  const bool backup = Ctl<QCheckBox>(IDC_GEO_BACKUP)->isChecked();
  const GpsWriteResult written = WriteGpsToPhoto(row->Path(), fix.latitude, fix.longitude, fix.altitudeMetres, backup);
  if (written != GpsWriteResult::Ok) {
    ShowNotTagged(index, written);
    return AutoTagResult::Failed;
  }
  ShowTagged(index, fix);
  return AutoTagResult::Tagged;
}

void GEODlg::OnNMDblclkPhotoList() {
  for (int row : m_photoList->SelectedRows())
    if (const PhotoRow* photo = m_photoList->Photo(row)) TheShellOpener().Open(photo->Path());
}

namespace {

// Its commands run through the window's OnCommand with those of the URL and generated lists.
const PopupEntry kPhotoPopup[] = {
    {ID_PHOTO_CANCEL_SELECTED, "Cancel Selected Photo "},
    {ID_PHOTO_CANCEL_ALL, "Cancel All  Photos "},
    kPopupSeparator,
    {ID_PHOTO_PREVIEW, "Pre-view/Check Photo Position"},
    kPopupSeparator,
    {ID_PHOTO_DESCRIPTION, "Add/Change Photo Description "},
    kPopupSeparator,
    {ID_PHOTO_MANUAL_GEOTAG, "Manual Geotaging (Photos)"},
    kPopupSeparator,
    {ID_PHOTO_SHAPEFILE, "Make Shapefile (All Geotagging Photos)"},
    {ID_PHOTO_SHAPEFILE_ABS, "Make Shapefile (All Geotagging Photos)_Absolute Path"},
};

}  // namespace

QMenu* GEODlg::MakePhotoMenu(QWidget* parent) {
  return BuildPopupMenu(kPhotoPopup, parent);
}

void GEODlg::OnNMRclickPhotoList() {
  if (const int id = ChoosePopupEntry(kPhotoPopup, this, QCursor::pos())) OnCommand(id);
}

bool GEODlg::OnLvnKeydownPhotoList(int key, Qt::KeyboardModifiers modifiers) {
  if (key == Qt::Key_Delete) {
    OnCommandCancelSelectedPhoto();
    return true;
  }
  if (!(modifiers & Qt::ControlModifier)) return false;
  switch (key) {
    case Qt::Key_A:
      OnCommandPhotoDescription();
      return true;
    case Qt::Key_P:
      OnCommandPreviewPhotoPosition();
      return true;
    case Qt::Key_M:
      OnCommandManualGeotagPhoto();
      return true;
    default:
      return false;
  }
}

void GEODlg::OnNMSetfocusPhotoList() {
  ConvertAltitudeColumn();
}

void GEODlg::OnCommandCancelSelectedPhoto() {
  if (m_photoList->RowCount() == 0) return;
  const std::vector<int> selected = m_photoList->SelectedRows();
  if (selected.empty()) {
    ShowMessage(this, "Please select one item first.", "NOTE", MsgIcon::Warning);
    return;
  }
  for (auto it = selected.rbegin(); it != selected.rend(); ++it) m_photoList->DeleteRow(*it);
  g_nPhotoCount = m_photoList->RowCount();
}

void GEODlg::OnCommandCancelAllPhotos() {
  if (m_photoList->RowCount() == 0) return;
  m_photoList->DeleteAllRows();
  g_nPhotoCount = 0;
}

void GEODlg::OnCommandPhotoDescription() {
  if (m_photoList->RowCount() == 0) return;
  const int index = m_photoList->FirstSelectedRow();
  PhotoRow* row = index >= 0 ? m_photoList->Photo(index) : nullptr;
  if (!row) {
    ShowMessage(this, "Please select one item first.", "NOTE", MsgIcon::Warning);
    return;
  }
  DLGDESC dlg(this);
  dlg.m_strDescription = QString::fromStdString(row->description);
  if (dlg.DoModal() != QDialog::Accepted) return;
  row = m_photoList->Photo(index);  // the list is unchanged by a modal run, but check again
  if (!row) return;
  row->description = dlg.m_strDescription.toStdString();
  m_photoList->RefreshPhotoRow(index);
}

// The cells follow the unit lazily, as the window's refresh rules have it, but from the metres
// each row keeps: switching back and forth never drifts.
void GEODlg::ConvertAltitudeColumn() {
  if (!g_bAltitudeUnitPending) return;
  g_bAltitudeUnitPending = false;
  m_photoList->SetShownImperial(g_bImperial);
}
