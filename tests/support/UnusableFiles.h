// What a test puts at a device file's name that the program must not use: another user's link
// (made by root and given to a third user, uid 1000, so it is neither root's nor the program's),
// a FIFO (a reader or writer that opened it would wait for good) or a folder holding a file.
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "support/TestSupport.h"

namespace krvtest {

enum class Unusable { ForeignLink, Fifo, Folder };
inline constexpr Unusable kUnusableKinds[] = {Unusable::ForeignLink, Unusable::Fifo, Unusable::Folder};
inline constexpr uid_t kThirdUser = 1000;

inline const char* UnusableName(Unusable u) {
  return u == Unusable::ForeignLink ? "another user's link" : u == Unusable::Fifo ? "a FIFO" : "a folder";
}
// The English message of the file at `path`.
inline std::string UnusableMessage(const std::filesystem::path& path, Unusable u) {
  return path.string() + (u == Unusable::ForeignLink ? " cannot be used: it is a link that another user made."
                                                     : " cannot be used: it is not a regular file.");
}
// Replaces what is at `at`; a link names `linkTarget`. False when it cannot be made (a link is
// given to another user only by root).
inline bool PlantUnusable(const std::filesystem::path& at, Unusable u, const std::filesystem::path& linkTarget) {
  std::error_code ec;
  std::filesystem::remove_all(at, ec);
  switch (u) {
    case Unusable::ForeignLink:
      return ::symlink(linkTarget.c_str(), at.c_str()) == 0 && ::lchown(at.c_str(), kThirdUser, kThirdUser) == 0;
    case Unusable::Fifo:
      return ::mkfifo(at.c_str(), 0666) == 0;
    case Unusable::Folder:
      std::filesystem::create_directories(at, ec);
      WriteFile(at / "inside", "kept");
      return std::filesystem::is_directory(at);
  }
  return false;
}

}  // namespace krvtest
