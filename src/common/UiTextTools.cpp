// The mark, shapefile and favourite-track groups of the text table. Every text here is fixed
// wording: keep it byte for byte, trailing blanks and variant characters included.
#include "common/UiTextTools.h"

// Slots of the mark editor. The Col slots title the list columns and carry no colon, while the
// other labels end in a colon, e.g. "Latitude" for g_txtMarkColLatitude against "Latitude:" for
// g_txtMarkLatitude. Each starts at "" and is listed by address in kMarkRows.
const char *g_txtMarkColIcon = "", *g_txtMarkColLatitude = "", *g_txtMarkColLongitude = "", *g_txtMarkColAltitude = "",
           *g_txtMarkColName = "", *g_txtMarkEditorGroup = "", *g_txtMarkIconList = "", *g_txtMarkLatitude = "",
           *g_txtMarkLongitude = "", *g_txtMarkAltitude = "", *g_txtMarkName = "", *g_txtMarkAdd = "",
           *g_txtMarkDeviceList = "", *g_txtMarkSave = "", *g_txtMarkReload = "";
// Shapefile tool slots, listed in kShapefileRows. Each of those rows carries three wordings
// (English and the two Chinese), not five. g_txtShpPolyLine and g_txtShpPoint read the same in all
// three columns.
const char *g_txtShpSection = "", *g_txtShpFirstTime = "", *g_txtShpLastTime = "", *g_txtShpTotalPoints = "",
           *g_txtShpPushPoints = "", *g_txtShpShakePoints = "", *g_txtShpType = "", *g_txtShpPolyLine = "",
           *g_txtShpPoint = "", *g_txtShpAllPoints = "", *g_txtShpPushOnly = "", *g_txtShpShakeOnly = "",
           *g_txtShpTransfer = "";
// Favourite-track window slots, listed in kFavTrackRows, whose rows also have three columns.
const char *g_txtFavListLabel = "", *g_txtFavGpxFilter = "", *g_txtFavNewName = "";
// Each of these texts begins with a blank and a lowercase word (" cannot be used: ..."), so it
// reads as the end of a sentence whose subject is placed before it.
const char *g_txtMarkFileForeignLink = "", *g_txtMarkFileNotRegular = "";
// These slots hold the same two wordings as the mark file texts in the English and Chinese
// columns. They are separate slots in three-column rows, so the favourite-track group stays within
// kChineseOnly.
const char *g_txtFavFileForeignLink = "", *g_txtFavFileNotRegular = "";

