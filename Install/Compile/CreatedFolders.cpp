/*
 * Records and removes the folders an installation creates. MissingFolders walks up from a full
 * path and collects each absent level until it meets an existing folder or a root.
 * RecordCreatedFolders gathers those levels for the Uninstall folder, the demo folder and the
 * Start-menu group, and saves them under the product key before any is made, merged with earlier
 * records. JoinFolders and SplitFolders turn the list into one '|'-separated value and back.
 * RemoveCreatedFolders later deletes the recorded folders that are empty, longest path first.
 */
#include "Compile/CreatedFolders.h"

#include <algorithm>

#include "Compile/Compiler.h"
#include "Compile/InstallData.h"
#include "ProtectedFolders.h"
#include "SysUtils.h"
#include "Utils.h"
#include "platform/FileSystem.h"
#include "platform/System.h"
#include "platform/Text.h"

namespace {

constexpr char kFolderSeparator = '|';

// A drive ("C:"), a share ("\\server\share") or a name without a folder.
bool IsRoot(const std::string& folder) {
  if (folder.empty() || folder.back() == ':') return true;
  // A share is a root while no backslash follows the share name: "\\srv\share" is one,
  // "\\srv\share\x" is not.
  if (folder.rfind("\\\\", 0) == 0) {
    const size_t server = folder.find('\\', 2);
    return server == std::string::npos || folder.find('\\', server + 1) == std::string::npos;
  }
  return folder.find('\\') == std::string::npos;
}

}  // namespace

std::vector<std::string> MissingFolders(const std::string& APath) {
  std::vector<std::string> missing;
  if (APath.empty()) return missing;
  std::string folder = ExcludeTrailingPathDelimiter(platform::FullPathOf(APath));
  // Stopping at a root keeps drives and shares out of the record: for "C:\A\B" with only "C:\"
  // present the result is "C:\A\B", then "C:\A".
  while (!IsRoot(folder) && !platform::DirectoryExists(folder)) {
    missing.push_back(folder);
    folder = ExtractFileDir(folder);
  }
  return missing;
}

std::string JoinFolders(const std::vector<std::string>& AFolders) {
  std::string text;
  for (const std::string& folder : AFolders) {
    if (!text.empty()) text += kFolderSeparator;
    text += folder;
  }
  return text;
}

std::vector<std::string> SplitFolders(const std::string& AText) {
  std::vector<std::string> folders;
  size_t begin = 0;
  // The "<=" lets the text after the last separator be read; empty pieces ("a||b", a trailing '|',
  // or "") add nothing.
  while (begin <= AText.size()) {
    const size_t end = std::min(AText.find(kFolderSeparator, begin), AText.size());
    if (end > begin) folders.push_back(AText.substr(begin, end - begin));
    begin = end + 1;
  }
  return folders;
}

void TCompiler::RecordCreatedFolders() {
  TInstallData& data = *InstallData;
  std::vector<std::string> missing;
  for (const std::string& folder : {IncludeTrailingPathDelimiter(data.InstallDir()) + "Uninstall", data.DemoDir(),
                                    data.StartFolderSelectedFull()}) {
    for (const std::string& one : MissingFolders(folder)) missing.push_back(one);
  }
  RecordCreatedFolders(missing);
}

void TCompiler::RecordCreatedFolders(const std::vector<std::string>& AFolders) {
  TInstallData& data = *InstallData;
  data.AddCreatedFolders(AFolders);
  // With nothing to record, no value is written.
  if (data.CreatedFolders().empty()) return;
  if (!data.SaveCreatedFolders(data.CreatedFolders())) {
    throw Exception(std::string("Cannot record the folders the installation creates under HKEY_LOCAL_MACHINE\\") +
                    kProductRegistryKey + ": " + Trim(platform::SystemErrorText(platform::LastErrorCode())));
  }
}

std::vector<std::string> TCompiler::RemoveCreatedFolders() {
  std::vector<std::string> folders = InstallData->CreatedFolders();
  // A folder before its parents.
  std::stable_sort(folders.begin(), folders.end(),
                   [](const std::string& a, const std::string& b) { return a.size() > b.size(); });
  std::vector<std::string> kept;
  for (const std::string& folder : folders) {
    // One that holds anything, the user's or another program's, stays.
    if (!platform::DirectoryExists(folder) || !IsFolderEmpty(folder) || !WhyFolderProtected(folder).empty()) continue;
    FLogger->Debug("Deleting the empty folder " + folder);
    if (platform::RemoveEmptyDirectory(folder)) continue;
    // The error code is read before DirectoryExists can change it; a folder that is gone anyway
    // counts as removed.
    const uint32_t code = platform::LastErrorCode();
    if (!platform::DirectoryExists(folder)) continue;
    FLogger->Error("Cannot delete the empty folder " + folder + ": " + Trim(platform::SystemErrorText(code)));
    kept.push_back(folder);
  }
  return kept;
}
