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
// A window is made under its parent (the opener passes it to the constructor): one that holds
// an embedded browser must never get a parent after its page started to load, or the toolkit
// composes the parent's window as a texture from then on, which a plain window cannot show, and
// the parent stops painting (black after a restore, other windows' pixels where it is uncovered).
class ToolWindow : public KrvDialog {
  Q_OBJECT
 public:
  ~ToolWindow() override;
  int TemplateId() const { return m_templateId; }
  // Modeless window under parent (given to it here only when made without one); its
  // initialisation removes the busy window shown before it.
  bool Create(int templateId, QWidget* parent);

 protected:
  ToolWindow(const char* caption, bool* openFlag, CDLGANAL** busy, void** globalPointer, QWidget* parent);
  void closeEvent(QCloseEvent* event) override;

 private:
  bool* m_openFlag;
  CDLGANAL** m_busy;
  void** m_global;
  int m_templateId = 0;
};

