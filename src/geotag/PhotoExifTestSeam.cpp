// The seam's setter: built into the test programs only, never into krv_tool.
#include "geotag/PhotoExif.h"

void SetPhotoRenameFault(PhotoRenameFault fault) {
  g_photoRenameFault = fault;
}
