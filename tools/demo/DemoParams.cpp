#include "demo/DemoParams.h"

// Filled in with the parameter-file layouts of the device module.
std::string WriteDemoParameterFiles(const std::string&) { return {}; }
