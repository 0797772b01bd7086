// Showing a window whose thread is about to be busy (a busy note) without running the thread's
// event loop, so that nothing else of the program (a timer, a queued call, another window's
// work) runs meanwhile. On X11 the server itself paints what the window shows, from a picture
// handed over beforehand, and is asked, on a connection of our own, when the window is viewable
// (its window manager may map the frame around it later than the window). Elsewhere the window
// is shown and what it shows is left to the toolkit's next turn.
#pragma once

class QImage;
class QWindow;

// Keeps the window's contents on the server while it is mapped (call before it is shown).
void KeepContentsWhileMapped(QWindow& window);
// Makes `picture` (the window's size in device pixels) what the server paints into the window
// whenever a part of it comes into view, before and without the program's own paint. False where
// that cannot be done (not X11, another visual); nothing is changed then.
bool PaintByServer(QWindow& window, const QImage& picture);
// After show(): returns once the window is viewable, handling no event of the program meanwhile.
// The ceiling only stops a hang where the window never comes into view; off X11 it returns at
// once. True when the window is known to be viewable.
bool WaitUntilViewable(QWindow& window, int ceilingMs);
