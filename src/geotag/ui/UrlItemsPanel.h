// The geotagging window's URL page: adding links, removing them, describing them, positioning
// them by hand from the coordinate fields, the list's popup menu and its keys. The list's cells
// are the URL rows; Rows() hands them to the writers of the outputs. Like PositionPicker, a short-
// lived view of the window's controls made by each handler.
#pragma once

#include <Qt>
#include <vector>

#include "geotag/UrlItems.h"

class KrvDialog;
class QTreeWidget;
class QTreeWidgetItem;
class QLineEdit;
class QComboBox;
class QMenu;

class UrlItemsPanel {
 public:
  // Takes the URL controls by id; the window connects the button, the popup and the keys.
  explicit UrlItemsPanel(KrvDialog& dlg);

  void OnBnClickedAddUrl();
  void OnCommandCancelSelectedUrl();
  void OnCommandCancelAllUrls();
  void OnCommandUrlDescription();
  void OnCommandManualGeotagUrl();
  void OnCommandPreviewUrlPosition();
  // The popup menu at the mouse: the chosen command's id, 0 for none.
  int OnNMRclickUrlList();
  // Key down in the list: true when the key ran a command.
  bool OnLvnKeydownUrlList(int key, Qt::KeyboardModifiers modifiers);
  // Runs one of the URL page's own commands; false for another id (the shapefile command).
  bool RunCommand(int command);
  // The popup menu "popURL" with each command's id as its action's data.
  static void FillUrlMenu(QMenu& menu);

  std::vector<UrlRow> Rows() const;
  QTreeWidget* List() const { return m_list; }

 private:
  int FirstSelectedRow() const;
  void SetRow(QTreeWidgetItem* item, const UrlRow& row) const;

  KrvDialog& m_dlg;
  QTreeWidget* m_list;
  QLineEdit* m_link;
  QComboBox* m_type;
};
