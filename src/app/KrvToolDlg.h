// The main window: six tabs over the device's LOG store and settings, a menu bar, and the
// notification-area behaviour of its base. OnInitDialog runs the whole start-up (start folder,
// parameter files, login, device access, LOG list, output folder); a fatal condition ends it with
// a message and an exit code instead of ending the process, so tests can run it in-process.
// The settings tabs, the Transfer tab, languages and the first conversion plug into the named
// seams below (Fill...Tab, ApplyLanguage, OnShowTransferTab, OnFirstTick).
#pragma once

#include <QPointer>
#include <QString>
#include <QTimer>
#include <functional>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "app/TrayIconDialog.h"
#include "app/base/LongStep.h"
#include "convert/ConvertTypes.h"
#include "platform/DevicePresence.h"

class QListWidget;
class QMenu;
class QMenuBar;
class QTabWidget;
class QAction;
struct LogListing;

// Control ids of the main window (dialog 102) used so far.
enum : int {
  IDC_OUTPUT_LIST = 1099,
  IDC_LOG_LIST = 1100,
  IDC_LOG_GROUP = 1093,
  IDC_LOG_LIST_LABEL = 1351,
  IDC_CLEAR_ALL_LOG = 1352,
  IDC_COPY_ALL_LOG = 1353,
  IDC_ADD_LOG = 1354,
  IDC_TABS = 1321,
  IDC_INFO_LABEL = 1278,
  IDC_NO_AUTO_TRANSFER = 1386,
};

// Menu commands (menu 168 and popup menu 170).
enum : int {
  ID_LANG_ENGLISH = 32845,
  ID_LANG_ZH_TW = 32846,
  ID_LANG_ZH_CN = 32847,
  ID_LANG_GERMAN = 32848,
  ID_LANG_JAPANESE = 32854,
  ID_TOOL_GEOTAG = 32853,
  ID_TOOL_SHAPEFILE = 32876,
  ID_HELP_MANUAL = 32839,
  ID_HELP_DOWNLOAD_VOYALUMA = 32841,
  ID_HELP_MSCHART = 32850,
  ID_HELP_DOWNLOAD_TOOL = 32866,
  ID_LOG_COPY_TO = 32867,
  ID_LOG_COPY_ALL_TO = 32868,
  ID_LOG_DELETE = 32869,
  ID_LOG_DELETE_ALL = 32870,
  ID_LOG_COPY_FROM = 32871,
  // Commands of the sister builds' menus (167, 171, 174), handled here as well.
  ID_TOOL_GEOTAG_NO_WAIT = 32855,
  ID_HELP_MSCHART_ALT = 32856,
  ID_TOOL_VIEW_MARK = 32872,
  ID_TOOL_SHAPEFILE_ALT = 32881,
  ID_TOOL_FAV_TRACK = 32887,
  ID_HELP_KLP_DEVICE_MANUAL = 32873,
  ID_HELP_KLP_TOOL_MANUAL = 32899,
  ID_HELP_DOWNLOAD_KLP_TOOL = 32874,
  ID_HELP_KNH_MANUAL = 32893,
  ID_HELP_DOWNLOAD_VOYALUMA_ALT = 32894,
  ID_HELP_DOWNLOAD_KNH_TOOL = 32895,
};

// LOG Data Transfer tab (dialog 102) and the main window's status line.
enum : int {
  IDC_ACCESS_GROUP = 1065,
  IDC_TARGET_FORMAT_LABEL = 1068,
  IDC_TARGET_FORMAT = 1015,
  IDC_THREE_D_TRACK = 1088,
  IDC_SOURCE_GROUP = 1332,
  IDC_SOURCE_DEVICE = 1380,
  IDC_LOG_COMBO = 1377,
  IDC_TRANSFER = 1212,
  IDC_REFERENCE_UNIT_GROUP = 1202,
  IDC_REFERENCE_UNIT = 1201,
  IDC_REFERENCE_ZONE_GROUP = 1084,
  IDC_REFERENCE_ZONE = 1089,
  IDC_STATUS_LINE = 1039,
};

