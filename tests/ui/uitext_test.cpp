// The UI text table: every slot of every window group is present once, its English text is exact,
// every language it is defined for has a text, each loader sets its whole group, the unit and
// password forms follow their flags, the language-index rules hold, and every character of the
// table is drawn with a real glyph by the installed fonts.
#include "common/UiText.h"

#include <gtest/gtest.h>

#include <QFont>
#include <QGlyphRun>
#include <QImage>
#include <QLabel>
#include <QRawFont>
#include <QTextLayout>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "app/base/UiTextQt.h"
#include "common/Settings.h"
#include "common/UiTextGeo.h"
#include "common/UiTextMain.h"
#include "common/UiTextTools.h"

namespace {

// The English text of every slot (and its second form where a flag selects one), as the windows
// and pages name them, typos included.
struct EnglishRow {
  // Address of the global the text is loaded into, kept as void* so that char-pointer slots and
  // string copies share one key type with Target(row).
  const void* target;
  // The form shown when the row's flag is off, and the only form of a Fixed row.
  const char* text;
  // Null means the row has one form; EnglishTextsAreExactInBothForms requires a second form
  // exactly where the row's form is not Fixed.
  const char* alt = nullptr;
};
// The first test compares the set of these targets with the set of slots of all groups, so a new
// slot needs a row here and a row here needs a slot in some group.
const EnglishRow kEnglish[] = {
    {&g_txtReferenceUnitGroup, "[ Reference Unit ]"},
    {&g_txtPasswordGroup, "[ Change Password ]", "[ Enable Password ]"},
    {&g_txtNewPassword, "New:"},
    {&g_txtConfirmPassword, "Confirm:"},
    {&g_txtPasswordButton, "Change Password", "Enable Password"},
    {&g_txtGpsSettingGroup, "[ GPS Setting ]"},
    {&g_txtSetCaps, "SET"},
    {&g_txtOn, "ON"},
    {&g_txtOff, "OFF"},
    {&g_txtColdStart, "Cold Start"},
    {&g_txtWarmStart, "Warm Start"},
    {&g_txtHotStart, "Hot Start"},
    {&g_txtShakeModeGroup, "[ Shake Mode for Power Saving ]"},
    {&g_txtShakeOff, "OFF;            Always log."},
    {&g_txtShakeOn, "ON;             No motion after"},
    {&g_txtDeviceSettingGroup, "[ Device Setting ]"},
    {&g_txtDeviceNameGroup, "[ Device Name ]"},
    {&g_txtChangeName, "Change"},
    {&g_txtLogModeGroup, "[ LOG Mode ]"},
    {&g_txtLogTypeLabel, "LOG Mode:"},
    {&g_txtUserLogModeGroup, "[ User Define LOG Mode ]"},
    {&g_txtSetLogMode, "Set Log Mode"},
    {&g_txtMethodDisable, "0. Disable LOG function"},
    {&g_txtMethodTime, "1. By Time Interval"},
    {&g_txtSecondPerPoint, "second/point"},
    {&g_txtMethodDistance, "2. By Distance Interval "},
    {&g_txtDistancePerPoint, "meter/point", "ft/point"},
    {&g_txtMethodHeading, "3. By Heading Change"},
    {&g_txtDegreePerPoint, "Deg/point"},
    {&g_txtMethodSpeed, "4. By Speed Change"},
    {&g_txtValidSpeed, "Valid Speed for Record (km/hr)", "Valid Speed for Record (mile/hr)"},
    {&g_txtLogTimeInterval, "Log Time Interval (second)"},
    {&g_txtBandHighest, "Highest"},
    {&g_txtBandHigh, "High"},
    {&g_txtBandMiddle, "Middle"},
    {&g_txtBandLow, "Low"},
    {&g_txtBandLowest, "Lowest"},
    {&g_txtNoLog, "No LOG."},
    {&g_txtMethodMix, "5. Mix Mode"},
    {&g_txtFactorySetting, "Factory Setting"},
    {&g_txtLogDataAccessGroup, "[ LOG Data Access ]"},
    {&g_txtTargetFormatLabel, "Transfer the LOG data format to:"},
    {&g_txtMinsAutoPowerOff, "Mins. auto power off."},
    {&g_txtThreeDTrack, "3D Track"},
    {&g_txtReferenceZoneGroup, "[ Reference Zone ]"},
    {&g_txtTransfer, "Transfer"},
    {&g_txtDeviceLabel, "Device :"},
    {&g_txtBtPowerOffGroup, "[ Bluetooth/Device auto power off setting ]"},
    {&g_txtBtPowerOffSeconds, "second, auto power off Bluetooth/Device."},
    {&g_txtBtNoConnection, "When no connected over"},
    {&g_txtBtZeroDisables, "0 seconds means that disable this function."},
    {&g_txtBtLogNote, "If LOG function is enabled, only power off the Bluetooth."},
    {&g_txtSetSleep, "Set"},
    {&g_txtDeviceInfoGroup, "[ Device Info. ]"},
    {&g_txtChangeInfo, "Change"},
    {&g_txtLogManageGroup, "[ LOG Data Manage ]"},
    {&g_txtLogListLabel, "LOG Data List:"},
    {&g_txtClearAllLog, "Clear All LOG DATA"},
    {&g_txtCopyAllLog, "Copy All LOG DATA to PC"},
    {&g_txtAddLog, "Copy LOG DATA from PC"},
    {&g_txtGpsBehaviorGroup, "[ GPS  Behavior]"},
    {&g_txtNmeaOutputGroup, "[ NMEA Output ]"},
    {&g_txtLedGroup, "[ GPS LED Setting while fix ]"},
    {&g_txtLedBlinkCycle, "GPS LED Blink cycle (ms)"},
    {&g_txtLedOffCycle, "GPS LED Off cycle (ms)"},
    {&g_txtLogTypeUser, "0. User Define "},
    {&g_txtLogTypeWalk, "1. Walk"},
    {&g_txtLogTypeBicycle, "2. Bicycle"},
    {&g_txtLogTypeCar, "3. Car"},
    {&g_txtSetGpsParameter, "Set GPS Parameter"},
    {&g_txtFixMode, "Fix Mode"},
    {&g_txtFixedAltitude, "2D Fix Altitude[m]", "2D Fix Altitude[ft]"},
    {&g_txtMinSvs, "Navigation Min. SVs[3~6]"},
    {&g_txtInitialFix3D, "Initial Fix must be 3D"},
    {&g_txtMinStrength, "Navigation Signal Min. Strength[dBHz]"},
    {&g_txtPdopMask, "PDOP Mask"},
    {&g_txtTdopMask, "TDOP Mask"},
    {&g_txtPAccMask, "P Accuracy Mask[m]", "P Accuracy Mask[ft]"},
    {&g_txtTAccMask, "T Accuracy Mask[m]", "T Accuracy Mask[ft]"},
    {&g_txtGpsParametersGroup, "[ GPS Parameters ]"},
    {&g_txtGpsRestartGroup, "[ GPS Re-Start ]"},
    {&g_txtUnitMetric, "1. Metric System"},
    {&g_txtUnitImperial, "2. Imperial System"},
    {&g_txtFix2D, "1. 2D Only"},
    {&g_txtFix3D, "2. 3D only"},
    {&g_txtFixAuto, "3. Auto 2D/3D"},
    {&g_txtTabLogManage, "LOG Data Manage"},
    {&g_txtTabTransfer, "LOG Data Transfer"},
    {&g_txtTabDeviceSetting, "Device Setting"},
    {&g_txtTabLogMode, "LOG Mode"},
    {&g_txtTabGpsBehavior, "GPS Behavior"},
    {&g_txtTabGpsParameters, "GPS Parameters"},
    {&g_txtPresetHighAccuracy, "1. High Accuracy"},
    {&g_txtPresetMiddleAccuracy, "2. Middle Accuracy"},
    {&g_txtPresetFactory, "3. Factory setting"},
    {&g_txtPresetMiddleAcquisition, "4. Middle Acquisition time"},
    {&g_txtPresetFastAcquisition, "5. Fast Acquisition time"},
    {&g_txtPresetUser, "6. User define"},
    {&g_txtGpsMode, "GPS Mode"},
    {&g_txtLogSourceGroup, "[ LOG data source ]"},
    {&g_txtUserName, "User Name:"},
    {&g_txtInfoTrack, "Track: "},
    {&g_txtInfoStartTime, "Start Time: "},
    {&g_txtInfoStopTime, "Terminal Time: "},
    {&g_txtInfoPoints, "Track Points: "},
    {&g_txtInfoClose, "Close"},
    {&g_txtInfoStartPos, "Start Position:"},
    {&g_txtInfoStopPos, "Terminal Position:"},
    {&g_txtOk, "Complete"},
    {&g_txtCancel, "Cancel"},
    {&g_txtPageTrackInfo, "Track Information"},
    {&g_txtPageDeviceName, "Device Name"},
    {&g_txtPageTotalTrack, "Total Track"},
    {&g_txtPageTotalPoints, "Total points"},
    {&g_txtPageTrackName, "Track Name"},
    {&g_txtPageTrackPoints, "Track points"},
    {&g_txtPageTrackTime, "Track_time"},
    {&g_txtPageTrackDistance, "Track_Distance"},
    {&g_txtPageSelectedTrack, "Selected Track"},
    {&g_txtPagePointTour, "Track Point Tour"},
    {&g_txtPageGoTo, "Go to"},
    {&g_txtPageNumberSign, "#"},
    {&g_txtPagePoint, "point"},
    {&g_txtPagePointsManager, "Track Points Manager"},
    {&g_txtPageShowEvery, "To show one of points by every"},
    {&g_txtPagePoints, "points."},
    {&g_txtPageHideAll, "Hide all track"},
    {&g_txtPageShowPush, "Show Push LOG"},
    {&g_txtPageLineManager, "Track Line Manager"},
    {&g_txtPageColor, "Color"},
    {&g_txtPageWidth, "Width"},
    {&g_txtDevFileForeignLink, " cannot be used: it is a link that another user made."},
    {&g_txtDevFileNotRegular, " cannot be used: it is not a regular file."},
    {&g_txtGeoIgnoreTagged, "Ignore already Geotagging Photo"},
    {&g_txtGeoBackup, "Generate Original backup photo after Geotagging"},
    {&g_txtGeoThreeD, "3D Track"},
    {&g_txtGeoHybridMap, "Hybrid Map"},
    {&g_txtGeoShowThumbnail, "Show Thumbnail"},
    {&g_txtGeoLoadPhotos, "Load JPEG Photos"},
    {&g_txtGeoPhotoMap, "Photo Map"},
    {&g_txtGeoPhotoTrackMap, "Photo-Track Map"},
    {&g_txtGeoAddUrl, "Add URL"},
    {&g_txtGeoPhotosGroup, "[ JPEG Photos ]"},
    {&g_txtGeoUrlGroup, "[ URL Link ]"},
    {&g_txtGeoPositionGroup, "[ Photo/URL Poistion ]"},
    {&g_txtGeoSection, "Selected LOG Section"},
    {&g_txtGeoRecordPoints, "Record points"},
    {&g_txtGeoFirstTime, "Time of First Point"},
    {&g_txtGeoLastTime, "Time of Last Point"},
    {&g_txtGeoLatitude, "Latitude(Deg.)"},
    {&g_txtGeoLongitude, "Longitude(Deg.)"},
    {&g_txtGeoAltitude, "Altitude(m)", "Altitude(ft)"},
    {&g_txtGeoOutputGroup, "[ Make Report/Google Earth(KMZ)/Google Maps(HTML) with Photos ]"},
    {&g_txtGeoMaxPhotoSize, "Max Photo Show Size"},
    {&g_txtGeoLineGroup, "[ Track Line Opection ]"},
    {&g_txtGeoColor, "Color"},
    {&g_txtGeoRed, "Red"},
    {&g_txtGeoGreen, "Green"},
    {&g_txtGeoBlue, "Blue"},
    {&g_txtGeoOpacity, "Opacity"},
    {&g_txtGeoWidth, "Width"},
    {&g_txtGeoNorth, "North"},
    {&g_txtGeoSouth, "South"},
    {&g_txtGeoEast, "East"},
    {&g_txtGeoWest, "West"},
    {&g_txtGeoUrlTypePhoto, "JPEG Photo-URL"},
    {&g_txtGeoUrlTypeVideo, "Video-URL"},
    {&g_txtGeoUrlType, "URL Type"},
    {&g_txtGeoUrlLink, "URL Link"},
    {&g_txtGeoMapType, "Map Type"},
    {&g_txtGeoMakeReport, "Make Report"},
    {&g_txtGeoWhyBadPosition, "Position out of range"},
    {&g_txtGeoWhyReadFailed, "Photo cannot be read"},
    {&g_txtGeoWhyMetadataFailed, "Not a JPEG photo that can be tagged"},
    {&g_txtGeoWhyVerifyFailed, "Tagging would not keep its metadata whole"},
    {&g_txtGeoWhyBackupFailed, "Backup photo cannot be written"},
    {&g_txtGeoWhyReplaceFailed, "Tagged photo cannot be saved"},
    {&g_txtGeoWhyNotWritable, "Photo is read-only"},
    {&g_txtGeoWhyOwnerNotKept, "Photo belongs to another user or group"},
    {&g_txtGeoWhyForeignLink, "Photo is a link of another user"},
    {&g_txtGeoWhyNotRegular, "Photo is not a regular file"},
    {&g_txtGeoWhyBackupNameTooLong, "Backup name would be too long"},
    {&g_txtGeoWhyBackupNameTaken, "Backup name is taken by a link or special file"},
    {&g_txtGeoTabPhoto, "Photo"},
    {&g_txtGeoTabUrl, "URL"},
    {&g_txtGeoTabMap, "Map"},
    {&g_txtGeoTabCoordinates, "Coordinates"},
    {&g_txtColFileName, "File name"},
    {&g_txtColTakenTime, "Photo Taken Time"},
    {&g_txtColLatitude, "Latitude"},
    {&g_txtColLongitude, "Longitude"},
    {&g_txtColAltitude, "Altitude"},
    {&g_txtColDatum, "Datum"},
    {&g_txtColDescription, "Description"},
    {&g_txtColWidth, "Width"},
    {&g_txtColHeight, "Heigth"},
    {&g_txtColPath, "Path"},
    {&g_txtColSize, "Size"},
    {&g_txtColGeoTag, "GeoTag"},
    {&g_txtColUrl, "URL"},
    {&g_txtColType, "Type"},
    {&g_txtDescLabel, "Photo/URL Description:"},
    {&g_txtRepJoinSpeed, "Speed Chart(Join to the Report)"},
    {&g_txtRepJoinAltitude, "Altitude Chart(Join to the Report)"},
    {&g_txtRepJoinHeading, "Heading Chart(Join to the Report)"},
    {&g_txtRepJoinDistance, "Distance Chart(Join to the Report)"},
    {&g_txtRepJoinSpeedJ, "Speed_Journey Chart(Join to the Report)"},
    {&g_txtRepJoinAltitudeJ, "Altitude_Journey Chart(Join to the Report)"},
    {&g_txtRepJoinHeadingJ, "Heading_Journey Chart(Join to the Report)"},
    {&g_txtRepJoinDistanceJ, "Distance_Journey Chart(Join to the Report)"},
    {&g_txtRepJoinTrackMap, "Track Map(Join to the Report)"},
    {&g_txtRepDescription, "Description"},
    {&g_txtRepCreate, "Create Report"},
    {&g_txtRepSave, "Save Report"},
    {&g_txtRepTabSpeed, "Speed"},
    {&g_txtRepTabAltitude, "Altitude"},
    {&g_txtRepTabHeading, "Heading"},
    {&g_txtRepTabDistance, "Distance"},
    {&g_txtRepTabSpeedJ, "Speed_J"},
    {&g_txtRepTabAltitudeJ, "Altitude_J"},
    {&g_txtRepTabHeadingJ, "Heading_J"},
    {&g_txtRepTabDistanceJ, "Distance_J"},
    {&g_txtRepTabTrackMap, "Track Map"},
    {&g_txtRepNoThread, "The work could not be started: the system has no room for another thread."},
    {&g_strChartSpeed, "Speed"},
    {&g_strChartAltitude, "Altitude"},
    {&g_strChartHeading, "Heading"},
    {&g_strChartDistance, "Distance"},
    {&g_strChartSpeedJ, "Speed_J"},
    {&g_strChartAltitudeJ, "Altitude_J"},
    {&g_strChartHeadingJ, "Heading_J"},
    {&g_strChartDistanceJ, "Distance_J"},
    {&g_strAxisTime, "Time"},
    {&g_strAxisJourney, "Journey(Km)", "Journey(Mile)"},
    {&g_strAxisSpeed, "Speed(Km/Hr)", "Speed(Mile/Hr)"},
    {&g_strAxisAltitude, "Altitude(Meter)", "Altitude(Feet)"},
    {&g_strAxisDistance, "Distance(Km)", "Distance(Mile)"},
    {&g_strAxisHeading, "Heading(Degree)"},
    {&g_txtPlayerStop, "Stop"},
    {&g_txtPlayerRun, "Run"},
    {&g_txtPlayerPause, "Pause"},
    {&g_txtPlayerFast, "Fast"},
    {&g_txtPlayerSlow, "Slow"},
    {&g_txtRepPageDeviceName, "Device Name"},
    {&g_txtRepPagePoints, "Track Points"},
    {&g_txtRepPageDistance, "Distance"},
    {&g_txtRepPageTotalTime, "Total Time"},
    {&g_txtRepPageMoveTime, "Move Time"},
    {&g_txtRepPageStopTime, "Stop Time"},
    {&g_txtRepPageAvgSpeedTotal, "Avg. Speed(Total)"},
    {&g_txtRepPageAvgSpeedMove, "Avg. Speed(Move)"},
    {&g_txtRepPageMaxSpeed, "Max. Speed"},
    {&g_txtRepPageMaxAltitude, "Max. Altitude"},
    {&g_txtRepPageMinAltitude, "Min. Altitude"},
    {&g_txtRepPageZone, "Zone"},
    {&g_txtRepPageTrackInfo, "Track Information"},
    {&g_txtRepPageStop, "Stop"},
    {&g_txtRepPagePlay, "Play"},
    {&g_txtRepPagePause, "Pause"},
    {&g_txtRepPagePrevious, "Previous"},
    {&g_txtRepPageNext, "Next"},
    {&g_txtMarkColIcon, "Mark Icon"},
    {&g_txtMarkColLatitude, "Latitude"},
    {&g_txtMarkColLongitude, "Longitude"},
    {&g_txtMarkColAltitude, "Altitude"},
    {&g_txtMarkColName, "Name"},
    {&g_txtMarkEditorGroup, "[ Mark editor]"},
    {&g_txtMarkIconList, "Icon List:"},
    {&g_txtMarkLatitude, "Latitude:"},
    {&g_txtMarkLongitude, "Longitude:"},
    {&g_txtMarkAltitude, "Altitude:"},
    {&g_txtMarkName, "Name:"},
    {&g_txtMarkAdd, "Add Mark to device mark list"},
    {&g_txtMarkDeviceList, "Device Mark List:"},
    {&g_txtMarkSave, "Save Marks to Device"},
    {&g_txtMarkReload, "Reload Marks from Device"},
    {&g_txtMarkFileForeignLink, " cannot be used: it is a link that another user made."},
    {&g_txtMarkFileNotRegular, " cannot be used: it is not a regular file."},
    {&g_txtShpSection, "Selected LOG Section"},
    {&g_txtShpFirstTime, "Time of First Point"},
    {&g_txtShpLastTime, "Time of Last Point"},
    {&g_txtShpTotalPoints, "Total points"},
    {&g_txtShpPushPoints, "Push points"},
    {&g_txtShpShakePoints, "Shake on points"},
    {&g_txtShpType, "Shapefile Type"},
    {&g_txtShpPolyLine, "1. PolyLine"},
    {&g_txtShpPoint, "2. Point"},
    {&g_txtShpAllPoints, "All points"},
    {&g_txtShpPushOnly, "Push points only"},
    {&g_txtShpShakeOnly, "Shake on points only"},
    {&g_txtShpTransfer, "Transfer"},
    {&g_txtFavListLabel, "My Favorite Track Manage (Click the right mouse button to open the menu)"},
    {&g_txtFavGpxFilter, "Add MFT file from GPX format file, filter parameter (m)"},
    {&g_txtFavNewName, "New File Name"},
    {&g_txtFavFileForeignLink, " cannot be used: it is a link that another user made."},
    {&g_txtFavFileNotRegular, " cannot be used: it is not a regular file."},
};

// Translations the windows' users already know; null in a column: the group has no texts for that
// language, English is shown.
struct LiteralRow {
  // Only char-pointer slots appear here, because the test reads them with EXPECT_STREQ after each
  // load.
  const char** slot;
  // Indexed by language; a null column means the slot must show the English text in that language
  // (see LiteralTranslationsAreExact).
  UiTexts texts;
};
// clang-format off
const LiteralRow kLiteral[] = {
    {&g_txtTabLogManage, {"LOG Data Manage", "軌跡資料管理", "轨迹资料管理", "Log-Verwaltung", "ログデータ 管理"}},
    {&g_txtTabTransfer, {"LOG Data Transfer", "軌跡資料轉換", "轨迹资料转换", "LOG Daten Transfer", "ログデータ 変換"}},
    {&g_txtTabDeviceSetting, {"Device Setting", "裝置設定", "装置设置", "Geräte Einstellungen", "端末設定"}},
    {&g_txtTabLogMode, {"LOG Mode", "記錄模式", "记录方式", "LOG Modus", "ログモード "}},
    {&g_txtTabGpsBehavior, {"GPS Behavior", "GPS 動作", "GPS 动作", "GPS Einstellungen", "GPSの動作 "}},
    {&g_txtTabGpsParameters, {"GPS Parameters", "GPS 參數", "GPS 叁数", "GPS Parameter", "GPSのパラメータ"}},
    {&g_txtOk, {"Complete", "完成", "完成", "Vollständige", "完成します "}},
    {&g_txtCancel, {"Cancel", "取消", "取消", "Abbrechen", "キャンセル "}},
    {&g_txtMarkEditorGroup, {"[ Mark editor]", "[ 景點編輯 ]", "[ 景点编辑 ]", " [Markierungs-Editor] ", "[ マークの編集]"}},
    {&g_txtMarkIconList, {"Icon List:", "景點圖示列表:", "景点图示列表:", "Markierungsliste:", "アイコン一覧:"}},
    {&g_txtMarkLatitude, {"Latitude:", "緯度:", "纬度:", "Breitengrad:", "緯度:"}},
    {&g_txtMarkLongitude, {"Longitude:", "經度:", "经度:", "Längengrad:", "経度:"}},
    {&g_txtMarkAltitude, {"Altitude:", "高度:", "高度:", "Höhe:", "高度:"}},
    {&g_txtMarkName, {"Name:", "景點名稱:", "景点名称:", "Name:", "名:"}},
    {&g_txtMarkAdd, {"Add Mark to device mark list", "新增景點至景點列表", "新增景点至景点列表 ", "Markierungen hinzufügen", "マークをリストに追加"}},
    {&g_txtMarkDeviceList, {"Device Mark List:", "裝置景點列表:", "装置景点列表:", "Markierungsliste (Gerät):", "端末マーク一覧:"}},
    {&g_txtMarkSave, {"Save Marks to Device", "儲存景點到裝置內", "储存景点到装置内", "Markierungen auf Gerät speichern", "マークアップロード "}},
    {&g_txtMarkReload, {"Reload Marks from Device", "讀取裝置內景點", "读取装置内景点", "Markierungen vom Gerät laden", "マークダウンロード "}},
    {&g_txtMarkColIcon, {"Mark Icon", "景點圖示", "景点图示", "Markierungszeichen", "マークのアイコン"}},
    {&g_txtMarkColLatitude, {"Latitude", "緯度", "纬度", "Breitengrad", "緯度"}},
    {&g_txtMarkColLongitude, {"Longitude", "經度", "经度", "Längengrad", "経度"}},
    {&g_txtMarkColAltitude, {"Altitude", "高度", "高度", "Höhe", "高度"}},
    {&g_txtMarkColName, {"Name", "景點名稱", "景点名称", "Name", "名 "}},
    {&g_txtShpSection, {"Selected LOG Section", "選擇軌跡", "选择轨迹"}},
    {&g_txtShpFirstTime, {"Time of First Point", "第一點時間 ", "第一点时间 "}},
    {&g_txtShpLastTime, {"Time of Last Point", "最後一點時間 ", "最後一点时间 "}},
    {&g_txtShpTotalPoints, {"Total points", "總記錄點數 ", "总记录点数 "}},
    {&g_txtShpPushPoints, {"Push points", "Push 記錄點數", "Push 记录点数"}},
    {&g_txtShpShakePoints, {"Shake on points", "Shake on 記錄點數", "Shake on 记录点数"}},
    {&g_txtShpType, {"Shapefile Type", "Shapefile 類型", "Shapefile 类型"}},
    {&g_txtShpPolyLine, {"1. PolyLine", "1. PolyLine", "1. PolyLine"}},
    {&g_txtShpPoint, {"2. Point", "2. Point", "2. Point"}},
    {&g_txtShpAllPoints, {"All points", "所有紀錄點", "所有纪录点"}},
    {&g_txtShpPushOnly, {"Push points only", "只要 Push 紀錄點", "只要 Push 纪录点 "}},
    {&g_txtShpShakeOnly, {"Shake on points only", "只要 Shake on 紀錄點", "只要 Shake on 纪录点 "}},
    {&g_txtShpTransfer, {"Transfer", "轉換", "转换"}},
    {&g_txtFavListLabel, {"My Favorite Track Manage (Click the right mouse button to open the menu)",
                          "我的最愛軌跡管理 (點擊滑鼠右鍵開啟選單)", "我的最爱轨迹管理 (点击鼠标右键开启选单)"}},
    {&g_txtFavGpxFilter, {"Add MFT file from GPX format file, filter parameter (m)",
                          "從GPX檔案新增我的最愛軌跡之過濾參數 (公尺)", "从GPX档案新增我的最爱轨迹之过滤叁数 (公尺)"}},
    {&g_txtFavNewName, {"New File Name", "新檔案名稱", "新档案名称"}},
};
// clang-format on

// The password button, both forms (the German texts are the same by design).
const UiTexts kChangePassword = {"Change Password", "更改密碼", "更改密码", "Passwort ändern", "変更する"};
// Expected on the button when g_bNoPassword is set; kChangePassword is expected otherwise, in the
// same language index.
const UiTexts kEnablePassword = {"Enable Password", "設置密碼", "设置密码", "Passwort ändern", "有効にする "};

using LanguageLoader = void (*)(int);
// The expected shape of one window group, tied to its loader that takes a language index.
struct GroupLoader {
  const UiTextGroup* group;
  LanguageLoader load;
  // Number of rows the group must hold; across the five groups that is 133 + 128 + 17 + 13 + 5 =
  // 296 slots.
  size_t slotCount;
  // How many language indices, counted from 0, have texts in this group: 5 for all languages, 3
  // for English and the two Chinese columns. The tests expect any other index to load English.
  int languages;
};
// Its length must equal UiTextGroups().size(), so a new group needs an entry here with its loader
// and counts.
const GroupLoader kGroups[] = {
    {&kMainTextGroup, &LoadMainTexts, 133, 5},       {&kGeoTextGroup, &LoadGeoTexts, 128, 5},
    {&kMarkTextGroup, &LoadMarkTexts, 17, 5},        {&kShapefileTextGroup, &LoadShapefileTexts, 13, 3},
    {&kFavTrackTextGroup, &LoadFavTrackTexts, 5, 3},
};

// A row has exactly one of slot and copy set (checked in the first test), so whichever is non-null
// is the row's identity.
const void* Target(const UiTextRow& row) {
  return row.slot ? static_cast<const void*>(row.slot) : static_cast<const void*>(row.copy);
}
// Reads what the slot shows now: a char-pointer slot is dereferenced and converted, a string copy
// is copied as it is.
std::string Current(const UiTextRow& row) {
  return row.slot ? std::string(*row.slot) : *row.copy;
}

// The loaders read these two globals to choose between a row's forms; the fixture resets them
// around each test.
void SetFlags(bool imperial, bool noPassword) {
  g_bImperial = imperial;
  g_bNoPassword = noPassword;
}

// Every slot of the group holds the text of `language` under the current flags.
void ExpectGroupHolds(const UiTextGroup& group, int language, const std::string& context) {
  // For each row the expected form is alt when a Units row meets g_bImperial or a Password row
  // meets g_bNoPassword, and texts otherwise; for example g_txtDistancePerPoint in English with
  // imperial set must read "ft/point".
  for (const UiTextRow& row : group.rows) {
    const UiTexts& forms =
        (row.form == UiTextForm::Units && g_bImperial) || (row.form == UiTextForm::Password && g_bNoPassword)
            ? row.alt
            : row.texts;
    // A missing column ends this helper at once, so later rows of the group go unchecked for that
    // call.
    ASSERT_NE(forms[language], nullptr) << group.name << " " << forms[kLangEn];
    // The context string tells which scenario (loader, index or language pair) the mismatch came
    // from.
    EXPECT_EQ(Current(row), forms[language]) << context << ": " << group.name << " row " << row.texts[kLangEn];
  }
}

// Round-trips the bytes through QString: a malformed sequence decodes to U+FFFD, so either the
// re-encoded bytes differ or a replacement character appears. A text that holds U+FFFD on purpose
// is rejected too.
bool IsValidUtf8(const char* s) {
  QByteArray bytes(s);
  return QString::fromUtf8(bytes).toUtf8() == bytes && !QString::fromUtf8(bytes).contains(QChar::ReplacementCharacter);
}

// Any byte at or above 0x80 counts, so a UTF-8 CJK text passes and an English text copied into a
// CJK column does not.
bool HasNonAscii(const char* s) {
  for (; *s; ++s)
    if (static_cast<unsigned char>(*s) >= 0x80) return true;
  return false;
}

// Strips only spaces at both ends, so " [Markierungs-Editor] " becomes "[Markierungs-Editor]" and
// still passes the bracket check.
std::string Trimmed(const char* s) {
  std::string t(s);
  t.erase(0, t.find_first_not_of(' '));
  t.erase(t.find_last_not_of(' ') + 1);
  return t;
}

// ResetGlobals before and after each test keeps flags and slot contents of one test from reaching
// the next.
class UiTextTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetGlobals(); }
  void TearDown() override { ResetGlobals(); }
};

