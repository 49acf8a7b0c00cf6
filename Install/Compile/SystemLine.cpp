#include "Compile/SystemLine.h"

namespace {

// Windows 11 and Windows 10 share the version 10.0; 11 starts with this build.
constexpr uint32_t kFirstWindows11Build = 22000;

// The servers of version 10.0, by their first build, the newest first.
struct ServerBuild {
  uint32_t firstBuild;
  const char* name;
};
constexpr ServerBuild kServers10[] = {
    {26100, "Windows Server 2025"},
    {20348, "Windows Server 2022"},
    {17763, "Windows Server 2019"},
    {0, "Windows Server 2016"},
};

// The system's name for a Windows NT version; "" for one without a name here.
std::string WindowsName(const platform::WindowsVersionInfo& version) {
  const bool server = version.server;
  switch (version.major) {
    case 4:
      return "Windows NT4";
    case 5:
      if (version.minor == 0) return "Windows 2000";
      if (version.minor == 1) return "Windows XP";
      if (version.minor == 2) return "Windows Server 2003";
      return {};
    case 6:
      if (version.minor == 0) return server ? "Windows Server 2008" : "Windows Vista";
      if (version.minor == 1) return server ? "Windows Server 2008 R2" : "Windows 7";
      if (version.minor == 2) return server ? "Windows Server 2012" : "Windows 8";
      if (version.minor == 3) return server ? "Windows Server 2012 R2" : "Windows 8.1";
      return {};
    case 10:
      if (version.minor != 0) return {};
      if (!server) return version.build >= kFirstWindows11Build ? "Windows 11" : "Windows 10";
      for (const auto& row : kServers10) {
        if (version.build >= row.firstBuild) return row.name;
      }
      return {};
    default:
      return {};
  }
}

}  // namespace

std::string SystemLine(const platform::WindowsVersionInfo& version) {
  return WindowsName(version) + " " + version.servicePack + " (" + std::to_string(version.major) + "." +
         std::to_string(version.minor) + "." + std::to_string(version.build) + ")";
}
