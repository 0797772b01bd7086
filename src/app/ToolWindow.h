// The contract every tool window (geotagging, shapefile tool, marks, favourite tracks) keeps for
// the menu openers: class name, caption, modeless creation under the main window, and a close that
// only hides the window and clears its open flag.
#pragma once

#include "app/KrvDialog.h"

class CDLGANAL;

inline constexpr int IDD_GEO = 155;
inline constexpr int IDD_SHAPEFILE = 186;
inline constexpr int IDD_MARK = 174;
inline constexpr int IDD_FAV_TRACK = 189;

// Closing only hides the window and clears its open flag; the opener deletes it later. The
// destructor clears the global pointer when it still names this window (deleted with its parent).
class ToolWindow : public KrvDialog {
  Q_OBJECT
 public:
  ~ToolWindow() override;
  int TemplateId() const { return m_templateId; }
  // Modeless window under parent; its initialisation removes the busy window shown before it.
  bool Create(int templateId, QWidget* parent);

 protected:
  ToolWindow(const char* caption, bool* openFlag, CDLGANAL** busy, void** globalPointer);
  void closeEvent(QCloseEvent* event) override;

 private:
  bool* m_openFlag;
  CDLGANAL** m_busy;
  void** m_global;
  int m_templateId = 0;
};