// Checks the group count, each group's row and language counts, that each row has one kind of
// target, that no target repeats across groups, and that the slots match kEnglish exactly.
TEST_F(UiTextTest, EveryWindowGroupHoldsItsSlotsOnceEach) {
  ASSERT_EQ(UiTextGroups().size(), std::size(kGroups));
  std::set<const void*> seen;
  for (const GroupLoader& g : kGroups) {
    EXPECT_EQ(g.group->rows.size(), g.slotCount) << g.group->name;
    EXPECT_EQ(g.group->languages, g.languages) << g.group->name;
    for (const UiTextRow& row : g.group->rows) {
      // Comparing the two bools is true only when exactly one of slot and copy is null.
      EXPECT_NE(row.slot == nullptr, row.copy == nullptr) << row.texts[kLangEn];
      // insert returns false in .second when the address was seen before, in this group or an
      // earlier one.
      EXPECT_TRUE(seen.insert(Target(row)).second) << "slot twice: " << row.texts[kLangEn];
    }
  }
  std::set<const void*> named;
  for (const EnglishRow& e : kEnglish) named.insert(e.target);
  // Set equality fails both for a slot with no English row and for an English row naming no slot.
  EXPECT_EQ(seen, named);
  // Only the report's fourteen chart and axis titles are string copies.
  size_t copies = 0;
  // Only the geo group is counted, so a string copy in another group would not change this total.
  for (const UiTextRow& row : kGeoTextGroup.rows) copies += row.copy != nullptr;
  EXPECT_EQ(copies, 14u);
}

