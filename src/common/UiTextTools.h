// Text slots of the three small tool groups: the mark window, the shapefile tool and the
// favourite-track window (with its rename dialog). The shapefile and favourite-track texts exist
// in English and the two Chinese languages only; the other languages load English.
#pragma once

#include "common/UiText.h"

// Mark window: list columns, then labels and buttons.
extern const char *g_txtMarkColIcon, *g_txtMarkColLatitude, *g_txtMarkColLongitude, *g_txtMarkColAltitude,
    *g_txtMarkColName, *g_txtMarkEditorGroup, *g_txtMarkIconList, *g_txtMarkLatitude, *g_txtMarkLongitude,
    *g_txtMarkAltitude, *g_txtMarkName, *g_txtMarkAdd, *g_txtMarkDeviceList, *g_txtMarkSave, *g_txtMarkReload;
// A device file the window will not use, after its path (device/DeviceFileUse.h).
extern const char *g_txtMarkFileForeignLink, *g_txtMarkFileNotRegular;

// Shapefile tool: labels, the shape-type combo entries, radio buttons and the button.
extern const char *g_txtShpSection, *g_txtShpFirstTime, *g_txtShpLastTime, *g_txtShpTotalPoints, *g_txtShpPushPoints,
    *g_txtShpShakePoints, *g_txtShpType, *g_txtShpPolyLine, *g_txtShpPoint, *g_txtShpAllPoints, *g_txtShpPushOnly,
    *g_txtShpShakeOnly, *g_txtShpTransfer;

// Favourite-track window and its rename dialog.
extern const char *g_txtFavListLabel, *g_txtFavGpxFilter, *g_txtFavNewName;
extern const char *g_txtFavFileForeignLink, *g_txtFavFileNotRegular;  // as the mark window's

extern const UiTextGroup kMarkTextGroup;
extern const UiTextGroup kShapefileTextGroup;
extern const UiTextGroup kFavTrackTextGroup;

void LoadMarkTextsEn();
void LoadMarkTextsZhTw();
void LoadMarkTextsZhCn();
void LoadMarkTextsDe();
void LoadMarkTextsJa();

void LoadShapefileTextsEn();
void LoadShapefileTextsZhTw();
void LoadShapefileTextsZhCn();

void LoadFavTrackTextsEn();
void LoadFavTrackTextsZhTw();
void LoadFavTrackTextsZhCn();
