#include "platform/Trash.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string_view>
#include <system_error>
#include <vector>

#include "common/Escape.h"
#include "common/Time.h"
#include "platform/FileCopy.h"
#include "platform/FileRead.h"
#include "platform/FileReplacement.h"
#include "platform/OwnProcess.h"
#include "platform/PathWalk.h"
#include "platform/WriteSteps.h"
#include "platform/XdgFolders.h"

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

// The group the note adds after the record. The info file is the note's second name, so it keeps
// the group; the trash reads only its own group.
constexpr std::string_view kNoteGroup = "[X-KRV_Tool Retire]";

// The file on its way as it was when the retire began (device, inode, size, last change): a copy
// in the trash whose original still is so was never finished.
std::string FileId(const struct stat& st) {
  return std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino) + ":" + std::to_string(st.st_size) + ":" +
         std::to_string(st.st_mtim.tv_sec) + "." + std::to_string(st.st_mtim.tv_nsec);
}

std::string NoteGroup(const ProcessMark& w, const struct stat& original) {
  return std::string(kNoteGroup) + "\nHost=" + w.host + "\nBoot=" + w.boot + "\nPidNamespace=" + w.pidSpace +
         "\nStarted=" + w.started + "\nOriginal=" + FileId(original) + "\n";
}

// The value of key in the text's lines ("" when missing); `found` says whether the key is there.
std::string Value(std::string_view text, std::string_view key, bool* found = nullptr) {
  size_t at = 0;
  while (at < text.size()) {
    const size_t end = std::min(text.find('\n', at), text.size());
    const std::string_view line = text.substr(at, end - at);
    if (line.size() > key.size() && line.substr(0, key.size()) == key && line[key.size()] == '=') {
      if (found) *found = true;
      return std::string(line.substr(key.size() + 1));
    }
    at = end + 1;
  }
  if (found) *found = false;
  return {};
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string UrlDecode(std::string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size() && HexDigit(text[i + 1]) >= 0 && HexDigit(text[i + 2]) >= 0) {
      out.push_back(static_cast<char>(HexDigit(text[i + 1]) * 16 + HexDigit(text[i + 2])));
      i += 2;
    } else {
      out.push_back(text[i]);
    }
  }
  return out;
}

enum class NoteState { Live, Gone, Unwritten };

// A note's writer is gone when it wrote on this host, in this boot and process namespace, and its
// process number is free or taken by a process started at another time. A note of a writer
// elsewhere, or one that does not say where it was written, is never judged gone. A note killed
// before its record was written names nothing and reserves nothing: it goes when no process here
// has its number.
NoteState JudgeNote(std::string_view noteText, const struct stat& note, long pid, const ProcessMark& me) {
  const size_t group = noteText.find(kNoteGroup);
  if (group == std::string_view::npos) {
    const bool unwritten = noteText.find("[Trash Info]") == std::string_view::npos && note.st_nlink == 1;
    return unwritten && ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH ? NoteState::Unwritten
                                                                                  : NoteState::Live;
  }
  const std::string_view fields = noteText.substr(group);
  bool hasHost = false;
  ProcessMark noted;
  noted.host = Value(fields, "Host", &hasHost);
  noted.boot = Value(fields, "Boot");
  noted.pidSpace = Value(fields, "PidNamespace");
  noted.started = Value(fields, "Started");
  if (!hasHost || !noted.SamePlace(me)) return NoteState::Live;
  return ProcessGone(pid, noted.started) ? NoteState::Gone : NoteState::Live;
}

}  // namespace

std::string HomeTrashFolder() {
  const std::string data = XdgDataHome();
  return data.empty() ? data : data + "/Trash";
}