// Loads English in each group with both flags off, then both on, so every two-form row is seen in
// each of its forms.
TEST_F(UiTextTest, EnglishTextsAreExactInBothForms) {
  std::map<const void*, const EnglishRow*> english;
  for (const EnglishRow& e : kEnglish) english[e.target] = &e;
  for (bool second : {false, true}) {
    SetFlags(second, second);
    for (const GroupLoader& g : kGroups) {
      g.load(kLangEn);
      for (const UiTextRow& row : g.group->rows) {
        // at() throws for a row whose target has no English entry, which fails the test as an
        // exception rather than a mismatch.
        const EnglishRow* e = english.at(Target(row));
        // A row has a second English form exactly when its form is Units or Password.
        EXPECT_EQ(row.form != UiTextForm::Fixed, e->alt != nullptr) << e->text;
        // With second set, g_txtPasswordGroup must read "[ Enable Password ]" and a Fixed row such
        // as g_txtOn still reads "ON".
        EXPECT_EQ(Current(row), second && e->alt ? e->alt : e->text);
      }
    }
  }
}

// For every row and each of its forms, languages below the group's count must be non-empty valid
// UTF-8 and languages at or above it must be null.
TEST_F(UiTextTest, EveryTextIsPresentInEachLanguageOfItsGroup) {
  // The only texts allowed to stay pure ASCII in the Chinese and Japanese columns.
  static const std::set<std::string> kSameInCjk = {"#", "1. PolyLine", "2. Point", "URL"};
  for (const GroupLoader& g : kGroups)
    for (const UiTextRow& row : g.group->rows) {
      std::vector<const UiTexts*> forms = {&row.texts};
      // The alt column is checked like texts only for two-form rows; for Fixed rows it must be all
      // null.
      if (row.form != UiTextForm::Fixed) forms.push_back(&row.alt);
      for (const UiTexts* texts : forms) {
        const char* en = (*texts)[kLangEn];
        for (int lang = 0; lang < kUiLanguageCount; ++lang) {
          const char* text = (*texts)[lang];
          // For the shapefile group (three languages) the German and Japanese columns, indices 3
          // and 4, must be null.
          if (lang >= g.languages) {
            EXPECT_EQ(text, nullptr) << g.group->name << " has no language " << lang << ": " << en;
            continue;
          }
          // ASSERT here ends the whole test, since the following checks read the text.
          ASSERT_NE(text, nullptr) << g.group->name << " language " << lang << " missing: " << en;
          EXPECT_NE(text[0], '\0') << en;
          EXPECT_TRUE(IsValidUtf8(text)) << en;
          // Only the three CJK columns need a non-ASCII byte; German may share ASCII words with
          // English.
          if (lang == kLangZhTw || lang == kLangZhCn || lang == kLangJa) {
            EXPECT_TRUE(HasNonAscii(text) || kSameInCjk.count(text)) << "untranslated in " << lang << ": " << text;
          }
          // Combo entries keep their number, group captions their brackets.
          if (en[0] >= '0' && en[0] <= '9' && en[1] == '.') {
            // The en[1] == '.' test keeps "3D Track" and "2D Fix Altitude[m]" out; for "1. High
            // Accuracy" every translation must begin with "1. ".
            EXPECT_EQ(std::string(text, 3), std::string(en, 3)) << text;
          }
          // Both sides are trimmed so a caption padded with spaces in one language still counts as
          // bracketed.
          std::string te = Trimmed(en), tt = Trimmed(text);
          if (te.front() == '[' && te.back() == ']') {
            EXPECT_TRUE(tt.front() == '[' && tt.back() == ']') << text;
          }
        }
      }
      if (row.form == UiTextForm::Fixed) {
        for (const char* text : row.alt) EXPECT_EQ(text, nullptr) << row.texts[kLangEn];
      }
    }
}

