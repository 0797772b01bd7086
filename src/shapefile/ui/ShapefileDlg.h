// The GIS shapefile tool window: cuts every LOG file of the device into .tap section files in the
// output folder, offers the sections, exports the chosen one as a zipped Point or PolyLine
// shapefile and lists, copies and deletes the archives of the chosen kind. The export itself and
// the splitting live in core (TrackShapefiles, TrackSection); this window reads its controls,
// calls them and shows the outcome.
#pragma once

#include <string>
#include <vector>

#include "app/base/PopupMenu.h"
#include "app/base/ToolWindow.h"

class QEvent;
struct ListCopies;

enum : int {
  IDC_SHP_SECTION_LABEL = 1422,
  IDC_SHP_SECTION = 1423,
  IDC_SHP_FIRST_LABEL = 1424,
  IDC_SHP_FIRST_TIME = 1425,
  IDC_SHP_LAST_LABEL = 1426,
  IDC_SHP_LAST_TIME = 1427,
  IDC_SHP_TOTAL_LABEL = 1428,
  IDC_SHP_TOTAL = 1429,
  IDC_SHP_PUSH_LABEL = 1260,
  IDC_SHP_PUSH = 1386,
  IDC_SHP_SHAKE_LABEL = 1261,
  IDC_SHP_SHAKE = 1387,
  IDC_SHP_TYPE_GROUP = 1430,
  IDC_SHP_TYPE = 1434,
  IDC_SHP_ALL_POINTS = 1419,
  IDC_SHP_PUSH_ONLY = 1420,
  IDC_SHP_SHAKE_ONLY = 1421,
  IDC_SHP_TRANSFER = 1163,
  IDC_SHP_STATUS = 1435,
  IDC_SHP_LIST = 1431,
};

// Popup menu 172 of the archive list.
enum : int {
  ID_SHP_COPY_TO = 32877,
  ID_SHP_COPY_ALL_TO = 32878,
  ID_SHP_DELETE = 32879,
  ID_SHP_DELETE_ALL = 32880,
};

inline constexpr const char* kShapefileCaption = "KRV_Tool<GIS Shapefile Tool>";

class CSHPDLG : public ToolWindow {
  Q_OBJECT
 public:
  explicit CSHPDLG(QWidget* parent = nullptr);
  ~CSHPDLG() override;

  // Builds the window under parent and initialises it (scan included), then removes the busy
  // window the opener showed.
  bool Create(int templateId, QWidget* parent);
  void ApplyLanguage(int language);
  void ScanLogStore();
  void OnCbnSelchangeLogSection();
  void OnCbnSelchangeShapeType();
  void OnBnClickedPointKind();
  void OnBnClickedTransfer();
  // 1 line, 21/22/23 points (all, push, shake-on); any other kind leaves the list empty.
  void RefreshShapefileList(int kind);
  // The kind the type combo and the radio buttons stand for now.
  int CurrentListKind() const;

  // The popup's commands by id.
  bool OnCommand(int id) { return m_listPopup.Run(*this, id); }
  void OnCommandCopyTo();
  void OnCommandCopyAllTo();
  void OnCommandDelete();
  void OnCommandDeleteAll();
  QMenu* BuildListMenu(QWidget* parent) const { return m_listPopup.Build(parent); }
  void OnNMRclickShapefileList(const QPoint& globalPos) { m_listPopup.Show(*this, this, globalPos); }
  // Restored from minimised: the LOG store is scanned again behind a busy window.
  void OnQueryOpen();

 protected:
  void changeEvent(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void BuildControls();
  void ShowPointKinds(bool visible);
  // The copies of rows, the list's texts taken when the command started (a transfer may refill
  // the list while a dialog is open); rows outlives the result.
  ListCopies ArchiveCopies(const std::vector<std::string>& rows);

  const PopupCommands<CSHPDLG> m_listPopup;
};
