/*
 * Implements the tool-window contract: Create sets the parent and retires any pending busy note, a
 * close only hides the window, and destruction clears the global and the open flag.
 */
#include "app/base/ToolWindow.h"

#include <QCloseEvent>

#include "app/base/SmallDialogs.h"
#include "app/base/UiGlobals.h"

ToolWindow::ToolWindow(const char* caption, bool* openFlag, CDLGANAL** busy, ToolWindowGlobal global, QWidget* parent)
    : KrvDialog(parent), m_openFlag(openFlag), m_busy(busy), m_global(global) {
  setWindowTitle(QString::fromUtf8(caption));
  setModal(false);
}

ToolWindow::~ToolWindow() {
  // The flag is cleared only when the global still named this window, so a newer window stored in
  // the same global keeps its flag.
  if (m_global.ClearIfNames(this)) *m_openFlag = false;
}

bool ToolWindow::Create(int templateId, QWidget* parent) {
  m_templateId = templateId;
  if (parent && parent != parentWidget()) setParent(parent, windowFlags() | Qt::Dialog);
  setWindowIcon(ProgramIcon());
  if (m_busy && *m_busy) {
    RetireBusyNote(*m_busy);
    *m_busy = nullptr;
  }
  return true;
}

void ToolWindow::closeEvent(QCloseEvent* event) {
  *m_openFlag = false;
  hide();
  event->ignore();  // hidden, not destroyed: the opener deletes it when asked again
}