// Loads every group in each language with the fixture's flags, under which the button must read
// the Change form, then compares each literal slot.
TEST_F(UiTextTest, LiteralTranslationsAreExact) {
  for (int lang = 0; lang < kUiLanguageCount; ++lang) {
    for (const GroupLoader& g : kGroups) g.load(lang);
    for (const LiteralRow& row : kLiteral) {
      // A null column expects English; for example g_txtShpSection in German must read "Selected
      // LOG Section".
      const char* expected = row.texts[lang] ? row.texts[lang] : row.texts[kLangEn];
      EXPECT_STREQ(*row.slot, expected) << "language " << lang;
    }
    EXPECT_STREQ(g_txtPasswordButton, kChangePassword[lang]);
  }
  // Only the no-password flag changes, and only the main loader is rerun, since the button belongs
  // to the main group.
  SetFlags(false, true);
  for (int lang = 0; lang < kUiLanguageCount; ++lang) {
    LoadMainTexts(lang);
    EXPECT_STREQ(g_txtPasswordButton, kEnablePassword[lang]);
  }
}

// Each of the 21 named loaders sets every slot of its group, to its own language.
TEST_F(UiTextTest, EachLoaderSetsEverySlotOfItsGroup) {
  // A loader bound to one language, called with no argument.
  struct Named {
    const UiTextGroup* group;
    int language;
    void (*load)();
  };
  const Named loaders[] = {
      {&kMainTextGroup, kLangEn, &LoadMainTextsEn},
      {&kMainTextGroup, kLangZhTw, &LoadMainTextsZhTw},
      {&kMainTextGroup, kLangZhCn, &LoadMainTextsZhCn},
      {&kMainTextGroup, kLangDe, &LoadMainTextsDe},
      {&kMainTextGroup, kLangJa, &LoadMainTextsJa},
      {&kGeoTextGroup, kLangEn, &LoadGeoTextsEn},
      {&kGeoTextGroup, kLangZhTw, &LoadGeoTextsZhTw},
      {&kGeoTextGroup, kLangZhCn, &LoadGeoTextsZhCn},
      {&kGeoTextGroup, kLangDe, &LoadGeoTextsDe},
      {&kGeoTextGroup, kLangJa, &LoadGeoTextsJa},
      {&kMarkTextGroup, kLangEn, &LoadMarkTextsEn},
      {&kMarkTextGroup, kLangZhTw, &LoadMarkTextsZhTw},
      {&kMarkTextGroup, kLangZhCn, &LoadMarkTextsZhCn},
      {&kMarkTextGroup, kLangDe, &LoadMarkTextsDe},
      {&kMarkTextGroup, kLangJa, &LoadMarkTextsJa},
      {&kShapefileTextGroup, kLangEn, &LoadShapefileTextsEn},
      {&kShapefileTextGroup, kLangZhTw, &LoadShapefileTextsZhTw},
      {&kShapefileTextGroup, kLangZhCn, &LoadShapefileTextsZhCn},
      {&kFavTrackTextGroup, kLangEn, &LoadFavTrackTextsEn},
      {&kFavTrackTextGroup, kLangZhTw, &LoadFavTrackTextsZhTw},
      {&kFavTrackTextGroup, kLangZhCn, &LoadFavTrackTextsZhCn},
  };
  // Every slot is set to this word before each load, so a slot the loader skips keeps "poison" and
  // fails the comparison.
  static const char kPoison[] = "poison";
  // Run with both flags off and then on, so each two-form row is checked in both forms for every
  // loader.
  for (bool flags : {false, true}) {
    SetFlags(flags, flags);
    for (const Named& n : loaders) {
      for (const UiTextRow& row : n.group->rows) {
        if (row.slot) *row.slot = kPoison;
        if (row.copy) *row.copy = kPoison;
      }
      n.load();
      ExpectGroupHolds(*n.group, n.language, "named loader");
    }
  }
}

