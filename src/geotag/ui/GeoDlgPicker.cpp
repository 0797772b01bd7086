// Position picker and manual geotagging of the geotagging window, handed to PositionPicker; the
// photo is written through the same safe replacement as automatic geotagging.
#include <QCheckBox>

#include "app/base/CPictureListCtrl.h"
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
  PositionPicker(*this).ManualGeotagPhoto(m_photoList->RowCount(), row != nullptr,
                                          row ? QString::fromStdString(row->fileName) : QString(), g_bImperial,
                                          [this, index, backup](const ManualGeotag& tag) {
                                            PhotoRow* photo = m_photoList->Photo(index);
                                            if (!photo) return GpsWriteResult::ReadFailed;
                                            const GpsWriteResult result = TagPhotoByHand(*photo, tag, backup);
                                            m_photoList->RefreshPhotoRow(index);  // the position, or why there is none
                                            return result;
                                          });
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
