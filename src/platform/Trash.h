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
// whole into the trash and then removed. While the file is on its way, a note of the program's
// own lies in info/ (a temporary name of the program, a second name of the info file): what a
// kill on the way leaves is known by it. The note says who wrote it (host, boot, process
// namespace, process number and start) and what the file was when it set off.
TrashResult MoveToTrash(const std::string& path, const std::string& trashFolder);

// Clears what a killed MoveToTrash of this program left in the trash: the notes, a half-made copy
// in files/, an info file whose file never arrived (where it is the note's second name; a file
// system without second names keeps it), and a whole copy whose original is still in its place
// as it was (killed across file systems before the original went), so the next retire moves the
// original under its own name rather than beside its copy. Only notes written on this host, boot
// and process namespace by a process that is gone are cleared; a trash shared with another host
// or sandbox keeps theirs. Nothing a note does not name is touched: another program's or the
// user's entries stay, whole or not. Returns how many files it removed.
int RemoveOwnTrashLeftovers(const std::string& trashFolder);
