/*
 * Drives the right half of the geotagging window: it writes the position-picker page to the work
 * folder, switches between the browser and the typed coordinate fields, and copies the page's
 * position report back into those fields. Each handler builds a picker over the window's controls,
 * any of which may be missing and is checked before use. The only state shared between events is
 * g_bPickerPageLoaded: the document-complete event sets it, Preview clears it before navigating,
 * and the status-text event reads the page only while it is set. Both Preview and the tab switch
 * write the page first and navigate only once it is written whole.
 */
#include "geotag/ui/PositionPicker.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QSignalBlocker>
#include <QTabBar>
#include <QTabWidget>
#include <filesystem>
#include <utility>

#include "app/base/KrvDialog.h"
#include "common/Settings.h"
#include "geotag/PhotoRow.h"
#include "geotag/ui/GEODlg.h"
#include "mapwriter/MapFileWriter.h"
#include "mapwriter/PickerPages.h"
#include "platform/Notifier.h"
#include "platform/qt/BrowserView.h"

// Nonzero once the browser reports the picker page loaded; until then the status-text handler
// ignores the page.
unsigned char g_bPickerPageLoaded = 0;

namespace {

// Registration runs at static initialisation, so the flag is cleared again whenever the globals
// are reset; the constant itself is never read.
[[maybe_unused]] const bool kResetRegistered = RegisterGlobalsReset([] { g_bPickerPageLoaded = 0; });

constexpr char kCantCreateView[] = "Can't create GoogleMaps view.";

// The tab control may be a bare tab bar or a full tab widget; either one yields the bar whose
// index picks the side, and anything else gives null, which turns off the tab handling.
QTabBar* TabBarOf(QWidget* w) {
  if (auto* bar = qobject_cast<QTabBar*>(w)) return bar;
  if (auto* tabs = qobject_cast<QTabWidget*>(w)) return tabs->tabBar();
  return nullptr;
}

}  // namespace

// A control the window lacks is null here, and every method checks its pointer before use, so a
// missing control is skipped rather than dereferenced.
PositionPicker::PositionPicker(KrvDialog& dlg)
    : m_dlg(dlg),
      m_browser(dlg.Ctl<BrowserView>(IDC_GEO_BROWSER)),
      m_tab(TabBarOf(dlg.Ctl(IDC_GEO_TAB_MAP_COORD))),
      m_lat(dlg.Ctl<QLineEdit>(IDC_GEO_LAT)),
      m_lon(dlg.Ctl<QLineEdit>(IDC_GEO_LON)),
      m_alt(dlg.Ctl<QLineEdit>(IDC_GEO_ALT)),
      m_ns(dlg.Ctl<QComboBox>(IDC_GEO_NS)),
      m_ew(dlg.Ctl<QComboBox>(IDC_GEO_EW)),
      m_item(dlg.Ctl<QLabel>(IDC_GEO_MAP_ITEM)) {}

void PositionPicker::WatchPage(BrowserView& browser) {
  browser.SetWatchedElements({QStringLiteral("pLatiLong")});
}

// The page always sits in the work folder under one fixed name, so each write replaces the
// previous page.
std::string PositionPicker::PagePath() const {
  return (std::filesystem::path(g_strWorkDir) / kPickerPageName).string();
}

void PositionPicker::ShowMapSide(bool map) {
  // Hide before show: showing lays the window out at once, and a window laid out with both
  // sides showing grows and stays grown.
  const auto fields = [this](bool shown) {
    m_dlg.Controls().SetVisible({IDC_GEO_NS, IDC_GEO_EW, IDC_GEO_LAT, IDC_GEO_LON, IDC_GEO_ALT, IDC_GEO_LAT_LABEL,
                                 IDC_GEO_LON_LABEL, IDC_GEO_ALT_LABEL, IDC_GEO_MAP_COVER},
                                shown);
  };
  if (map) fields(false);
  if (m_browser) m_browser->setVisible(map);
  if (!map) fields(true);
}

