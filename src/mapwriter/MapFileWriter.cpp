/*
 * Holds at most one open OutputFile plus a sticky failure flag that Close reports, and every line
 * writer passes through WriteLine, which adds tab indentation. The address and look settings are
 * filled from the settings on first use unless set earlier, and are kept across documents.
 */
#include "mapwriter/MapFileWriter.h"

#include "common/Settings.h"
#include "mapwriter/PhotoTrackPage.h"
#include "mapwriter/TrackPage.h"

CMapFileWriter::~CMapFileWriter() {
  Abort();
}

void CMapFileWriter::Abort() {
  // Aborting a closed writer does nothing and leaves the failure flag as it is.
  if (!m_pFile) return;
  m_pFile->Abort();
  m_pFile.reset();
  // The flag is set so that a later Close reports failure.
  m_bFailed = true;
}

bool CMapFileWriter::OpenMode(const std::string& path, OutputFile::Mode mode) {
  // Any open document is closed first and its result discarded; the flag is cleared only
  // afterwards, so that close cannot taint the new document.
  Close();
  m_bFailed = false;
  auto file = std::make_unique<OutputFile>();
  // A failed open leaves m_pFile null, so later writes only set the failure flag.
  if (!file->Open(path, mode)) return false;
  m_pFile = std::move(file);
  return true;
}

bool CMapFileWriter::Open(const std::string& path) {
  return OpenMode(path, OutputFile::Text);
}
bool CMapFileWriter::OpenBinary(const std::string& path) {
  return OpenMode(path, OutputFile::Binary);
}
bool CMapFileWriter::OpenSink(OutputFile::Sink sink, OutputFile::Mode mode) {
  Close();
  m_bFailed = false;
  auto file = std::make_unique<OutputFile>();
  if (!file->OpenSink(std::move(sink), mode)) return false;
  m_pFile = std::move(file);
  return true;
}

bool CMapFileWriter::Close() {
  if (m_pFile) {
    if (!m_pFile->Close()) m_bFailed = true;
    m_pFile.reset();
  }
  return !m_bFailed;
}

bool CMapFileWriter::Failed() const {
  return m_bFailed || (m_pFile && m_pFile->Failed());
}

void CMapFileWriter::WriteLine(unsigned indent, std::string_view text) {
  if (!m_pFile) {
    m_bFailed = true;
    return;
  }
  static constexpr std::string_view kTabs = "\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t";
  // Tabs are written in chunks of at most 16: indent 20 gives 16 tabs and then 4.
  while (indent > 0) {
    const unsigned n = indent < kTabs.size() ? indent : static_cast<unsigned>(kTabs.size());
    m_pFile->Write(kTabs.substr(0, n));
    indent -= n;
  }
  m_pFile->WriteLine(text);
}

void CMapFileWriter::SetAddresses(const PageAddresses& addresses) {
  m_addresses = std::make_unique<PageAddresses>(addresses);
}

const PageAddresses& CMapFileWriter::Addresses() {
  // The settings are read only when first needed, and SetAddresses replaces whatever is held.
  if (!m_addresses) m_addresses = std::make_unique<PageAddresses>(PageAddressesFromSettings());
  return *m_addresses;
}

void CMapFileWriter::SetLook(const PhotoTrackPageLook& look) {
  m_look = std::make_unique<PhotoTrackPageLook>(look);
}

const PhotoTrackPageLook& CMapFileWriter::Look() {
  if (!m_look) m_look = std::make_unique<PhotoTrackPageLook>(PhotoTrackPageLookFromSettings());
  return *m_look;
}

void CMapFileWriter::SetLook(const TrackPageLook& look) {
  m_trackLook = std::make_unique<TrackPageLook>(look);
}

const TrackPageLook& CMapFileWriter::TrackLook() {
  if (!m_trackLook) m_trackLook = std::make_unique<TrackPageLook>(TrackPageLookFromSettings());
  return *m_trackLook;
}

std::string MapIconUrl(std::string_view iconBase, std::string_view fileName) {
  std::string url(iconBase);
  url += "/img/";
  url += fileName;
  return url;
}
