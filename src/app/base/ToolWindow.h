// The contract every tool window (geotagging, shapefile tool, marks, favourite tracks) keeps for
// the menu openers: class name, caption, modeless creation under the main window, and a close that
// only hides the window and clears its open flag.
#pragma once

#include "app/base/KrvDialog.h"

class CDLGANAL;
class ToolWindow;

// The global that names a tool window while it exists (g_pGeoDlg, ...), kept with its own type.
class ToolWindowGlobal {
 public:
  template <class Window>
  ToolWindowGlobal(Window** global) : m_global(global), m_clearIfNames(&ClearIfNames<Window>) {}  // NOLINT: implicit
  // True when the global named window, which it no longer does.
  bool ClearIfNames(const ToolWindow* window) const { return m_clearIfNames(m_global, window); }

 private:
  template <class Window>
  static bool ClearIfNames(void* global, const ToolWindow* window) {
    Window*& named = *static_cast<Window**>(global);
    if (!named || static_cast<const ToolWindow*>(named) != window) return false;
    named = nullptr;
    return true;
  }
  void* m_global;
  bool (*m_clearIfNames)(void*, const ToolWindow*);
};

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
  ToolWindow(const char* caption, bool* openFlag, CDLGANAL** busy, ToolWindowGlobal global, QWidget* parent);
  void closeEvent(QCloseEvent* event) override;

 private:
  bool* m_openFlag;
  CDLGANAL** m_busy;
  ToolWindowGlobal m_global;
  int m_templateId = 0;
};
