// The report button of the geotagging window: the selected section and the track line settings
// become the report inputs, then the report window is shown (an open one as it is) or built.
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QSlider>

#include "common/Settings.h"
#include "geotag/ui/GEODlg.h"
#include "report/ReportOptions.h"
#include "report/ui/ReportDlg.h"

void GEODlg::OnBnClickedReport() {
  if (ReportWindowBeingMade()) return;  // its inputs are taken: a second click does nothing
  SetStatus("Creating Report chart, please wait.");
  g_nReportPointCount = 0;
  g_nReportPointCount = ParseReportCount(Ctl<QComboBox>(IDC_GEO_SECTION_POINTS)->currentText().toStdString());
  g_strReportTrackFile = g_strWorkDir + Ctl<QComboBox>(IDC_GEO_SECTION)->currentText().toStdString();
  g_strReportTrackColor = ReportTrackColorText(Ctl<QSlider>(IDC_GEO_RED)->value(), Ctl<QSlider>(IDC_GEO_GREEN)->value(),
                                               Ctl<QSlider>(IDC_GEO_BLUE)->value());
  g_nReportLineWidth = ReportLineWidthFromIndex(Ctl<QComboBox>(IDC_GEO_WIDTH)->currentIndex());
  g_nReportPushCount = ParseReportCount(Ctl<QComboBox>(IDC_GEO_SECTION_PUSHES)->currentText().toStdString());
  g_strMapApiKey = Ctl<QLineEdit>(IDC_GEO_API_KEY)->text().toStdString();
  g_bReportHybridMap = Ctl<QCheckBox>(IDC_GEO_HYBRID_MAP)->isChecked();
  g_bReportFromGeotagging = true;
  g_strUserIconUrl = Ctl<QLineEdit>(IDC_GEO_URL_ICON)->text().toStdString();
  OpenReportWindow(this);
  SetStatus("");
}
