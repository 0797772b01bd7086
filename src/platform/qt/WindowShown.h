// What the window system shows of a window whose thread is about to be busy (a busy note): Qt
// counts a window as exposed once the window itself is mapped, but on X11 its window manager may
// map the frame around it later, or raise it over another window only then, and what is painted
// before would be lost with no repaint to follow while the thread is busy. There the X server is
// asked whether the window is viewable and to keep its contents while something covers it;
// elsewhere Qt's exposure is the answer and the compositor keeps the contents.
#pragma once

class QWindow;

// Keeps the window's contents on the server while it is mapped (call before it is shown).
void KeepContentsWhileMapped(QWindow& window);
// Exposed, and on X11 viewable: what is painted now can be seen.
bool WindowShown(const QWindow& window);
