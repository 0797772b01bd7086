#include "app/KrvToolDlg.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QBoxLayout>
#include <QCheckBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QProxyStyle>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>

#include "app/ZoneCombo.h"
#include "app/base/FileListLook.h"
#include "app/base/UiGlobals.h"
#include "app/base/UiTextQt.h"
#include "common/UiText.h"
#include "common/UiTextMain.h"

namespace {

constexpr const char* kTabTexts[6] = {"LOG Data Manage", "LOG Data Transfer", "Device Setting",
                                      "LOG Mode",        "GPS Behavior",      "GPS Parameter"};

// The tab strip's style with less room beside each caption: six German captions need more than
// the window's width with the styles' usual padding, and a window system that keeps the window's
// size (a tiling one, a size the user chose) would cut the last tab. Every caption keeps a
// margin on both sides; the style draws the rest as ever.
class CompactTabStyle : public QProxyStyle {
 public:
  int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override {
    const int value = QProxyStyle::pixelMetric(metric, option, widget);
    return metric == PM_TabBarTabHSpace ? std::max(12, value - 8) : value;
  }
};

// A list view in list mode as the LOG and output lists are: Arial 14, pure blue, rows 160 px wide.
QListWidget* MakeFileList(QWidget* parent, bool underline) {
  auto* list = new QListWidget(parent);
  list->setViewMode(QListView::ListMode);
  list->setFlow(QListView::TopToBottom);
  list->setWrapping(true);
  list->setResizeMode(QListView::Adjust);
  list->setSelectionMode(QAbstractItemView::ExtendedSelection);
  list->setSortingEnabled(true);
  list->setUniformItemSizes(true);
  const QFont font = SetFileListLook(list, underline);
  // The column is as wide as the widest name (never less than a LOG row), so no name is cut;
  // names wider than the window scroll. Only the rows added are measured, so a long list costs
  // one pass; a clear starts again from the base width.
  const QFontMetrics metrics(font);
  const int base = std::max(160, metrics.horizontalAdvance(QStringLiteral("20130325/00_00_00.TES")) + 16);
  const int height = metrics.height() + 4;
  list->setGridSize(QSize(base, height));
  list->setTextElideMode(Qt::ElideNone);
  QAbstractItemModel* model = list->model();
  QObject::connect(model, &QAbstractItemModel::rowsInserted, list,
                   [list, height](const QModelIndex&, int first, int last) {
                     const QFontMetrics m(list->font());
                     int width = list->gridSize().width();
                     for (int row = first; row <= last; ++row)
                       if (QListWidgetItem* item = list->item(row))
                         width = std::max(width, m.horizontalAdvance(item->text()) + 16);
                     if (width != list->gridSize().width()) list->setGridSize(QSize(width, height));
                   });
  // The model is also reset while the widget is being destroyed (its children go in ~QWidget),
  // when the object is no longer a list: the cast tells.
  QObject::connect(model, &QAbstractItemModel::modelReset, list, [list, base, height] {
    if (auto* alive = qobject_cast<QListWidget*>(static_cast<QObject*>(list))) alive->setGridSize(QSize(base, height));
  });
  list->setContextMenuPolicy(Qt::CustomContextMenu);
  return list;
}

}  // namespace

