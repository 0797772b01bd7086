// MARK.BIN: header, records, mark names in the device character set, the editor's rows.
#include <vector>

#include "FuzzSupport.h"
#include "devicecontent/MarkFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::FreshDevice();
  fuzz::WriteBytes(MarkFilePath(), fuzz::Bytes(data, size));
  std::vector<MarkRecord> records;
  if (ReadMarkFile(records) != MarkReadResult::Ok) return 0;
  if (records.size() > kMaxMarks) __builtin_trap();
  for (size_t i = 0; i < records.size(); ++i) {
    const MarkRow row = MarkRowFromRecord(records[i]);
    MarkRecordFromRow(row, static_cast<int16_t>(i));
    EncodeMarkName(row.name);
  }
  return 0;
}
