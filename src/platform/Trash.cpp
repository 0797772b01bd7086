#include "platform/Trash.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <system_error>

#include "common/Escape.h"
#include "platform/FileCopy.h"
#include "platform/WriteSteps.h"

namespace fs = std::filesystem;

namespace {

std::string DeletionDate() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &local);
  return text;
}

// "name", then "stem.2.ext", "stem.3.ext", ...
std::string Candidate(const std::string& name, int n) {
  if (n == 1) return name;
  const size_t dot = name.rfind('.');
  const std::string number = "." + std::to_string(n);
  if (dot == std::string::npos || dot == 0) return name + number;
  return name.substr(0, dot) + number + name.substr(dot);
}

bool WriteAll(int fd, const std::string& text) {
  size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

std::string HomeTrashFolder() {
  if (const char* data = std::getenv("XDG_DATA_HOME"); data && data[0] == '/') return std::string(data) + "/Trash";
  if (const char* home = std::getenv("HOME"); home && home[0] == '/') return std::string(home) + "/.local/share/Trash";
  return {};
}

TrashResult MoveToTrash(const std::string& path, const std::string& trashFolder) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return TrashResult::NotAFile;
  if (trashFolder.empty()) return TrashResult::Failed;
  const fs::path files = fs::path(trashFolder) / "files";
  const fs::path info = fs::path(trashFolder) / "info";
  std::error_code ec;
  for (const fs::path& dir : {fs::path(trashFolder), files, info}) {
    if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) {
      fs::create_directories(dir, ec);
      ::chmod(dir.c_str(), 0700);
    }
    if (!fs::is_directory(dir, ec)) return TrashResult::Failed;
  }
  const std::string name = fs::path(path).filename().string();
  // The Path key holds the original path URL-escaped, "/" kept.
  const std::string record = "[Trash Info]\nPath=" + UrlEncodePath(path) + "\nDeletionDate=" + DeletionDate() + "\n";
  for (int n = 1; n < 10000; ++n) {
    const std::string candidate = Candidate(name, n);
    const fs::path infoPath = info / (candidate + ".trashinfo");
    // The info file is made first and exclusively: it reserves the name against other programs.
    const int fd = ::open(infoPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      return TrashResult::Failed;
    }
    const bool written = WriteAll(fd, record);
    const bool closed = ::close(fd) == 0;
    const fs::path target = files / candidate;
    struct stat taken {};
    if (::lstat(target.c_str(), &taken) == 0) {  // a file without its info: leave both alone
      ::unlink(infoPath.c_str());
      continue;
    }
    if (written && closed) NoteWriteStep(WriteStep::Renaming, path, target.string());
    bool moved = written && closed && ::rename(path.c_str(), target.c_str()) == 0;
    if (!moved && written && closed && errno == EXDEV) {
      moved = CopyFileWhole(path, target.string()) == FileCopyResult::Ok;
      if (moved && ::unlink(path.c_str()) != 0) {
        ::unlink(target.c_str());  // the original stays; no second copy in the trash
        moved = false;
      }
    }
    if (!moved) {
      ::unlink(infoPath.c_str());
      return TrashResult::Failed;
    }
    return TrashResult::Trashed;
  }
  return TrashResult::Failed;
}
