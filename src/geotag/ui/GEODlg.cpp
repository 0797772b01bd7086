// The geotagging window itself: its controls, initialisation, language and unit refresh, the LOG
// sections, closing, restoring, the colour swatch and the Photo/URL tab.
#include "geotag/ui/GEODlg.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QSlider>
#include <QTabBar>
#include <QVBoxLayout>
#include <QWindowStateChangeEvent>
#include <cmath>

#include "app/base/CPictureListCtrl.h"
#include "app/base/FitToText.h"
#include "app/base/LanguageSwitch.h"
#include "app/base/LongStep.h"
#include "app/base/SmallDialogs.h"
#include "app/base/UiGlobals.h"
#include "common/Format.h"
#include "common/Settings.h"
#include "common/TextCodec.h"
#include "common/UiTextGeo.h"
#include "device/LogStore.h"
#include "geotag/ui/PositionPicker.h"
#include "mapwriter/MapFileWriter.h"
#include "mapwriter/PickerPages.h"
#include "platform/Notifier.h"
#include "platform/qt/BrowserView.h"
#include "report/ui/ReportDlg.h"

int g_nPhotoCount = 0;
// ApplyUnitChange sets this; while it is set, mouse, enter, press and focus events on this
// window's widgets run OnMouseMove, which converts the photo list's altitude column.
bool g_bAltitudeUnitPending = false;
std::string g_strUserIconUrl;

namespace {

// The window object is made anew by the menu; these flags and texts are not reset by that.
[[maybe_unused]] const bool kResetRegistered = RegisterGlobalsReset([] {
  g_nPhotoCount = 0;
  g_bAltitudeUnitPending = false;
  g_strUserIconUrl.clear();
});

QString T(const char* text) {
  return QString::fromUtf8(text);
}

// These three edits are reset to "0.0000000" when the window initialises.
constexpr int kCoordinateEdits[] = {IDC_GEO_LAT, IDC_GEO_LON, IDC_GEO_ALT};

// Text rows the photo and URL lists keep in sight in every language: as many as the English
// layout gives them beside the map, so a font with taller lines makes the window taller instead.
constexpr int kListTextRows = 12;

using K = GeoControlKind;

// Each cell gives control id, kind, grid row and column, and optionally a column span and a fixed
// text; cells with no text here get theirs from ApplyTexts.
constexpr GeoGridCell kSectionGrid[] = {
    {IDC_GEO_SECTION_LABEL, K::Label, 0, 0},    {IDC_GEO_SECTION, K::Combo, 0, 1},
    {IDC_GEO_POINTS_LABEL, K::Label, 0, 2},     {IDC_GEO_POINTS, K::Edit, 0, 3},
    {IDC_GEO_FIRST_TIME_LABEL, K::Label, 1, 0}, {IDC_GEO_FIRST_TIME, K::Edit, 1, 1},
    {IDC_GEO_LAST_TIME_LABEL, K::Label, 1, 2},  {IDC_GEO_LAST_TIME, K::Edit, 1, 3},
};

// Row cells give id, kind and an optional stretch; FillRow passes an empty text, so these checks
// and buttons are named later by ApplyTexts.
constexpr GeoRowCell kPhotoButtonRow[] = {
    {IDC_GEO_PHOTOS_LABEL, K::Label}, {IDC_GEO_LOAD_PHOTOS, K::Button}, {IDC_GEO_SHOW_THUMBNAIL, K::Check}};
constexpr GeoRowCell kPhotoBoxRow[] = {{IDC_GEO_IGNORE_TAGGED, K::Check}, {IDC_GEO_BACKUP, K::Check}};

// The link edit alone has stretch 1, so it takes the row's spare width.
constexpr GeoRowCell kUrlRow[] = {
    {IDC_GEO_URL_LABEL, K::Label},      {IDC_GEO_URL_TYPE_LABEL, K::Label}, {IDC_GEO_URL_TYPE, K::Combo},
    {IDC_GEO_URL_LINK_LABEL, K::Label}, {IDC_GEO_URL_LINK, K::Edit, 1},     {IDC_GEO_ADD_URL, K::Button},
};

// The typed position under the map (shown on the Coordinates tab).
constexpr GeoGridCell kCoordinateGrid[] = {
    {IDC_GEO_LAT_LABEL, K::Label, 0, 0}, {IDC_GEO_LAT, K::Edit, 0, 1},        {IDC_GEO_LON_LABEL, K::Label, 1, 0},
    {IDC_GEO_LON, K::Edit, 1, 1},        {IDC_GEO_ALT_LABEL, K::Label, 2, 0}, {IDC_GEO_ALT, K::Edit, 2, 1},
    {IDC_GEO_NS, K::Combo, 0, 2},        {IDC_GEO_EW, K::Combo, 1, 2},
};

// Only the API key and photo time filter carry fixed texts, and both are hidden when the window
// initialises; the output list spans all four columns.
constexpr GeoGridCell kOutputGrid[] = {
    {IDC_GEO_API_KEY_LABEL, K::Label, 0, 0, 1, "Google Maps API Key:"},
    {IDC_GEO_API_KEY, K::Edit, 0, 1, 3},
    {IDC_GEO_MAX_SIZE_LABEL, K::Label, 1, 0},
    {IDC_GEO_MAX_SIZE, K::Combo, 1, 1},
    {IDC_GEO_MAP_TYPE_LABEL, K::Label, 1, 2},
    {IDC_GEO_MAP_TYPE, K::Combo, 1, 3},
    {IDC_GEO_PHOTO_MAP, K::Button, 2, 0},
    {IDC_GEO_PHOTO_TRACK_MAP, K::Button, 2, 1},
    {IDC_GEO_MAKE_REPORT, K::Button, 2, 2},
    {IDC_GEO_PHOTO_TIME_FILTER, K::Check, 2, 3, 1, "Photo Time Filter"},
    {IDC_GEO_OUTPUT_LIST, K::List, 3, 0, 4},
};

// The track line: its colour and opacity, width, 3D and hybrid options, and the URL icon.
constexpr GeoGridCell kLineGrid[] = {
    {IDC_GEO_RED_LABEL, K::Label, 0, 0},
    {IDC_GEO_RED, K::Slider, 0, 1},
    {IDC_GEO_GREEN_LABEL, K::Label, 1, 0},
    {IDC_GEO_GREEN, K::Slider, 1, 1},
    {IDC_GEO_BLUE_LABEL, K::Label, 2, 0},
    {IDC_GEO_BLUE, K::Slider, 2, 1},
    {IDC_GEO_OPACITY_LABEL, K::Label, 3, 0},
    {IDC_GEO_OPACITY, K::Slider, 3, 1},
    {IDC_GEO_COLOR_LABEL, K::Label, 0, 2},
    {IDC_GEO_SWATCH, K::Swatch, 0, 3},
    {IDC_GEO_WIDTH_LABEL, K::Label, 1, 2},
    {IDC_GEO_WIDTH, K::Combo, 1, 3},
    {IDC_GEO_3D_TRACK, K::Check, 2, 2, 2},
    {IDC_GEO_HYBRID_MAP, K::Check, 3, 2, 2},
    {IDC_GEO_URL_ICON_LABEL, K::Label, 4, 0, 1, "URL ICON:"},
    {IDC_GEO_URL_ICON, K::Edit, 4, 1, 3},
};

}  // namespace

