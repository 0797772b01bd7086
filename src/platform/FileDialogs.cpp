/*
 * Routes every file dialog through one process-wide wrapper. TheFileDialogs returns OwnedDialogs,
 * which forwards each call to the implementation set by SetFileDialogs, or, when none is set, to a
 * fallback whose dialogs all return an unaccepted result. Each forwarded call runs inside a
 * ModalOwnerScope for the request's owner, and its result is replaced by an empty one when
 * scope.OwnerLeft() is true. DialogFolders separately keeps the last chosen folder for each dialog
 * kind and picks a start folder from a request.
 */
#include "platform/FileDialogs.h"

#include <filesystem>
#include <system_error>

#include "platform/ModalOwners.h"

namespace fs = std::filesystem;

namespace {

class CancellingDialogs : public FileDialogs {
 public:
  FileDialogResult GetOpenFileName(const FileDialogRequest&) override { return {}; }
  FileDialogResult GetSaveFileName(const FileDialogRequest&) override { return {}; }
};

FileDialogs* g_installed = nullptr;

FileDialogs& Installed() {
  static CancellingDialogs fallback;
  // Looked up on each call, so a SetFileDialogs between two dialogs takes effect on the next one.
  return g_installed ? *g_installed : fallback;
}

// What every caller gets: the installed dialogs, each entered as its owner's modal while it is up.
class OwnedDialogs : public FileDialogs {
 public:
  FileDialogResult GetOpenFileName(const FileDialogRequest& request) override {
    ModalOwnerScope scope(request.owner);
    FileDialogResult result = Installed().GetOpenFileName(request);
    return scope.OwnerLeft() ? FileDialogResult{} : result;
  }
  FileDialogResult GetSaveFileName(const FileDialogRequest& request) override {
    ModalOwnerScope scope(request.owner);
    FileDialogResult result = Installed().GetSaveFileName(request);
    return scope.OwnerLeft() ? FileDialogResult{} : result;
  }
  FileDialogMultiResult GetOpenFileNames(const FileDialogRequest& request) override {
    ModalOwnerScope scope(request.owner);
    FileDialogMultiResult result = Installed().GetOpenFileNames(request);
    return scope.OwnerLeft() ? FileDialogMultiResult{} : result;
  }
};

bool IsFolder(const std::string& path) {
  std::error_code ec;
  return !path.empty() && fs::is_directory(path, ec);
}

}  // namespace

std::string FileDialogKind(const FileDialogRequest& request) {
  std::string kind = request.defaultExtension;
  // Example: defaultExtension "TES" gives "tes"; with no extension and a first filter "*.TES" it
  // gives "*.tes". Only ASCII capitals are lowered.
  if (kind.empty() && !request.filters.empty()) kind = request.filters.front().pattern;
  for (char& c : kind)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return kind;
}

std::string DialogFolders::StartFolder(const FileDialogRequest& request, const std::string& home) const {
  // A bare file name has no parent and skips this step. A relative folder is made absolute against
  // the current folder before it is checked.
  const fs::path named = fs::path(request.initialName).parent_path();
  if (!named.empty()) {
    std::error_code ec;
    const fs::path folder = fs::absolute(named, ec).lexically_normal();
    if (!ec && IsFolder(folder.string())) return folder.string();
  }
  const auto last = m_last.find(FileDialogKind(request));
  if (last != m_last.end() && IsFolder(last->second)) return last->second;
  if (!request.firstFolder.empty() && IsFolder(request.firstFolder)) return request.firstFolder;
  return home;
}

void DialogFolders::Remember(const FileDialogRequest& request, const std::string& chosenPath) {
  const std::string folder = fs::path(chosenPath).parent_path().string();
  // A chosen path without a folder part leaves the remembered folder as it was. A later choice of
  // the same kind replaces it.
  if (!folder.empty()) m_last[FileDialogKind(request)] = folder;
}

FileDialogMultiResult FileDialogs::GetOpenFileNames(const FileDialogRequest& request) {
  const FileDialogResult one = GetOpenFileName(request);
  FileDialogMultiResult result;
  result.accepted = one.accepted;
  if (one.accepted) result.paths.push_back(one.path);
  return result;
}

FileDialogs& TheFileDialogs() {
  static OwnedDialogs owned;
  return owned;
}

FileDialogs* SetFileDialogs(FileDialogs* d) {
  FileDialogs* previous = g_installed;
  g_installed = d;
  return previous;
}
