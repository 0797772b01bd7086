// The report button of the geotagging window. Not built yet: it does nothing.
#include "geotag/ui/GEODlg.h"

void GEODlg::OnBnClickedReport() {}  // opens the report window on the selected section
