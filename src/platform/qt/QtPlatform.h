// The Qt side of the platform layer: message boxes (QMessageBox, plain text, Yes/No with No as
// default) and file dialogs (QFileDialog). The program installs them once at start.
#pragma once

#include "platform/FileDialogs.h"
#include "platform/Notifier.h"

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
};

// Installs both for the life of the program.
void InstallQtPlatform();
