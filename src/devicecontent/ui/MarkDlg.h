// The mark editor: the device's marks in a list and on a map page (MyMark.html with its data file
// MyMark.xml in the output folder), the icon list and preview, marks added from typed values,
// moved by dragging them on the map, deleted, saved to MARK.BIN or reloaded. The file rules and
// the strict reading of the page's drag report live in core (MarkFile, MarkEditing).
#pragma once

#include <string>
#include <vector>

#include "app/base/ToolWindow.h"
#include "devicecontent/MarkFile.h"

class QEvent;
class QTreeWidget;
class BrowserView;

enum : int {
  IDC_MARK_GROUP = 1401,
  IDC_MARK_BROWSER = 1410,
  IDC_MARK_ICON_LABEL = 1402,
  IDC_MARK_ICON_LIST = 1099,
  IDC_MARK_ICON_NUMBER = 1404,
  IDC_MARK_PREVIEW = 1403,
  IDC_MARK_LAT_LABEL = 1406,
  IDC_MARK_LON_LABEL = 1407,
  IDC_MARK_ALT_LABEL = 1408,
  IDC_MARK_NAME_LABEL = 1409,
  IDC_MARK_LATITUDE = 1405,
  IDC_MARK_LONGITUDE = 1113,
  IDC_MARK_ALTITUDE = 1400,
  IDC_MARK_NAME = 1385,
  IDC_MARK_ADD = 1163,
  IDC_MARK_LIST_LABEL = 1411,
  IDC_MARK_LIST = 1098,
  IDC_MARK_SAVE = 1211,
  IDC_MARK_RELOAD = 1212,
};

inline constexpr const char* kMarkCaption = "KLP_Tool<Mark>";
inline constexpr const char* kMarkPageName = "MyMark.html";
inline constexpr const char* kMarkDataName = "MyMark.xml";

class DLGMARK : public ToolWindow {
  Q_OBJECT
 public:
  explicit DLGMARK(QWidget* parent = nullptr);
  ~DLGMARK() override;

  bool Create(int templateId, QWidget* parent);
  void ApplyLanguage(int language);
  void LoadMarkIcons();
  void LoadMarks();
  void OnNMClickIconList();
  void OnBnClickedAddMark();
  void OnBnClickedSaveMarks();
  void OnBnClickedReloadMarks();
  void OnNMDblclkMarkList();
  // A key in the mark list: Delete removes the selected rows; any key redraws the map.
  void OnLvnKeydownMarkList(int key);
  void ShowMarksOnMap(double latitude, double longitude, int zoom);
  void OnDocumentCompleteBrowser();
  void OnStatusTextChangeBrowser();

  std::vector<MarkRow> ListRows() const;
  bool PageLoaded() const { return m_pageLoaded; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void BuildControls();
  // The row shows row.name; nameField is what the device holds (or will hold) for it.
  void AppendMarkRow(const MarkRow& row, const std::array<uint8_t, kMarkNameSize>& nameField);
  void ShowIcon(int number);  // number and 48 x 48 preview (a missing file keeps the preview)
  void ApplyDragReport(const QString& pageText);
  // The rows as Save writes them: each name as the bytes its row was made from.
  std::vector<MarkRecord> ListRecords() const;

  bool m_pageLoaded = false;
};
