// The geotagging window "KRV_Tool<Geotagging>": photo and URL lists, the LOG sections, the map
// (position picker) or the typed coordinates, the track-line options and the photo outputs.
// Its controls are registered under their ids; the handlers of its commands live in the files
// named after what they do (GeoDlgPhotos.cpp, GeoDlgPicker.cpp, GeoDlgUrl.cpp,
// GeoDlgOutputCommands.cpp, GeoDlgReport.cpp). ApplyLanguage and ApplyUnitChange work on the live window (g_pGeoDlg),
// so the main window can call them whether or not the window is shown.
#pragma once

#include <QColor>
#include <QFrame>
#include <span>
#include <string>
#include <vector>

#include "app/base/ToolWindow.h"
#include "geotag/AutoGeotag.h"
#include "sections/TrackSection.h"

class QComboBox;
class QGridLayout;
class QHBoxLayout;
class QVBoxLayout;
class QListWidget;
class QMenu;
class QTabBar;
class BrowserView;
class CPictureListCtrl;
class GeneratedFilesPanel;
class GeoDlgOutputs;

enum GeoControlId : int {
  IDC_GEO_TAB_PHOTO_URL = 1313,
  IDC_GEO_SECTION_LABEL = 1258,
  IDC_GEO_SECTION = 1226,
  IDC_GEO_POINTS_LABEL = 1259,
  IDC_GEO_POINTS = 1385,
  IDC_GEO_FIRST_TIME_LABEL = 1383,
  IDC_GEO_FIRST_TIME = 1382,
  IDC_GEO_LAST_TIME_LABEL = 1384,
  IDC_GEO_LAST_TIME = 1381,
  IDC_GEO_SECTION_POINTS = 1231,  // hidden lists, same index as 1226
  IDC_GEO_SECTION_PUSHES = 1232,
  IDC_GEO_SECTION_STARTS = 1311,
  IDC_GEO_SECTION_ENDS = 1312,
  IDC_GEO_LOAD_PHOTOS = 1163,
  IDC_GEO_SHOW_THUMBNAIL = 1295,
  IDC_GEO_IGNORE_TAGGED = 1227,
  IDC_GEO_BACKUP = 1219,
  IDC_GEO_PHOTOS_LABEL = 1257,
  IDC_GEO_PHOTO_LIST = 1217,
  IDC_GEO_URL_LABEL = 1317,
  IDC_GEO_URL_TYPE_LABEL = 1296,
  IDC_GEO_URL_TYPE = 1272,
  IDC_GEO_URL_LINK_LABEL = 1315,
  IDC_GEO_URL_LINK = 1135,
  IDC_GEO_ADD_URL = 1271,
  IDC_GEO_URL_LIST = 1098,
  IDC_GEO_TAB_MAP_COORD = 1314,
  IDC_GEO_POSITION_LABEL = 1262,
  IDC_GEO_MAP_ITEM = 1325,
  IDC_GEO_BROWSER = 1266,
  IDC_GEO_MAP_COVER = 1316,
  IDC_GEO_LAT_LABEL = 1222,
  IDC_GEO_LAT = 1225,
  IDC_GEO_NS = 1220,
  IDC_GEO_LON_LABEL = 1223,
  IDC_GEO_LON = 1113,
  IDC_GEO_EW = 1221,
  IDC_GEO_ALT_LABEL = 1224,
  IDC_GEO_ALT = 1213,
  IDC_GEO_OUTPUT_GROUP = 1234,
  IDC_GEO_API_KEY_LABEL = 1275,
  IDC_GEO_API_KEY = 1276,
  IDC_GEO_MAX_SIZE_LABEL = 1238,
  IDC_GEO_MAX_SIZE = 1237,
  IDC_GEO_MAP_TYPE_LABEL = 1297,
  IDC_GEO_MAP_TYPE = 1268,
  IDC_GEO_PHOTO_MAP = 1235,
  IDC_GEO_PHOTO_TRACK_MAP = 1236,
  IDC_GEO_MAKE_REPORT = 1282,
  IDC_GEO_PHOTO_TIME_FILTER = 1333,
  IDC_GEO_OUTPUT_LIST = 1099,
  IDC_GEO_LINE_GROUP = 1250,
  IDC_GEO_RED_LABEL = 1245,
  IDC_GEO_RED = 1240,
  IDC_GEO_GREEN_LABEL = 1246,
  IDC_GEO_GREEN = 1241,
  IDC_GEO_BLUE_LABEL = 1247,
  IDC_GEO_BLUE = 1242,
  IDC_GEO_COLOR_LABEL = 1255,
  IDC_GEO_SWATCH = 1254,
  IDC_GEO_OPACITY_LABEL = 1248,
  IDC_GEO_OPACITY = 1243,
  IDC_GEO_WIDTH_LABEL = 1249,
  IDC_GEO_WIDTH = 1244,
  IDC_GEO_3D_TRACK = 1239,
  IDC_GEO_HYBRID_MAP = 1277,
  IDC_GEO_URL_ICON_LABEL = 1343,
  IDC_GEO_URL_ICON = 1341,
  IDC_GEO_STATUS = 1256,
};

