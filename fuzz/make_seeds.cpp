// krv_fuzz_seeds <corpus-folder>: writes a demo device (tools/demo) into a temporary folder and
// derives the seed corpus of every fuzz target from it, one sub-folder per target.
#include <stdlib.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "common/Format.h"
#include "common/Settings.h"
#include "convert/ConvertCommon.h"
#include "convert/ConvertTypes.h"
#include "convert/Dispatcher.h"
#include "demo/DemoDevice.h"
#include "device/Ubx.h"
#include "devicecontent/MarkFile.h"
#include "sections/TrackSection.h"

namespace fs = std::filesystem;

namespace {

// g_count is shared by all targets, so seed numbers are unique across the whole corpus.
fs::path g_corpus;
int g_count = 0;

std::string ReadAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Each call writes one file in the target's folder, named from the running count: the eighth seed
// becomes seed_0007.
void Seed(const std::string& target, const std::string& bytes) {
  const fs::path dir = g_corpus / target;
  fs::create_directories(dir);
  std::ofstream(dir / Format("seed_%04d", g_count++), std::ios::binary) << bytes;
}

// Sorting makes the seed order, and so the numbering, independent of the directory iteration
// order.
std::vector<fs::path> Sorted(const fs::path& dir, const std::string& extension) {
  std::vector<fs::path> out;
  for (const auto& e : fs::directory_iterator(dir))
    if (e.is_regular_file() && e.path().extension() == extension) out.push_back(e.path());
  std::sort(out.begin(), out.end());
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <corpus-folder>\n", argv[0]);
    return 2;
  }
  g_corpus = argv[1];
  std::string templ = "/tmp/krv_seeds_XXXXXX";
  if (!mkdtemp(templ.data())) return 1;
  const fs::path root = templ;
  // An empty string means the demo device was written; anything else is the error text.
  if (const std::string err = WriteDemoDevice(root.string(), DemoDeviceOptions{}); !err.empty()) {
    std::fprintf(stderr, "%s\n", err.c_str());
    return 1;
  }
  const fs::path device = root / "KRV505";
  const fs::path sys = device / "SYS";

  // The globals are set as FreshDevice sets them for the fuzz targets, with a fixed +8 zone so the
  // machine's zone never enters a seed.
  ResetGlobals();
  g_szStartDir = root.string();
  g_bZoneChosen = true;
  g_strZoneText = "+8";
  RefreshZoneOffset();
  const fs::path out = root / "out";
  fs::create_directories(out);
  g_strOutputDir = g_strWorkDir = g_strListDir = out.string() + "/";

  // LOG files, cut to their first 48 records so the seeds stay small.
  std::vector<fs::path> logs;
  // Every folder in the device except SYS and MFT is taken as a day folder of LOG files.
  for (const auto& day : fs::directory_iterator(device))
    if (day.is_directory() && day.path().filename() != "SYS" && day.path().filename() != "MFT")
      for (const fs::path& p : Sorted(day.path(), ".TES")) logs.push_back(p);
  std::sort(logs.begin(), logs.end());
  const fs::path small = root / "small.TES";
  for (const fs::path& log : logs) {
    // 48 records × 16 = 768 bytes; a shorter file is kept whole.
    const std::string bytes = ReadAll(log).substr(0, 48 * 16);
    std::ofstream(small, std::ios::binary) << bytes;
    // The byte-0 modes give CSV with logPoints 0 ('\0'), CSV with all records ('\1'), Google Maps
    // ('\4') and GPX ('\x08'). 0x13 sets the -3.5 zone, and its low bits 3 ask for half the
    // records.
    for (char mode : {'\0', '\1', '\4', '\x08', '\x13'}) Seed("log_loader", std::string(1, mode) + bytes);
    // Mode 0 names the file in.TES and uses the TES filter.
    Seed("log_import", std::string(1, '\0') + bytes);

    // The output folder is emptied so that Sorted lists only this log's conversions.
    fs::remove_all(out);
    fs::create_directories(out);
    g_nLogPoints = static_cast<int>(bytes.size() / 16);
    for (int type : {FMT_TK2, FMT_GPX, FMT_CSV}) ConvertLog(ConvertRequestFromSettings(type, small.string(), 0));
    // Mode 6: 6 & 3 = 2 names the file in.TK2, and bit 4 picks the TK2 filter.
    for (const fs::path& p : Sorted(out, ".tk2")) Seed("log_import", std::string(1, '\6') + ReadAll(p));
    // In gpx_import, byte 2 gives filter index 2 and 1 + 2 / 12 = 1-byte pieces.
    for (const fs::path& p : Sorted(out, ".gpx")) Seed("gpx_import", std::string(1, '\2') + ReadAll(p));
    for (const fs::path& p : Sorted(out, ".csv")) {
      const std::string csv = ReadAll(p);
      size_t from = 0;
      // At most the first three lines are used, each prefixed with ',' as the delimiter byte; a
      // last line without a newline runs to the end.
      for (int line = 0; line < 3 && from < csv.size(); ++line) {
        const size_t end = csv.find('\n', from);
        Seed("field_splitter", "," + csv.substr(from, end == std::string::npos ? std::string::npos : end - from));
        from = end == std::string::npos ? csv.size() : end + 1;
      }
    }
    OutputNameClaims names;
    SectionSplitOptions options;
    // With a 20-point limit, a 48-record log is cut into sections of at most 20 points.
    options.maxPoints = 20;
    const fs::path split = root / "split";
    fs::remove_all(split);
    fs::create_directories(split);
    SplitTesFile(small, split, options, names);
    for (const fs::path& p : Sorted(split, ".tef")) Seed("section_files", ReadAll(p));
  }

