// The favourite-track window: the tracks kept on the device listed by name (row r is slot r),
// copied to the PC, installed from a track file or a GPX file, deleted and renamed. The device
// files and their rules live in core (MftFiles, GpxImport); names that reach a file name on the
// PC go through MftSafeFileName, and only whole track files are installed.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/base/PopupMenu.h"
#include "app/base/ToolWindow.h"
#include "devicecontent/MftFiles.h"

class QEvent;
struct ListCopies;

enum : int {
  IDC_QFT_HEADING = 1441,
  IDC_QFT_LIST = 1442,
  IDC_QFT_GPX_GROUP = 1448,
  IDC_QFT_FILTER = 1446,
};

// Popup menu popQFT.
enum : int {
  ID_QFT_COPY_TO = 32888,
  ID_QFT_COPY_ALL_TO = 32889,
  ID_QFT_DELETE = 32890,
  ID_QFT_DELETE_ALL = 32891,
  ID_QFT_COPY_FROM_MFT = 32892,
  ID_QFT_COPY_FROM_GPX = 32897,
  ID_QFT_RENAME = 32900,
};

inline constexpr const char* kFavTrackCaption = "KLP_Tool<My Favorite Track>";
inline constexpr const char* kMftNotTrackFileText =
    "This file is not a My Favorite Track file.\n The device is not changed.";

class DLG_QFT : public ToolWindow {
  Q_OBJECT
 public:
  explicit DLG_QFT(QWidget* parent = nullptr);
  ~DLG_QFT() override;

  bool Create(int templateId, QWidget* parent);
  void ApplyLanguage(int language);
  void LoadMftList();
  // Appends the row of the track file `fileName` (a slot's digits and ".MFT") to the list.
  void AddMftTrackToList(const std::string& fileName);
  void ReadSystemBin();

  // The popup's commands by id.
  bool OnCommand(int id) { return m_listPopup.Run(*this, id); }
  void OnCommandCopyTo();
  void OnCommandCopyAllTo();
  void OnCommandDelete();
  void OnCommandDeleteAll();
  void OnCommandCopyFromMft();
  void OnCommandCopyFromGpx();
  void OnCommandRename();
  QMenu* BuildListMenu(QWidget* parent) const { return m_listPopup.Build(parent); }
  void OnNMRclickTrackList(const QPoint& globalPos) { m_listPopup.Show(*this, this, globalPos); }
  // A key pressed in the list: Delete deletes the selected tracks (true: the key is taken).
  bool OnLvnKeydownTrackList(int key);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void BuildControls();
  // The install's outcome as its message; the list is reloaded after a successful install (true).
  bool FinishInstall(const MftInstallOutcome& outcome);
  // Shows what failed; true when the delete was done whole.
  bool ShowDeleteOutcome(const MftStore::DeleteOutcome& outcome);
  std::string RowFileName(size_t row) const;  // safe name of the row's track, without extension
  ListCopies TrackCopies();

  std::vector<MftListRow> m_rows;  // what the list shows, row r = slot r
  const PopupCommands<DLG_QFT> m_listPopup;
};
