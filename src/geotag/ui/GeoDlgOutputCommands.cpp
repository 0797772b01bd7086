// The geotagging window's output commands, handed to GeoDlgOutputs and GeneratedFilesPanel (which
// connect their own buttons, list and map type when the window makes them).
#include "app/base/CPictureListCtrl.h"
#include "geotag/ui/GEODlg.h"
#include "geotag/ui/GeoDlgGenerated.h"
#include "geotag/ui/GeoDlgOutputs.h"
#include "geotag/ui/UrlItemsPanel.h"

// This must run after the controls exist, because both panels look up their controls by id when
// constructed and connect only what they find. They are then parented to the window, so they are
// deleted along with it.
void GEODlg::MakeOutputParts() {
  m_generated = new GeneratedFilesPanel(*this);
  GeoDlgOutputs::Sources sources;
  sources.photos = [this] {
    std::vector<PhotoRow> rows;
    rows.reserve(static_cast<size_t>(m_photoList->RowCount()));
    for (int i = 0, n = m_photoList->RowCount(); i < n; ++i)
      if (const PhotoRow* row = m_photoList->Photo(i)) rows.push_back(*row);
    return rows;
  };
  // A temporary UrlItemsPanel reads the URL list each time the rows are asked for.
  sources.urls = [this] { return UrlItemsPanel(*this).Rows(); };
  // m_sections must share the section combo's index. With no selection this returns false, and
  // GeoDlgOutputs then uses an empty LogSection.
  sources.section = [this](LogSection& section) {
    const int index = SelectedSection();
    if (index < 0) return false;
    section = m_sections[static_cast<size_t>(index)];
    return true;
  };
  m_outputs = new GeoDlgOutputs(*this, *m_generated, std::move(sources));
  m_generated->setParent(this);
  m_outputs->setParent(this);
}

// The pointers start null, so every forwarder below needs MakeOutputParts to have run first.
void GEODlg::OnBnClickedPhotoKmz() {
  m_outputs->OnBnClickedPhotoKmz();
}
void GEODlg::OnBnClickedPhotoTrackKmz() {
  m_outputs->OnBnClickedPhotoTrackKmz();
}
void GEODlg::OnCbnSelchangeOutputType() {
  m_generated->OnCbnSelchangeOutputType();
}
void GEODlg::OnNMRclickOutputList() {
  m_generated->OnNMRclickOutputList();
}
void GEODlg::OnNMDblclkOutputList() {
  m_generated->OnNMDblclkOutputList();
}
bool GEODlg::OnLvnKeydownOutputList(int, Qt::KeyboardModifiers) {
  return false;  // the panel filters the list's keys itself
}
void GEODlg::OnCommandCopyTo() {
  m_generated->OnCommandCopyTo();
}
void GEODlg::OnCommandCopyAllTo() {
  m_generated->OnCommandCopyAllTo();
}
void GEODlg::OnCommandDelete() {
  m_generated->OnCommandDelete();
}
void GEODlg::OnCommandDeleteAll() {
  m_generated->OnCommandDeleteAll();
}
void GEODlg::OnCommandMakePhotoShapefile() {
  m_outputs->OnCommandMakePhotoShapefile();
}
void GEODlg::OnCommandMakePhotoShapefileAbsPath() {
  m_outputs->OnCommandMakePhotoShapefileAbsPath();
}
void GEODlg::OnCommandMakeUrlShapefile() {
  m_outputs->OnCommandMakeUrlShapefile();
}