// ---- colour swatch ----

CColorSwatch::CColorSwatch(QWidget* parent) : QFrame(parent) {
  // The colour is packed with red in the low byte (red 255, green 0, blue 0 gives 0xFF), the
  // layout SetSwatchColor and paintEvent expect.
  const QColor face = palette().color(QPalette::Button);
  m_crBk = static_cast<unsigned>(face.red() | (face.green() << 8) | (face.blue() << 16));
  setFrameShape(QFrame::Box);
  setMinimumSize(40, 20);
}

void CColorSwatch::SetSwatchColor(unsigned colour) {
  // Anything above the low 24 bits is dropped, and update() schedules a repaint.
  m_crBk = colour & 0xFFFFFF;
  update();
}

void CColorSwatch::paintEvent(QPaintEvent* event) {
  QPainter p(this);
  // Unpacks low byte red, middle byte green, high byte blue.
  p.fillRect(rect(), QColor(m_crBk & 0xFF, (m_crBk >> 8) & 0xFF, (m_crBk >> 16) & 0xFF));
  p.end();
  // The frame is drawn after the fill so the box border stays on top of the colour.
  QFrame::paintEvent(event);
}

// ---- window ----

GEODlg::GEODlg(QWidget* parent) : ToolWindow(kGeoCaption, &g_bGeoDlgOpen, nullptr, &g_pGeoDlg, parent) {
  // ApplyLanguage works through g_pGeoDlg and tests it for null, so the hook can be called whether
  // or not this window is showing.
  g_pfnGeoLanguage = &GEODlg::ApplyLanguage;
  BuildControls();
}

GEODlg::~GEODlg() = default;

bool GEODlg::Create(int templateId, QWidget* parent) {
  ToolWindow::Create(templateId, parent);
  // OnInitDialog fills controls that the constructor's BuildControls already made, so it has to
  // run after construction.
  return OnInitDialog();
}

// The window in parts, top to bottom and left to right; each part makes its controls in the
// order of its table, which is also the order the Tab key goes through them.
void GEODlg::BuildControls() {
  auto* top = new QVBoxLayout(this);
  auto* upper = new QHBoxLayout;
  // Stretch 1 gives the upper part all spare height, so the output groups keep their natural
  // height.
  top->addLayout(upper, 1);

  // Left half: the Photo/URL tab, the section rows, the photo area and the URL area.
  auto* left = new QVBoxLayout;
  // With stretch 3 against 0, the left half takes all spare width and the map column stays at its
  // fixed 300 pixels.
  upper->addLayout(left, 3);
  BuildSectionArea(left);
  BuildPhotoArea(left);
  BuildUrlArea(left);

  // Right half: the Map/Coordinates tab, the browser or the coordinate fields.
  auto* right = new QVBoxLayout;
  upper->addLayout(right, 0);
  BuildMapArea(right);

  // Output options along the bottom.
  auto* lower = new QHBoxLayout;
  top->addLayout(lower);
  BuildOutputGroup(lower);
  BuildLineGroup(lower);

  // The status line written by SetStatus.
  top->addWidget(AddLabel(IDC_GEO_STATUS, ""));

  // Connected only after every control exists, because ShowPhotoArea touches controls from all
  // parts.
  connect(m_tabPhotoUrl, &QTabBar::currentChanged, this, [this] { OnTcnSelchangePhotoUrlTab(); });
  setMouseTracking(true);
  g_labelEdit.OnCtlColor(this);
  MakeOutputParts();  // connects the map buttons, the map type and the generated-files list
}

// Labels, edits and buttons return straight from their own helpers, so only the other kinds are
// added to m_ctl here. Swatch and List also keep a member pointer; each table holds one such cell,
// and a second one would replace it.
QWidget* GEODlg::AddControl(GeoControlKind kind, int id, const char* text, QWidget* parent) {
  QWidget* w = nullptr;
  switch (kind) {
    case GeoControlKind::Label:
      return AddLabel(id, T(text), parent);
    case GeoControlKind::Edit:
      return AddEdit(id, parent);
    case GeoControlKind::Button:
      return AddButton(id, T(text), parent);
    case GeoControlKind::Combo:
      w = new QComboBox(parent);
      break;
    case GeoControlKind::Check:
      w = new QCheckBox(T(text), parent);
      break;
    case GeoControlKind::Slider:
      w = new QSlider(Qt::Horizontal, parent);
      break;
    case GeoControlKind::Swatch:
      w = m_swatch = new CColorSwatch(parent);
      break;
    case GeoControlKind::List:
      w = m_outputList = new QListWidget(parent);
      break;
  }
  m_ctl.Add(id, w);
  return w;
}

