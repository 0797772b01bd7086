// Position picker and manual geotagging of the geotagging window: preview of a photo's position,
// the Map/Coordinates switch, the page's reports and the typed position written into a photo.
// Not built yet: the commands do nothing.
#include "geotag/ui/GEODlg.h"

void GEODlg::OnCommandPreviewPhotoPosition() {}  // shows the photo's position on the map
void GEODlg::OnCommandManualGeotagPhoto() {}     // writes the typed position (WriteGpsToPhoto)
void GEODlg::OnTcnSelchangeMapCoordTab() {}      // map page or coordinate fields
void GEODlg::OnStatusTextChangeBrowser() {}      // the page reported a dragged position
void GEODlg::OnDocumentCompleteBrowser() {}      // the picker page has loaded