TrashResult MoveToTrash(const std::string& path, const std::string& trashFolder) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return TrashResult::NotAFile;
  if (!ReachedByOwnLinks(path)) return TrashResult::Failed;  // in a folder another user's link names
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
  const std::string head = "[Trash Info]\nPath=" + UrlEncodePath(path) + "\nDeletionDate=" + DeletionDate() + "\n" +
                           NoteGroup(ThisProcessMark(), st);
  for (int n = 1; n < 10000; ++n) {
    const std::string candidate = Candidate(name, n);
    // The note's own name carries only the stem of a long name: the entry's name is in the note.
    const std::string record = head + "Entry=" + UrlEncodePath(candidate) + "\n";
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
      // The copy is in place: the original's name goes next, and with it the move is made.
      if (moved) NoteWriteStep(WriteStep::Renaming, path, target.string());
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
    std::string text;
  };
  std::vector<Note> notes;
  std::optional<ProcessMark> me;  // read once, only when there is a note to judge
  std::error_code ec;
  int removed = 0;
  // Names first: a trash holds many entries, and only the program's own notes are read.
  for (fs::directory_iterator it(info, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    OwnTempParts parts;
    if (!SplitOwnTempName(name, &parts) || parts.pid <= 0) continue;
    const std::string_view stem = parts.stem;
    const long pid = parts.pid;
    struct stat st {};
    if (::lstat(it->path().c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    if (!me) me = ThisProcessMark();
    std::string text = ReadFileStart(it->path().string(), 64 * 1024);  // a note
    const NoteState state = JudgeNote(text, st, pid, *me);
    if (state == NoteState::Unwritten && ::unlink(it->path().c_str()) == 0) ++removed;
    if (state != NoteState::Gone) continue;
    // The entry the note reserved, as its record names it; the stem of the note's name must be
    // that of the entry's info file.
    const size_t group = text.find(kNoteGroup);
    const std::string candidate = UrlDecode(Value(std::string_view(text).substr(group), "Entry"));
    if (candidate.empty() || candidate.find('/') != std::string::npos ||
        OwnTempStem(candidate + std::string(kInfoSuffix)) != stem)
      continue;
    notes.push_back({it->path(), candidate, pid, std::move(text)});
  }
  if (notes.empty()) return removed;
  // A half-made copy: the noting process's temporary file of a noted name, no entry of its own.
  std::vector<fs::path> copies;
  for (fs::directory_iterator it(files, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    OwnTempParts parts;
    if (!SplitOwnTempName(name, &parts) || parts.pid <= 0) continue;
    const std::string_view target = parts.stem;
    const long pid = parts.pid;
    std::error_code typeEc;
    if (it->symlink_status(typeEc).type() != fs::file_type::regular) continue;
    for (const Note& note : notes) {
      struct stat entry {};
      if (note.pid == pid && OwnTempStem(note.candidate) == target &&
          ::lstat((info / (name + std::string(kInfoSuffix))).c_str(), &entry) != 0) {
        copies.push_back(it->path());
        break;
      }
    }
  }
  for (const fs::path& copy : copies)
    if (::unlink(copy.c_str()) == 0) ++removed;
  for (const Note& note : notes) {
    const fs::path infoPath = info / (note.candidate + std::string(kInfoSuffix));
    const fs::path filePath = files / note.candidate;
    struct stat noted {
    }, entry{}, file{}, original{};
    // An info file that is the note's second name is this retire's own.
    if (::lstat(note.path.c_str(), &noted) == 0 && ::lstat(infoPath.c_str(), &entry) == 0 &&
        noted.st_dev == entry.st_dev && noted.st_ino == entry.st_ino) {
      const bool arrived = ::lstat(filePath.c_str(), &file) == 0;
      if (!arrived && errno == ENOENT) {
        if (::unlink(infoPath.c_str()) == 0) ++removed;  // its file never arrived
      } else if (arrived && S_ISREG(file.st_mode)) {
        // Copied across file systems, killed before the original went: the original is still
        // there as it was, so the copy goes and the next retire moves the original whole.
        const std::string id = Value(note.text.substr(note.text.find(kNoteGroup)), "Original");
        const std::string from = UrlDecode(Value(note.text, "Path"));
        if (!id.empty() && !from.empty() && ::lstat(from.c_str(), &original) == 0 && S_ISREG(original.st_mode) &&
            FileId(original) == id && file.st_size == original.st_size && ::unlink(filePath.c_str()) == 0) {
          ++removed;
          if (::unlink(infoPath.c_str()) == 0) ++removed;
        }
      }
    }
    if (::unlink(note.path.c_str()) == 0) ++removed;
  }
  return removed;
}