// Output list popups: menu 139 "popKMZ" (files) and menu 145 "popGM" (map pages).
enum : int {
  ID_OUT_COPY_TO = 32785,
  ID_OUT_COPY_ALL_TO = 32837,
  ID_OUT_DELETE = 32784,
  ID_OUT_DELETE_ALL = 32793,
  ID_PAGE_COPY_ZIP = 32806,
  ID_PAGE_COPY_HTML = 32799,
  ID_PAGE_DELETE = 32809,
  ID_PAGE_DELETE_ALL = 32801,
  ID_PAGE_MAIL = 32849,
};

// 1 until the first conversion of the run has shown its busy window.
extern bool g_bFirstConversion;

inline constexpr int kStartTimerId = 100;
inline constexpr int kStartTimerMs = 1000;
inline constexpr int kDriveWatchMs = 2500;
inline constexpr const char* kSoftwareVersion = "5.0";
// Said when the desktop's opener fails on an output; the file's path follows.
inline constexpr const char* kOpenFailedMessage = "This file could not be opened:\n";

class CKrvToolDlg : public CTrayIconDialog {
  Q_OBJECT
 public:
  explicit CKrvToolDlg(QWidget* parent = nullptr);
  ~CKrvToolDlg() override;

  // ---- start-up and device access ----
  // The start-up sequence; false when it ended the program (ExitCode() tells with what).
  bool OnInitDialog();
  int ExitCode() const { return m_nExitCode; }
  bool Ended() const { return m_bEnded; }
  // The login check: exactly four digits whose scramble is the stored password. A wrong PIN ends
  // the program (false).
  bool VerifyPassword(const QString& text);
  bool AccessDevice();
  bool ReadParamFile(int kind);   // shows the reader's message on failure
  bool WriteParamFile(int kind);  // shows the writer's message on failure
  bool ValidateParamFiles();      // false only when the product id ends the program
  void SweepOutputFolder(const std::string& folder);
  void OnTimer(int id);
  // The one-shot start-up tick (the drive watch, then the newest LOG converted) is armed once the
  // start-up has logged in, and comes a second later. Held, it is armed but never comes by
  // itself: window tests hold it and run it with OnTimer(kStartTimerId) where they mean to.
  static void HoldStartTick(bool hold);
  bool StartTickArmed() const { return m_startTickArmed; }
  void OnTcnSelchangeTabs();
  void StartDriveWatch();

  // ---- LOG Data Manage tab ----
  void RefreshLogList();
  void ShowLogListing(const LogListing& listing);  // the LOG list from a scan of the store
  void OnCommandCopyLogTo();
  void OnCommandCopyAllLogTo();
  void OnCommandDeleteLog();
  void OnCommandDeleteAllLog();
  void OnCommandCopyLogFrom();
  void OnBnClickedClearAllLog() { OnCommandDeleteAllLog(); }
  void OnBnClickedCopyAllLog() { OnCommandCopyAllLogTo(); }
  void OnBnClickedAddLog() { OnCommandCopyLogFrom(); }
  void OnNMRclickLogList(const QPoint& globalPos);
  void OnLvnKeydownLogList(int key);
  // Track information of every selected row (the last one stays shown), with address requests.
  void OnNMDblclkLogList();
  // Popup menu 170 "popLOGList" (a new one per right click); each action's data is its command id.
  QMenu* BuildLogListMenu(QWidget* parent);
  bool OnLogListCommand(int id);  // the commands of that popup; false for any other id

  // ---- commands ----
  // Runs the handler of a menu command; false when the command has none (yet).
  bool OnCommand(int id);
  QAction* MenuAction(int id) const;  // the menu bar's action of a command

  // ---- tool windows, manuals and downloads (MenuCommands.cpp) ----
  bool OnToolCommand(int id);  // the commands below; false for any other id
  void OnCommandGeotagging();
  void OnCommandGeotaggingNoWait();
  void OnCommandShapefileTool();
  void OnCommandShapefileToolAlt() { OnCommandShapefileTool(); }
  void OnCommandViewMark();
  void OnCommandMyFavoriteTrack();
  void OnCommandUserManual();
  void OnCommandKlpDeviceManual();
  void OnCommandKlpToolManual();
  void OnCommandKnhUserManual();
  void OnCommandDownloadVoyaluma();
  void OnCommandDownloadLatestTool();
  void OnCommandDownloadKlpTool();
  void OnCommandDownloadKnhTool();
  void OnCommandMschartRegister();
  void OnCommandMschartRegisterAlt() { OnCommandMschartRegister(); }
  void UpdateHelpMenu();  // manuals and downloads enabled only with a download server
  QTabWidget* Tabs() const { return m_tabs; }
  QWidget* TabPage(int index) const;