// Popup menus of the lists and their commands.
enum GeoCommandId : int {
  ID_PHOTO_CANCEL_SELECTED = 32819,
  ID_PHOTO_CANCEL_ALL = 32818,
  ID_PHOTO_PREVIEW = 32816,
  ID_PHOTO_DESCRIPTION = 32815,
  ID_PHOTO_MANUAL_GEOTAG = 32851,
  ID_PHOTO_SHAPEFILE = 32882,
  ID_PHOTO_SHAPEFILE_ABS = 32885,
  ID_URL_CANCEL_SELECTED = 32831,
  ID_URL_CANCEL_ALL = 32832,
  ID_URL_PREVIEW = 32833,
  ID_URL_DESCRIPTION = 32834,
  ID_URL_MANUAL_POSITION = 32852,
  ID_URL_SHAPEFILE = 32886,
  ID_OUTPUT_COPY = 32820,
  ID_OUTPUT_COPY_ALL = 32835,
  ID_OUTPUT_DELETE = 32821,
  ID_OUTPUT_DELETE_ALL = 32823,
};

inline constexpr const char* kGeoCaption = "KRV_Tool<Geotagging>";

// File-scope state of the window: lives for the whole run, survives a new window.
extern int g_nPhotoCount;             // photo rows as last counted
extern bool g_bAltitudeUnitPending;   // the photo list's altitude cells still show the old unit
extern std::string g_strUserIconUrl;  // user icon link of the map pages

// The colour swatch of the track line: a plain box painted in its colour.
class CColorSwatch : public QFrame {
  Q_OBJECT
 public:
  explicit CColorSwatch(QWidget* parent = nullptr);
  // 0x00BBGGRR
  void SetSwatchColor(unsigned colour);
  unsigned SwatchColor() const { return m_crBk; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  unsigned m_crText = 0;
  unsigned m_crBk;
};

// The window's controls are made from tables: each cell names a control's kind and id, and its
// place in a grid (row, column, columns spanned) or a row of controls (stretch), with the text
// it has before the language is applied.
enum class GeoControlKind { Label, Edit, Combo, Button, Check, Slider, Swatch, List };
struct GeoGridCell {
  int id;
  GeoControlKind kind;
  int row, column, columnSpan = 1;
  const char* text = "";
};
struct GeoRowCell {
  int id;
  GeoControlKind kind;
  int stretch = 0;
};

class GEODlg : public ToolWindow {
  Q_OBJECT
 public:
  explicit GEODlg(QWidget* parent = nullptr);
  ~GEODlg() override;
  // Made modeless under parent and initialised (OnInitDialog), as the main window's command does.
  bool Create(int templateId, QWidget* parent);
  bool OnInitDialog();

  // Language and unit refresh of the live window (g_pGeoDlg); nothing without one.
  static void ApplyLanguage(int language);
  static void ApplyUnitChange();
  void RetitleTabsAndColumns();
  void ConvertAltitudeColumn();

  // LOG sections (same index as the section list 1226).
  void ScanLogStore();  // on the long-step runner; the sections shown by ShowSections
  void ShowSections(const LogSectionScan& scan);
  void OnCbnSelchangeLogSection();
  const std::vector<LogSection>& Sections() const { return m_sections; }
  int SelectedSection() const;

  // Photos: load, automatic geotagging, list commands.
  void OnBnClickedLoadPhotos();
  AutoTagResult GeotagPhotoFromLog(int row);
  void OnNMDblclkPhotoList();
  void OnNMRclickPhotoList();
  // Key handlers: true when the key ran a command (the list then does not see it).
  bool OnLvnKeydownPhotoList(int key, Qt::KeyboardModifiers modifiers);
  void OnNMSetfocusPhotoList();
  void OnCommandCancelSelectedPhoto();
  void OnCommandCancelAllPhotos();
  void OnCommandPhotoDescription();

