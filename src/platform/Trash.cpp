#include "platform/Trash.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string_view>
#include <system_error>
#include <vector>

#include "common/Escape.h"
#include "common/Time.h"
#include "platform/AtomicFile.h"
#include "platform/FileCopy.h"
#include "platform/WriteSteps.h"

namespace fs = std::filesystem;

namespace {

std::string DeletionDate() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  const CalendarTime t{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                       local.tm_hour,        local.tm_min,     local.tm_sec};
  char text[kDateTimeRoom];
  return std::string(text, PutDateTime(text, t));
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

constexpr std::string_view kInfoSuffix = ".trashinfo";

bool EndsWith(std::string_view s, std::string_view end) {
  return s.size() >= end.size() && s.substr(s.size() - end.size()) == end;
}

enum class Reserved { Made, Taken, Failed };

// The info file is made exclusively: it reserves the name against other programs. It is made as
// a second name of the note, so that a leftover is known as ours by the note; where the file
// system has no second names, it is created on its own.
Reserved ReserveInfo(const std::string& note, const std::string& infoPath, const std::string& record) {
  if (::link(note.c_str(), infoPath.c_str()) == 0) return Reserved::Made;
  if (errno == EEXIST) return Reserved::Taken;
  const int fd = ::open(infoPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return errno == EEXIST ? Reserved::Taken : Reserved::Failed;
  const bool written = WriteAll(fd, record);
  if (::close(fd) == 0 && written) return Reserved::Made;
  ::unlink(infoPath.c_str());
  return Reserved::Failed;
}

// The target's name and the process of an own temporary name ("." target "." pid "." counter "."
// hex ".tmp").
bool SplitOwnTempName(std::string_view name, std::string_view& target, long& pid) {
  if (!IsOwnTempName(name)) return false;
  for (int field = 0; field < 3; ++field) name = name.substr(0, name.rfind('.'));
  const size_t dot = name.rfind('.');
  const std::string_view digits = name.substr(dot + 1);
  if (digits.size() > 9) return false;  // no process number of this system
  pid = 0;
  for (const char c : digits) pid = pid * 10 + (c - '0');
  target = name.substr(1, dot - 1);
  return pid > 0;
}

bool Running(long pid) {
  return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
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
    const std::string infoPath = (info / (candidate + ".trashinfo")).string();
    std::string note;
    const int fd = CreateTempFileBeside(infoPath, &note);
    if (fd < 0) return TrashResult::Failed;
    NoteWriteStep(WriteStep::Staged, note, infoPath);
    (void)::fchmod(fd, 0600);  // as private as the info file it becomes; FAT refuses, harmlessly
    const bool written = WriteAll(fd, record);
    const bool closed = ::close(fd) == 0;
    const Reserved reserved = written && closed ? ReserveInfo(note, infoPath, record) : Reserved::Failed;
    if (reserved != Reserved::Made) {
      ::unlink(note.c_str());
      if (reserved == Reserved::Taken) continue;
      return TrashResult::Failed;
    }
    const fs::path target = files / candidate;
    struct stat taken {};
    if (::lstat(target.c_str(), &taken) == 0) {  // a file without its info: leave both alone
      ::unlink(infoPath.c_str());
      ::unlink(note.c_str());
      continue;
    }
    NoteWriteStep(WriteStep::Renaming, path, target.string());
    bool moved = ::rename(path.c_str(), target.c_str()) == 0;
    if (!moved && errno == EXDEV) {
      moved = CopyFileWhole(path, target.string()) == FileCopyResult::Ok;
      if (moved && ::unlink(path.c_str()) != 0) {
        ::unlink(target.c_str());  // the original stays; no second copy in the trash
        moved = false;
      }
    }
    if (!moved) ::unlink(infoPath.c_str());
    ::unlink(note.c_str());
    return moved ? TrashResult::Trashed : TrashResult::Failed;
  }
  return TrashResult::Failed;
}

int RemoveOwnTrashLeftovers(const std::string& trashFolder) {
  if (trashFolder.empty()) return 0;
  const fs::path files = fs::path(trashFolder) / "files";
  const fs::path info = fs::path(trashFolder) / "info";
  struct Note {
    fs::path path;
    std::string candidate;
    long pid;
  };
  std::vector<Note> notes;
  std::error_code ec;
  for (fs::directory_iterator it(info, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code typeEc;
    if (it->symlink_status(typeEc).type() != fs::file_type::regular) continue;
    const std::string name = it->path().filename().string();
    std::string_view target;
    long pid = 0;
    if (!SplitOwnTempName(name, target, pid) || !EndsWith(target, kInfoSuffix) || Running(pid)) continue;
    target.remove_suffix(kInfoSuffix.size());
    notes.push_back({it->path(), std::string(target), pid});
  }
  if (notes.empty()) return 0;
  int removed = 0;
  // A half-made copy: the noting process's temporary file of a noted name, no entry of its own.
  std::vector<fs::path> copies;
  for (fs::directory_iterator it(files, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code typeEc;
    if (it->symlink_status(typeEc).type() != fs::file_type::regular) continue;
    const std::string name = it->path().filename().string();
    std::string_view target;
    long pid = 0;
    if (!SplitOwnTempName(name, target, pid)) continue;
    for (const Note& note : notes) {
      struct stat entry {};
      if (note.pid == pid && note.candidate == target &&
          ::lstat((info / (name + std::string(kInfoSuffix))).c_str(), &entry) != 0) {
        copies.push_back(it->path());
        break;
      }
    }
  }
  for (const fs::path& copy : copies)
    if (::unlink(copy.c_str()) == 0) ++removed;
  // An info file that is the note's second name belongs to no file unless its file arrived.
  for (const Note& note : notes) {
    const fs::path infoPath = info / (note.candidate + std::string(kInfoSuffix));
    struct stat noted {}, entry {}, file {};
    if (::lstat(note.path.c_str(), &noted) == 0 && ::lstat(infoPath.c_str(), &entry) == 0 &&
        noted.st_dev == entry.st_dev && noted.st_ino == entry.st_ino &&
        ::lstat((files / note.candidate).c_str(), &file) != 0 && errno == ENOENT && ::unlink(infoPath.c_str()) == 0)
      ++removed;
    if (::unlink(note.path.c_str()) == 0) ++removed;
  }
  return removed;
}