  // ---- seams for the later tabs ----
  void ApplyTexts();                 // every text of the window (language switching plugs in here)
  void ApplyLanguage(int language);  // loads the texts of a language, relabels every window
  // The Language menu: checks its item, applies the language and stores it in SYS.BIN.
  void OnCommandLanguage(int language);
  void OnCommandLanguageEn() { OnCommandLanguage(0); }
  void OnCommandLanguageZhTw() { OnCommandLanguage(1); }
  void OnCommandLanguageZhCn() { OnCommandLanguage(2); }
  void OnCommandLanguageDe() { OnCommandLanguage(3); }
  void OnCommandLanguageJa() { OnCommandLanguage(4); }
  void FillDeviceSettingTab();       // device name and info, shake mode, power-off times, enabling
  void FillUnitsAndZone();           // units combo 1201 and zone combo 1089 from SysParams
  void FillLogModePreset(int type);  // LOG type 0..3 on the LOG Mode tab; other values nothing
  void FillLogModeTab();             // combos 1145, 1027 and the LOG type's values
  void FillGpsTabs();                // u-blox payload copies, GPS behaviour page, preset
  void OnShowTransferTab();          // fills LOG combo 1377 from the LOG list, format option 1088
  void OnShowLogModeTab();           // FillLogModePreset with the LOG type selected in combo 1145
  void OnFirstTick();                // converts the newest LOG file and opens the page

  // ---- LOG Data Transfer tab (TransferTab.cpp) ----
  // Types are TargetFormat values (format index + 1; 15, 16 the archives of the map pages).
  void OnCbnSelchangeTargetFormat();
  // The format combo's entry (0 .. TargetFormatCount() - 1); one out of range is set back to the first.
  int SelectedFormatIndex();
  void ListOutputFiles(int type);
  void OnCommandCopyTo();
  void OnCommandCopyAllTo();
  void OnCommandDelete();
  void OnCommandDeleteAll();
  void OnCommandCopyToHtml();
  void OnCommandCopyToZip();
  void OnCommandDeletePage();
  void OnCommandDeleteAllPages();
  void OnCommandMailToFriend();
  void OnNMDblclkOutputList();
  void OnNMRclickOutputList(const QPoint& globalPos);
  void OnLvnKeydownOutputList(int key);
  void OnCbnSelchangeReferenceZone();
  // A typed zone that names no entry: said, and the device's zone shown and in force again.
  void OnReferenceZoneRefused(const QString& text);
  void OnCbnSelchangeReferenceUnit();
  void CopyOutputFile(int type);
  void CopyAllOutputFiles(int type);
  void DeleteSelectedOutputFiles(int type);
  void DeleteAllOutputFiles(int type);
  void OpenOutputFile(int type);
  // Opens one output with its program; a failure of the opener is said (the Google Earth hint
  // for a KMZ without a program).
  void OpenOutputPath(int type, const std::string& path);
  bool SendMailWithAttachments(QWidget* parent, const std::string& path, const std::string& subject,
                               const std::string& body);
  bool MapiSendFiles(QWidget* parent, const std::vector<std::string>& paths, const std::string& subject,
                     const std::string& body);
  // Popup menu 145 "popGM" (pages) or 139 "popKMZ"; each action's data is its command id.
  QMenu* BuildOutputListMenu(QWidget* parent, bool pages);
  bool OnTransferCommand(int id);  // the commands of both popups; false for any other id
  void ApplyTransferTexts();
  // ---- Transfer command and conversion driver ----
  void OnBnClickedTransfer();
  void TransferLog(int type);
  void RunConversion(int type);
  // Runs on a worker; a window closed meanwhile is closed once the result has been said.
  ConvertResult ConvertTrack(int type, const std::string& logPath, int threeD);
  void UpdateZoneOffset();  // RefreshZoneOffset from g_strZoneText, the zone the combo holds

  // ---- Device Setting tab (DeviceSettingTab.cpp) ----
  void OnBnClickedChangeDeviceName();
  void OnBnClickedChangeDeviceInfo();
  void OnBnClickedChangePassword();
  void OnBnClickedSetAutoSleep();
  void OnBnClickedShakeSet();
  void ApplyDeviceSettingTexts();