  const std::string sysBin = ReadAll(sys / "SYS.BIN"), logBin = ReadAll(sys / "LOG.BIN"),
                    gpsBin = ReadAll(sys / "GPS.BIN");
  Seed("param_files", sysBin + logBin + gpsBin);
  // Each slot is cut at its own offset and size, since that fuzz target takes the whole input as
  // one slot.
  for (const UbxSlot& s : kUbxSlots) Seed("ubx_frame", gpsBin.substr(s.offset, s.size));

  const std::string mark = ReadAll(sys / "MARK.BIN");
  Seed("mark_file", mark);
  // The name of each record starts 13 bytes in. Page bytes 0, 1 and 3 select CP1252, CP950 and
  // CP932 in the text codec target.
  for (size_t at = kMarkHeaderSize; at + kMarkRecordSize <= mark.size(); at += kMarkRecordSize)
    for (char page : {'\0', '\1', '\3'}) Seed("text_codec", std::string(1, page) + mark.substr(at + 13, kMarkNameSize));

  const fs::path mft = device / "MFT";
  const std::vector<fs::path> tracks = Sorted(mft, ".MFT");
  std::string firstTrack;
  for (const fs::path& p : tracks)
    if (p.filename() != "HEADER.MFT" && firstTrack.empty()) firstTrack = ReadAll(p).substr(0, 4096);
  // Concatenated in the order fuzz_mft_files takes them apart: index, SYSTEM.BIN, then the track.
  Seed("mft_files", ReadAll(mft / "HEADER.MFT") + ReadAll(sys / "SYSTEM.BIN") + firstTrack);

  // Each sample text is seeded under all four code pages.
  for (const char* text : {"Caf\xC3\xA9 \xE5\x8F\xB0\xE5\x8C\x97 <b>&amp;</b>", "\xA5\x78\xA5\x5F",
                           "A\xCC\x81 e\xCC\x88", "[IWillReplaceAnd]\r\n\t ]]>"})
    for (char page : {'\0', '\1', '\2', '\3'}) Seed("text_codec", std::string(1, page) + text);

  // The geocode target uses the whole input as the reply, so these seeds have no mode byte.
  for (const char* reply :
       {"200,8,\"Main St, 5, Town\"\r\n", "200,0,\"\xE5\x8F\xB0\xE5\x8C\x97\xE5\xB8\x82\"", "602,0,\"\"",
        "200,8,\"\xE2\x80\xAE"
        "evil\""})
    Seed("geocode_reply", reply);

  // The temporary demo device goes; only the corpus stays.
  fs::remove_all(root);
  std::printf("%d seeds in %s\n", g_count, g_corpus.c_str());
  return 0;
}
