/*
 * Reads the user's data folder from the environment, taking absolute values only.
 */
#include "platform/XdgFolders.h"

#include <cstdlib>

std::string XdgDataHome() {
  if (const char* data = std::getenv("XDG_DATA_HOME"); data && data[0] == '/') return data;
  if (const char* home = std::getenv("HOME"); home && home[0] == '/') return std::string(home) + "/.local/share";
  return {};
}
