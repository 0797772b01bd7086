// The seam's setter: built into the test programs only, never into krv_tool.
#include "geotag/AutoGeotag.h"

void SetPhotoThreadStartFaultForTest(PhotoThreadStartFault fault) {
  g_photoThreadStartFault = fault;
}
