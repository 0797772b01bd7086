#include "platform/StagedFiles.h"

#include <sys/stat.h>

#include <cstdio>

#include "platform/AtomicFile.h"

StagedFiles::~StagedFiles() {
  Abort();
}

std::string StagedFiles::Stage(const std::string& target) {
  // Never a file in place of a folder or a device under the target's name.
  struct stat st {};
  if (::stat(target.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) return {};
  std::string temp = MakeTempPathBeside(target);
  if (!temp.empty()) m_files.emplace_back(temp, target);
  return temp;
}

void StagedFiles::Drop(const std::string& tempPath) {
  for (auto it = m_files.begin(); it != m_files.end(); ++it) {
    if (it->first != tempPath) continue;
    std::remove(tempPath.c_str());
    m_files.erase(it);
    return;
  }
}

bool StagedFiles::Commit() {
  bool ok = true;
  for (const auto& [temp, target] : m_files) {
    if (ok && std::rename(temp.c_str(), target.c_str()) == 0) continue;
    ok = false;
    std::remove(temp.c_str());
  }
  m_files.clear();
  return ok;
}

void StagedFiles::Abort() {
  for (const auto& file : m_files) std::remove(file.first.c_str());
  m_files.clear();
}
