// Opens a file or address with the user's default program (xdg-mime / xdg-open with argument
// lists, never a shell). Telling "no program for this type" apart lets the caller say so.
#pragma once

#include <string>

enum class ShellOpenResult { Opened, NoProgram, NotFound, Failed };

class ShellOpener {
 public:
  virtual ~ShellOpener() = default;
  // pathOrUrl: an absolute path, or an address with a scheme ("https://...").
  virtual ShellOpenResult Open(const std::string& pathOrUrl) = 0;
};

// The installed opener; by default the xdg one.
ShellOpener& TheShellOpener();
ShellOpener* SetShellOpener(ShellOpener* o);  // not owned; returns the one it replaces

// True for "scheme:..." addresses (letters, digits, + - . before the colon, then "//").
bool LooksLikeUrl(const std::string& text);
