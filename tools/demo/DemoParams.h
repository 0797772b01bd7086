// The demo device's parameter files, laid out as the logger writes them.
#pragma once

#include <string>

// Writes SYS.BIN, LOG.BIN and GPS.BIN into `sysDir`; "" on success, else a message.
std::string WriteDemoParameterFiles(const std::string& sysDir);
