/*
 * Holds the one shared hook table and forwards events only when set.
 */
#include "app/ProgramHooks.h"

ProgramHooks& TheProgramHooks() {
  static ProgramHooks hooks;
  return hooks;
}

void ProgramEvent(const char* what) {
  if (auto event = TheProgramHooks().event) event(what);
}
