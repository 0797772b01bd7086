/*
 * Writes each file of a photo map package under a path staged by one StagedFiles and remembers
 * those paths so that WriteArchive can pack them afterwards. The calls depend on their order:
 * WriteCopies and WriteData fill the copy and data paths, StagePage hands the caller the page path
 * to write, and WriteArchive reads all of them, so it runs only after the page is closed. Commit
 * then names every staged file together.
 */
#include "geotag/PhotoPackage.h"

#include "mapwriter/DataTwin.h"
#include "mapwriter/PageFiles.h"
#include "platform/FileCopy.h"
#include "platform/FileRead.h"
#include "sections/PhotoTrackDataFile.h"

PhotoMapPackage::PhotoMapPackage(std::string workDir, const std::string& stem)
    : m_workDir(std::move(workDir)), m_stem(stem) {}

bool PhotoMapPackage::WriteData(const PhotoTrackPageDataFile& data) {
  const std::string dataName = PhotoPageDataName(m_stem);
  // An empty staged path means staging failed. The data is saved to the staged path, never to its
  // final name.
  m_dataTemp = m_staged.Stage(m_workDir + dataName);
  if (m_dataTemp.empty() || !data.Save(m_dataTemp)) return false;
  m_twinTemp = m_staged.Stage(m_workDir + DataTwinName(dataName));
  if (m_twinTemp.empty() || !WriteDataTwin(m_twinTemp, dataName, data.Text())) return false;
  // The twin's form is recorded so that WriteArchive adds it the same way.
  m_framed = DataTwinFramed(data.Text());
  return true;
}

std::string PhotoMapPackage::StagePage() {
  m_pageTemp = m_staged.Stage(m_workDir + PhotoPageName(m_stem));
  return m_pageTemp;
}

bool PhotoMapPackage::WriteCopies(const std::vector<const PhotoItem*>& photos, const std::vector<std::string>& copies) {
  m_copies = copies;
  m_copyTemps.clear();
  m_copyTemps.reserve(photos.size());
  for (size_t k = 0; k < photos.size(); ++k) {
    // Each copy is staged just before it is written, so the loop stops at the first photo that
    // cannot be staged or copied.
    m_copyTemps.push_back(m_staged.Stage(m_workDir + copies[k]));
    if (m_copyTemps.back().empty() || CopyFileWhole(photos[k]->Path(), m_copyTemps.back()) != FileCopyResult::Ok)
      return false;
  }
  return true;
}

bool PhotoMapPackage::WriteArchive() {
  const std::string page = PhotoPageName(m_stem);
  const std::string zipTemp = m_staged.Stage(m_workDir + PageArchiveName(page));
  ZipWriter zip;
  // m_pageTemp must already hold the finished page, or the archive packs an incomplete or empty
  // one.
  bool ok = !zipTemp.empty() && zip.Create(zipTemp) && zip.AddFile(m_pageTemp, page) &&
            AddDataFileAndTwin(zip, m_dataTemp, m_twinTemp, PhotoPageDataName(m_stem), m_framed);
  for (size_t k = 0; k < m_copyTemps.size() && ok; ++k) ok = zip.AddFile(m_copyTemps[k], m_copies[k]);
  // Close runs even after a failed step, so the writer releases its file. Both its result and ok
  // must hold.
  return zip.Close() && ok;
}
