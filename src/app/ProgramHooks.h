// Where the test variant of the program (krv_tool_test, app/TestHooks.h) hooks into a run. The
// installed program sets none of these, so each call below is one null test and the program
// carries no test code.
#pragma once

struct ProgramHooks {
  // Right after the Qt platform services are installed, before the single-instance check.
  void (*afterPlatform)() = nullptr;
  // A moment of the run: "start folder <path>", "started", "drive watch started", "start-up tick
  // done", "device gone" (this one on the drive-watch thread).
  void (*event)(const char* what) = nullptr;
};

ProgramHooks& TheProgramHooks();
void ProgramEvent(const char* what);
