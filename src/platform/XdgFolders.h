// The user's folders of the XDG base directory rules, as the desktop finds them.
#pragma once

#include <string>

// $XDG_DATA_HOME when it is an absolute path, else $HOME/.local/share when $HOME is one; "" when
// neither is (a relative value is ignored, as the rules say).
std::string XdgDataHome();
