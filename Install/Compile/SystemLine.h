// The line of the log header that names the Windows version the run is on.
#pragma once

#include <string>

#include "platform/System.h"

// The system's name ("Windows 11", "Windows Server 2022"; empty for a version
// without a name here), a blank, the service pack, and the version numbers in
// brackets: "Windows 7 Service Pack 1 (6.1.7601)", "Windows 10  (10.0.19045)".
std::string SystemLine(const platform::WindowsVersionInfo& version);
