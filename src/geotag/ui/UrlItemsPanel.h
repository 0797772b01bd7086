// The geotagging window's URL page: adding links, removing them, describing them, positioning
// them by hand from the coordinate fields, the list's popup menu and its keys. The list's cells
// are the URL rows; Rows() hands them to the writers of the outputs.
#pragma once

#include <QObject>
#include <functional>
#include <vector>

#include "geotag/UrlItems.h"

class KrvDialog;
class PositionPicker;
class QTreeWidget;
class QTreeWidgetItem;
class QLineEdit;
class QComboBox;
class QMenu;

class UrlItemsPanel : public QObject {
  Q_OBJECT
 public:
  // Takes the URL controls by id and connects the button, the list's popup and keys. Commands of
  // the popup that are not the URL page's own (the shapefile) go to `otherCommand`.
  UrlItemsPanel(KrvDialog& dlg, PositionPicker& picker, std::function<void(int)> otherCommand = {});

  void OnBnClickedAddUrl();
  void OnCommandCancelSelectedUrl();
  void OnCommandCancelAllUrls();
  void OnCommandUrlDescription();
  void OnCommandManualGeotagUrl();
  void OnCommandPreviewUrlPosition();
  void OnNMRclickUrlList();
  // Runs a command of the popup menu by its id.
  void RunCommand(int command);
  // The popup menu "popURL" with each command's id as its action's data.
  void FillUrlMenu(QMenu& menu) const;

  std::vector<UrlRow> Rows() const;
  QTreeWidget* List() const { return m_list; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  int FirstSelectedRow() const;
  void SetRow(QTreeWidgetItem* item, const UrlRow& row) const;

  KrvDialog& m_dlg;
  PositionPicker& m_picker;
  std::function<void(int)> m_otherCommand;
  QTreeWidget* m_list;
  QLineEdit* m_link;
  QComboBox* m_type;
};
