// Text slots of the main group: the main window's controls, the track-information window, the OK and
// Cancel captions of the small dialogs, and the words of the track viewer page. A slot points into
// the table (UTF-8, never owned) and is "" until LoadMainTexts runs; read it with UiText().
#pragma once

#include "common/UiText.h"

// The main window's controls (ids of the main window in the comments).
extern const char* g_txtReferenceUnitGroup;  // 1202
extern const char* g_txtPasswordGroup;       // 1055, follows g_bNoPassword
extern const char* g_txtNewPassword;         // 1056
extern const char* g_txtConfirmPassword;     // 1057
extern const char* g_txtPasswordButton;      // 1003, follows g_bNoPassword
extern const char* g_txtGpsSettingGroup;     // 1058
extern const char* g_txtSetCaps;             // 1360, 1368, 1369, 1049
extern const char* g_txtOn;                  // 1189
extern const char* g_txtOff;                 // 1190
extern const char* g_txtColdStart;           // 1046
extern const char* g_txtWarmStart;           // 1050
extern const char* g_txtHotStart;            // 1053
extern const char* g_txtShakeModeGroup;      // 1059
extern const char* g_txtShakeOff;            // 1047
extern const char* g_txtShakeOn;             // 1048
extern const char* g_txtDeviceSettingGroup;  // 1060
extern const char* g_txtDeviceNameGroup;     // 1114
extern const char* g_txtChangeName;          // 1007
extern const char* g_txtLogModeGroup;        // 1064
extern const char* g_txtLogTypeLabel;        // 1147
extern const char* g_txtUserLogModeGroup;    // 1148
extern const char* g_txtSetLogMode;          // 1146
extern const char* g_txtMethodDisable;       // 1016
extern const char* g_txtMethodTime;          // 1008
extern const char* g_txtSecondPerPoint;      // 1070
extern const char* g_txtMethodDistance;      // 1009
extern const char* g_txtDistancePerPoint;    // 1071, follows g_bImperial
extern const char* g_txtMethodHeading;       // 1010
extern const char* g_txtDegreePerPoint;      // 1072
extern const char* g_txtMethodSpeed;         // 1011
extern const char* g_txtValidSpeed;          // 1075, follows g_bImperial
extern const char* g_txtLogTimeInterval;     // 1076
extern const char* g_txtBandHighest;         // 1077
extern const char* g_txtBandHigh;            // 1078
extern const char* g_txtBandMiddle;          // 1079
extern const char* g_txtBandLow;             // 1080
extern const char* g_txtBandLowest;          // 1081
extern const char* g_txtNoLog;               // 1082, 1087
extern const char* g_txtMethodMix;           // 1013
extern const char* g_txtFactorySetting;      // 1034
extern const char* g_txtLogDataAccessGroup;  // 1065
extern const char* g_txtTargetFormatLabel;   // 1068
extern const char* g_txtMinsAutoPowerOff;    // 1086
extern const char* g_txtThreeDTrack;         // 1088
extern const char* g_txtReferenceZoneGroup;  // 1084
extern const char* g_txtTransfer;            // 1212
extern const char* g_txtDeviceLabel;         // 1380
extern const char* g_txtBtPowerOffGroup;     // 1118
extern const char* g_txtBtPowerOffSeconds;   // 1355
extern const char* g_txtBtNoConnection;      // 1414
extern const char* g_txtBtZeroDisables;      // 1415
extern const char* g_txtBtLogNote;           // 1416
extern const char* g_txtSetSleep;            // 1014
extern const char* g_txtDeviceInfoGroup;     // 1116
extern const char* g_txtChangeInfo;          // 1012
extern const char* g_txtLogManageGroup;      // 1093
extern const char* g_txtLogListLabel;        // 1351
extern const char* g_txtClearAllLog;         // 1352
extern const char* g_txtCopyAllLog;          // 1353
extern const char* g_txtAddLog;              // 1354
extern const char* g_txtGpsBehaviorGroup;    // 1061
extern const char* g_txtNmeaOutputGroup;     // 1372
extern const char* g_txtLedGroup;            // 1376
extern const char* g_txtLedBlinkCycle;       // 1373
extern const char* g_txtLedOffCycle;         // 1374
extern const char* g_txtLogTypeUser;         // combo 1145
extern const char* g_txtLogTypeWalk;         // combo 1145
extern const char* g_txtLogTypeBicycle;      // combo 1145
extern const char* g_txtLogTypeCar;          // combo 1145
extern const char* g_txtSetGpsParameter;     // 1168
extern const char* g_txtFixMode;             // 1170
extern const char* g_txtFixedAltitude;       // 1172, follows g_bImperial
extern const char* g_txtMinSvs;              // 1174
extern const char* g_txtInitialFix3D;        // 1349
extern const char* g_txtMinStrength;         // 1177
extern const char* g_txtPdopMask;            // 1179
extern const char* g_txtTdopMask;            // 1182
extern const char* g_txtPAccMask;            // 1183, follows g_bImperial
extern const char* g_txtTAccMask;            // 1184, follows g_bImperial
extern const char* g_txtGpsParametersGroup;  // 1167
extern const char* g_txtGpsRestartGroup;     // 1359
extern const char* g_txtUnitMetric;          // combo 1201
extern const char* g_txtUnitImperial;        // combo 1201
extern const char* g_txtFix2D;               // combo 1169
extern const char* g_txtFix3D;               // combo 1169
extern const char* g_txtFixAuto;             // combo 1169
extern const char* g_txtTabLogManage;        // tab 0 of 1321
extern const char* g_txtTabTransfer;         // tab 1
extern const char* g_txtTabDeviceSetting;    // tab 2
extern const char* g_txtTabLogMode;          // tab 3
extern const char* g_txtTabGpsBehavior;      // tab 4
extern const char* g_txtTabGpsParameters;    // tab 5
extern const char* g_txtPresetHighAccuracy;  // combo 1306
extern const char* g_txtPresetMiddleAccuracy;
extern const char* g_txtPresetFactory;
extern const char* g_txtPresetMiddleAcquisition;
extern const char* g_txtPresetFastAcquisition;
extern const char* g_txtPresetUser;
extern const char* g_txtGpsMode;         // 1320
extern const char* g_txtLogSourceGroup;  // 1332
extern const char* g_txtUserName;        // 1437

