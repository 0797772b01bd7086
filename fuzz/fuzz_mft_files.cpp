// Favourite tracks: HEADER.MFT (166 bytes), SYSTEM.BIN (98 bytes), then one track file stored
// under every number the index's slots name. The list is built, a name rewritten and one slot
// deleted, as the favourite-track window does.
#include "FuzzSupport.h"
#include "devicecontent/MftFiles.h"

namespace {
std::vector<MftListRow> ListedRows(const MftStore& store) {
  std::vector<MftListRow> rows;
  for (size_t k = 0; k < store.ListedSlots(); ++k) AddMftTrackToList(rows, store.SlotFileName(k));
  return rows;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::FreshDevice();
  std::string_view rest = fuzz::Bytes(data, size);
  const std::string_view index = fuzz::Take(rest, kMftIndexSize);
  const std::string_view systemBin = fuzz::Take(rest, kSystemBinSize);
  fuzz::fs::create_directories(fuzz::Device() / "MFT");
  fuzz::WriteBytes(MftIndexPath(), index);
  fuzz::WriteBytes(SystemBinPath(), systemBin);
  MftIndex parsed;
  if (parsed.Parse(index))
    for (size_t k = 0; k < kMftSlotCount; ++k)
      if (const long n = parsed.SlotNumber(k); n >= 0) fuzz::WriteBytes(MftTrackPath(static_cast<uint32_t>(n)), rest);

  MftStore& store = TheMftStore();
  store = MftStore();
  store.SetNotLoaded();
  if (!store.LoadIndex()) return 0;
  store.ReadSystemBin();
  const std::vector<MftListRow> rows = ListedRows(store);
  if (!rows.empty()) {
    store.Rename(0, "Fuzz");
    store.DeleteMftTrack(rows.size() - 1);
  }
  ListedRows(store);
  return 0;
}
