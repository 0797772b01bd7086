// The right half of the geotagging window: the position-picker page in the browser or the typed
// coordinate fields, switched by the "Map"/"Coordinates" tab strip. The page is rewritten for
// every preview and every switch to the map; after each load and each marker drag the window reads
// the page's position report back into the fields, from where the manual commands take it.
// A PositionPicker is a short-lived view of the window's controls (taken by id), made by each
// handler; it holds nothing between events.
#pragma once

#include <QString>
#include <functional>
#include <string>

#include "geotag/GpsWriteResult.h"
#include "geotag/ManualPosition.h"

class KrvDialog;
class BrowserView;
class QTabBar;
class QLineEdit;
class QComboBox;
class QLabel;

// Set when the picker page finished loading; cleared by the preview commands before they navigate.
extern unsigned char g_bPickerPageLoaded;

inline constexpr char kPickerPageName[] = "CPOSGM2.html";

// The position cells of the item a preview command shows.
struct PreviewCells {
  std::string latitude, longitude;
  std::string altitude;  // photos only
  QString label;         // the current-item label afterwards
};

class PositionPicker {
 public:
  // Takes the window's controls by id; the window connects their events to the handlers below.
  explicit PositionPicker(KrvDialog& dlg);
  // The report elements of the picker page that the browser watches.
  static void WatchPage(BrowserView& browser);

  // The two preview commands: nothing for an empty list, a note when no row is selected, else
  // Preview of the first selected row.
  void PreviewCommand(bool photo, int rowCount, const PreviewCells* selected);
  // Ends on the map page; an item without both cells is refused, else the page is centred on it.
  void Preview(const PreviewCells& cells, bool photo);
  // Selection change of the tab strip.
  void OnTcnSelchangeMapCoordTab();
  // The browser's events.
  void OnStatusTextChangeBrowser();
  void OnDocumentCompleteBrowser();

  // The typed position for the manual commands: the first problem is shown (caption "Error!")
  // and resets only its field. False after a problem.
  bool ReadTypedPosition(TypedCoordinates& position);
  // Manual geotagging of the first selected photo: the fields are checked first, then the list.
  // `tag` writes the photo (never in place) and updates its row; its result says why a photo was
  // not tagged, and the failure message says it too.
  void ManualGeotagPhoto(int rowCount, bool haveSelection, const QString& fileName, bool imperial,
                         const std::function<GpsWriteResult(const ManualGeotag&)>& tag);
  bool South() const;
  bool West() const;
  QString AltitudeText() const;
  void SetCurrentItem(const QString& label);
  void SetStatus(const QString& text);

  // Writes the page centred on `centre`; false (after the message) when it cannot be written.
  bool WritePage(const std::string& centre);
  void NavigateToPage();
  std::string PagePath() const;

 private:
  void ShowMapSide(bool map);
  void ApplyReport(const PickedPosition& position);

  KrvDialog& m_dlg;
  BrowserView* m_browser;
  QTabBar* m_tab;
  QLineEdit *m_lat, *m_lon, *m_alt;
  QComboBox *m_ns, *m_ew;
  QLabel* m_item;
};
