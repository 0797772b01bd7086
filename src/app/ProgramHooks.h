// Where the test variant of the program (krv_tool_test, app/TestHooks.h) hooks into a run. The
// installed program sets none of these, so each call below is one null test and the program
// carries no test code. Its other seams are of the same kind: a null pointer or an empty function
// in krv_tool (the photo rename fault of geotag/PhotoExif.h, the deflate fault of
// platform/ZipWriter.h, the conversion work hook of app/ConversionRun.h), whose setters live in
// *TestSeam.cpp files that only the test programs link. tests/layers/program_symbols.sh checks
// that krv_tool holds none of them.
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