  // Position picker, manual geotagging and URL items.
  void OnCommandPreviewPhotoPosition();
  void OnCommandManualGeotagPhoto();
  void OnTcnSelchangeMapCoordTab();
  void OnStatusTextChangeBrowser();
  void OnDocumentCompleteBrowser();
  void OnBnClickedAddUrl();
  void OnNMRclickUrlList();
  bool OnLvnKeydownUrlList(int key, Qt::KeyboardModifiers modifiers);
  void OnCommandCancelSelectedUrl();
  void OnCommandCancelAllUrls();
  void OnCommandUrlDescription();
  void OnCommandManualGeotagUrl();
  void OnCommandPreviewUrlPosition();

  // Photo outputs and the generated-files list.
  void OnBnClickedPhotoKmz();
  void OnBnClickedPhotoTrackKmz();
  void OnCbnSelchangeOutputType();
  void OnNMRclickOutputList();
  void OnNMDblclkOutputList();
  bool OnLvnKeydownOutputList(int key, Qt::KeyboardModifiers modifiers);
  void OnCommandCopyTo();
  void OnCommandCopyAllTo();
  void OnCommandDelete();
  void OnCommandDeleteAll();
  void OnCommandMakePhotoShapefile();
  void OnCommandMakePhotoShapefileAbsPath();
  void OnCommandMakeUrlShapefile();

  // The report window.
  void OnBnClickedReport();

  // Window events.
  void OnClose();
  bool OnQueryOpen();
  void OnSetFocus();
  void OnMouseMove();
  void OnTcnSelchangePhotoUrlTab();
  void OnNMReleasedcaptureColorSlider();
  // Runs a popup-menu command by id; false for an id of no menu of this window.
  bool OnCommand(int id);
  // The photo list's popup menu "popPH" (resource 156); each action's data is its command id.
  QMenu* MakePhotoMenu(QWidget* parent);

  CPictureListCtrl* PhotoList() const { return m_photoList; }
  CPictureListCtrl* UrlList() const { return m_urlList; }
  QListWidget* OutputList() const { return m_outputList; }
  BrowserView* Browser() const { return m_browser; }
  QTabBar* PhotoUrlTab() const { return m_tabPhotoUrl; }
  QTabBar* MapCoordTab() const { return m_tabMapCoord; }
  CColorSwatch* Swatch() const { return m_swatch; }
  // Shows a text in the status line at once (painted before a long step goes on).
  void SetStatus(const QString& text);

 protected:
  void closeEvent(QCloseEvent* event) override;
  void changeEvent(QEvent* event) override;
  bool event(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void BuildControls();
  void BuildSectionArea(QVBoxLayout* column);
  void BuildPhotoArea(QVBoxLayout* column);
  void BuildUrlArea(QVBoxLayout* column);
  void BuildMapArea(QVBoxLayout* column);
  void BuildOutputGroup(QHBoxLayout* row);
  void BuildLineGroup(QHBoxLayout* row);
  // Makes a control of the tables below, registered under its id.
  QWidget* AddControl(GeoControlKind kind, int id, const char* text, QWidget* parent);
  void FillGrid(QGridLayout* grid, std::span<const GeoGridCell> cells, QWidget* parent);
  void FillRow(QHBoxLayout* row, std::span<const GeoRowCell> cells);
  void ApplyTexts();
  void FillCoordinateFields(const TesRecord& first);
  void WritePickerPage();
  void ShowPhotoArea(bool photo);
  void MakeOutputParts();
  void ShowTagged(int row, const TrackFix& fix);
  void ShowNotTagged(int row, GpsWriteResult why);

  QTabBar* m_tabPhotoUrl = nullptr;
  QTabBar* m_tabMapCoord = nullptr;
  CPictureListCtrl* m_photoList = nullptr;
  CColorSwatch* m_swatch = nullptr;
  BrowserView* m_browser = nullptr;
  CPictureListCtrl* m_urlList = nullptr;
  QListWidget* m_outputList = nullptr;
  GeneratedFilesPanel* m_generated = nullptr;  // the generated-files list and the map type
  GeoDlgOutputs* m_outputs = nullptr;          // Photo Map, Photo-Track Map, photo shapefiles
  std::vector<LogSection> m_sections;
  TrackMatcher m_matcher;
  bool m_restoring = false;
};
