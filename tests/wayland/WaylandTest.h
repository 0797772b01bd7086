// What the tests under the private Wayland compositor share: why they skip (empty when the
// compositor is up and Qt runs on it) and the session, for pictures of what it shows.
#pragma once

#include <string>

#include "wayland/WaylandSession.h"

namespace krvwayland {

// Empty when the tests run on the private compositor; else what could not start.
const std::string& SkipReason();
WaylandSession& Session();

}  // namespace krvwayland
