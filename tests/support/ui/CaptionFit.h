// What of a window a user cannot read whole: captions of buttons, check boxes, labels, group
// boxes and tab bars wider than their control, read-only fields cut, combo items cut, list
// columns narrower than their title or a cell, chart axes that cut their labels. Used by the
// window tests in every language.
#pragma once

#include <QString>
#include <string>
#include <vector>

class QWidget;

namespace krvui {

// One line per cut text of the visible controls inside `window`, named by object name or class.
std::vector<std::string> CutCaptions(QWidget* window);

// Saves a picture of `window` as <KRV_SHOT_DIR>/<name>.png when that variable names a folder.
void MaybeSaveShot(QWidget* window, const QString& name);

}  // namespace krvui
