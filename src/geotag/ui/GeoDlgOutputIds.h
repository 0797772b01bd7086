// Control and command ids of the geotagging window's output part: the output options, the two
// map buttons, the generated-files list with its popup menu, and the shapefile commands.
#pragma once

namespace geoout {
enum : int {
  kGeneratedList = 1099,
  kMapType = 1268,
  k3dTrack = 1239,
  kOpacityLabel = 1248,
  kOpacity = 1243,
  kApiKeyLabel = 1275,
  kApiKey = 1276,
  kHybridMap = 1277,
  kUrlIconLabel = 1343,
  kUrlIcon = 1341,
  kTimeFilter = 1333,
  kPhotoMap = 1235,
  kPhotoTrackMap = 1236,
  kMaxSize = 1237,
  kRed = 1240,
  kGreen = 1241,
  kBlue = 1242,
  kWidth = 1244,
  kStatus = 1256,
  kSectionList = 1226,
  kPointCounts = 1231,
  kPushCounts = 1232,
  kStartTimes = 1311,
  kEndTimes = 1312,
};
enum : int {
  kCmdCopyTo = 32820,
  kCmdCopyAllTo = 32835,
  kCmdDelete = 32821,
  kCmdDeleteAll = 32823,
  kCmdPhotoShapefile = 32882,
  kCmdPhotoShapefileAbsPath = 32885,
  kCmdUrlShapefile = 32886,
};
}  // namespace geoout