// Unit rows must switch with g_bImperial in every language, exactly in English, must return to
// metric, and must leave the password button alone.
TEST_F(UiTextTest, UnitFormsFollowImperialInEveryLanguage) {
  struct Unit {
    const void* target;
    const char* metric;
    const char* imperial;
  };
  const Unit units[] = {
      {&g_txtDistancePerPoint, "meter/point", "ft/point"},
      {&g_txtValidSpeed, "Valid Speed for Record (km/hr)", "Valid Speed for Record (mile/hr)"},
      {&g_txtFixedAltitude, "2D Fix Altitude[m]", "2D Fix Altitude[ft]"},
      {&g_txtPAccMask, "P Accuracy Mask[m]", "P Accuracy Mask[ft]"},
      {&g_txtTAccMask, "T Accuracy Mask[m]", "T Accuracy Mask[ft]"},
      {&g_txtGeoAltitude, "Altitude(m)", "Altitude(ft)"},
      {&g_strAxisJourney, "Journey(Km)", "Journey(Mile)"},
      {&g_strAxisSpeed, "Speed(Km/Hr)", "Speed(Mile/Hr)"},
      {&g_strAxisAltitude, "Altitude(Meter)", "Altitude(Feet)"},
      {&g_strAxisDistance, "Distance(Km)", "Distance(Mile)"},
  };
  // Maps each target to its row across the main and geo groups, where all ten unit rows are.
  std::map<const void*, const UiTextRow*> rows;
  size_t unitRows = 0;
  for (const UiTextGroup* group : {&kMainTextGroup, &kGeoTextGroup})
    for (const UiTextRow& row : group->rows) {
      rows[Target(row)] = &row;
      unitRows += row.form == UiTextForm::Units;
    }
  // The ten listed are the only Units rows in these two groups; other groups are not scanned here.
  EXPECT_EQ(unitRows, std::size(units));

  for (int lang = 0; lang < kUiLanguageCount; ++lang) {
    std::map<const void*, std::string> metric;
    // Metric, imperial, metric: the first pass records each metric text, the second must differ
    // from it, the third must equal it again.
    for (bool imperial : {false, true, false}) {
      SetFlags(imperial, false);
      LoadMainTexts(lang);
      LoadGeoTexts(lang);
      EXPECT_STREQ(g_txtPasswordButton, kChangePassword[lang]) << "units do not touch the password form";
      for (const Unit& u : units) {
        std::string now = Current(*rows.at(u.target));
        if (lang == kLangEn) {
          EXPECT_EQ(now, imperial ? u.imperial : u.metric);
        }
        // Records only on the first metric pass, so the third pass is compared with what was seen
        // before imperial was set.
        if (!imperial && !metric.count(u.target)) metric[u.target] = now;
        if (imperial) {
          // Outside English only a difference is required, since this test holds no translated
          // unit texts.
          EXPECT_NE(now, metric[u.target]) << "language " << lang << " has one form for " << u.metric;
        } else {
          EXPECT_EQ(now, metric[u.target]) << "back to metric: " << u.metric;
        }
      }
    }
  }
}