// Each control is one grid row high and spans the cell's column count.
void GEODlg::FillGrid(QGridLayout* grid, std::span<const GeoGridCell> cells, QWidget* parent) {
  for (const GeoGridCell& c : cells)
    grid->addWidget(AddControl(c.kind, c.id, c.text, parent), c.row, c.column, 1, c.columnSpan);
}

void GEODlg::FillRow(QHBoxLayout* row, std::span<const GeoRowCell> cells) {
  // Every row control gets this window as parent and the cell's stretch factor.
  for (const GeoRowCell& c : cells) row->addWidget(AddControl(c.kind, c.id, "", this), c.stretch);
}

void GEODlg::BuildSectionArea(QVBoxLayout* column) {
  m_tabPhotoUrl = new QTabBar(this);
  m_tabPhotoUrl->setExpanding(false);
  m_ctl.Add(IDC_GEO_TAB_PHOTO_URL, m_tabPhotoUrl);
  column->addWidget(m_tabPhotoUrl);

  auto* section = new QGridLayout;
  column->addLayout(section);
  FillGrid(section, kSectionGrid, this);
  auto* sections = Ctl<QComboBox>(IDC_GEO_SECTION);
  // The box is kept wide enough for 18 characters.
  sections->setMinimumContentsLength(18);
  // Stays disabled until ShowSections finds split sections.
  sections->setEnabled(false);
  for (int id : {IDC_GEO_POINTS, IDC_GEO_FIRST_TIME, IDC_GEO_LAST_TIME}) {
    Ctl<QLineEdit>(id)->setReadOnly(true);
    Ctl<QLineEdit>(id)->setEnabled(false);
    KeepTextWhole(Ctl<QLineEdit>(id));
  }
  // Hidden lists of the sections' counts and times, at the index of the section list.
  for (int id : {IDC_GEO_SECTION_POINTS, IDC_GEO_SECTION_PUSHES, IDC_GEO_SECTION_STARTS, IDC_GEO_SECTION_ENDS}) {
    auto* hidden = new QComboBox(this);
    hidden->hide();
    hidden->setEnabled(false);
    m_ctl.Add(id, hidden);
  }
  // activated fires only on a user choice, not on setCurrentIndex, which is why ShowSections calls
  // the handler itself after selecting a section.
  connect(sections, &QComboBox::activated, this, [this] { OnCbnSelchangeLogSection(); });
}

void GEODlg::BuildPhotoArea(QVBoxLayout* column) {
  auto* buttons = new QHBoxLayout;
  column->addLayout(buttons);
  auto* boxes = new QHBoxLayout;
  column->addLayout(boxes);
  FillRow(buttons, kPhotoButtonRow);
  FillRow(boxes, kPhotoBoxRow);
  // The trailing stretches keep both rows packed to the left.
  buttons->addStretch(1);
  boxes->addStretch(1);
  m_photoList = new CPictureListCtrl(this);
  m_photoList->SetShownTextRows(kListTextRows);
  m_ctl.Add(IDC_GEO_PHOTO_LIST, m_photoList);
  // Stretch 1 gives the photo list the column's spare height.
  column->addWidget(m_photoList, 1);
  connect(Ctl<QPushButton>(IDC_GEO_LOAD_PHOTOS), &QPushButton::clicked, this, [this] { OnBnClickedLoadPhotos(); });
  connect(m_photoList, &QTreeWidget::itemDoubleClicked, this, [this] { OnNMDblclkPhotoList(); });
  // Without the custom policy Qt never emits customContextMenuRequested.
  m_photoList->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(m_photoList, &QWidget::customContextMenuRequested, this, [this] { OnNMRclickPhotoList(); });
  connect(m_photoList, &CPictureListCtrl::FocusIn, this, [this] { OnNMSetfocusPhotoList(); });
}

void GEODlg::BuildUrlArea(QVBoxLayout* column) {
  auto* row = new QHBoxLayout;
  column->addLayout(row);
  FillRow(row, kUrlRow);
  m_urlList = new CPictureListCtrl(this);
  m_urlList->SetShownTextRows(kListTextRows);
  m_ctl.Add(IDC_GEO_URL_LIST, m_urlList);
  column->addWidget(m_urlList, 1);
  connect(Ctl<QPushButton>(IDC_GEO_ADD_URL), &QPushButton::clicked, this, [this] { OnBnClickedAddUrl(); });
  m_urlList->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(m_urlList, &QWidget::customContextMenuRequested, this, [this] { OnNMRclickUrlList(); });
}

void GEODlg::BuildMapArea(QVBoxLayout* column) {
  m_tabMapCoord = new QTabBar(this);
  m_tabMapCoord->setExpanding(false);
  m_ctl.Add(IDC_GEO_TAB_MAP_COORD, m_tabMapCoord);
  column->addWidget(m_tabMapCoord);
  column->addWidget(AddLabel(IDC_GEO_POSITION_LABEL, ""));
  column->addWidget(AddLabel(IDC_GEO_MAP_ITEM, ""));
  m_browser = new BrowserView(this);
  // The browser's fixed size also fixes the width of the whole right column.
  m_browser->setFixedSize(300, 275);
  m_ctl.Add(IDC_GEO_BROWSER, m_browser);
  column->addWidget(m_browser);
  PositionPicker::WatchPage(*m_browser);
  connect(m_browser, &BrowserView::PageChanged, this, [this] { OnStatusTextChangeBrowser(); });
  connect(m_browser, &BrowserView::DocumentComplete, this, [this] { OnDocumentCompleteBrowser(); });
  connect(m_tabMapCoord, &QTabBar::currentChanged, this, [this] { OnTcnSelchangeMapCoordTab(); });
  auto* cover = AddLabel(IDC_GEO_MAP_COVER, "");
  // A 1-pixel-high bar as wide as the browser; it is hidden at start together with the coordinate
  // fields.
  cover->setFixedSize(300, 1);
  column->addWidget(cover);
  auto* coordinates = new QGridLayout;
  column->addLayout(coordinates);
  FillGrid(coordinates, kCoordinateGrid, this);
  column->addStretch(1);
}

