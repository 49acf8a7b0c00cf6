// The size of what an installation wrote, for the uninstall entry's
// EstimatedSize, which the Windows settings page and deployment tools show.
#include <cstdint>
#include <limits>
#include <map>

#include "Compile/Compiler.h"
#include "Compile/InstallData.h"
#include "Compile/SystemCopies.h"
#include "Utils.h"
#include "platform/FileSystem.h"
#include "platform/Registry.h"
#include "platform/Text.h"

namespace {

// A folder entry that leads elsewhere (a junction or a symbolic link): its
// content is not the installation's.
constexpr uint32_t kReparsePointAttribute = 0x400;

// File sizes by the path in upper case, so that a file reached twice counts once.
using FileSizes = std::map<std::string, uint64_t>;

void AddFolder(const std::string& folder, FileSizes& sizes) {
  std::vector<platform::DirEntry> entries;
  platform::FindEntries(folder + "\\*", entries);
  for (const platform::DirEntry& entry : entries) {
    if (entry.name == "." || entry.name == "..") continue;
    const std::string path = folder + "\\" + entry.name;
    if (!entry.isDirectory) {
      sizes.emplace(platform::AsciiUpperCase(path), entry.size);
    } else if ((entry.attributes & kReparsePointAttribute) == 0) {
      AddFolder(path, sizes);
    }
  }
}

void AddFile(const std::string& path, FileSizes& sizes) {
  std::vector<platform::DirEntry> entries;
  if (!platform::FindEntries(path, entries) || entries.size() != 1 || entries.front().isDirectory) return;
  sizes.emplace(platform::AsciiUpperCase(path), entries.front().size);
}

}  // namespace

void TCompiler::WriteEstimatedSize() {
  platform::RegistryKey key;
  if (!key.OpenWrite(platform::RegRoot::LocalMachine, kUninstallRegistryKey, false)) return;
  FileSizes sizes;
  const std::string installDir = ExcludeTrailingPathDelimiter(InstallData->InstallDir());
  if (!installDir.empty()) AddFolder(installDir, sizes);
  for (const std::string& path : SuiteDemoFiles()) AddFile(path, sizes);
  for (const TSystemCopy& copy : RecordedSystemCopies()) AddFile(copy.Path, sizes);
  uint64_t bytes = 0;
  for (const auto& [path, size] : sizes) bytes += size;
  const uint64_t kilobytes = (bytes + 1023) / 1024;
  key.WriteDWord("EstimatedSize", static_cast<uint32_t>(std::min<uint64_t>(kilobytes, UINT32_MAX)));
}
