/*
 * Makes the scratch folder on construction and removes it, with everything in it, on destruction;
 * an empty path means it could not be made.
 */
#include "platform/ScratchFolder.h"

#include <stdlib.h>

#include <filesystem>
#include <system_error>

ScratchFolder::ScratchFolder() {
  std::error_code ec;
  std::string pattern = (std::filesystem::temp_directory_path(ec) / "krv-shp-XXXXXX").string();
  // mkdtemp fills in the XXXXXX in place and makes the folder open to its user alone, so pattern
  // now names it.
  if (!ec && mkdtemp(pattern.data())) m_path = pattern + "/";
}

ScratchFolder::~ScratchFolder() {
  std::error_code ec;
  // The error_code form does not throw, so a failed removal is dropped quietly in the destructor.
  if (!m_path.empty()) std::filesystem::remove_all(m_path, ec);
}