void GEODlg::BuildOutputGroup(QHBoxLayout* row) {
  auto* output = AddGroup(IDC_GEO_OUTPUT_GROUP, "");
  row->addWidget(output, 3);
  // The grid belongs to the group box and its controls get the box as parent, so they show inside
  // the frame.
  FillGrid(new QGridLayout(output), kOutputGrid, output);
  // The output list is capped at 90 pixels so the bottom groups stay short.
  m_outputList->setMaximumHeight(90);
  connect(Ctl<QPushButton>(IDC_GEO_MAKE_REPORT), &QPushButton::clicked, this, [this] { OnBnClickedReport(); });
}

void GEODlg::BuildLineGroup(QHBoxLayout* row) {
  auto* line = AddGroup(IDC_GEO_LINE_GROUP, "");
  row->addWidget(line, 2);
  FillGrid(new QGridLayout(line), kLineGrid, line);
  // sliderReleased fires only when a drag ends, so the swatch changes then and not while dragging.
  for (int id : {IDC_GEO_RED, IDC_GEO_GREEN, IDC_GEO_BLUE})  // the opacity has no part in the swatch
    connect(Ctl<QSlider>(id), &QSlider::sliderReleased, this, [this] { OnNMReleasedcaptureColorSlider(); });
}

bool GEODlg::OnInitDialog() {
  setWindowTitle(kGeoCaption);
  {
    // Blocking the bars keeps removeTab and addTab from running the tab handlers before the lists
    // and fields are filled; clearing first means a second call still leaves exactly two tabs per
    // bar.
    const QSignalBlocker b1(m_tabPhotoUrl), b2(m_tabMapCoord);
    while (m_tabPhotoUrl->count()) m_tabPhotoUrl->removeTab(0);
    while (m_tabMapCoord->count()) m_tabMapCoord->removeTab(0);
    m_tabPhotoUrl->addTab("Photo");
    m_tabPhotoUrl->addTab("URL");
    m_tabMapCoord->addTab("Map");
    m_tabMapCoord->addTab("Coordinates");
  }
  auto* ns = Ctl<QComboBox>(IDC_GEO_NS);
  auto* ew = Ctl<QComboBox>(IDC_GEO_EW);
  ns->clear();
  ns->addItems({"North", "South"});
  ew->clear();
  ew->addItems({"East", "West"});
  for (int id : kCoordinateEdits) Ctl<QLineEdit>(id)->setText("0.0000000");
  Ctl<QCheckBox>(IDC_GEO_BACKUP)->setChecked(true);
  Ctl<QCheckBox>(IDC_GEO_IGNORE_TAGGED)->setChecked(true);
  Ctl<QCheckBox>(IDC_GEO_SHOW_THUMBNAIL)->setChecked(false);
  auto* mapType = Ctl<QComboBox>(IDC_GEO_MAP_TYPE);
  mapType->clear();
  mapType->addItems({"GoogleEarth(KMZ)", "GoogleMaps(HTML)"});  // sorted
  mapType->setCurrentIndex(0);
  auto* urlType = Ctl<QComboBox>(IDC_GEO_URL_TYPE);
  urlType->clear();
  urlType->addItems({"URL-JPEG Photo", "URL-Video"});
  urlType->setCurrentIndex(0);
  Ctl<QLineEdit>(IDC_GEO_URL_LINK)->clear();
  auto* maxSize = Ctl<QComboBox>(IDC_GEO_MAX_SIZE);
  maxSize->clear();
  maxSize->addItems({"720", "600", "560", "480", "400", "320", "240", "180"});
  // Index 5 selects "320".
  maxSize->setCurrentIndex(5);
  auto* width = Ctl<QComboBox>(IDC_GEO_WIDTH);
  width->clear();
  for (int i = 1; i <= 10; ++i) width->addItem(QString::number(i));
  // Index 4 selects a width of "5".
  width->setCurrentIndex(4);
  // Red 0, green 255, blue 0, opacity 255: the swatch starts as 0x00FF00, pure green.
  const int positions[] = {0, 255, 0, 255};
  const int sliders[] = {IDC_GEO_RED, IDC_GEO_GREEN, IDC_GEO_BLUE, IDC_GEO_OPACITY};
  for (int i = 0; i < 4; ++i) {
    auto* s = Ctl<QSlider>(sliders[i]);
    s->setRange(0, 255);
    s->setValue(positions[i]);
  }
  Ctl<QLabel>(IDC_GEO_STATUS)->clear();
  Ctl<QLabel>(IDC_GEO_MAP_ITEM)->setText("Initial");
  Ctl<QLineEdit>(IDC_GEO_API_KEY)->clear();
  m_ctl.SetVisible({IDC_GEO_API_KEY, IDC_GEO_API_KEY_LABEL}, false);
  Ctl<QCheckBox>(IDC_GEO_PHOTO_TIME_FILTER)->setChecked(true);
  // Output options as for item 0 of the map type (KMZ): 3D track and opacity shown.
  m_ctl.SetVisible({IDC_GEO_PHOTO_TIME_FILTER, IDC_GEO_HYBRID_MAP, IDC_GEO_URL_ICON_LABEL, IDC_GEO_URL_ICON}, false);
  // These stay disabled until ShowSections finds split sections.
  m_ctl.SetEnabled({IDC_GEO_SECTION, IDC_GEO_PHOTO_TRACK_MAP, IDC_GEO_MAKE_REPORT}, false);

  // The scan may overwrite the zero coordinates set above with the first record's position.
  ScanLogStore();
  // The swatch is painted from the slider values just set, since no release event has occurred
  // yet.
  OnNMReleasedcaptureColorSlider();
  g_pReportDlg = nullptr;
  g_bReportDlgOpen = false;
  // ApplyLanguage reaches a window only through g_pGeoDlg, so when that is not this window the
  // texts are applied directly below.
  ApplyLanguage(g_nLanguage);
  if (g_pGeoDlg != this) ApplyTexts();
  m_photoList->SetupPhotoColumns();
  m_photoList->SetShownImperial(g_bImperial);
  // Six columns, in the order of UrlRow::Column, with 170 pixels for the link and narrower ones
  // for the rest.
  m_urlList->setColumnCount(6);
  const int urlWidths[] = {170, 90, 90, 90, 80, 80};
  for (int i = 0; i < 6; ++i) m_urlList->setColumnWidth(i, urlWidths[i]);
  // Titles are set after both lists have their columns.
  RetitleTabsAndColumns();
  m_tabPhotoUrl->setCurrentIndex(0);
  m_tabMapCoord->setCurrentIndex(0);
  // Each bar is already at index 0 after addTab, so setCurrentIndex emits no change and the photo
  // area has to be shown by hand.
  ShowPhotoArea(true);
  // The Map tab comes first, so the typed-position fields start hidden.
  m_ctl.SetVisible({IDC_GEO_NS, IDC_GEO_EW, IDC_GEO_LAT, IDC_GEO_LON, IDC_GEO_ALT, IDC_GEO_LAT_LABEL, IDC_GEO_LON_LABEL,
                    IDC_GEO_ALT_LABEL, IDC_GEO_MAP_COVER},
                   false);
  // Written after the scan so the page centres on any position the scan filled in.
  WritePickerPage();
  // A busy note left by a restore's rescan is retired once the window is ready.
  if (g_pGeoAnalyzeDlg) {
    RetireBusyNote(g_pGeoAnalyzeDlg);
    g_pGeoAnalyzeDlg = nullptr;
  }
  return true;
}