  // ---- LOG Mode tab (LogModeTab.cpp) ----
  void ShowLogMethodFields(bool enable, int method);
  int ApplyUserLogMode();  // 0 stored in LogParams, 1 a field was refused
  // The user-defined mode's twelve edits from LogParams; the distance and the speeds alone, in
  // the units shown (what a change of units redisplays).
  void ShowUserLogValues();
  void ShowLogUnitValues();
  void OnCbnSelchangeLogType();
  void OnBnClickedSetLogMode();
  void OnBnClickedFactorySetting();
  void OnBnClickedDisableLog();
  void OnBnClickedByTimeInterval();
  void OnBnClickedByDistanceInterval();
  void OnBnClickedByHeadingChange();
  void OnBnClickedBySpeedChange();
  void OnBnClickedMixMode();
  void OnCbnSelchangeMixMode();
  void ApplyLogModeTexts();

  // ---- GPS Behavior and GPS Parameter tabs (GpsTabs.cpp) ----
  void CopyUbxPayloads();
  void FillGpsBehaviorPage();
  void ApplyGpsPreset(int preset);
  // "6. User define": the parameter edits from g_ubxEdit; the 2D altitude and the accuracy masks
  // alone, in the units shown (what a change of units redisplays).
  void ShowGpsUserValues();
  void ShowGpsUnitValues();
  void OnCbnSelchangeGpsPreset();
  void OnBnClickedSetGpsParameter();
  void OnBnClickedSetNmeaOutput();
  void OnBnClickedSetLedCycle();
  void OnBnClickedSetSbas();
  void OnBnClickedColdStart();
  void OnBnClickedWarmStart();
  void OnBnClickedHotStart();
  void ApplyGpsTexts();

  // What the drive watch does (on its thread) when the device is gone; tests replace it.
  using DeviceGoneAction = std::function<void()>;
  static DeviceGoneAction SetDeviceGoneAction(DeviceGoneAction action);
  const DevicePresence& Presence() const { return m_presence; }

 protected:
  // Ahead of the base's key filter: the LOG list's keys, and Enter in the zone field, which ends
  // the typing there as leaving the field does (and, like every Enter, goes no further).
  bool eventFilter(QObject* watched, QEvent* event) override;
  // The close carried out (the program ends with it): what waited for a step starts nothing.
  void done(int result) override;

 private:
  void BuildMenuBar();
  void BuildLogManageTab(QWidget* page);
  void BuildDeviceSettingTab(QWidget* page);
  void BuildLogModeTab(QWidget* page);
  void BuildGpsTabs(QWidget* behaviorPage, QWidget* parameterPage);
  bool RequireLogin();  // "Please Log in, first" when not logged in
  // Runs each handler on a click of its button (push, check or radio button).
  void ConnectButtons(std::initializer_list<std::pair<int, void (CKrvToolDlg::*)()>> buttons);
  void AskGpsRestart(const char* question, int request);
  void EndProgram(int exitCode);
  void PostMinimize();
  void ArmStartTick();
  QListWidget* LogList() const;
  void BuildTransferTab(QWidget* page);
  void CloseWindowsKept();  // the closes a conversion kept for after it

  KeptCloses m_closesKept;
  std::string m_convertMessage;  // the last conversion's result as said to the user
  bool m_bClosedAfterConversion = false;
  bool m_bCloseDone = false;  // closed, or the program quits: no tick, no page

  QTabWidget* m_tabs = nullptr;
  QMenuBar* m_menu = nullptr;
  QTimer m_startTimer;
  bool m_startTickArmed = false;
  DevicePresence m_presence;
  DeviceWatch m_watch;
  int m_nExitCode = 0;
  bool m_bEnded = false;
  // The zone combo's text and the one shown before the event under way: picking an entry changes
  // the text before the handler runs, and a refused choice puts the earlier text back.
  QString m_zoneText, m_zoneTextBefore;
  // The device's zone as the combo shows it ("+8", "-5.75"), from SysParams.
  static QString DeviceZoneText();
  // The zone a combo text puts in force: the entry it names, or the device's zone shown; "" for
  // any other text (typing under way, or a typed zone to be refused).
  static QString ZoneInForce(const QString& text);
};

// Path of a shell folder; only My Documents (5) here: the documents folder, created when
// missing; "" when it cannot be had.
inline constexpr int CSIDL_PERSONAL = 5;
std::string GetSpecialFolderPath(int folderId);
