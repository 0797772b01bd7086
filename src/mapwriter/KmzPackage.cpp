#include "mapwriter/KmzPackage.h"

KmzPackage::~KmzPackage() {
  m_kml.Abort();  // the sink goes before the archive it writes into
  m_zip.Abort();
}

bool KmzPackage::Open(const std::string& kmzPath, const std::string& kmlName, OutputFile::Mode mode) {
  if (m_zip.Create(kmzPath) && m_zip.BeginEntry(kmlName) &&
      m_kml.OpenSink([this](const char* data, size_t size) { return m_zip.WriteEntry(data, size); }, mode))
    return true;
  m_zip.Abort();
  return false;
}

bool KmzPackage::Finish(const std::vector<std::pair<std::string, std::string>>& files) {
  bool ok = m_kml.WriteKmlTail() && m_zip.EndEntry();
  // The files are the user's photos, read as every outside file is (another user's link refused).
  for (size_t i = 0; i < files.size() && ok; ++i) ok = m_zip.AddFile(files[i].first, files[i].second);
  if (!ok) {
    m_kml.Abort();  // the sink goes with the archive
    m_zip.Abort();
    return false;
  }
  return m_zip.Close();
}
