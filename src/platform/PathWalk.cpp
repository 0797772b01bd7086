/*
 * Resolves a path name by name as the kernel would, but follows each link itself, so a link owned
 * by neither the effective user nor root is refused instead. Names wait on a stack with the next
 * one at its back, and a link's target is pushed over the rest. ".." drops the last name of the
 * resolved path, which holds no links. At the first name missing or not a folder the walk appends
 * the rest as written; MakeFoldersChecked instead creates missing folders and then requires a
 * folder at the end.
 */
#include "platform/PathWalk.h"

#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string_view>
#include <vector>

namespace {

constexpr int kMaxLinkHops = 40;  // as the kernel's own limit

// The names of `path` onto `pending`, the first name last (the next one taken).
void PushNames(std::string_view path, std::vector<std::string>& pending) {
  // "a//b/c" pushes "c", "b", "a"; the empty name between the slashes is skipped.
  size_t end = path.size();
  while (end > 0) {
    const size_t slash = path.rfind('/', end - 1);
    const size_t begin = slash == std::string_view::npos ? 0 : slash + 1;
    if (end > begin) pending.emplace_back(path.substr(begin, end - begin));
    if (slash == std::string_view::npos) break;
    end = slash;
  }
}

void Append(std::string& path, const std::string& name) {
  if (!path.empty() && path.back() != '/') path += '/';
  path += name;
}

// ".." of a path without links: its folder, as the kernel takes it after a link.
void DropLast(std::string& path) {
  // A path that is empty or already ends in ".." has no name to drop, so ".." is added; otherwise
  // "/a" becomes "/", "a/b" becomes "a" and "a" becomes "".
  if (path.empty() || path == ".." || (path.size() >= 3 && path.compare(path.size() - 3, 3, "/..") == 0)) {
    Append(path, "..");
    return;
  }
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos)
    path.clear();
  else
    path.erase(slash == 0 ? 1 : slash);
}

WalkedPath Walk(const std::string& given, LastName last, bool makeFolders) {
  const uid_t me = ::geteuid();
  WalkedPath out;
  std::string& resolved = out.path;
  if (!given.empty() && given.front() == '/') resolved = "/";
  std::vector<std::string> pending;
  PushNames(given, pending);
  int hops = 0;
  // The rest of the names as they stand, when the walk cannot look further.
  const auto rest = [&] {
    for (auto it = pending.rbegin(); it != pending.rend(); ++it) Append(resolved, *it);
    pending.clear();
  };
  while (!pending.empty()) {
    const std::string name = std::move(pending.back());
    pending.pop_back();
    if (name == ".") continue;
    if (name == "..") {
      DropLast(resolved);
      continue;
    }
    std::string at = resolved;
    Append(at, name);
    const bool isLast = pending.empty();
    if (isLast && last == LastName::Keep) {
      resolved = std::move(at);
      break;
    }
    struct stat st;
    if (::lstat(at.c_str(), &st) != 0) {
      // EEXIST counts as made, for a name that appeared between the lstat and the mkdir; the
      // second lstat tells what is there.
      const bool made = makeFolders && errno == ENOENT && (::mkdir(at.c_str(), 0777) == 0 || errno == EEXIST) &&
                        ::lstat(at.c_str(), &st) == 0;
      if (!made) {
        resolved = std::move(at);
        rest();
        break;
      }
    }
    if (S_ISLNK(st.st_mode)) {
      if (st.st_uid != me && st.st_uid != 0) {
        out.refusal = WalkRefusal::ForeignLink;
        out.link = std::move(at);
        return out;
      }
      char buf[PATH_MAX];
      const ssize_t n = ::readlink(at.c_str(), buf, sizeof buf);
      // A target that fills the buffer may be cut short, so it fails like a chain past the hop
      // limit.
      if (++hops > kMaxLinkHops || n <= 0 || static_cast<size_t>(n) >= sizeof buf) {
        out.refusal = WalkRefusal::Failed;
        return out;
      }
      const std::string_view target(buf, static_cast<size_t>(n));
      // A relative target is read from the link's folder, which resolved still is.
      if (target.front() == '/') resolved = "/";
      PushNames(target, pending);
      continue;
    }
    resolved = std::move(at);
    if (!S_ISDIR(st.st_mode)) {
      rest();  // a file with names after it: what is done with the path fails there
      break;
    }
  }
  // A relative path whose names cancel, such as "a/.." with a a folder, resolves to ".".
  if (resolved.empty() && !given.empty()) resolved = ".";
  return out;
}

}  // namespace

WalkedPath WalkPath(const std::string& path, LastName last) {
  return Walk(path, last, false);
}

bool MakeFoldersChecked(const std::string& folder, WalkedPath* walked) {
  WalkedPath own = Walk(folder, LastName::Follow, true);
  struct stat st;
  const bool there = own.refusal == WalkRefusal::None && ::stat(own.path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
  if (walked) *walked = std::move(own);
  return there;
}
