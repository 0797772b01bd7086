// Opens a file or address with the user's default program (xdg-open with an argument list, never
// a shell). A file for whose type no program is known, neither for the type nor for the types it
// is a kind of (xdg-mime, the shared MIME database), is answered at once, without launching
// anything. Otherwise xdg-open's exit code is awaited briefly, so a failure is reported
// rather than lost ("no method" counts as no program); an opener still running after the wait
// has started the viewer.
#pragma once

#include <chrono>
#include <string>

inline constexpr std::chrono::milliseconds kOpenerWait{2000};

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
