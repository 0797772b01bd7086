// The geotagging window's generated-files list: the photo outputs of the work folder of the kind
// the "Map Type" list chooses, opened, copied and deleted from the list's popup menu and keys;
// the map type also shows the options of its kind only.
#pragma once

#include <QObject>
#include <string>
#include <vector>

class KrvDialog;
class QListWidget;
class QMenu;
struct ListCopies;

// Set by F4 on the list for the rest of the run: the photo time filter box and, in map-page
// mode, the tracer-icon link are shown.
extern bool g_bAdvancedPhotoOptions;

inline constexpr char kDeleteAllQuestion[] = "Delete all the listed files?";

class GeneratedFilesPanel : public QObject {
  Q_OBJECT
 public:
  // Takes the list (1099) and the map type (1268) by id and connects them.
  explicit GeneratedFilesPanel(KrvDialog& dlg);

  // Re-reads the list from g_strWorkDir: true when a file matched and the folder was read whole.
  bool RefreshGeneratedFilesList(const std::string& pattern);
  // KMZ files (map type item 0) or map pages.
  bool KmzMode() const;
  std::string Pattern() const { return KmzMode() ? "P*.kmz" : "P*.html"; }

  void OnCbnSelchangeOutputType();
  void OnNMRclickOutputList();
  void OnNMDblclkOutputList();
  void OnCommandCopyTo();
  void OnCommandCopyAllTo();
  void OnCommandDelete();
  void OnCommandDeleteAll();
  // F4: the hidden options.
  void ShowAdvancedOptions();
  void RunCommand(int command);
  // The popup menu "popPTKMZ", each action's data its command id.
  void FillMenu(QMenu& menu) const;

  QListWidget* List() const { return m_list; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Show(std::initializer_list<int> ids, bool visible) const;
  // The copies of rows, the list's texts taken when the command started (the list may be
  // refilled while a dialog is open); rows outlives the result.
  ListCopies OutputCopies(const std::vector<std::string>& rows) const;

  KrvDialog& m_dlg;
  QListWidget* m_list;
};