void GEODlg::WritePickerPage() {
  // The typed position, each value within its range (else 0), negated for South and West.
  double values[2] = {0, 0};
  const int edits[2] = {IDC_GEO_LAT, IDC_GEO_LON};
  const int boxes[2] = {IDC_GEO_NS, IDC_GEO_EW};
  const double limits[2] = {90, 180};
  for (int i = 0; i < 2; ++i) {
    auto* edit = Ctl<QLineEdit>(edits[i]);
    if (edit->text().isEmpty()) edit->setText("0.0000000");
    double v = 0;
    // Unreadable, negative or out-of-range input is reset to zero; e.g. a latitude of 95 is over
    // 90 and becomes 0.0000000.
    if (!ReadTypedMagnitude(edit->text().toStdString(), v) || v < 0 || v > limits[i]) {
      edit->setText("0.0000000");
      v = 0;
    }
    // Index 1 is South or West, so 33.5 with South gives -33.5; zero is not negated, so the page
    // never gets "-0.000000".
    if (v != 0 && Ctl<QComboBox>(boxes[i])->currentIndex() == 1) v = -v;
    values[i] = v;
  }
  const std::string path = g_strWorkDir + kPickerPageName;
  CMapFileWriter w;
  if (g_strWorkDir.empty() || !w.Open(path)) return;  // no page, no message
  // "%f" gives six decimals, e.g. "-33.500000,151.000000".
  w.WritePositionPickerPage(0, Format("%f,%f", values[0], values[1]), 0);
  if (!w.Close()) return;
  // The browser loads the page only after Close succeeds, so it never opens a partly written file.
  m_browser->Navigate(QString::fromStdString(path));
}

// ---- language and units ----

void GEODlg::ApplyLanguage(int language) {
  // The texts are loaded first and the window's controls retitled last, so ApplyTexts reads the
  // new language.
  LoadGeoTexts(language);
  ApplyReportLanguage(language);
  if (g_pGeoDlg) g_pGeoDlg->ApplyTexts();
}

