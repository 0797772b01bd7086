// Open and save dialogs. Windows call TheFileDialogs(); the program installs the Qt dialogs,
// window tests a scripted double. Paths are UTF-8; a relative initial name is taken against the
// process's current folder (the start folder).
#pragma once

#include <string>
#include <vector>

class QWidget;

struct FileFilter {
  std::string label;    // shown text, e.g. "KRV-505 LOG File (*.TES)"
  std::string pattern;  // "*.TES"
};

struct FileDialogRequest {
  QWidget* owner = nullptr;
  std::string title;
  std::vector<FileFilter> filters;
  int initialFilter = 1;         // 1-based
  std::string defaultExtension;  // without the point; appended when the typed name has none
  std::string initialName;       // save: proposed file name
  bool overwritePrompt = true;   // save: ask before replacing an existing file
};

struct FileDialogResult {
  bool accepted = false;
  std::string path;     // absolute
  int filterIndex = 0;  // 1-based filter selected when the dialog closed
};

struct FileDialogMultiResult {
  bool accepted = false;
  std::vector<std::string> paths;  // absolute, in the order chosen
};

class FileDialogs {
 public:
  virtual ~FileDialogs() = default;
  // Open: the chosen file must exist.
  virtual FileDialogResult GetOpenFileName(const FileDialogRequest& request) = 0;
  virtual FileDialogResult GetSaveFileName(const FileDialogRequest& request) = 0;
  // Open with several files selectable, all existing. By default one file through GetOpenFileName.
  virtual FileDialogMultiResult GetOpenFileNames(const FileDialogRequest& request);
};

// The installed dialogs; without any, every dialog counts as cancelled.
FileDialogs& TheFileDialogs();
FileDialogs* SetFileDialogs(FileDialogs* d);  // not owned; returns the one it replaces