// In each language the button must match the Enable or Change form and the group caption must
// differ between the two.
TEST_F(UiTextTest, PasswordFormsFollowNoPassword) {
  for (int lang = 0; lang < kUiLanguageCount; ++lang) {
    // Imperial stays on for both loads, so the only flag that changes between them is the
    // no-password one.
    SetFlags(true, true);
    LoadMainTexts(lang);
    // Copied into a std::string because the next load may point the global at another text.
    std::string enableGroup = g_txtPasswordGroup;
    EXPECT_STREQ(g_txtPasswordButton, kEnablePassword[lang]);
    SetFlags(true, false);
    LoadMainTexts(lang);
    EXPECT_STREQ(g_txtPasswordButton, kChangePassword[lang]);
    EXPECT_NE(enableGroup, g_txtPasswordGroup) << "language " << lang;
    if (lang == kLangEn) {
      EXPECT_EQ(enableGroup, "[ Enable Password ]");
      EXPECT_STREQ(g_txtPasswordGroup, "[ Change Password ]");
    }
  }
}

// Any index outside a group's languages, including negative and extreme ints, must load English
// rather than leave the previous texts.
TEST_F(UiTextTest, LanguageIndexOutsideAGroupsLanguagesLoadsEnglish) {
  struct Case {
    int index;
    int full;     // what the five-language groups load
    int chinese;  // what the shapefile and favourite-track groups load
  };
  // For example index 3 loads German in the five-language groups and English in the three-language
  // ones; 5, -1, 255, INT_MIN and INT_MAX load English everywhere.
  const Case cases[] = {{0, kLangEn, kLangEn},      {1, kLangZhTw, kLangZhTw}, {2, kLangZhCn, kLangZhCn},
                        {3, kLangDe, kLangEn},      {4, kLangJa, kLangEn},     {5, kLangEn, kLangEn},
                        {-1, kLangEn, kLangEn},     {255, kLangEn, kLangEn},   {INT_MIN, kLangEn, kLangEn},
                        {INT_MAX, kLangEn, kLangEn}};
  for (const Case& c : cases)
    for (const GroupLoader& g : kGroups) {
      // The main group in Japanese and the tested group in Traditional Chinese come first, so a
      // load that left slots untouched would fail with non-English text.
      LoadMainTexts(kLangJa);  // something else first
      g.load(kLangZhTw);
      g.load(c.index);
      // Chooses the expected language by the group's count: 5 takes the full column, any other
      // count the Chinese one.
      ExpectGroupHolds(*g.group, g.languages == 5 ? c.full : c.chinese, "index " + std::to_string(c.index));
    }
}