void GEODlg::ApplyTexts() {
  m_ctl.SetTexts({
      {IDC_GEO_3D_TRACK, g_txtGeoThreeD},
      {IDC_GEO_HYBRID_MAP, g_txtGeoHybridMap},
      {IDC_GEO_BACKUP, g_txtGeoBackup},
      {IDC_GEO_IGNORE_TAGGED, g_txtGeoIgnoreTagged},
      {IDC_GEO_SHOW_THUMBNAIL, g_txtGeoShowThumbnail},
      {IDC_GEO_LOAD_PHOTOS, g_txtGeoLoadPhotos},
      {IDC_GEO_PHOTO_MAP, g_txtGeoPhotoMap},
      {IDC_GEO_PHOTO_TRACK_MAP, g_txtGeoPhotoTrackMap},
      {IDC_GEO_ADD_URL, g_txtGeoAddUrl},
      {IDC_GEO_MAKE_REPORT, g_txtGeoMakeReport},
      {IDC_GEO_PHOTOS_LABEL, g_txtGeoPhotosGroup},
      {IDC_GEO_URL_LABEL, g_txtGeoUrlGroup},
      {IDC_GEO_POSITION_LABEL, g_txtGeoPositionGroup},
      {IDC_GEO_SECTION_LABEL, g_txtGeoSection},
      {IDC_GEO_POINTS_LABEL, g_txtGeoRecordPoints},
      {IDC_GEO_LAT_LABEL, g_txtGeoLatitude},
      {IDC_GEO_LON_LABEL, g_txtGeoLongitude},
      {IDC_GEO_ALT_LABEL, g_txtGeoAltitude},
      {IDC_GEO_MAX_SIZE_LABEL, g_txtGeoMaxPhotoSize},
      {IDC_GEO_COLOR_LABEL, g_txtGeoColor},
      {IDC_GEO_RED_LABEL, g_txtGeoRed},
      {IDC_GEO_GREEN_LABEL, g_txtGeoGreen},
      {IDC_GEO_BLUE_LABEL, g_txtGeoBlue},
      {IDC_GEO_OPACITY_LABEL, g_txtGeoOpacity},
      {IDC_GEO_WIDTH_LABEL, g_txtGeoWidth},
      {IDC_GEO_URL_TYPE_LABEL, g_txtGeoUrlType},
      {IDC_GEO_URL_LINK_LABEL, g_txtGeoUrlLink},
      {IDC_GEO_MAP_TYPE_LABEL, g_txtGeoMapType},
      {IDC_GEO_FIRST_TIME_LABEL, g_txtGeoFirstTime},
      {IDC_GEO_LAST_TIME_LABEL, g_txtGeoLastTime},
      {IDC_GEO_OUTPUT_GROUP, g_txtGeoOutputGroup},
      {IDC_GEO_LINE_GROUP, g_txtGeoLineGroup},
  });
  // Keeps the chosen item across the refill; with signals blocked, clearing and adding run no
  // handler. South (index 1) stays South in the new language, and an empty box (-1) ends at item
  // 0.
  const auto refill = [this](int id, const char* first, const char* second) {
    auto* box = Ctl<QComboBox>(id);
    const QSignalBlocker block(box);
    const int index = box->currentIndex();
    box->clear();
    box->addItems({T(first), T(second)});
    box->setCurrentIndex(index < 0 ? 0 : index);
  };
  refill(IDC_GEO_NS, g_txtGeoNorth, g_txtGeoSouth);
  refill(IDC_GEO_EW, g_txtGeoEast, g_txtGeoWest);
  refill(IDC_GEO_URL_TYPE, g_txtGeoUrlTypePhoto, g_txtGeoUrlTypeVideo);
}

void GEODlg::RetitleTabsAndColumns() {
  m_tabPhotoUrl->setTabText(0, T(g_txtGeoTabPhoto));
  m_tabPhotoUrl->setTabText(1, T(g_txtGeoTabUrl));
  m_tabMapCoord->setTabText(0, T(g_txtGeoTabMap));
  m_tabMapCoord->setTabText(1, T(g_txtGeoTabCoordinates));
  // Twelve titles whose order has to match the columns SetupPhotoColumns makes.
  m_photoList->SetColumnTitles({T(g_txtColFileName), T(g_txtColTakenTime), T(g_txtColLatitude), T(g_txtColLongitude),
                                T(g_txtColAltitude), T(g_txtColDatum), T(g_txtColDescription), T(g_txtColWidth),
                                T(g_txtColHeight), T(g_txtColPath), T(g_txtColSize), T(g_txtColGeoTag)});
  m_urlList->SetColumnTitles({T(g_txtColUrl), T(g_txtColLatitude), T(g_txtColLongitude), T(g_txtColDescription),
                              T(g_txtColType), T(g_txtColGeoTag)});
  // A row that says why its photo was not tagged says it in the new language.
  for (int i = 0, n = m_photoList->RowCount(); i < n; ++i)
    if (const PhotoRow* row = m_photoList->Photo(i); row && row->tagFailure != GpsWriteResult::Ok)
      m_photoList->RefreshPhotoRow(i);
  // Clearing the flag stops OnSetFocus, OnMouseMove and eventFilter from retitling again.
  g_bGeoLangChanged = false;
}

void GEODlg::ApplyUnitChange() {
  GEODlg* dlg = g_pGeoDlg;
  if (!dlg) return;
  auto* alt = dlg->Ctl<QLineEdit>(IDC_GEO_ALT);
  // A text that is no number stays as typed: the tag command refuses it.
  double v = 0;
  if (ReadTypedMagnitude(alt->text().toStdString(), v)) {
    // The direction follows the new unit: a typed 100 becomes 100 × kFeetPerMetre after switching
    // to feet and 100 ÷ kFeetPerMetre after switching back.
    const double converted = g_bImperial ? v * kFeetPerMetre : v / kFeetPerMetre;
    // A non-finite result is written as 0.
    alt->setText(QString::fromStdString(Format("%.7f", std::isfinite(converted) ? converted : 0.0)));
  }
  // The photo list's altitude column is converted later, on the next mouse or focus event that
  // eventFilter passes on.
  g_bAltitudeUnitPending = true;
}

// ---- LOG sections ----

void GEODlg::ScanLogStore() {
  LogSectionScan scan;
  KeptCloses closes;
  // Taken here, so the scan itself reads no setting.
  const RunZone zone = CurrentZone();
  const std::filesystem::path folder = LogDeviceFolder();
  const std::filesystem::path workDir(g_strWorkDir);
  // Windows that the scan's step keeps open are collected in closes and closed only after any note
  // has been shown.
  const StepRun run = RunLongStep([&] { scan = ScanLogSections(zone, folder, workDir); }, &closes);
  if (run == StepRun::NotStarted || run == StepRun::Failed) {
    ShowMessage(this, "Can't access LOG data!", "NOTE", MsgIcon::Warning);
    CloseKeptWindows(closes);
    return;
  }
  if (run == StepRun::Busy) {
    // Another step's worker reads the store meanwhile (a restore during a conversion).
    const QPointer<GEODlg> self(this);
    // The QPointer turns the retry into nothing if the window is gone before the other step ends;
    // OnQueryOpen then rescans.
    AfterLongStep([self] {
      if (self) self->OnQueryOpen();
    });
    return;
  }
  ShowSections(scan);
  CloseKeptWindows(closes);  // once the scan's notes are answered
}