// The track-information window.
extern const char *g_txtInfoTrack, *g_txtInfoStartTime, *g_txtInfoStopTime, *g_txtInfoPoints, *g_txtInfoClose,
    *g_txtInfoStartPos, *g_txtInfoStopPos;

// OK and Cancel of the API-version, description and rename dialogs.
extern const char *g_txtOk, *g_txtCancel;

// Words of the track viewer page ("Track points", "Track_time", "Track_Distance" also on the
// photo-track page).
extern const char *g_txtPageTrackInfo, *g_txtPageDeviceName, *g_txtPageTotalTrack, *g_txtPageTotalPoints,
    *g_txtPageTrackName, *g_txtPageTrackPoints, *g_txtPageTrackTime, *g_txtPageTrackDistance, *g_txtPageSelectedTrack,
    *g_txtPagePointTour, *g_txtPageGoTo, *g_txtPageNumberSign, *g_txtPagePoint, *g_txtPagePointsManager,
    *g_txtPageShowEvery, *g_txtPagePoints, *g_txtPageHideAll, *g_txtPageShowPush, *g_txtPageLineManager,
    *g_txtPageColor, *g_txtPageWidth;

// A device file a command will not use, after its path (device/DeviceFileUse.h).
extern const char *g_txtDevFileForeignLink, *g_txtDevFileNotRegular;

extern const UiTextGroup kMainTextGroup;

void LoadMainTextsEn();
void LoadMainTextsZhTw();
void LoadMainTextsZhCn();
void LoadMainTextsDe();
void LoadMainTextsJa();
