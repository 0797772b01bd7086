// The application object's single-instance lock as the test programs hold it: in a temporary
// folder of the run's own, however the program was started, so that a KRV_Tool the user starts
// meanwhile is not refused.
#include "app/KrvToolApp.h"
#include "support/TestSupport.h"

namespace {

// Made before the lock, so removed after the lock is let go.
krvtest::TempDir& LockFolder() {
  static krvtest::TempDir dir;
  return dir;
}

}  // namespace

CSingleInstanceMutex g_instanceMutex(kInstanceMutexName, LockFolder().str());