void GEODlg::ShowSections(const LogSectionScan& scan) {
  for (size_t i = 0; i < scan.unreadable.size(); ++i)  // one note per LOG file whose status failed
    ShowMessage(this, "Can't access LOG data!", "NOTE", MsgIcon::Warning);
  // Sections are copied, and the matcher is cleared so nothing refers to the previous scan's list.
  m_sections = scan.sections;
  m_matcher.Clear();
  auto* names = Ctl<QComboBox>(IDC_GEO_SECTION);
  const int lists[] = {IDC_GEO_SECTION_POINTS, IDC_GEO_SECTION_PUSHES, IDC_GEO_SECTION_STARTS, IDC_GEO_SECTION_ENDS};
  {
    // With the name box blocked, refilling it fires no change handler; the four hidden boxes get
    // one item per section at the same index as its name.
    const QSignalBlocker block(names);
    names->clear();
    for (int id : lists) Ctl<QComboBox>(id)->clear();
    for (const LogSection& s : m_sections) {
      names->addItem(QString::fromStdString(s.fileName));
      Ctl<QComboBox>(IDC_GEO_SECTION_POINTS)->addItem(QString::number(s.pointCount));
      Ctl<QComboBox>(IDC_GEO_SECTION_PUSHES)->addItem(QString::number(s.pushCount));
      Ctl<QComboBox>(IDC_GEO_SECTION_STARTS)->addItem(QString::number(s.startTime));
      Ctl<QComboBox>(IDC_GEO_SECTION_ENDS)->addItem(QString::number(s.endTime));
    }
  }
  // Only the scan's first record fills the typed-position fields.
  if (scan.haveFirstRecord) FillCoordinateFields(scan.firstRecord);
  if (scan.anySplit) {
    m_ctl.SetEnabled({IDC_GEO_SECTION, IDC_GEO_PHOTO_TRACK_MAP, IDC_GEO_MAKE_REPORT}, true);
    if (!m_sections.empty()) {
      // The newest section is selected, e.g. index 2 of three; setCurrentIndex does not emit
      // activated, so the handler is called directly.
      names->setCurrentIndex(static_cast<int>(m_sections.size()) - 1);
      OnCbnSelchangeLogSection();
    }
  }
}

void GEODlg::FillCoordinateFields(const TesRecord& first) {
  const ManualCoordinates c = ManualCoordinatesOf(first, g_bImperial);
  auto* ns = Ctl<QComboBox>(IDC_GEO_NS);
  auto* ew = Ctl<QComboBox>(IDC_GEO_EW);
  // For a position off the globe the boxes go back to North and East and the typed texts are kept.
  if (!c.onGlobe) {
    ns->setCurrentIndex(0);
    ew->setCurrentIndex(0);
    return;
  }
  ns->setCurrentIndex(c.south ? 1 : 0);
  ew->setCurrentIndex(c.west ? 1 : 0);
  Ctl<QLineEdit>(IDC_GEO_LAT)->setText(QString::fromStdString(c.latitude));
  Ctl<QLineEdit>(IDC_GEO_LON)->setText(QString::fromStdString(c.longitude));
  Ctl<QLineEdit>(IDC_GEO_ALT)->setText(QString::fromStdString(c.altitude));
}

int GEODlg::SelectedSection() const {
  const int index = Ctl<QComboBox>(IDC_GEO_SECTION)->currentIndex();
  // Returns -1 for no selection and for an index past the scanned sections.
  return index >= 0 && index < static_cast<int>(m_sections.size()) ? index : -1;
}

void GEODlg::OnCbnSelchangeLogSection() {
  const int index = SelectedSection();
  if (index < 0) return;
  // Keeps the hidden lists at the same index as the name box.
  for (int id : {IDC_GEO_SECTION_POINTS, IDC_GEO_SECTION_PUSHES, IDC_GEO_SECTION_STARTS, IDC_GEO_SECTION_ENDS})
    Ctl<QComboBox>(id)->setCurrentIndex(index);
  TrackFileHeader h;
  // When the header cannot be read, the three fields keep their previous texts.
  if (ReadTrackFileHeader(g_strWorkDir + m_sections[static_cast<size_t>(index)].fileName, h) != TrackFileHeaderRead::Ok)
    return;
  Ctl<QLineEdit>(IDC_GEO_POINTS)->setText(QString::number(h.pointCount));
  // Only the first 26 characters of each time text are shown.
  Ctl<QLineEdit>(IDC_GEO_FIRST_TIME)->setText(QString::fromStdString(AnsiToCString(h.startText.substr(0, 26))));
  Ctl<QLineEdit>(IDC_GEO_LAST_TIME)->setText(QString::fromStdString(AnsiToCString(h.endText.substr(0, 26))));
}

// ---- window events ----

void GEODlg::OnClose() {
  g_bGeoDlgOpen = false;
  CloseReportWindow();
}

void GEODlg::closeEvent(QCloseEvent* event) {
  OnClose();
  ToolWindow::closeEvent(event);
}

bool GEODlg::OnQueryOpen() {
  // g_pGeoAnalyzeDlg's address is passed only when no long step is running; otherwise the note
  // gets nullptr.
  const ShownBusyNote note(LongStepRunning() ? nullptr : &g_pGeoAnalyzeDlg, this);
  ScanLogStore();
  return true;
}

void GEODlg::changeEvent(QEvent* event) {
  // m_restoring keeps a state change raised during the rescan from starting a second, nested
  // rescan.
  if (event->type() == QEvent::WindowStateChange && !m_restoring) {
    const auto* change = static_cast<QWindowStateChangeEvent*>(event);
    // Only a change out of the minimised state starts a rescan.
    if ((change->oldState() & Qt::WindowMinimized) && !(windowState() & Qt::WindowMinimized)) {
      m_restoring = true;
      OnQueryOpen();
      m_restoring = false;
    }
  }
  ToolWindow::changeEvent(event);
}