// For every pair of languages, all 5 by 5, the second load must replace every slot the first one
// set.
TEST_F(UiTextTest, ASecondLoadLeavesNoTextOfTheFirstLanguage) {
  for (const GroupLoader& g : kGroups)
    for (int first = 0; first < kUiLanguageCount; ++first)
      for (int second = 0; second < kUiLanguageCount; ++second) {
        // The first load uses the second forms and the second load the first forms, so a row whose
        // form was not switched back is also caught.
        SetFlags(true, true);
        g.load(first);
        SetFlags(false, false);
        g.load(second);
        // A second index beyond the group's languages expects English, as in the index test above.
        ExpectGroupHolds(*g.group, second < g.languages ? second : kLangEn,
                         std::to_string(first) + " then " + std::to_string(second));
      }
}

// All slots start empty, are non-empty after one German load, and are empty again after
// ResetGlobals.
TEST_F(UiTextTest, SlotsAreEmptyUntilTheFirstLoadAndAfterAReset) {
  // Walks every group that UiTextGroups() returns, so a group missing from kGroups is checked too.
  auto expectAll = [](bool empty) {
    for (const UiTextGroup& group : UiTextGroups())
      for (const UiTextRow& row : group.rows) EXPECT_EQ(Current(row).empty(), empty) << row.texts[kLangEn];
  };
  expectAll(true);
  // An unloaded slot also yields an empty QString through UiText.
  EXPECT_TRUE(UiText(g_txtOn).isEmpty());
  // The three-language groups load English for the German index, so every slot still gets a
  // non-empty text.
  for (const GroupLoader& g : kGroups) g.load(kLangDe);
  expectAll(false);
  ResetGlobals();
  expectAll(true);
}

