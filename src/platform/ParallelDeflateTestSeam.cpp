// The seam's setter: built into the test programs only, never into krv_tool.
#include <utility>

#include "platform/ParallelDeflate.h"

void SetDeflateThreadStartHookForTest(std::function<bool(unsigned index)> hook) {
  g_deflateThreadStartHook = std::move(hook);
}