void GEODlg::OnSetFocus() {
  ConvertAltitudeColumn();
  if (g_bGeoLangChanged) RetitleTabsAndColumns();
}

void GEODlg::OnMouseMove() {
  ConvertAltitudeColumn();
  if (g_bGeoLangChanged) RetitleTabsAndColumns();
}

bool GEODlg::event(QEvent* event) {
  // Activation runs the same pending unit and language refresh as mouse movement.
  if (event->type() == QEvent::WindowActivate) OnSetFocus();
  return ToolWindow::event(event);
}

bool GEODlg::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  // The refresh runs only while a unit or language change is pending, and only for events on
  // widgets whose window is this one.
  if ((g_bAltitudeUnitPending || g_bGeoLangChanged) &&
      (type == QEvent::MouseMove || type == QEvent::Enter || type == QEvent::MouseButtonPress ||
       type == QEvent::FocusIn) &&
      watched->isWidgetType() && static_cast<QWidget*>(watched)->window() == this)
    OnMouseMove();
  if (type == QEvent::KeyPress && (watched == m_photoList || watched == m_urlList)) {
    const auto* key = static_cast<QKeyEvent*>(event);
    const bool handled = watched == m_photoList ? OnLvnKeydownPhotoList(key->key(), key->modifiers())
                                                : OnLvnKeydownUrlList(key->key(), key->modifiers());
    // A key the list handler takes is consumed so the list does not act on it too.
    if (handled) return true;
  }
  return ToolWindow::eventFilter(watched, event);
}

void GEODlg::ShowPhotoArea(bool photo) {
  // The area that goes first: showing lays the window out at once, and a window laid out with
  // both areas showing grows and stays grown.
  const auto photos = [this](bool shown) {
    m_ctl.SetVisible({IDC_GEO_BACKUP, IDC_GEO_IGNORE_TAGGED, IDC_GEO_SHOW_THUMBNAIL, IDC_GEO_LOAD_PHOTOS,
                      IDC_GEO_PHOTOS_LABEL, IDC_GEO_PHOTO_LIST},
                     shown);
  };
  const auto urls = [this](bool shown) {
    m_ctl.SetVisible({IDC_GEO_URL_TYPE, IDC_GEO_URL_LINK, IDC_GEO_ADD_URL, IDC_GEO_URL_LIST, IDC_GEO_URL_TYPE_LABEL,
                      IDC_GEO_URL_LINK_LABEL, IDC_GEO_URL_LABEL},
                     shown);
  };
  // The outgoing area is always hidden before the incoming one is shown, in both directions.
  if (photo) {
    urls(false);
    photos(true);
  } else {
    photos(false);
    urls(true);
  }
}

void GEODlg::OnTcnSelchangePhotoUrlTab() {
  ShowPhotoArea(m_tabPhotoUrl->currentIndex() == 0);
}

void GEODlg::OnNMReleasedcaptureColorSlider() {
  const unsigned red = static_cast<unsigned>(Ctl<QSlider>(IDC_GEO_RED)->value());
  const unsigned green = static_cast<unsigned>(Ctl<QSlider>(IDC_GEO_GREEN)->value());
  const unsigned blue = static_cast<unsigned>(Ctl<QSlider>(IDC_GEO_BLUE)->value());
  // Red goes in the low byte: red 255, green 128, blue 0 gives 255 + 128 × 256 = 0x80FF; opacity
  // plays no part.
  m_swatch->SetSwatchColor(red | green * 256 | blue * 65536);
}

void GEODlg::SetStatus(const QString& text) {
  auto* status = Ctl<QLabel>(IDC_GEO_STATUS);
  status->setText(text);
  // repaint() paints at once, so the text appears before control returns to the event loop.
  status->repaint();
}

bool GEODlg::OnCommand(int id) {
  // Each menu id runs its handler and reports true; an id not listed returns false so the caller
  // can route it elsewhere.
  switch (id) {
    case ID_PHOTO_CANCEL_SELECTED:
      OnCommandCancelSelectedPhoto();
      return true;
    case ID_PHOTO_CANCEL_ALL:
      OnCommandCancelAllPhotos();
      return true;
    case ID_PHOTO_PREVIEW:
      OnCommandPreviewPhotoPosition();
      return true;
    case ID_PHOTO_DESCRIPTION:
      OnCommandPhotoDescription();
      return true;
    case ID_PHOTO_MANUAL_GEOTAG:
      OnCommandManualGeotagPhoto();
      return true;
    case ID_PHOTO_SHAPEFILE:
      OnCommandMakePhotoShapefile();
      return true;
    case ID_PHOTO_SHAPEFILE_ABS:
      OnCommandMakePhotoShapefileAbsPath();
      return true;
    case ID_URL_CANCEL_SELECTED:
      OnCommandCancelSelectedUrl();
      return true;
    case ID_URL_CANCEL_ALL:
      OnCommandCancelAllUrls();
      return true;
    case ID_URL_PREVIEW:
      OnCommandPreviewUrlPosition();
      return true;
    case ID_URL_DESCRIPTION:
      OnCommandUrlDescription();
      return true;
    case ID_URL_MANUAL_POSITION:
      OnCommandManualGeotagUrl();
      return true;
    case ID_URL_SHAPEFILE:
      OnCommandMakeUrlShapefile();
      return true;
    case ID_OUTPUT_COPY:
      OnCommandCopyTo();
      return true;
    case ID_OUTPUT_COPY_ALL:
      OnCommandCopyAllTo();
      return true;
    case ID_OUTPUT_DELETE:
      OnCommandDelete();
      return true;
    case ID_OUTPUT_DELETE_ALL:
      OnCommandDeleteAll();
      return true;
    default:
      return false;
  }
}
