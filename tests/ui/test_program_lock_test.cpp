// This test program links the application object, whose single-instance lock is taken as the
// program loads: started by hand under the user's HOME and XDG folders (a stand-in's here), it
// holds its lock in a temporary folder of its own and makes nothing in the user's folders.
#include "support/ui/UiTestSupport.h"

TEST(TestProgramLock, LiesInATemporaryFolderOfItsOwnNeverTheUsers) {
  if (krvui::ReportOwnLockToParent()) return;
  krvui::ExpectOwnLockInATemporaryFolder("TestProgramLock.*");
}
