// The map package the photo outputs share: its data file with its twin, page, photo copies and
// archive are staged and take their names together. (Their KMZ steps: mapwriter/KmzPackage.h.)
#pragma once

#include <string>
#include <vector>

#include "geotag/PhotoItems.h"
#include "platform/StagedFiles.h"
#include "platform/ZipWriter.h"

class PhotoTrackPageDataFile;

// The files of a map package in workDir: stem.xml with its script twin, stem.html, the photo
// copies and stem.zip. Each is written under a staged name and Commit gives them their names
// together, so a failure keeps the earlier package whole.
class PhotoMapPackage {
 public:
  PhotoMapPackage(std::string workDir, const std::string& stem);

  // Writes the data file and its twin.
  bool WriteData(const PhotoTrackPageDataFile& data);
  // The staged path for the page; "" when it cannot be staged.
  std::string StagePage();
  // Another file of the package (full path), for the caller to write; Drop leaves it out again.
  std::string Stage(const std::string& target) { return m_staged.Stage(target); }
  void Drop(const std::string& tempPath) { m_staged.Drop(tempPath); }
  // Copies photos[k] to copies[k] in workDir, then writes the archive: the page, the data file and
  // its twin, the copies.
  bool WriteCopiesAndArchive(const std::vector<const PhotoItem*>& photos, const std::vector<std::string>& copies);
  bool Commit(const FileSetNames& own) { return m_staged.Commit(own); }

 private:
  std::string m_workDir, m_stem;
  StagedFiles m_staged;
  std::string m_dataTemp, m_twinTemp, m_pageTemp;
  bool m_framed = false;  // the twin is the data file's bytes in its frame
};
