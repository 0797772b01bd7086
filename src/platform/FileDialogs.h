// Open and save dialogs. Windows call TheFileDialogs(); the program installs the Qt dialogs,
// window tests a scripted double. Paths are UTF-8; a relative initial name is taken against the
// process's current folder. Each dialog starts in the folder last chosen in a dialog of its kind
// during the run (DialogFolders), so importing several files from one card walks there once.
#pragma once

#include <map>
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
  std::string initialName;       // save: proposed file name; with a folder, the dialog starts there
  bool overwritePrompt = true;   // save: ask before replacing an existing file
  std::string firstFolder;       // where the first dialog of its kind starts, when the command names
                                 // one (a folder that is not there: home)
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

// The kind of a dialog is the file type it is for: its default extension, case aside (else its
// first filter's pattern). Open and save dialogs of one type share it, as LOG files saved to a
// folder are the ones imported from there.
std::string FileDialogKind(const FileDialogRequest& request);

// The start folders of one run; nothing of it is stored.
class DialogFolders {
 public:
  // A folder in the request's initial name, else the folder last chosen for its kind, else the
  // request's firstFolder, else home; a folder that is gone (a card taken out) counts as none.
  std::string StartFolder(const FileDialogRequest& request, const std::string& home) const;
  // The folder of a chosen path becomes its kind's start folder.
  void Remember(const FileDialogRequest& request, const std::string& chosenPath);

 private:
  std::map<std::string, std::string> m_last;  // kind -> folder
};

// The installed dialogs; without any, every dialog counts as cancelled. Each is its owner's modal
// while it is up (platform/ModalOwners.h): a dialog whose window went meanwhile counts as cancelled.
FileDialogs& TheFileDialogs();
FileDialogs* SetFileDialogs(FileDialogs* d);  // not owned; returns the one it replaces
