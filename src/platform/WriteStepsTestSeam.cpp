// The seam's setter: built into the test programs only, never into krv_tool.
#include <utility>

#include "platform/WriteSteps.h"

void SetWriteStepHookForTest(WriteStepHook hook) {
  g_writeStepHook = std::move(hook);
}
