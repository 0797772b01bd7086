#include "platform/FileDialogs.h"

namespace {

class CancellingDialogs : public FileDialogs {
 public:
  FileDialogResult GetOpenFileName(const FileDialogRequest&) override { return {}; }
  FileDialogResult GetSaveFileName(const FileDialogRequest&) override { return {}; }
};

FileDialogs* g_installed = nullptr;

}  // namespace

FileDialogMultiResult FileDialogs::GetOpenFileNames(const FileDialogRequest& request) {
  const FileDialogResult one = GetOpenFileName(request);
  FileDialogMultiResult result;
  result.accepted = one.accepted;
  if (one.accepted) result.paths.push_back(one.path);
  return result;
}

FileDialogs& TheFileDialogs() {
  static CancellingDialogs fallback;
  return g_installed ? *g_installed : fallback;
}

FileDialogs* SetFileDialogs(FileDialogs* d) {
  FileDialogs* previous = g_installed;
  g_installed = d;
  return previous;
}
