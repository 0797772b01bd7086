// The Qt side of the platform layer: message boxes (QMessageBox, plain text, Yes/No with No as
// default, wide enough for their caption in the window manager's title bar) and file dialogs
// (QFileDialog, each starting where the last one of its kind ended, the first at home). The
// program installs them once at start.
#pragma once

#include <QString>

#include "platform/FileDialogs.h"
#include "platform/Notifier.h"

class QFileDialog;

class QtNotifier : public Notifier {
 public:
  MsgAnswer Show(QWidget* owner, const std::string& text, const std::string& caption, MsgIcon icon,
                 MsgButtons buttons) override;
};

class QtFileDialogs : public FileDialogs {
 public:
  FileDialogResult GetOpenFileName(const FileDialogRequest& request) override;
  FileDialogResult GetSaveFileName(const FileDialogRequest& request) override;
  FileDialogMultiResult GetOpenFileNames(const FileDialogRequest& request) override;

 private:
  QString StartFolder(const FileDialogRequest& request) const;
  FileDialogResult Run(QFileDialog& dlg, const FileDialogRequest& request);
  DialogFolders m_folders;
};

// The width a window needs for its caption to show whole in the window manager's title bar.
int CaptionWidth(const QString& caption);

// Installs both for the life of the program.
void InstallQtPlatform();
