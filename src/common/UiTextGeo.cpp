// The geotagging-and-report group of the text table. Terms as in the main group, plus: section
// (of a LOG file) 軌跡 / 轨迹 / LOG-Abschnitt / ログ区間, photo 照片 / 照片 / Foto / 写真, URL 網址 /
// 网址 / URL / URL, report 報表 / 报表 / Bericht / レポート, journey (the "_J" charts) 里程 / 里程 /
// Strecke / 行程.
#include "common/UiTextGeo.h"

// Slots for the geotagging window. Each is a const char* that starts at the "" literal it is
// defined with. kGeoRows lists each slot by address beside its wordings, and the loaders below
// hand that table to LoadUiTextGroup. g_txtGeoAltitude is the only slot here built with UnitRow,
// so it carries a metre wording and a feet wording, e.g. "Altitude(m)" and "Altitude(ft)"; the
// header marks it as following g_bImperial.
const char *g_txtGeoIgnoreTagged = "", *g_txtGeoBackup = "", *g_txtGeoThreeD = "", *g_txtGeoHybridMap = "",
           *g_txtGeoShowThumbnail = "", *g_txtGeoLoadPhotos = "", *g_txtGeoPhotoMap = "", *g_txtGeoPhotoTrackMap = "",
           *g_txtGeoAddUrl = "", *g_txtGeoPhotosGroup = "", *g_txtGeoUrlGroup = "", *g_txtGeoPositionGroup = "",
           *g_txtGeoSection = "", *g_txtGeoRecordPoints = "", *g_txtGeoFirstTime = "", *g_txtGeoLastTime = "",
           *g_txtGeoLatitude = "", *g_txtGeoLongitude = "", *g_txtGeoAltitude = "", *g_txtGeoOutputGroup = "",
           *g_txtGeoMaxPhotoSize = "", *g_txtGeoLineGroup = "", *g_txtGeoColor = "", *g_txtGeoRed = "",
           *g_txtGeoGreen = "", *g_txtGeoBlue = "", *g_txtGeoOpacity = "", *g_txtGeoWidth = "", *g_txtGeoNorth = "",
           *g_txtGeoSouth = "", *g_txtGeoEast = "", *g_txtGeoWest = "", *g_txtGeoUrlTypePhoto = "",
           *g_txtGeoUrlTypeVideo = "", *g_txtGeoUrlType = "", *g_txtGeoUrlLink = "", *g_txtGeoMapType = "",
           *g_txtGeoMakeReport = "";
// Twelve reason slots, one for each of the twelve rows in the table block on why a photo was not
// tagged. Three concern the backup: its name is too long, its name is taken by a link or special
// file, or it cannot be written. One concerns saving the tagged photo. The other eight concern the
// photo itself, its metadata or its position. No wording ends in a full stop in any column, unlike
// g_txtRepNoThread.
const char *g_txtGeoWhyBadPosition = "", *g_txtGeoWhyReadFailed = "", *g_txtGeoWhyMetadataFailed = "",
           *g_txtGeoWhyVerifyFailed = "", *g_txtGeoWhyBackupFailed = "", *g_txtGeoWhyReplaceFailed = "",
           *g_txtGeoWhyNotWritable = "", *g_txtGeoWhyOwnerNotKept = "", *g_txtGeoWhyForeignLink = "",
           *g_txtGeoWhyNotRegular = "", *g_txtGeoWhyBackupNameTooLong = "", *g_txtGeoWhyBackupNameTaken = "";
// Four tab captions: Photo, URL, Map and Coordinates. g_txtGeoTabUrl keeps "URL" in the English,
// German and Japanese columns, and only the two Chinese columns translate it.
const char *g_txtGeoTabPhoto = "", *g_txtGeoTabUrl = "", *g_txtGeoTabMap = "", *g_txtGeoTabCoordinates = "";
// Column titles of the photo and URL lists, kept in slots apart from the window's own labels.
// g_txtColLatitude reads "Latitude" while g_txtGeoLatitude reads "Latitude(Deg.)".
// g_txtColAltitude is a plain Row with no unit, while g_txtGeoAltitude has a metre and a feet
// form. g_txtColWidth says image width in the Chinese and German columns (影像寬度, Bildbreite), where
// g_txtGeoWidth, the track-line width, says only 寬度 and Breite.
const char *g_txtColFileName = "", *g_txtColTakenTime = "", *g_txtColLatitude = "", *g_txtColLongitude = "",
           *g_txtColAltitude = "", *g_txtColDatum = "", *g_txtColDescription = "", *g_txtColWidth = "",
           *g_txtColHeight = "", *g_txtColPath = "", *g_txtColSize = "", *g_txtColGeoTag = "", *g_txtColUrl = "",
           *g_txtColType = "";
