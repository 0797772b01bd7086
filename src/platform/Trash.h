// The desktop's trash (the freedesktop.org layout): a file goes to <trash>/files/<name> with a
// <trash>/info/<name>.trashinfo that records where it came from and when, so the desktop's trash
// shows it and can put it back. Used where the program clears files a user may still want.
#pragma once

#include <string>

// $XDG_DATA_HOME/Trash, else $HOME/.local/share/Trash; "" when neither variable is set.
std::string HomeTrashFolder();

enum class TrashResult {
  Trashed,
  NotAFile,  // missing, or not a regular file (a link is never followed nor moved)
  Failed,    // the file stays where it was
};

// Moves the regular file at `path` (absolute) into the trash folder, made when missing. A name
// already in the trash gets a number ("GM_1.2.html"). Across file systems the file is copied
// whole into the trash and then removed.
TrashResult MoveToTrash(const std::string& path, const std::string& trashFolder);