// --- Rendering with the installed fonts (fonts-noto-cjk, fonts-dejavu-core) ---

// Characters of `text` that the fonts Qt actually picks for `font` (fallbacks included) draw as
// the missing-glyph box.
QString MissingGlyphs(const QString& text, const QFont& font) {
  // Lays the text out with Qt so it picks fonts for each character, fallbacks included, then
  // inspects the glyph runs it made.
  QTextLayout layout(text, font);
  layout.beginLayout();
  // Creates lines until the layout has no more text; the very wide line width means lines break
  // only at the newlines.
  while (true) {
    QTextLine line = layout.createLine();
    if (!line.isValid()) break;
    line.setLineWidth(1e7);
  }
  layout.endLayout();
  // Each run carries the raw font that drew it, which is what both checks below inspect.
  QList<QGlyphRun> runs = layout.glyphRuns();
  QString missing;
  for (const QGlyphRun& run : runs)
    for (quint32 glyph : run.glyphIndexes())
      if (glyph == 0) missing += QString("[.notdef in %1]").arg(run.rawFont().familyName());
  // Second check: each character must be supported by at least one of the fonts used in the
  // layout, not necessarily the one that drew it.
  for (char32_t c : text.toUcs4()) {
    // Spaces and newlines are skipped, since they need no visible glyph.
    if (c == ' ' || c == '\n') continue;
    bool found = false;
    for (const QGlyphRun& run : runs) found = found || run.rawFont().supportsCharacter(c);
    if (!found) missing += QString::fromUcs4(&c, 1);
  }
  return missing;
}

// Joins every non-null text of both forms of every row in all languages, separated by spaces, and
// requires no missing glyph in the label's default font.
TEST(UiTextRendering, EveryCharacterOfTheTableHasARealGlyph) {
  QString all;
  for (const UiTextGroup& group : UiTextGroups())
    for (const UiTextRow& row : group.rows)
      for (const UiTexts* texts : {&row.texts, &row.alt})
        for (const char* text : *texts)
          if (text) all += QString::fromUtf8(text) + ' ';
  // The default QLabel font is the one the windows' labels use unless they set another.
  QLabel label;
  EXPECT_EQ(MissingGlyphs(all, label.font()), QString());
  // The check itself sees a character that no font has (a private-use code point).
  EXPECT_FALSE(MissingGlyphs(QString::fromUcs4(U"ab\U0010FFFD"), label.font()).isEmpty());
}

// Loads the main texts in each language, puts two captions per language on their own line of one
// label, and checks glyphs and ink per line.
TEST(UiTextRendering, ALabelWithEveryLanguageDrawsRealGlyphs) {
  // Reset before and after, since this plain TEST has no fixture to clear the globals.
  ResetGlobals();
  QStringList lines;
  for (int lang = 0; lang < kUiLanguageCount; ++lang) {
    LoadMainTexts(lang);
    // UiText is read right after each load, before the next load replaces the slot's text.
    lines << UiText(g_txtClearAllLog) + "  " + UiText(g_txtTabDeviceSetting);
  }
  ResetGlobals();
  QLabel label;
  // Plain text, so no character of the captions is read as markup.
  label.setTextFormat(Qt::PlainText);
  label.setText(lines.join('\n'));
  // The 4 px margin on each side is why the band arithmetic below subtracts 8 from the height.
  label.setContentsMargins(4, 4, 4, 4);
  // Sizes the label to its text, so the picture holds just the five lines and the margins.
  label.adjustSize();
  EXPECT_EQ(MissingGlyphs(label.text(), label.font()), QString());

  // White background, so ink means pixels darker than mid-grey after rendering.
  QImage image(label.size(), QImage::Format_RGB32);
  image.fill(Qt::white);
  label.render(&image);
  // Setting KRV_UITEXT_PICTURE to a file path saves the rendered picture there for a look by eye.
  if (const char* out = std::getenv("KRV_UITEXT_PICTURE")) image.save(out);
  // Each language's line leaves ink in its fifth of the picture.
  int band = (image.height() - 8) / kUiLanguageCount;
  // The lines are taken as equally tall: with a height of 108 the band is 20, so English owns rows
  // 4 to 23 and Traditional Chinese rows 24 to 43.
  for (int lang = 0; lang < kUiLanguageCount; ++lang) {
    int ink = 0;
    // Rows of this language's band, starting below the top margin.
    for (int y = 4 + lang * band; y < 4 + (lang + 1) * band; ++y)
      for (int x = 0; x < image.width(); ++x) ink += qGray(image.pixel(x, y)) < 128;
    // More than 100 dark pixels means the line drew visible glyphs rather than an empty band.
    EXPECT_GT(ink, 100) << "language " << lang << ": " << lines[lang].toStdString();
  }
}

}  // namespace