// The one label of the description dialog; its wording ends in a colon in every column.
const char* g_txtDescLabel = "";
// Report window texts. The nine Join slots are the wordings that add a chart or the track map to
// the report, and the _J slots are the journey forms of speed, altitude, heading and distance.
// Each RepTab slot carries the same five wordings as its matching g_strChart string; for example,
// g_txtRepTabSpeedJ and g_strChartSpeedJ both read "Speed_J" and "Geschw./Strecke". They are still
// separate rows, so editing one does not change the other. The German wording of g_txtRepNoThread
// is two adjacent literals that the compiler joins, so the blank before "Thread." belongs to the
// first literal.
const char *g_txtRepJoinSpeed = "", *g_txtRepJoinAltitude = "", *g_txtRepJoinHeading = "", *g_txtRepJoinDistance = "",
           *g_txtRepJoinSpeedJ = "", *g_txtRepJoinAltitudeJ = "", *g_txtRepJoinHeadingJ = "",
           *g_txtRepJoinDistanceJ = "", *g_txtRepJoinTrackMap = "", *g_txtRepDescription = "", *g_txtRepCreate = "",
           *g_txtRepSave = "", *g_txtRepTabSpeed = "", *g_txtRepTabAltitude = "", *g_txtRepTabHeading = "",
           *g_txtRepTabDistance = "", *g_txtRepTabSpeedJ = "", *g_txtRepTabAltitudeJ = "", *g_txtRepTabHeadingJ = "",
           *g_txtRepTabDistanceJ = "", *g_txtRepTabTrackMap = "", *g_txtRepNoThread = "";
// Fourteen chart and axis titles, held as std::string objects rather than pointers and listed in
// kGeoRows through Row and UnitRow entries that take a std::string address. They start empty by
// default construction. Four axis titles are built by UnitRow: journey, speed, altitude and
// distance. Each has a kilometre or metre wording and a mile or feet wording, e.g. "Speed(Km/Hr)"
// against "Speed(Mile/Hr)". The time and heading axes have a single wording.
std::string g_strChartSpeed, g_strChartAltitude, g_strChartHeading, g_strChartDistance, g_strChartSpeedJ,
    g_strChartAltitudeJ, g_strChartHeadingJ, g_strChartDistanceJ, g_strAxisTime, g_strAxisJourney, g_strAxisSpeed,
    g_strAxisAltitude, g_strAxisDistance, g_strAxisHeading;
// Player buttons of the photo-track page. g_txtPlayerRun reads "Run" in English but uses the same
// 播放 and 再生 as g_txtRepPagePlay in the Chinese and Japanese columns. g_txtPlayerFast and
// g_txtPlayerSlow are the speed-up and slow-down pair.
const char *g_txtPlayerStop = "", *g_txtPlayerRun = "", *g_txtPlayerPause = "", *g_txtPlayerFast = "",
           *g_txtPlayerSlow = "";
// Words of the HTML report page. g_txtRepPageStop and g_txtRepPagePause repeat the player's Stop
// and Pause wordings in every column but sit in slots of their own. g_txtRepPagePoints shares 記錄點數
// with g_txtGeoRecordPoints in Traditional Chinese, yet reads "Track Points" rather than "Record
// points" in English. g_txtRepPageZone is a time-zone label in the Chinese, German and Japanese
// columns.
const char *g_txtRepPageDeviceName = "", *g_txtRepPagePoints = "", *g_txtRepPageDistance = "",
           *g_txtRepPageTotalTime = "", *g_txtRepPageMoveTime = "", *g_txtRepPageStopTime = "",
           *g_txtRepPageAvgSpeedTotal = "", *g_txtRepPageAvgSpeedMove = "", *g_txtRepPageMaxSpeed = "",
           *g_txtRepPageMaxAltitude = "", *g_txtRepPageMinAltitude = "", *g_txtRepPageZone = "",
           *g_txtRepPageTrackInfo = "", *g_txtRepPageStop = "", *g_txtRepPagePlay = "", *g_txtRepPagePause = "",
           *g_txtRepPagePrevious = "", *g_txtRepPageNext = "";