namespace {

// clang-format off
//                          English, Traditional Chinese, Simplified Chinese, German, Japanese
constexpr UiTextRow kMarkRows[] = {
    Row(&g_txtMarkColIcon, {"Mark Icon", "景點圖示", "景点图示", "Markierungszeichen", "マークのアイコン"}),
    Row(&g_txtMarkColLatitude, {"Latitude", "緯度", "纬度", "Breitengrad", "緯度"}),
    Row(&g_txtMarkColLongitude, {"Longitude", "經度", "经度", "Längengrad", "経度"}),
    Row(&g_txtMarkColAltitude, {"Altitude", "高度", "高度", "Höhe", "高度"}),
    Row(&g_txtMarkColName, {"Name", "景點名稱", "景点名称", "Name", "名 "}),
    Row(&g_txtMarkEditorGroup, {"[ Mark editor]", "[ 景點編輯 ]", "[ 景点编辑 ]", " [Markierungs-Editor] ", "[ マークの編集]"}),
    Row(&g_txtMarkIconList, {"Icon List:", "景點圖示列表:", "景点图示列表:", "Markierungsliste:", "アイコン一覧:"}),
    Row(&g_txtMarkLatitude, {"Latitude:", "緯度:", "纬度:", "Breitengrad:", "緯度:"}),
    Row(&g_txtMarkLongitude, {"Longitude:", "經度:", "经度:", "Längengrad:", "経度:"}),
    Row(&g_txtMarkAltitude, {"Altitude:", "高度:", "高度:", "Höhe:", "高度:"}),
    Row(&g_txtMarkName, {"Name:", "景點名稱:", "景点名称:", "Name:", "名:"}),
    Row(&g_txtMarkAdd, {"Add Mark to device mark list", "新增景點至景點列表", "新增景点至景点列表 ",
                        "Markierungen hinzufügen", "マークをリストに追加"}),
    Row(&g_txtMarkDeviceList, {"Device Mark List:", "裝置景點列表:", "装置景点列表:", "Markierungsliste (Gerät):",
                               "端末マーク一覧:"}),
    Row(&g_txtMarkSave, {"Save Marks to Device", "儲存景點到裝置內", "储存景点到装置内", "Markierungen auf Gerät speichern",
                         "マークアップロード "}),
    Row(&g_txtMarkReload, {"Reload Marks from Device", "讀取裝置內景點", "读取装置内景点", "Markierungen vom Gerät laden",
                           "マークダウンロード "}),
    Row(&g_txtMarkFileForeignLink, {" cannot be used: it is a link that another user made.", " 無法使用: 這是其他使用者建立的連結。", " 无法使用: 这是其他用户创建的链接。",
                                    " kann nicht verwendet werden: Es ist ein Link, den ein anderer Benutzer angelegt hat.",
                                    " は使用できません: 他のユーザーが作成したリンクです。"}),
    Row(&g_txtMarkFileNotRegular, {" cannot be used: it is not a regular file.", " 無法使用: 這不是一般檔案。", " 无法使用: 这不是普通文件。",
                                   " kann nicht verwendet werden: Es ist keine normale Datei.", " は使用できません: 通常のファイルではありません。"}),
};

//                               English, Traditional Chinese, Simplified Chinese
constexpr UiTextRow kShapefileRows[] = {
    Row(&g_txtShpSection, {"Selected LOG Section", "選擇軌跡", "选择轨迹"}),
    Row(&g_txtShpFirstTime, {"Time of First Point", "第一點時間 ", "第一点时间 "}),
    Row(&g_txtShpLastTime, {"Time of Last Point", "最後一點時間 ", "最後一点时间 "}),
    Row(&g_txtShpTotalPoints, {"Total points", "總記錄點數 ", "总记录点数 "}),
    Row(&g_txtShpPushPoints, {"Push points", "Push 記錄點數", "Push 记录点数"}),
    Row(&g_txtShpShakePoints, {"Shake on points", "Shake on 記錄點數", "Shake on 记录点数"}),
    Row(&g_txtShpType, {"Shapefile Type", "Shapefile 類型", "Shapefile 类型"}),
    Row(&g_txtShpPolyLine, {"1. PolyLine", "1. PolyLine", "1. PolyLine"}),
    Row(&g_txtShpPoint, {"2. Point", "2. Point", "2. Point"}),
    Row(&g_txtShpAllPoints, {"All points", "所有紀錄點", "所有纪录点"}),
    Row(&g_txtShpPushOnly, {"Push points only", "只要 Push 紀錄點", "只要 Push 纪录点 "}),
    Row(&g_txtShpShakeOnly, {"Shake on points only", "只要 Shake on 紀錄點", "只要 Shake on 纪录点 "}),
    Row(&g_txtShpTransfer, {"Transfer", "轉換", "转换"}),
};

// Each row gives three wordings to match the kChineseOnly count of kFavTrackTextGroup.
// g_txtFavGpxFilter states its filter parameter in metres, as (m) and 公尺, in all three columns.
constexpr UiTextRow kFavTrackRows[] = {
    Row(&g_txtFavListLabel, {"My Favorite Track Manage (Click the right mouse button to open the menu)",
                             "我的最愛軌跡管理 (點擊滑鼠右鍵開啟選單)",
                             "我的最爱轨迹管理 (点击鼠标右键开启选单)"}),
    Row(&g_txtFavGpxFilter, {"Add MFT file from GPX format file, filter parameter (m)",
                             "從GPX檔案新增我的最愛軌跡之過濾參數 (公尺)",
                             "从GPX档案新增我的最爱轨迹之过滤叁数 (公尺)"}),
    Row(&g_txtFavNewName, {"New File Name", "新檔案名稱", "新档案名称"}),
    Row(&g_txtFavFileForeignLink, {" cannot be used: it is a link that another user made.", " 無法使用: 這是其他使用者建立的連結。", " 无法使用: 这是其他用户创建的链接。"}),
    Row(&g_txtFavFileNotRegular, {" cannot be used: it is not a regular file.", " 無法使用: 這不是一般檔案。", " 无法使用: 这不是普通文件。"}),
};
// clang-format on

constexpr int kChineseOnly = 3;  // English, Traditional and Simplified Chinese

}  // namespace

// Built with kUiLanguageCount, the five-column count, since every row of kMarkRows carries a
// German and a Japanese wording.
constinit const UiTextGroup kMarkTextGroup{"marks", kMarkRows, kUiLanguageCount};
// kChineseOnly, which is 3, is passed where the mark group passes kUiLanguageCount, matching the
// three wordings in each row of kShapefileRows.
constinit const UiTextGroup kShapefileTextGroup{"shapefile tool", kShapefileRows, kChineseOnly};
// Uses the same three-column count as the shapefile group, for the same reason.
constinit const UiTextGroup kFavTrackTextGroup{"favourite tracks", kFavTrackRows, kChineseOnly};

// The mark group has one loader for each of its five columns; this one passes kLangEn.
void LoadMarkTextsEn() {
  LoadUiTextGroup(kMarkTextGroup, kLangEn);
}
void LoadMarkTextsZhTw() {
  LoadUiTextGroup(kMarkTextGroup, kLangZhTw);
}
void LoadMarkTextsZhCn() {
  LoadUiTextGroup(kMarkTextGroup, kLangZhCn);
}
void LoadMarkTextsDe() {
  LoadUiTextGroup(kMarkTextGroup, kLangDe);
}
void LoadMarkTextsJa() {
  LoadUiTextGroup(kMarkTextGroup, kLangJa);
}

// The shapefile group has loaders only for the three languages its rows carry; this one passes
// kLangEn.
void LoadShapefileTextsEn() {
  LoadUiTextGroup(kShapefileTextGroup, kLangEn);
}
void LoadShapefileTextsZhTw() {
  LoadUiTextGroup(kShapefileTextGroup, kLangZhTw);
}
void LoadShapefileTextsZhCn() {
  LoadUiTextGroup(kShapefileTextGroup, kLangZhCn);
}

// As with the shapefile group, the favourite-track loaders stop at Simplified Chinese, the third
// column.
void LoadFavTrackTextsEn() {
  LoadUiTextGroup(kFavTrackTextGroup, kLangEn);
}
void LoadFavTrackTextsZhTw() {
  LoadUiTextGroup(kFavTrackTextGroup, kLangZhTw);
}
void LoadFavTrackTextsZhCn() {
  LoadUiTextGroup(kFavTrackTextGroup, kLangZhCn);
}
