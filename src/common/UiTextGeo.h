// Text slots of the geotagging-and-report group: the geotagging window, the description dialog, the
// report window and its chart titles, the photo-track page's player and the HTML report page.
// The fourteen chart and axis titles are strings that receive a copy; the rest are slots as in
// UiTextMain.h. Loaded by the geotagging and report windows with LoadGeoTexts.
#pragma once

#include <string>

#include "common/UiText.h"

// Geotagging window: labels, check boxes, buttons, group boxes and combo entries.
extern const char *g_txtGeoIgnoreTagged, *g_txtGeoBackup, *g_txtGeoThreeD, *g_txtGeoHybridMap, *g_txtGeoShowThumbnail,
    *g_txtGeoLoadPhotos, *g_txtGeoPhotoMap, *g_txtGeoPhotoTrackMap, *g_txtGeoAddUrl, *g_txtGeoPhotosGroup,
    *g_txtGeoUrlGroup, *g_txtGeoPositionGroup, *g_txtGeoSection, *g_txtGeoRecordPoints, *g_txtGeoFirstTime,
    *g_txtGeoLastTime, *g_txtGeoLatitude, *g_txtGeoLongitude,
    *g_txtGeoAltitude,  // follows g_bImperial
    *g_txtGeoOutputGroup, *g_txtGeoMaxPhotoSize, *g_txtGeoLineGroup, *g_txtGeoColor, *g_txtGeoRed, *g_txtGeoGreen,
    *g_txtGeoBlue, *g_txtGeoOpacity, *g_txtGeoWidth, *g_txtGeoNorth, *g_txtGeoSouth, *g_txtGeoEast, *g_txtGeoWest,
    *g_txtGeoUrlTypePhoto, *g_txtGeoUrlTypeVideo, *g_txtGeoUrlType, *g_txtGeoUrlLink, *g_txtGeoMapType,
    *g_txtGeoMakeReport;

// Why a photo was not tagged: after "N" in the photo list's GeoTag column and in the manual
// geotagging message (geotag/PhotoRow.h, GpsWriteFailureText).
extern const char *g_txtGeoWhyBadPosition, *g_txtGeoWhyReadFailed, *g_txtGeoWhyMetadataFailed, *g_txtGeoWhyVerifyFailed,
    *g_txtGeoWhyBackupFailed, *g_txtGeoWhyReplaceFailed, *g_txtGeoWhyNotWritable, *g_txtGeoWhyOwnerNotKept,
    *g_txtGeoWhyForeignLink, *g_txtGeoWhyNotRegular, *g_txtGeoWhyBackupNameTooLong, *g_txtGeoWhyBackupNameTaken;

// Its two tab strips.
extern const char *g_txtGeoTabPhoto, *g_txtGeoTabUrl, *g_txtGeoTabMap, *g_txtGeoTabCoordinates;

// Column titles of the photo list and the URL list.
extern const char *g_txtColFileName, *g_txtColTakenTime, *g_txtColLatitude, *g_txtColLongitude, *g_txtColAltitude,
    *g_txtColDatum, *g_txtColDescription, *g_txtColWidth, *g_txtColHeight, *g_txtColPath, *g_txtColSize,
    *g_txtColGeoTag, *g_txtColUrl, *g_txtColType;

// Description dialog.
extern const char* g_txtDescLabel;

// Report window: check boxes, buttons and tabs.
extern const char *g_txtRepJoinSpeed, *g_txtRepJoinAltitude, *g_txtRepJoinHeading, *g_txtRepJoinDistance,
    *g_txtRepJoinSpeedJ, *g_txtRepJoinAltitudeJ, *g_txtRepJoinHeadingJ, *g_txtRepJoinDistanceJ, *g_txtRepJoinTrackMap,
    *g_txtRepDescription, *g_txtRepCreate, *g_txtRepSave, *g_txtRepTabSpeed, *g_txtRepTabAltitude, *g_txtRepTabHeading,
    *g_txtRepTabDistance, *g_txtRepTabSpeedJ, *g_txtRepTabAltitudeJ, *g_txtRepTabHeadingJ, *g_txtRepTabDistanceJ,
    *g_txtRepTabTrackMap;
// Report window: a step of its work that could not start (no thread to be had).
extern const char* g_txtRepNoThread;

// Report chart and axis titles (copies; journey, speed, altitude and distance axes follow g_bImperial).
extern std::string g_strChartSpeed, g_strChartAltitude, g_strChartHeading, g_strChartDistance, g_strChartSpeedJ,
    g_strChartAltitudeJ, g_strChartHeadingJ, g_strChartDistanceJ, g_strAxisTime, g_strAxisJourney, g_strAxisSpeed,
    g_strAxisAltitude, g_strAxisDistance, g_strAxisHeading;

// Player buttons of the photo-track page.
extern const char *g_txtPlayerStop, *g_txtPlayerRun, *g_txtPlayerPause, *g_txtPlayerFast, *g_txtPlayerSlow;

// Words of the HTML report page.
extern const char *g_txtRepPageDeviceName, *g_txtRepPagePoints, *g_txtRepPageDistance, *g_txtRepPageTotalTime,
    *g_txtRepPageMoveTime, *g_txtRepPageStopTime, *g_txtRepPageAvgSpeedTotal, *g_txtRepPageAvgSpeedMove,
    *g_txtRepPageMaxSpeed, *g_txtRepPageMaxAltitude, *g_txtRepPageMinAltitude, *g_txtRepPageZone,
    *g_txtRepPageTrackInfo, *g_txtRepPageStop, *g_txtRepPagePlay, *g_txtRepPagePause, *g_txtRepPagePrevious,
    *g_txtRepPageNext;

extern const UiTextGroup kGeoTextGroup;

void LoadGeoTextsEn();
void LoadGeoTextsZhTw();
void LoadGeoTextsZhCn();
void LoadGeoTextsDe();
void LoadGeoTextsJa();