namespace {

// clang-format off
//                          English, Traditional Chinese, Simplified Chinese, German, Japanese
constexpr UiTextRow kGeoRows[] = {
    // Geotagging window.
    Row(&g_txtGeoIgnoreTagged, {"Ignore already Geotagging Photo", "略過已有地理標記的照片", "跳过已有地理标记的照片",
                                "Bereits getaggte Fotos überspringen", "ジオタグ付きの写真をスキップ"}),
    Row(&g_txtGeoBackup, {"Generate Original backup photo after Geotagging", "地理標記後保留原始照片備份",
                          "地理标记后保留原始照片备份", "Originalfoto beim Geotagging sichern",
                          "ジオタグ付け後に元の写真をバックアップ"}),
    Row(&g_txtGeoThreeD, {"3D Track", "3D 軌跡", "3D 轨迹", "3D-Track", "3Dトラック"}),
    Row(&g_txtGeoHybridMap, {"Hybrid Map", "混合地圖", "混合地图", "Hybridkarte", "ハイブリッド地図"}),
    Row(&g_txtGeoShowThumbnail, {"Show Thumbnail", "顯示縮圖", "显示缩略图", "Miniaturansicht anzeigen", "サムネイル表示"}),
    Row(&g_txtGeoLoadPhotos, {"Load JPEG Photos", "載入 JPEG 照片", "载入 JPEG 照片", "JPEG-Fotos laden", "JPEG写真を読み込む"}),
    Row(&g_txtGeoPhotoMap, {"Photo Map", "照片地圖", "照片地图", "Fotokarte", "写真地図"}),
    Row(&g_txtGeoPhotoTrackMap, {"Photo-Track Map", "照片軌跡地圖", "照片轨迹地图", "Foto-Track-Karte", "写真トラック地図"}),
    Row(&g_txtGeoAddUrl, {"Add URL", "新增網址", "新增网址", "URL hinzufügen", "URLを追加"}),
    Row(&g_txtGeoPhotosGroup, {"[ JPEG Photos ]", "[ JPEG 照片 ]", "[ JPEG 照片 ]", "[ JPEG-Fotos ]", "[ JPEG写真 ]"}),
    Row(&g_txtGeoUrlGroup, {"[ URL Link ]", "[ 網址連結 ]", "[ 网址链接 ]", "[ URL-Link ]", "[ URLリンク ]"}),
    Row(&g_txtGeoPositionGroup, {"[ Photo/URL Poistion ]", "[ 照片/網址位置 ]", "[ 照片/网址位置 ]",
                                 "[ Foto-/URL-Position ]", "[ 写真/URLの位置 ]"}),
    Row(&g_txtGeoSection, {"Selected LOG Section", "選擇軌跡", "选择轨迹", "Gewählter LOG-Abschnitt", "選択したログ区間"}),
    Row(&g_txtGeoRecordPoints, {"Record points", "記錄點數", "记录点数", "Aufgezeichnete Punkte", "記録ポイント数"}),
    Row(&g_txtGeoFirstTime, {"Time of First Point", "第一點時間", "第一点时间", "Zeit des ersten Punkts",
                             "最初のポイントの時刻"}),
    Row(&g_txtGeoLastTime, {"Time of Last Point", "最後一點時間", "最后一点时间", "Zeit des letzten Punkts",
                            "最後のポイントの時刻"}),
    Row(&g_txtGeoLatitude, {"Latitude(Deg.)", "緯度(度)", "纬度(度)", "Breitengrad(Grad)", "緯度(度)"}),
    Row(&g_txtGeoLongitude, {"Longitude(Deg.)", "經度(度)", "经度(度)", "Längengrad(Grad)", "経度(度)"}),
    UnitRow(&g_txtGeoAltitude,
        {"Altitude(m)", "高度(公尺)", "高度(公尺)", "Höhe(m)", "高度(m)"},
        {"Altitude(ft)", "高度(英尺)", "高度(英尺)", "Höhe(ft)", "高度(ft)"}),
    Row(&g_txtGeoOutputGroup, {"[ Make Report/Google Earth(KMZ)/Google Maps(HTML) with Photos ]",
                               "[ 製作含照片的報表/Google Earth(KMZ)/Google Maps(HTML) ]",
                               "[ 制作含照片的报表/Google Earth(KMZ)/Google Maps(HTML) ]",
                               "[ Bericht/Google Earth(KMZ)/Google Maps(HTML) mit Fotos erstellen ]",
                               "[ 写真付きレポート/Google Earth(KMZ)/Google Maps(HTML)の作成 ]"}),
    Row(&g_txtGeoMaxPhotoSize, {"Max Photo Show Size", "照片最大顯示尺寸", "照片最大显示尺寸", "Max. Fotogröße in der Anzeige",
                                "写真の最大表示サイズ"}),
    Row(&g_txtGeoLineGroup, {"[ Track Line Opection ]", "[ 軌跡線選項 ]", "[ 轨迹线选项 ]", "[ Tracklinien-Optionen ]",
                             "[ トラックラインのオプション ]"}),
    Row(&g_txtGeoColor, {"Color", "顏色", "颜色", "Farbe", "色"}),
    Row(&g_txtGeoRed, {"Red", "紅", "红", "Rot", "赤"}),
    Row(&g_txtGeoGreen, {"Green", "綠", "绿", "Grün", "緑"}),
    Row(&g_txtGeoBlue, {"Blue", "藍", "蓝", "Blau", "青"}),
    Row(&g_txtGeoOpacity, {"Opacity", "不透明度", "不透明度", "Deckkraft", "不透明度"}),
    Row(&g_txtGeoWidth, {"Width", "寬度", "宽度", "Breite", "幅"}),
    Row(&g_txtGeoNorth, {"North", "北", "北", "Nord", "北"}),
    Row(&g_txtGeoSouth, {"South", "南", "南", "Süd", "南"}),
    Row(&g_txtGeoEast, {"East", "東", "东", "Ost", "東"}),
    Row(&g_txtGeoWest, {"West", "西", "西", "West", "西"}),
    Row(&g_txtGeoUrlTypePhoto, {"JPEG Photo-URL", "JPEG 照片網址", "JPEG 照片网址", "JPEG-Foto-URL", "JPEG写真のURL"}),
    Row(&g_txtGeoUrlTypeVideo, {"Video-URL", "影片網址", "视频网址", "Video-URL", "動画のURL"}),
    Row(&g_txtGeoUrlType, {"URL Type", "網址類型", "网址类型", "URL-Typ", "URLの種類"}),
    Row(&g_txtGeoUrlLink, {"URL Link", "網址連結", "网址链接", "URL-Link", "URLリンク"}),
    Row(&g_txtGeoMapType, {"Map Type", "地圖類型", "地图类型", "Kartentyp", "地図の種類"}),
    Row(&g_txtGeoMakeReport, {"Make Report", "製作報表", "制作报表", "Bericht erstellen", "レポート作成"}),

    // Why a photo was not tagged.
    Row(&g_txtGeoWhyBadPosition, {"Position out of range", "位置超出範圍", "位置超出范围",
                                  "Position außerhalb des Bereichs", "位置が範囲外です"}),
    Row(&g_txtGeoWhyReadFailed, {"Photo cannot be read", "無法讀取照片", "无法读取照片",
                                 "Foto kann nicht gelesen werden", "写真を読み込めません"}),
    Row(&g_txtGeoWhyMetadataFailed, {"Not a JPEG photo that can be tagged", "此 JPEG 照片無法加入地理標記",
                                     "此 JPEG 照片无法加入地理标记", "Kein JPEG-Foto, das getaggt werden kann",
                                     "ジオタグを付けられないJPEG写真です"}),
    Row(&g_txtGeoWhyVerifyFailed, {"Tagging would not keep its metadata whole", "加入地理標記無法完整保留其中繼資料",
                                   "加入地理标记无法完整保留其元数据",
                                   "Beim Taggen blieben die Metadaten nicht vollständig erhalten",
                                   "ジオタグ付けでメタデータを完全に保持できません"}),
    Row(&g_txtGeoWhyBackupFailed, {"Backup photo cannot be written", "無法寫入備份照片", "无法写入备份照片",
                                   "Sicherungsfoto kann nicht geschrieben werden", "バックアップ写真を書き込めません"}),
    Row(&g_txtGeoWhyReplaceFailed, {"Tagged photo cannot be saved", "無法儲存已標記的照片", "无法储存已标记的照片",
                                    "Getaggtes Foto kann nicht gespeichert werden",
                                    "ジオタグ付きの写真を保存できません"}),
    Row(&g_txtGeoWhyNotWritable, {"Photo is read-only", "照片為唯讀", "照片为只读", "Foto ist schreibgeschützt",
                                  "写真は読み取り専用です"}),
    Row(&g_txtGeoWhyOwnerNotKept, {"Photo belongs to another user or group", "照片屬於其他使用者或群組",
                                   "照片属于其他用户或群组", "Foto gehört einem anderen Benutzer oder einer anderen Gruppe",
                                   "写真は他のユーザーまたはグループのものです"}),
    Row(&g_txtGeoWhyForeignLink, {"Photo is a link of another user", "照片是其他使用者的連結", "照片是其他用户的链接",
                                  "Foto ist ein Link eines anderen Benutzers", "写真は他のユーザーのリンクです"}),
    Row(&g_txtGeoWhyNotRegular, {"Photo is not a regular file", "照片不是一般檔案", "照片不是普通文件",
                                 "Foto ist keine normale Datei", "写真は通常のファイルではありません"}),
    Row(&g_txtGeoWhyBackupNameTooLong, {"Backup name would be too long", "備份名稱過長", "备份名称过长",
                                        "Sicherungsname wäre zu lang", "バックアップ名が長すぎます"}),
    Row(&g_txtGeoWhyBackupNameTaken, {"Backup name is taken by a link or special file", "備份名稱已被連結或特殊檔案佔用",
                                      "备份名称已被链接或特殊文件占用",
                                      "Sicherungsname ist durch einen Link oder eine Sonderdatei belegt",
                                      "バックアップ名はリンクまたは特殊ファイルが使用中です"}),
    // Its tab strips.
    Row(&g_txtGeoTabPhoto, {"Photo", "照片", "照片", "Foto", "写真"}),
    Row(&g_txtGeoTabUrl, {"URL", "網址", "网址", "URL", "URL"}),
    Row(&g_txtGeoTabMap, {"Map", "地圖", "地图", "Karte", "地図"}),
    Row(&g_txtGeoTabCoordinates, {"Coordinates", "座標", "坐标", "Koordinaten", "座標"}),

    // Photo and URL list columns; image width and height are named apart from the altitude.
    Row(&g_txtColFileName, {"File name", "檔案名稱", "档案名称", "Dateiname", "ファイル名"}),
    Row(&g_txtColTakenTime, {"Photo Taken Time", "拍攝時間", "拍摄时间", "Aufnahmezeit", "撮影日時"}),
    Row(&g_txtColLatitude, {"Latitude", "緯度", "纬度", "Breitengrad", "緯度"}),
    Row(&g_txtColLongitude, {"Longitude", "經度", "经度", "Längengrad", "経度"}),
    Row(&g_txtColAltitude, {"Altitude", "高度", "高度", "Höhe", "高度"}),
    Row(&g_txtColDatum, {"Datum", "大地基準", "大地基准", "Datum", "測地系"}),
    Row(&g_txtColDescription, {"Description", "描述", "描述", "Beschreibung", "説明"}),
    Row(&g_txtColWidth, {"Width", "影像寬度", "图像宽度", "Bildbreite", "幅"}),
    Row(&g_txtColHeight, {"Heigth", "影像高度", "图像高度", "Bildhöhe", "高さ"}),
    Row(&g_txtColPath, {"Path", "路徑", "路径", "Pfad", "パス"}),
    Row(&g_txtColSize, {"Size", "大小", "大小", "Größe", "サイズ"}),
    Row(&g_txtColGeoTag, {"GeoTag", "地理標記", "地理标记", "Geotag", "ジオタグ"}),
    Row(&g_txtColUrl, {"URL", "網址", "网址", "URL", "URL"}),
    Row(&g_txtColType, {"Type", "類型", "类型", "Typ", "種類"}),

    // Description dialog.
    Row(&g_txtDescLabel, {"Photo/URL Description:", "照片/網址描述:", "照片/网址描述:", "Foto-/URL-Beschreibung:",
                          "写真/URLの説明:"}),

    // Report window.
    Row(&g_txtRepJoinSpeed, {"Speed Chart(Join to the Report)", "速度圖表(加入報表)", "速度图表(加入报表)",
                             "Geschwindigkeitsdiagramm (in den Bericht)", "速度グラフ(レポートに追加)"}),
    Row(&g_txtRepJoinAltitude, {"Altitude Chart(Join to the Report)", "高度圖表(加入報表)", "高度图表(加入报表)",
                                "Höhendiagramm (in den Bericht)", "高度グラフ(レポートに追加)"}),
    Row(&g_txtRepJoinHeading, {"Heading Chart(Join to the Report)", "方向圖表(加入報表)", "方向图表(加入报表)",
                               "Richtungsdiagramm (in den Bericht)", "方位グラフ(レポートに追加)"}),
    Row(&g_txtRepJoinDistance, {"Distance Chart(Join to the Report)", "距離圖表(加入報表)", "距离图表(加入报表)",
                                "Distanzdiagramm (in den Bericht)", "距離グラフ(レポートに追加)"}),
    Row(&g_txtRepJoinSpeedJ, {"Speed_Journey Chart(Join to the Report)", "速度_里程圖表(加入報表)",
                              "速度_里程图表(加入报表)", "Geschwindigkeit/Strecke-Diagramm (in den Bericht)",
                              "速度_行程グラフ(レポートに追加)"}),
    Row(&g_txtRepJoinAltitudeJ, {"Altitude_Journey Chart(Join to the Report)", "高度_里程圖表(加入報表)",
                                 "高度_里程图表(加入报表)", "Höhe/Strecke-Diagramm (in den Bericht)",
                                 "高度_行程グラフ(レポートに追加)"}),
    Row(&g_txtRepJoinHeadingJ, {"Heading_Journey Chart(Join to the Report)", "方向_里程圖表(加入報表)",
                                "方向_里程图表(加入报表)", "Richtung/Strecke-Diagramm (in den Bericht)",
                                "方位_行程グラフ(レポートに追加)"}),
    Row(&g_txtRepJoinDistanceJ, {"Distance_Journey Chart(Join to the Report)", "距離_里程圖表(加入報表)",
                                 "距离_里程图表(加入报表)", "Distanz/Strecke-Diagramm (in den Bericht)",
                                 "距離_行程グラフ(レポートに追加)"}),
    Row(&g_txtRepJoinTrackMap, {"Track Map(Join to the Report)", "軌跡地圖(加入報表)", "轨迹地图(加入报表)",
                                "Trackkarte (in den Bericht)", "トラック地図(レポートに追加)"}),
    Row(&g_txtRepDescription, {"Description", "描述", "描述", "Beschreibung", "説明"}),
    Row(&g_txtRepCreate, {"Create Report", "產生報表", "生成报表", "Bericht erzeugen", "レポート生成"}),
    Row(&g_txtRepSave, {"Save Report", "儲存報表", "储存报表", "Bericht speichern", "レポート保存"}),
    Row(&g_txtRepTabSpeed, {"Speed", "速度", "速度", "Geschwindigkeit", "速度"}),
    Row(&g_txtRepTabAltitude, {"Altitude", "高度", "高度", "Höhe", "高度"}),
    Row(&g_txtRepTabHeading, {"Heading", "方向", "方向", "Richtung", "方位"}),
    Row(&g_txtRepTabDistance, {"Distance", "距離", "距离", "Distanz", "距離"}),
    Row(&g_txtRepTabSpeedJ, {"Speed_J", "速度_里程", "速度_里程", "Geschw./Strecke", "速度_行程"}),
    Row(&g_txtRepTabAltitudeJ, {"Altitude_J", "高度_里程", "高度_里程", "Höhe/Strecke", "高度_行程"}),
    Row(&g_txtRepTabHeadingJ, {"Heading_J", "方向_里程", "方向_里程", "Richtung/Strecke", "方位_行程"}),
    Row(&g_txtRepTabDistanceJ, {"Distance_J", "距離_里程", "距离_里程", "Distanz/Strecke", "距離_行程"}),
    Row(&g_txtRepTabTrackMap, {"Track Map", "軌跡地圖", "轨迹地图", "Trackkarte", "トラック地図"}),
    Row(&g_txtRepNoThread, {"The work could not be started: the system has no room for another thread.",
                            "無法開始工作:系統已無法再建立執行緒。", "无法开始工作:系统已无法再创建线程。",
                            "Die Arbeit konnte nicht begonnen werden: Das System hat keinen Platz für einen weiteren "
                            "Thread.",
                            "作業を開始できませんでした:システムにスレッドを追加する余裕がありません。"}),

    // Report chart and axis titles.
    Row(&g_strChartSpeed, {"Speed", "速度", "速度", "Geschwindigkeit", "速度"}),
    Row(&g_strChartAltitude, {"Altitude", "高度", "高度", "Höhe", "高度"}),
    Row(&g_strChartHeading, {"Heading", "方向", "方向", "Richtung", "方位"}),
    Row(&g_strChartDistance, {"Distance", "距離", "距离", "Distanz", "距離"}),
    Row(&g_strChartSpeedJ, {"Speed_J", "速度_里程", "速度_里程", "Geschw./Strecke", "速度_行程"}),
    Row(&g_strChartAltitudeJ, {"Altitude_J", "高度_里程", "高度_里程", "Höhe/Strecke", "高度_行程"}),
    Row(&g_strChartHeadingJ, {"Heading_J", "方向_里程", "方向_里程", "Richtung/Strecke", "方位_行程"}),
    Row(&g_strChartDistanceJ, {"Distance_J", "距離_里程", "距离_里程", "Distanz/Strecke", "距離_行程"}),
    Row(&g_strAxisTime, {"Time", "時間", "时间", "Zeit", "時刻"}),
    UnitRow(&g_strAxisJourney,
        {"Journey(Km)", "里程(公里)", "里程(公里)", "Strecke(km)", "行程(km)"},
        {"Journey(Mile)", "里程(英里)", "里程(英里)", "Strecke(Meilen)", "行程(マイル)"}),
    UnitRow(&g_strAxisSpeed,
        {"Speed(Km/Hr)", "速度(公里/小時)", "速度(公里/小时)", "Geschwindigkeit(km/h)", "速度(km/h)"},
        {"Speed(Mile/Hr)", "速度(英里/小時)", "速度(英里/小时)", "Geschwindigkeit(mph)", "速度(マイル/h)"}),
    UnitRow(&g_strAxisAltitude,
        {"Altitude(Meter)", "高度(公尺)", "高度(公尺)", "Höhe(Meter)", "高度(m)"},
        {"Altitude(Feet)", "高度(英尺)", "高度(英尺)", "Höhe(Fuß)", "高度(ft)"}),
    UnitRow(&g_strAxisDistance,
        {"Distance(Km)", "距離(公里)", "距离(公里)", "Distanz(km)", "距離(km)"},
        {"Distance(Mile)", "距離(英里)", "距离(英里)", "Distanz(Meilen)", "距離(マイル)"}),
    Row(&g_strAxisHeading, {"Heading(Degree)", "方向(度)", "方向(度)", "Richtung(Grad)", "方位(度)"}),

    // Photo-track page player.
    Row(&g_txtPlayerStop, {"Stop", "停止", "停止", "Stopp", "停止"}),
    Row(&g_txtPlayerRun, {"Run", "播放", "播放", "Start", "再生"}),
    Row(&g_txtPlayerPause, {"Pause", "暫停", "暂停", "Pause", "一時停止"}),
    Row(&g_txtPlayerFast, {"Fast", "加速", "加速", "Schneller", "速く"}),
    Row(&g_txtPlayerSlow, {"Slow", "減速", "减速", "Langsamer", "遅く"}),

    // HTML report page.
    Row(&g_txtRepPageDeviceName, {"Device Name", "裝置名稱", "装置名称", "Gerätename", "端末名"}),
    Row(&g_txtRepPagePoints, {"Track Points", "記錄點數", "记录点数", "Trackpunkte", "ポイント数"}),
    Row(&g_txtRepPageDistance, {"Distance", "距離", "距离", "Distanz", "距離"}),
    Row(&g_txtRepPageTotalTime, {"Total Time", "總時間", "总时间", "Gesamtzeit", "合計時間"}),
    Row(&g_txtRepPageMoveTime, {"Move Time", "移動時間", "移动时间", "Bewegungszeit", "移動時間"}),
    Row(&g_txtRepPageStopTime, {"Stop Time", "停留時間", "停留时间", "Standzeit", "停止時間"}),
    Row(&g_txtRepPageAvgSpeedTotal, {"Avg. Speed(Total)", "平均速度(全程)", "平均速度(全程)", "Ø Geschw.(gesamt)",
                                     "平均速度(全体)"}),
    Row(&g_txtRepPageAvgSpeedMove, {"Avg. Speed(Move)", "平均速度(移動)", "平均速度(移动)", "Ø Geschw.(in Bewegung)",
                                    "平均速度(移動中)"}),
    Row(&g_txtRepPageMaxSpeed, {"Max. Speed", "最高速度", "最高速度", "Max. Geschwindigkeit", "最高速度"}),
    Row(&g_txtRepPageMaxAltitude, {"Max. Altitude", "最高高度", "最高高度", "Max. Höhe", "最高高度"}),
    Row(&g_txtRepPageMinAltitude, {"Min. Altitude", "最低高度", "最低高度", "Min. Höhe", "最低高度"}),
    Row(&g_txtRepPageZone, {"Zone", "時區", "时区", "Zeitzone", "タイムゾーン"}),
    Row(&g_txtRepPageTrackInfo, {"Track Information", "軌跡資訊", "轨迹信息", "Track-Informationen", "トラック情報"}),
    Row(&g_txtRepPageStop, {"Stop", "停止", "停止", "Stopp", "停止"}),
    Row(&g_txtRepPagePlay, {"Play", "播放", "播放", "Abspielen", "再生"}),
    Row(&g_txtRepPagePause, {"Pause", "暫停", "暂停", "Pause", "一時停止"}),
    Row(&g_txtRepPagePrevious, {"Previous", "上一個", "上一个", "Zurück", "前へ"}),
    Row(&g_txtRepPageNext, {"Next", "下一個", "下一个", "Weiter", "次へ"}),
};
// clang-format on

}  // namespace

