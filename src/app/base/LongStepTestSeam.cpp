// The seam's setter: built into the test programs only, never into krv_tool.
#include <utility>

#include "app/base/LongStep.h"

void SetLongStepWorkHookForTest(std::function<void()> hook) {
  g_longStepWorkHook = std::move(hook);
}
