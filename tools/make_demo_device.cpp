// krv_make_demo <folder> [--long N] [--no-params]: writes a demo KRV-505 device into <folder>.
// -h or --help prints the usage; an unknown option is refused with it (exit 2), writing nothing.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "demo/DemoDevice.h"

namespace {

constexpr const char* kUsage =
    "usage: krv_make_demo <folder> [--long POINTS] [--no-params]\n"
    "Writes a demo KRV-505 device into <folder>.\n"
    "  --long POINTS  add a long track of POINTS points\n"
    "  --no-params    leave out the parameter files\n"
    "  -h, --help     show this help\n";

bool IsHelp(const char* arg) {
  return std::strcmp(arg, "--help") == 0 || std::strcmp(arg, "-h") == 0;
}

// An unknown option: said with the usage, and nothing is written.
int Refuse(const char* arg) {
  std::fprintf(stderr, "unknown option %s\n%s", arg, kUsage);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (IsHelp(argv[i])) {
      std::fputs(kUsage, stdout);
      return 0;
    }
  }
  if (argc < 2) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  if (argv[1][0] == '-') return Refuse(argv[1]);
  DemoDeviceOptions options;
  for (int i = 2; i < argc; ++i) {
    if (std::strcmp(argv[i], "--long") == 0 && i + 1 < argc) {
      options.longTrackPoints = std::atoi(argv[++i]);
    } else if (std::strcmp(argv[i], "--no-params") == 0) {
      options.parameterFiles = false;
    } else {
      return Refuse(argv[i]);
    }
  }
  const std::string err = WriteDemoDevice(argv[1], options);
  if (!err.empty()) {
    std::fprintf(stderr, "%s\n", err.c_str());
    return 1;
  }
  return 0;
}