CKrvToolDlg::CKrvToolDlg(QWidget* parent) : CTrayIconDialog(parent) {
  setWindowTitle("KRV_Tool");
  setWindowFlags(Qt::Window | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
  connect(qApp, &QCoreApplication::aboutToQuit, this, [this] { m_bCloseDone = true; });
  auto* layout = new QVBoxLayout(this);
  BuildMenuBar();
  layout->setMenuBar(m_menu);

  m_tabs = new QTabWidget(this);
  m_ctl.Add(IDC_TABS, m_tabs);
  // All six captions stay whole in every language at the window's size: no scrolling tab strip,
  // no cut text, and captions set closer together.
  m_tabs->tabBar()->setUsesScrollButtons(false);
  m_tabs->setElideMode(Qt::ElideNone);
  auto* tabStyle = new CompactTabStyle;
  tabStyle->setParent(m_tabs->tabBar());
  m_tabs->tabBar()->setStyle(tabStyle);
  for (const char* caption : kTabTexts) {
    auto* page = new QWidget(m_tabs);
    page->setAutoFillBackground(true);  // the white of the dialog, not the style's pane colour
    m_tabs->addTab(page, caption);
  }
  layout->addWidget(m_tabs);
  connect(m_tabs, &QTabWidget::currentChanged, this, [this] { OnTcnSelchangeTabs(); });

  BuildLogManageTab(TabPage(0));
  BuildDeviceSettingTab(TabPage(2));
  BuildLogModeTab(TabPage(3));
  BuildGpsTabs(TabPage(4), TabPage(5));

  // The Transfer tab's output list and the hidden information label, then the rest of the tab.
  auto* transfer = new QVBoxLayout(TabPage(1));
  auto* output = MakeFileList(TabPage(1), true);
  m_ctl.Add(IDC_OUTPUT_LIST, output);
  transfer->addWidget(output);
  auto* info = AddLabel(IDC_INFO_LABEL, "", TabPage(1));
  info->hide();
  transfer->addWidget(info);
  BuildTransferTab(TabPage(1));
  auto* noAuto = new QCheckBox("No Auto Transfer to GM.", this);
  m_ctl.Add(IDC_NO_AUTO_TRANSFER, noAuto);
  noAuto->hide();

  m_startTimer.setSingleShot(true);
  m_startTimer.setInterval(kStartTimerMs);
  connect(&m_startTimer, &QTimer::timeout, this, [this] { OnTimer(kStartTimerId); });
  resize(760, 560);
}

void CKrvToolDlg::done(int result) {
  m_bCloseDone = true;
  CTrayIconDialog::done(result);
}

CKrvToolDlg::~CKrvToolDlg() {
  m_watch.Stop();
  if (g_hMainWnd == this) {
    g_hMainWnd = nullptr;
    g_pCtl = nullptr;
    g_listLog = nullptr;
    g_listOutput = nullptr;
  }
}

void CKrvToolDlg::BuildMenuBar() {
  m_menu = new QMenuBar(this);
  auto add = [this](QMenu* menu, int id, const char* text, bool checkable = false) {
    QAction* a = menu->addAction(QString::fromUtf8(text));
    a->setData(id);
    a->setCheckable(checkable);
    connect(a, &QAction::triggered, this, [this, id] { OnCommand(id); });
  };
  QMenu* lang = m_menu->addMenu("Language");
  add(lang, ID_LANG_ENGLISH, "1.English", true);
  add(lang, ID_LANG_ZH_TW, "2.繁體中文", true);
  add(lang, ID_LANG_ZH_CN, "3.簡體中文", true);
  add(lang, ID_LANG_GERMAN, "4.Deutsch", true);
  add(lang, ID_LANG_JAPANESE, "5.日本語", true);
  QMenu* tools = m_menu->addMenu("Additional_Tool");
  add(tools, ID_TOOL_GEOTAG, "Geotagging / Report");
  tools->addSeparator();
  add(tools, ID_TOOL_VIEW_MARK, "View Mark");  // the mark and favourite-track items of the sister menu
  add(tools, ID_TOOL_SHAPEFILE, "GIS Shapefile Tool");
  add(tools, ID_TOOL_FAV_TRACK, "My FavoriteTrack");
  QMenu* help = m_menu->addMenu("Help");
  add(help, ID_HELP_MANUAL, "User Manual");
  help->addSeparator();
  add(help, ID_HELP_DOWNLOAD_VOYALUMA, "Download Voyaluma");
  help->addSeparator();
  add(help, ID_HELP_MSCHART, "MSCHART Register");
  help->addSeparator();
  add(help, ID_HELP_DOWNLOAD_TOOL, "Download latest KRV_Tool");
  connect(help, &QMenu::aboutToShow, this, [this] { UpdateHelpMenu(); });
}

void CKrvToolDlg::BuildLogManageTab(QWidget* page) {
  auto* outer = new QVBoxLayout(page);
  auto* group = AddGroup(IDC_LOG_GROUP, "[ LOG Data Manage ]", page);
  outer->addWidget(group);
  auto* grid = new QGridLayout(group);
  grid->addWidget(AddLabel(IDC_LOG_LIST_LABEL, "LOG Data LIST:", group), 0, 0);
  auto* list = MakeFileList(group, false);
  m_ctl.Add(IDC_LOG_LIST, list);
  grid->addWidget(list, 1, 0);
  auto* buttons = new QVBoxLayout;
  for (auto [id, text] :
       {std::pair{IDC_CLEAR_ALL_LOG, "Clear All LOG DATA"}, std::pair{IDC_COPY_ALL_LOG, "Copy All LOG DATA to..."},
        std::pair{IDC_ADD_LOG, "Add LOG DATA from..."}})
    buttons->addWidget(AddButton(id, text, group));
  buttons->addStretch();
  grid->addLayout(buttons, 1, 1);
  grid->setRowStretch(1, 1);
  grid->setColumnStretch(0, 1);

  ConnectButtons({{IDC_CLEAR_ALL_LOG, &CKrvToolDlg::OnBnClickedClearAllLog},
                  {IDC_COPY_ALL_LOG, &CKrvToolDlg::OnBnClickedCopyAllLog},
                  {IDC_ADD_LOG, &CKrvToolDlg::OnBnClickedAddLog}});
  connect(list, &QListWidget::customContextMenuRequested, this,
          [this, list](const QPoint& pos) { OnNMRclickLogList(list->viewport()->mapToGlobal(pos)); });
  connect(list, &QListWidget::itemDoubleClicked, this, [this] { OnNMDblclkLogList(); });
}

void CKrvToolDlg::ConnectButtons(std::initializer_list<std::pair<int, void (CKrvToolDlg::*)()>> buttons) {
  for (const auto& [id, handler] : buttons)
    connect(Ctl<QAbstractButton>(id), &QAbstractButton::clicked, this,
            [this, handler = handler] { (this->*handler)(); });
}

QWidget* CKrvToolDlg::TabPage(int index) const {
  return m_tabs->widget(index);
}

QListWidget* CKrvToolDlg::LogList() const {
  return Ctl<QListWidget>(IDC_LOG_LIST);
}

QAction* CKrvToolDlg::MenuAction(int id) const {
  for (QAction* top : m_menu->actions())
    if (QMenu* menu = top->menu())
      for (QAction* a : menu->actions())
        if (a->data().toInt() == id) return a;
  return nullptr;
}

bool CKrvToolDlg::OnCommand(int id) {
  switch (id) {
    case ID_LANG_ENGLISH:
      OnCommandLanguageEn();
      return true;
    case ID_LANG_ZH_TW:
      OnCommandLanguageZhTw();
      return true;
    case ID_LANG_ZH_CN:
      OnCommandLanguageZhCn();
      return true;
    case ID_LANG_GERMAN:
      OnCommandLanguageDe();
      return true;
    case ID_LANG_JAPANESE:
      OnCommandLanguageJa();
      return true;
    default:
      return OnLogListCommand(id) || OnToolCommand(id) || OnTransferCommand(id);
  }
}

bool CKrvToolDlg::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress) return CTrayIconDialog::eventFilter(watched, event);
  const int key = static_cast<QKeyEvent*>(event)->key();
  if (watched == LogList()) {
    OnLvnKeydownLogList(key);
    if (key == Qt::Key_Delete) return true;
  }
  if (key == Qt::Key_Return || key == Qt::Key_Enter) {
    auto* zone = Ctl<ZoneCombo>(IDC_REFERENCE_ZONE);
    if (zone && (watched == zone || watched == zone->lineEdit())) {
      zone->EndTyping();
      return true;
    }
  }
  return CTrayIconDialog::eventFilter(watched, event);
}

