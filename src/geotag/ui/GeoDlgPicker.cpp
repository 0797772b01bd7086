// Position picker and manual geotagging of the geotagging window, handed to PositionPicker; the
// photo is written through the same safe replacement as automatic geotagging.
#include <QCheckBox>

#include "app/base/CPictureListCtrl.h"
#include "app/base/LongStep.h"
#include "common/Settings.h"
#include "geotag/ManualPhotoTag.h"
#include "geotag/ui/GEODlg.h"
#include "geotag/ui/PositionPicker.h"

void GEODlg::OnCommandPreviewPhotoPosition() {
  const int index = m_photoList->FirstSelectedRow();
  const PhotoRow* row = index >= 0 ? m_photoList->Photo(index) : nullptr;
  PreviewCells cells;
  if (row) {
    const bool imperial = m_photoList->ShownImperial();
    cells.latitude = PhotoCellText(*row, PHOTO_COL_LATITUDE, imperial);
    cells.longitude = PhotoCellText(*row, PHOTO_COL_LONGITUDE, imperial);
    cells.altitude = PhotoCellText(*row, PHOTO_COL_ALTITUDE, imperial);
    cells.label = QString::fromStdString(row->fileName);
  }
  PositionPicker(*this).PreviewCommand(true, m_photoList->RowCount(), row ? &cells : nullptr);
}

void GEODlg::OnCommandManualGeotagPhoto() {
  const int index = m_photoList->FirstSelectedRow();
  const PhotoRow* row = index >= 0 ? m_photoList->Photo(index) : nullptr;
  const bool backup = Ctl<QCheckBox>(IDC_GEO_BACKUP)->isChecked();
  // The photo is written on a worker, over a copy of its row; a close asked meanwhile is carried
  // out once the row and the message say the result.
  KeptCloses closes;
  PositionPicker(*this).ManualGeotagPhoto(
      m_photoList->RowCount(), row != nullptr, row ? QString::fromStdString(row->fileName) : QString(), g_bImperial,
      [this, index, backup, &closes](const ManualGeotag& tag) {
        const PhotoRow* photo = m_photoList->Photo(index);
        if (!photo) return GpsWriteResult::ReadFailed;
        PhotoRow written = *photo;
        GpsWriteResult result = GpsWriteResult::ReplaceFailed;
        const bool ran = RunLongStep([&] { result = TagPhotoByHand(written, tag, backup); }, &closes) == StepRun::Ran;
        if (!ran) result = GpsWriteResult::ReplaceFailed;  // nothing was written
        PhotoRow* shown = m_photoList->Photo(index);
        if (!shown) return result;
        if (ran)
          *shown = std::move(written);
        else
          shown->tagFailure = result;
        m_photoList->RefreshPhotoRow(index);  // the position, or why there is none
        return result;
      });
  CloseKeptWindows(closes);
}

void GEODlg::OnTcnSelchangeMapCoordTab() {
  PositionPicker(*this).OnTcnSelchangeMapCoordTab();
}

void GEODlg::OnStatusTextChangeBrowser() {
  PositionPicker(*this).OnStatusTextChangeBrowser();
}

void GEODlg::OnDocumentCompleteBrowser() {
  PositionPicker(*this).OnDocumentCompleteBrowser();
}
