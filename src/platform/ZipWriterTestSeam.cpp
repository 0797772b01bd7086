// The seam's setter: built into the test programs only, never into krv_tool.
#include <utility>

#include "platform/ZipWriter.h"

void ZipWriter::SetFaultHookForTest(ParallelDeflater::FaultHook hook) {
  m_fault = std::move(hook);
  if (m_deflater) m_deflater->SetFaultHook(m_fault);
}
