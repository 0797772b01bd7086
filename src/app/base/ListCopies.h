// "Copy to..." and "Copy all to..." of the windows' file lists (favourite tracks, shapefile
// archives, the geotagging window's generated files). Copy to: each selected row in turn offers
// its name in a save dialog; the first one the user accepts is copied, which ends the command.
// Copy all: one save dialog, offering the first row's name, chooses only the folder (the name
// typed there is not used); every row goes into it, and the first failure stops the copies.
#pragma once

#include <filesystem>
#include <functional>
#include <string>

#include "platform/FileDialogs.h"

class QListWidget;
class QWidget;

struct ListCopies {
  QWidget* owner = nullptr;  // of the dialogs and of the failure message
  FileFilter filter;
  std::string extension;  // added by the save dialog when the typed name has none
  std::string failedText;
  std::function<std::string(int row)> offeredName;
  // Copy to: the row's file to the chosen path; false when it failed.
  std::function<bool(int row, const std::filesystem::path& target)> copyTo;
  // Copy all: the row's file into the folder under its own name; false when it failed.
  std::function<bool(int row, const std::filesystem::path& folder)> copyInto;
};

void CopySelectedRowTo(const QListWidget* list, const ListCopies& copies);
void CopyAllRowsTo(const QListWidget* list, const ListCopies& copies);
