// Who left a file the program makes while it works (a temporary file, a note in the trash), so
// that a later run tells what a writer that is gone left behind from what a live writer holds. A
// process number alone means nothing on a folder shared with another host, another boot or a
// sandbox with process numbers of its own; with its start time it names one process there.
#pragma once

#include <string>
#include <string_view>

struct ProcessMark {
  std::string host, boot, pidSpace;
  std::string started;  // clock ticks after boot; "" when it cannot be read
  // The same host, boot and process namespace: where a process number can be looked up.
  bool SamePlace(const ProcessMark& o) const { return host == o.host && boot == o.boot && pidSpace == o.pidSpace; }
};

// The calling process's (read anew in a forked child).
ProcessMark ThisProcessMark();
// When the process `pid` started, in clock ticks after boot (field 22 of /proc/<pid>/stat); ""
// when no process has the number or it cannot be read.
std::string ProcessStart(long pid);
// Whether the writer `pid` that started at `started` is gone, as seen from its own place (the
// caller checked SamePlace): no process has the number, or one started at another time has it. A
// writer whose start is not known ("") is gone only when its number is free.
bool ProcessGone(long pid, std::string_view started);
