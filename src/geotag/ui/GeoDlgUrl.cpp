// URL items of the geotagging window: Add URL, the URL list's menu, keys and commands.
// Not built yet: the commands do nothing.
#include "geotag/ui/GEODlg.h"

void GEODlg::OnBnClickedAddUrl() {}  // adds a URL item
void GEODlg::OnNMRclickUrlList() {}  // menu "popURL"
bool GEODlg::OnLvnKeydownUrlList(int, Qt::KeyboardModifiers) {
  return false;  // shortcuts of the URL list
}
void GEODlg::OnCommandCancelSelectedUrl() {}   // 32831
void GEODlg::OnCommandCancelAllUrls() {}       // 32832
void GEODlg::OnCommandUrlDescription() {}      // 32834
void GEODlg::OnCommandManualGeotagUrl() {}     // 32852
void GEODlg::OnCommandPreviewUrlPosition() {}  // 32833
