// The link rule for a whole path: a link is followed only when its owner is the one who follows it
// (the effective user) or root, wherever it stands on the way, folder links included. The kernel's
// own guard (fs.protected_symlinks) covers only the last name in a sticky folder, and only where it
// is on; a folder link another user left in a shared folder would aim every file under it at a
// folder of that user's choice. The path is resolved folder by folder (each name looked at without
// following it, a link's owner asked, then its target walked the same way), so the result names no
// link on the way.
#pragma once

#include <string>

enum class WalkRefusal {
  None,
  ForeignLink,  // a link of another user (neither the follower's own nor root's) is on the way
  Failed,       // a loop of links, or a link that cannot be read
};

// Whether the last name of a path is followed when it is a link (a file to read or write) or taken
// as it stands (a name to make, rename to or remove).
enum class LastName { Follow, Keep };

struct WalkedPath {
  WalkRefusal refusal = WalkRefusal::None;
  // None: the path with every link on the way resolved, "." and ".." taken out; from the first name
  // that is missing (or no folder, or not to be looked at) on, the rest as given, so that what is
  // done with it fails or makes it there.
  std::string path;
  // ForeignLink: the link refused, by the path it was met at.
  std::string link;
};

WalkedPath WalkPath(const std::string& path, LastName last);
// Whether `path` is reached without a foreign link: asked before a name is removed or moved.
inline bool ReachedByOwnLinks(const std::string& path, LastName last = LastName::Keep) {
  return WalkPath(path, last).refusal == WalkRefusal::None;
}

// Makes the folder `folder` and every missing folder on the way to it (mode 0777 less the umask),
// under the same rule: a foreign link at any name on the way is refused, never followed nor made
// through. True when the folder is there at the end; `walked` (when given) says how it stands.
bool MakeFoldersChecked(const std::string& folder, WalkedPath* walked = nullptr);
