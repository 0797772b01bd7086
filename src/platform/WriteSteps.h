// The steps of the program's file writers, told to a hook that only tests fill: a kill test stops
// the writer at the exact step it names (a temporary file made, so many bytes handed to it, a file
// about to take its name) rather than watching the folder, and a test counts the flushes to the
// disk. Told by every writer of files:
// OutputFile, AtomicFile (device files, photos and their backups, CopyFileWhole), ZipWriter,
// StagedFiles (the temporary file made and the rename through their one replacement step,
// platform/FileReplacement.h) and the trash, on the writer's own thread. The installed program leaves the hook
// empty; its setter is built into the test programs only (WriteStepsTestSeam.cpp).
#pragma once

#include <cstdint>
#include <functional>
#include <string>

enum class WriteStep {
  Staged,        // the temporary file `temp` for `target` is made
  Written,       // `bytes` in all have been handed to `temp`
  Synced,        // `temp` was flushed to the disk (fsync), before its rename
  FolderSynced,  // the folder `temp` (= `target`) was flushed after renames in it
  Renaming,      // `temp` is about to take the name `target` (a file going to the trash among them)
};

struct WriteStepNote {
  WriteStep step;
  const std::string& temp;
  const std::string& target;
  uint64_t bytes;
};

using WriteStepHook = std::function<void(const WriteStepNote&)>;
extern WriteStepHook g_writeStepHook;
void SetWriteStepHookForTest(WriteStepHook hook);

inline void NoteWriteStep(WriteStep step, const std::string& temp, const std::string& target, uint64_t bytes = 0) {
  if (g_writeStepHook) g_writeStepHook(WriteStepNote{step, temp, target, bytes});
}