// The page counts as written only when both the write and the close succeed; a failed open skips
// the write and goes straight to the message.
bool PositionPicker::WritePage(const std::string& centre) {
  CMapFileWriter w;
  bool written = w.Open(PagePath());
  if (written) {
    w.WritePositionPickerPage(0, centre, 0);
    written = w.Close();
  }
  if (!written) ShowMessage(&m_dlg, kCantCreateView, "ERROR", MsgIcon::Error);
  return written;
}

void PositionPicker::NavigateToPage() {
  // The page file is closed and whole here, so there is nothing to wait for before navigating.
  if (m_browser) m_browser->Navigate(QString::fromStdString(PagePath()));
}

void PositionPicker::PreviewCommand(bool photo, int rowCount, const PreviewCells* selected) {
  if (rowCount <= 0) return;
  if (!selected) {
    ShowMessage(&m_dlg, photo ? "Please select one item first." : "Please select one URL item first.", "NOTE",
                MsgIcon::Warning);
    return;
  }
  Preview(*selected, photo);
}

// The tab is forced to the map and the browser is shown before the cells are checked, so even a
// refused item leaves the map side in view.
void PositionPicker::Preview(const PreviewCells& cells, bool photo) {
  if (m_tab && m_tab->currentIndex() != 0) {
    const QSignalBlocker quiet(m_tab);  // the switch's own checks are not run here
    m_tab->setCurrentIndex(0);
  }
  ShowMapSide(true);
  // A row that was never tagged has empty position cells; a row with a latitude but no longitude
  // is refused as well.
  if (cells.latitude.empty() || cells.longitude.empty()) {
    ShowMessage(&m_dlg, photo ? "The Photo never geotagging." : "The URL never poistioning.", "ERROR", MsgIcon::Error);
    return;
  }
  g_strPreviewLat = cells.latitude;
  g_strPreviewLon = cells.longitude;
  const std::string centre = PreviewCentreText(cells.latitude, cells.longitude);
  // A photo's altitude goes into the field before the page write, so it is kept even if the write
  // fails; a URL has no altitude cell and gets 0.0 only after the page is written.
  if (photo && m_alt) m_alt->setText(QString::fromStdString(PreviewAltitudeText(cells.altitude)));
  if (!WritePage(centre)) return;
  SetCurrentItem(cells.label);
  if (!photo && m_alt) m_alt->setText(QStringLiteral("0.0"));
  // Cleared before navigating, so a report from the previous page is not read while the new one
  // loads.
  g_bPickerPageLoaded = 0;
  NavigateToPage();
}

// Leaving the map tab only shows the fields. Returning to it checks the typed coordinates against
// the hemisphere boxes: a bad field is reset and its message shown, but the page is still written
// from the centre that the check returns.
void PositionPicker::OnTcnSelchangeMapCoordTab() {
  if (!m_tab) return;
  if (m_tab->currentIndex() != 0) {
    ShowMapSide(false);
    return;
  }
  const MapCentre check = CheckMapCentre(m_lat ? m_lat->text().toStdString() : std::string(),
                                         m_lon ? m_lon->text().toStdString() : std::string(), South(), West());
  if (check.resetLatitude && m_lat) m_lat->setText(kResetCoordinate);
  if (check.resetLongitude && m_lon) m_lon->setText(kResetCoordinate);
  if (!check.message.empty()) ShowMessage(&m_dlg, check.message, "Error", MsgIcon::Error);
  if (!WritePage(check.centre)) return;  // the fields stay in view
  ShowMapSide(true);
  NavigateToPage();
}

void PositionPicker::OnDocumentCompleteBrowser() {
  g_bPickerPageLoaded = 1;
}

void PositionPicker::OnStatusTextChangeBrowser() {
  // Before the page has loaded, its body holds no report. After that, the body is fetched
  // asynchronously and parsed, and a body that does not parse changes nothing.
  if (!g_bPickerPageLoaded || !m_browser) return;
  // The answer comes later: the window may be gone by then (the browser then drops it).
  QPointer<KrvDialog> dlg(&m_dlg);
  m_browser->GetBodyText([dlg](const QString& body) {
    PickedPosition p;
    if (!dlg || !ParsePositionReport(body.toStdString(), p)) return;
    // A fresh picker is built over the window the pointer still holds, because this picker no
    // longer exists when the answer arrives.
    PositionPicker(*dlg).ApplyReport(p);
  });
}

