// System information of the simulated machine, from machine.ini and the files
// inside it.
#include "platform/System.h"

#include <sched.h>
#include <time.h>

#include "platform/FileSystem.h"
#include "platform/Text.h"
#include "platform/simwin/Machine.h"
#include "platform/simwin/PeVersion.h"

namespace platform {

WindowsVersionInfo WindowsVersion() {
  const auto& s = simwin::Machine::Current().Settings();
  return {s.versionMajor, s.versionMinor, s.versionBuild, s.servicePack, s.server};
}

std::string SystemErrorText(uint32_t code) { return simwin::Machine::Current().ErrorText(code); }

std::optional<FileVersionNumbers> FileVersionOf(const std::string& path) {
  auto bytes = ReadFileBytes(path);
  if (!bytes) return std::nullopt;
  auto version = simwin::ReadPeFileVersion(std::vector<uint8_t>(bytes->begin(), bytes->end()));
  if (!version) return std::nullopt;
  return FileVersionNumbers{version->major, version->minor, version->release, version->build};
}

std::vector<ProcessInfo> ProcessSnapshot(std::string_view modulesOf) {
  std::vector<ProcessInfo> list;
  uint32_t pid = 1000;
  const auto& settings = simwin::Machine::Current().Settings();
  // A 64-bit process shows its image path but not its modules, as Windows
  // shows it to a 32-bit program.
  auto add = [&](const std::vector<std::string>& paths, bool is64Bit) {
    ProcessInfo info;
    info.pid = pid;
    pid += 4;
    info.exeName = paths.front().substr(paths.front().find_last_of("\\/") + 1);
    if (modulesOf.empty() || SameTextAscii(info.exeName, modulesOf)) {
      info.imagePath = paths.front();
      if (!is64Bit) info.modulePaths = paths;
    }
    list.push_back(info);
  };
  for (const auto& paths : settings.processes) add(paths, false);
  for (const auto& paths : settings.processes64) add(paths, true);
  return list;
}

uint32_t ProcessorCount() {
  // The simulated machine runs on the host's processors.
  cpu_set_t set;
  CPU_ZERO(&set);
  if (::sched_getaffinity(0, sizeof set, &set) != 0) return 1;
  const int count = CPU_COUNT(&set);
  return count > 0 ? static_cast<uint32_t>(count) : 1;
}

uint64_t ProcessCpuMilliseconds() {
  timespec used{};
  if (::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &used) != 0) return 0;
  return static_cast<uint64_t>(used.tv_sec) * 1000 + static_cast<uint64_t>(used.tv_nsec) / 1000000;
}

}  // namespace platform