void CKrvToolDlg::ApplyTexts() {
  const char* tabSlots[6] = {g_txtTabLogManage, g_txtTabTransfer,    g_txtTabDeviceSetting,
                             g_txtTabLogMode,   g_txtTabGpsBehavior, g_txtTabGpsParameters};
  for (int i = 0; i < 6; ++i) m_tabs->setTabText(i, UiText(tabSlots[i]));
  m_ctl.SetTexts({
      {IDC_LOG_GROUP, g_txtLogManageGroup},
      {IDC_LOG_LIST_LABEL, g_txtLogListLabel},
      {IDC_CLEAR_ALL_LOG, g_txtClearAllLog},
      {IDC_COPY_ALL_LOG, g_txtCopyAllLog},
      {IDC_ADD_LOG, g_txtAddLog},
  });
  ApplyTransferTexts();
  ApplyDeviceSettingTexts();
  ApplyLogModeTexts();
  ApplyGpsTexts();
}

void CKrvToolDlg::OnTcnSelchangeTabs() {
  int i = m_tabs->currentIndex();
  if (i < 0 || i > 5) {
    i = 0;
    m_tabs->setCurrentIndex(0);
  }
  Ctl(IDC_NO_AUTO_TRANSFER)->hide();
  if (i == 1) OnShowTransferTab();
  if (i == 3) OnShowLogModeTab();
}
