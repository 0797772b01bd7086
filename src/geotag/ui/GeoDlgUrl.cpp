// URL items of the geotagging window, handed to UrlItemsPanel.
#include "geotag/ui/GEODlg.h"
#include "geotag/ui/UrlItemsPanel.h"

// Each URL handler builds a fresh UrlItemsPanel over the window's controls and forwards the event
// to it, so the panel keeps nothing between events.
void GEODlg::OnBnClickedAddUrl() {
  UrlItemsPanel(*this).OnBnClickedAddUrl();
}

// The panel only picks the popup entry; a nonzero id is passed to the window's OnCommand, which
// also handles the photo and generated-list commands.
void GEODlg::OnNMRclickUrlList() {
  if (const int id = UrlItemsPanel(*this).OnNMRclickUrlList()) OnCommand(id);
}

bool GEODlg::OnLvnKeydownUrlList(int key, Qt::KeyboardModifiers modifiers) {
  return UrlItemsPanel(*this).OnLvnKeydownUrlList(key, modifiers);
}

void GEODlg::OnCommandCancelSelectedUrl() {
  UrlItemsPanel(*this).OnCommandCancelSelectedUrl();
}

void GEODlg::OnCommandCancelAllUrls() {
  UrlItemsPanel(*this).OnCommandCancelAllUrls();
}

void GEODlg::OnCommandUrlDescription() {
  UrlItemsPanel(*this).OnCommandUrlDescription();
}

void GEODlg::OnCommandManualGeotagUrl() {
  UrlItemsPanel(*this).OnCommandManualGeotagUrl();
}

void GEODlg::OnCommandPreviewUrlPosition() {
  UrlItemsPanel(*this).OnCommandPreviewUrlPosition();
}
