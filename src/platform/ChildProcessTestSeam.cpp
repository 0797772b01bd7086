// The seam's setter: built into the test programs only, never into krv_tool.
#include "platform/ChildProcess.h"

void SetChildReapedHookForTest(ChildReapedHook hook) {
  g_childReapedHook.store(hook);
}
