// The engine's use of the list of extracted files: written after an
// extraction, and followed by the removal in the demo folder.
#include <algorithm>
#include <map>
#include <optional>
#include <set>

#include "Compile/Compiler.h"
#include "Compile/ExtractedFiles.h"
#include "Compile/InstallData.h"
#include "SysUtils.h"
#include "Utils.h"
#include "platform/FileSystem.h"
#include "platform/System.h"
#include "platform/Text.h"

namespace {

std::string ListPath() { return IncludeTrailingPathDelimiter(InstallData->InstallDir()) + kExtractedListName; }

// The suite's files in the demo folder as the list names them.
struct SuiteFiles {
  // Full paths of the listed files that are there and of what the build made
  // of the suite's files in the listed folders, each once.
  std::vector<std::string> files;
  // The listed folders and those holding listed files, relative, by their
  // name without regard to case.
  std::map<std::string, std::string> folders;
};

SuiteFiles FindSuiteFiles(const std::vector<TExtractedEntry>& entries, const std::string& demoDir) {
  SuiteFiles found;
  std::set<std::string> seen;
  auto add = [&](const std::string& path) {
    if (seen.insert(platform::AsciiUpperCase(path)).second) found.files.push_back(path);
  };
  for (const TExtractedEntry& entry : entries) {
    for (std::string folder = entry.folder ? entry.path : ExtractFileDir(entry.path); !folder.empty();
         folder = ExtractFileDir(folder)) {
      found.folders.emplace(platform::AsciiUpperCase(folder), folder);
    }
    if (entry.folder) continue;
    const std::string path = demoDir + "\\" + entry.path;
    if (platform::FileExists(path)) add(path);
  }
  const std::set<std::string> modules = SuiteModuleNames(entries);
  for (const auto& [key, folder] : found.folders) {
    std::vector<platform::DirEntry> inFolder;
    platform::FindEntries(demoDir + "\\" + folder + "\\*", inFolder);
    for (const platform::DirEntry& file : inFolder) {
      if (!file.isDirectory && IsBuildProduct(file.name, modules)) add(demoDir + "\\" + folder + "\\" + file.name);
    }
  }
  return found;
}

}  // namespace

void TCompiler::RecordExtractedFiles() {
  if (!FExtractedEntries) return;
  const std::string path = ListPath();
  const std::string bytes =
      platform::EncodeTextBytes(FormatExtractedList(*FExtractedEntries), platform::TextEncoding::Utf8);
  if (!platform::WriteFileBytes(path, bytes)) RaiseFileError("write file", path);
}

bool TCompiler::RemoveExtractedFiles() {
  const std::string listPath = ListPath();
  if (!platform::FileExists(listPath)) return false;
  const std::optional<std::string> text = platform::ReadTextFile(listPath);
  if (!text) RaiseFileError("read file", listPath);
  const std::vector<TExtractedEntry> entries = ParseExtractedList(*text);
  const std::string demoDir = ExcludeTrailingPathDelimiter(InstallData->DemoDir());
  FLogger->Info("Deleting the suite's files in " + demoDir);

  int failures = 0;
  std::string firstFailure;
  auto failed = [&](const std::string& path, uint32_t code) {
    if (failures++ == 0) firstFailure = path + ": " + Trim(platform::SystemErrorText(code));
  };
  const SuiteFiles found = FindSuiteFiles(entries, demoDir);
  for (const std::string& path : found.files) {
    if (platform::RemoveFile(path)) continue;
    const uint32_t code = platform::LastErrorCode();
    if (platform::FileExists(path)) failed(path, code);
  }
  const auto& folders = found.folders;
  // The folders left empty, each before its parent.
  std::vector<std::string> byDepth;
  for (const auto& [key, folder] : folders) byDepth.push_back(folder);
  std::stable_sort(byDepth.begin(), byDepth.end(),
                   [](const std::string& a, const std::string& b) { return a.size() > b.size(); });
  for (const std::string& folder : byDepth) {
    const std::string path = demoDir + "\\" + folder;
    if (!platform::DirectoryExists(path) || !IsFolderEmpty(path)) continue;
    if (platform::RemoveEmptyDirectory(path)) continue;
    const uint32_t code = platform::LastErrorCode();
    if (platform::DirectoryExists(path)) failed(path, code);
  }
  if (failures > 0) {
    throw Exception("Cannot remove " + std::to_string(failures) + " of the suite's files and folders in " + demoDir +
                    " (" + firstFailure + "). The installation is kept, so that a later uninstallation removes them.");
  }
  return true;
}

std::vector<std::string> TCompiler::SuiteDemoFiles() {
  const std::optional<std::string> text = platform::ReadTextFile(ListPath());
  if (!text) return {};
  return FindSuiteFiles(ParseExtractedList(*text), ExcludeTrailingPathDelimiter(InstallData->DemoDir())).files;
}
