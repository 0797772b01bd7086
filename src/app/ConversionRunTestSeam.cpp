// The seam's setter: built into the test programs only, never into krv_tool.
#include <utility>

#include "app/ConversionRun.h"

void SetConversionWorkHookForTest(std::function<void()> hook) {
  g_conversionWorkHook = std::move(hook);
}
