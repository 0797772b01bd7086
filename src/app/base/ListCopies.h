// "Copy to..." and "Copy all to..." of the windows' file lists (the main window's LOG and output
// lists, favourite tracks, shapefile archives, the geotagging window's generated files). Copy
// to: each selected row in turn offers its name in a save dialog; the first one the user accepts
// is copied, which ends the command. Copy all: one save dialog, offering the first row's name,
// chooses only the folder (the name typed there is not used); every row goes into it, and the
// first failure stops the copies. The copies themselves run as one long step on a worker, after
// the dialogs: copyTo and copyInto touch no widget or Qt object and read no global a timer writes
// (what they need is taken as values when the copies are made). The rows are taken when the
// command starts, so a list refilled while a dialog is open (a conversion ending) changes nothing
// of the command: callers whose list can change then answer from rows of their own taken at the
// same time.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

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
  // A row both commands pass over, without a dialog or a copy (null: none).
  std::function<bool(int row)> passOver;
  // Says, before failedText, what the copies found on the worker (null: nothing).
  std::function<void()> sayFailure;
};

// The texts of the list's rows (only the selected ones, or all) in list order: what a command
// of the list takes when it starts.
std::vector<std::string> ListRowTexts(const QListWidget* list, bool selectedOnly);

void CopySelectedRowTo(const QListWidget* list, const ListCopies& copies);
void CopyAllRowsTo(const QListWidget* list, const ListCopies& copies);
