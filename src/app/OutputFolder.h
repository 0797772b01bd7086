// The output folder KRV505 under the user's documents folder: made at start, and cleared of the
// files of earlier runs. Only regular files whose names match the output patterns are cleared,
// only in the program's own folder (never in the documents folder itself) and never recursively;
// they go to the desktop's trash, so a file the user kept there can still be recovered.
#pragma once

#include <string>

// docs + "/KRV505/"; "" for an empty docs.
std::string OwnOutputFolder(const std::string& docs);
// Creates the own folder with its parents; when that fails, the documents folder itself. The
// result always ends in "/".
std::string PrepareOutputFolder(const std::string& docs);
// Moves the earlier outputs in folder to the trash folder: "*.zip", "*.kmz", "*.htm" (and
// "*.html"), "*.gpx", "*.plt", "*.txt", "*.tk2", "*.xml", "*.tef", "*.jpg", "*.jpeg", "*.bmp",
// "*.nmea", "*.csv", "*.log", "*.kml", "*.tap", "*.tes", matched without regard to case. A file
// that cannot be trashed stays. Returns the number moved.
int SweepOutputFiles(const std::string& folder, const std::string& trashFolder);
bool IsSweptOutputName(const std::string& name);
// Copies "USB_DRV.inf" from the start folder into the output folder unless one is there already;
// a missing source is no error.
void CopyDriverInfo(const std::string& startDir, const std::string& outputDir);