void PositionPicker::ApplyReport(const PickedPosition& p) {
  // A text set whole leaves the field scrolled to its end; the degrees come first, so the start.
  for (auto [field, number] : {std::pair{m_lat, &p.latitude}, std::pair{m_lon, &p.longitude}}) {
    if (!field) continue;
    field->setText(QString::fromStdString(PickedNumberText(*number)));
    field->setCursorPosition(0);
  }
  // Index 1 of each hemisphere box means south or west, the same reading that South() and West()
  // use.
  if (m_ns) m_ns->setCurrentIndex(p.south ? 1 : 0);
  if (m_ew) m_ew->setCurrentIndex(p.west ? 1 : 0);
}

// Both coordinates are checked together; only the field named by the first problem is reset, and
// the other keeps what was typed.
bool PositionPicker::ReadTypedPosition(TypedCoordinates& position) {
  position = CheckTypedCoordinates(m_lat ? m_lat->text().toStdString() : std::string(),
                                   m_lon ? m_lon->text().toStdString() : std::string());
  if (position.problem == CoordinateProblem::None) return true;
  ShowMessage(&m_dlg, CoordinateProblemText(position.problem), "Error!", MsgIcon::Error);
  QLineEdit* field = IsLatitudeProblem(position.problem) ? m_lat : m_lon;
  if (field) field->setText(kResetCoordinate);
  return false;
}

// The checks run in order: fields, then altitude, then the list. A bad entry is therefore reported
// even when the list is empty, and an empty list ends silently once the fields pass.
void PositionPicker::ManualGeotagPhoto(int rowCount, bool haveSelection, const QString& fileName, bool imperial,
                                       const std::function<GpsWriteResult(const ManualGeotag&)>& tag) {
  TypedCoordinates at;
  if (!ReadTypedPosition(at)) return;
  double altitude = 0;
  if (!ReadTypedMagnitude(AltitudeText().toStdString(), altitude)) {
    ShowMessage(&m_dlg, kAltitudeValueError, "Error!", MsgIcon::Error);
    if (m_alt) m_alt->setText(kResetAltitude);
    return;
  }
  if (rowCount <= 0) return;
  if (!haveSelection) {
    ShowMessage(&m_dlg, "Please select one photo first!.\n", "NOTE", MsgIcon::Error);
    return;
  }
  // The status label repaints at once, so the text stays visible while the tag callback blocks.
  SetStatus(QStringLiteral("Photo GEOTagging, please wait!"));
  const ManualGeotag g = MakeManualGeotag(at, South(), West(), AltitudeText().toStdString(), imperial);
  // A missing callback counts as a read failure. When the failure reason has text, it is added on
  // its own line under the headline.
  const GpsWriteResult result = tag ? tag(g) : GpsWriteResult::ReadFailed;
  if (result != GpsWriteResult::Ok) {
    std::string text = "Manual GEOTagging Failed!\n";
    if (const char* why = GpsWriteFailureText(result); *why) text += std::string(why) + "\n";
    ShowMessage(&m_dlg, text, "Error", MsgIcon::Error);
    SetStatus(QString());
    return;
  }
  ShowMessage(&m_dlg, "Manual GEOTagging successfully.\n", "NOTE", MsgIcon::Information);
  SetStatus(QString());
  // The current-item label changes only after a success, and then names the tagged photo.
  SetCurrentItem(fileName);
}

bool PositionPicker::South() const {
  return m_ns && m_ns->currentIndex() == 1;
}
bool PositionPicker::West() const {
  return m_ew && m_ew->currentIndex() == 1;
}
QString PositionPicker::AltitudeText() const {
  return m_alt ? m_alt->text() : QString();
}

void PositionPicker::SetCurrentItem(const QString& label) {
  if (m_item) m_item->setText(label);
}

void PositionPicker::SetStatus(const QString& text) {
  if (auto* status = m_dlg.Ctl<QLabel>(IDC_GEO_STATUS)) {
    status->setText(text);
    status->repaint();  // shown before the photo is written
  }
}
