// Photo outputs of the geotagging window: photo map, photo-track map, the map type, the
// generated-files list and the shapefiles of photos and links. Not built yet: they do nothing.
#include "geotag/ui/GEODlg.h"

void GEODlg::OnBnClickedPhotoKmz() {}       // "Photo Map"
void GEODlg::OnBnClickedPhotoTrackKmz() {}  // "Photo-Track Map"
void GEODlg::OnCbnSelchangeOutputType() {}  // map type: output options and generated-files list
void GEODlg::OnNMRclickOutputList() {}      // menu "popPTKMZ"
void GEODlg::OnNMDblclkOutputList() {}      // opens a generated file
bool GEODlg::OnLvnKeydownOutputList(int, Qt::KeyboardModifiers) {
  return false;  // keys of the generated-files list
}
void GEODlg::OnCommandCopyTo() {}                     // 32820
void GEODlg::OnCommandCopyAllTo() {}                  // 32835
void GEODlg::OnCommandDelete() {}                     // 32821
void GEODlg::OnCommandDeleteAll() {}                  // 32823
void GEODlg::OnCommandMakePhotoShapefile() {}         // 32882
void GEODlg::OnCommandMakePhotoShapefileAbsPath() {}  // 32885
void GEODlg::OnCommandMakeUrlShapefile() {}           // 32886
