// The map package the photo outputs share: its photo copies, data file with its twin, page and
// archive are staged and take their names together. (Their KMZ steps: mapwriter/KmzPackage.h.)
#pragma once

#include <string>
#include <vector>

#include "geotag/PhotoItems.h"
#include "platform/StagedFiles.h"
#include "platform/ZipWriter.h"

class PhotoTrackPageDataFile;

// The files of a map package in workDir (named as mapwriter/PageFiles.h says): the photo copies,
// stem.xml with its script twin, stem.html and stem.zip. Each is written under a staged name and
// Commit gives them their names together, in the order of the steps below: the copies that the
// data file names first, the page and the archive last. So a failure keeps the earlier package
// whole, and a kill between two renames leaves no page or data file that names a missing or older
// file.
class PhotoMapPackage {
 public:
  PhotoMapPackage(std::string workDir, const std::string& stem);

  // Copies photos[k] to copies[k] in workDir.
  bool WriteCopies(const std::vector<const PhotoItem*>& photos, const std::vector<std::string>& copies);
  // Writes the data file and its twin.
  bool WriteData(const PhotoTrackPageDataFile& data);
  // Another file of the package (full path), for the caller to write; Drop leaves it out again.
  std::string Stage(const std::string& target) { return m_staged.Stage(target); }
  void Drop(const std::string& tempPath) { m_staged.Drop(tempPath); }
  // The staged path for the page; "" when it cannot be staged.
  std::string StagePage();
  // Writes the archive: the page, the data file and its twin, the copies.
  bool WriteArchive();
  // `kept` receives an earlier package's files that could not be retired (StagedFiles::Commit).
  bool Commit(const FileSetNames& own, std::vector<std::string>* kept) { return m_staged.Commit(own, kept); }

 private:
  std::string m_workDir, m_stem;
  StagedFiles m_staged;
  std::vector<std::string> m_copies, m_copyTemps;
  std::string m_dataTemp, m_twinTemp, m_pageTemp;
  bool m_framed = false;  // the twin is the data file's bytes in its frame
};
