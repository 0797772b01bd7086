// krv_make_demo <folder> [--long N] [--no-params]: writes a demo KRV-505 device into <folder>.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "demo/DemoDevice.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s <folder> [--long POINTS] [--no-params]\n", argv[0]);
    return 2;
  }
  DemoDeviceOptions options;
  for (int i = 2; i < argc; ++i) {
    if (std::strcmp(argv[i], "--long") == 0 && i + 1 < argc) {
      options.longTrackPoints = std::atoi(argv[++i]);
    } else if (std::strcmp(argv[i], "--no-params") == 0) {
      options.parameterFiles = false;
    } else {
      std::fprintf(stderr, "unknown option %s\n", argv[i]);
      return 2;
    }
  }
  const std::string err = WriteDemoDevice(argv[1], options);
  if (!err.empty()) {
    std::fprintf(stderr, "%s\n", err.c_str());
    return 1;
  }
  return 0;
}