// constinit forces constant initialization of the group, so the group already exists before any
// dynamic initializer in another translation unit can reach it through a loader. The declaration
// also fails to compile if its initializer is not a constant expression. The third argument is
// kUiLanguageCount, the count the five-column rows of kGeoRows are written for; the three-column
// groups in UiTextTools.cpp pass kChineseOnly instead.
constinit const UiTextGroup kGeoTextGroup{"geotagging and report", kGeoRows, kUiLanguageCount};

// Passes kLangEn, the English column. English is the first wording in every Row, and each UnitRow
// gives its metric list before its imperial one.
void LoadGeoTextsEn() {
  LoadUiTextGroup(kGeoTextGroup, kLangEn);
}
// Passes kLangZhTw, the second column, which holds the Traditional Chinese wordings such as 顯示縮圖
// for g_txtGeoShowThumbnail.
void LoadGeoTextsZhTw() {
  LoadUiTextGroup(kGeoTextGroup, kLangZhTw);
}
// Passes kLangZhCn, the third column. In places its wordings differ from the second column by more
// than the characters, e.g. 显示缩略图 against 顯示縮圖 and 视频网址 against 影片網址.
void LoadGeoTextsZhCn() {
  LoadUiTextGroup(kGeoTextGroup, kLangZhCn);
}
// Passes kLangDe, the fourth column. Its imperial UnitRow wordings spell out the unit in places,
// e.g. "Strecke(Meilen)" for the journey axis and "Höhe(Fuß)" for the altitude axis.
void LoadGeoTextsDe() {
  LoadUiTextGroup(kGeoTextGroup, kLangDe);
}
// Passes kLangJa, the fifth and last column. Like the other four loaders it names only a language,
// and the group it uses is always kGeoTextGroup.
void LoadGeoTextsJa() {
  LoadUiTextGroup(kGeoTextGroup, kLangJa);
}
