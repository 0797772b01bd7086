// The steps of a KMZ archive, shared by every Google Earth package: the KML streams into the
// archive's first entry as it is written (no KML file is written and read back), then the files
// the document shows (photos) follow it whole. The archive is built under a temporary name beside
// its target and takes the name only when Finish succeeds: a failure, or a package that goes out
// of scope unfinished, removes it and leaves an earlier archive of the name as it was; a kill
// leaves it under the program's temporary name (the start-up sweep removes it) and no KML file.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "mapwriter/MapFileWriter.h"
#include "platform/OutputFile.h"
#include "platform/ZipWriter.h"

class KmzPackage {
 public:
  KmzPackage() = default;
  ~KmzPackage();  // an archive not finished is dropped (Abort), never closed under its name
  KmzPackage(const KmzPackage&) = delete;
  KmzPackage& operator=(const KmzPackage&) = delete;

  // Creates the archive and opens its entry kmlName for Kml(); mode gives the KML's line ends
  // (text: CR LF, binary: LF).
  bool Open(const std::string& kmzPath, const std::string& kmlName, OutputFile::Mode mode);
  CMapFileWriter& Kml() { return m_kml; }
  // Ends the KML with its tail, adds each file (source path, entry name) in order and closes the
  // archive. A file is read as a photo is (platform/FileRead.h): another user's link or a name
  // that stands for no regular file fails the archive. False when any step failed; nothing is left
  // of the archive then.
  bool Finish(const std::vector<std::pair<std::string, std::string>>& files = {});

 private:
  ZipWriter m_zip;
  CMapFileWriter m_kml;
};
