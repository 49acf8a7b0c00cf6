/*
 * Reads what a suite installation left on a simulated machine, from its registry.reg and its
 * folders, into a `SuiteState`, and turns that state into lines of findings. `ReadSuiteState`
 * parses the hive first and, if parsing fails, returns only the error. Otherwise it reads the
 * product key and uninstall entry, then, for each listed IDE, its record, its registered suite
 * packages and the path-list entries naming the demo folder. It then reads the suite files in
 * system32, the demo folder's files, the created folders left empty and the records of system
 * copies. `Disagreements` reports contradictions between records and what is present. `Leftovers`
 * starts from those and adds everything that should be gone after a full uninstallation.
 */
#include "SuiteState.h"

#include <filesystem>
#include <map>
#include <sstream>

#include "HostCommands.h"
#include "platform/Text.h"
#include "platform/simwin/RegistryHive.h"

namespace suitestate {

// Each display name is also the name of the IDE's record sub-key below the product key. The second
// member is the IDE's key below HKEY_CURRENT_USER.
const std::vector<Ide> kIdes = {
    {"Delphi 7.0 (Enterprise)", "SOFTWARE\\Borland\\Delphi\\7.0"},
    {"CodeGear RAD Studio 2007 (Enterprise)", "SOFTWARE\\Borland\\BDS\\5.0"},
};

namespace {

// Looked up below HKEY_LOCAL_MACHINE, like the uninstall entry.
const char* const kProductKey = "Software\\Orlenta Software\\Vexorin";
const char* const kUninstallKey = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\VxVexorinVCL";
// The values a record is read with, which a start-up cannot do without.
const char* const kRecordValues[] = {"Installed", "IDE Registration", "Add Source Location"};
// A suite file's name starts with one of these prefixes, ignoring ASCII case, so "VXMARLIN70.BPL"
// counts.
const char* const kSuitePrefixes[] = {"vxVexorin", "vxMarlin", "vxQuillon"};
// Below the machine's folder: the default demo folder, and the folders an
// installation with the default folders creates (the installation folder's
// parent, the demo folder, the Start-menu group's first level).
const char* const kDemoFolderOnHost = "drive_c/Users/Public/Documents/Orlentix";
// `ReadFileState` reports each of these that exists but holds no regular file at any depth.
const char* const kCreatedFolders[] = {
    "drive_c/Program Files (x86)/Orlentix",
    "drive_c/Users/Public/Documents/Orlentix",
    "drive_c/Users/Developer/AppData/Roaming/Microsoft/Windows/Start Menu/Programs/Orlentix",
};

// The regular files below a host folder, relative to `base`.
std::vector<std::string> FilesBelow(const std::string& folder, const std::string& base) {
  std::vector<std::string> files;
  // Errors end the walk silently, so a missing folder gives an empty list.
  std::error_code ec;
  for (auto it = std::filesystem::recursive_directory_iterator(folder, ec);
       !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
    if (it->is_regular_file(ec)) files.push_back(std::filesystem::relative(it->path(), base, ec).string());
  }
  return files;
}

std::string FileNameOf(const std::string& path) {
  // Takes the part after the last backslash, so "C:\Windows\system32\vxCore.bpl" gives
  // "vxCore.bpl". A name with no backslash is returned whole.
  const size_t slash = path.find_last_of('\\');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool IsSuitePackage(const std::string& fileName) {
  for (const char* prefix : kSuitePrefixes) {
    const std::string_view start = std::string_view(prefix);
    if (fileName.size() >= start.size() && platform::SameTextAscii(fileName.substr(0, start.size()), start)) {
      return true;
    }
  }
  return false;
}

// The same folder as the program names it: every folder the suite adds to an
// IDE's path lists lies in it.
const char* const kDemoFolder = "C:\\Users\\Public\\Documents\\Orlentix";
// Each value name below this key, cut to its file name, counts as one recorded system copy.
const char* const kSystemCopiesKey = "Software\\Orlenta Software\\Vexorin System Copies";
// The path lists of an IDE's registry keys (Library, its platform keys,
// Debugging, the C++ paths), by value name.
const char* const kPathListValues[] = {"Search Path", "Browsing Path", "Debug DCU Path", "Debug DCUs Path",
                                       "IncludePath", "BrowsingPath",  "LibraryPath"};
// The IDEs' EnvOptions.proj, below the machine's folder.
const std::map<std::string, std::string> kEnvOptions = {
    {"CodeGear RAD Studio 2007 (Enterprise)",
     "drive_c/Users/Developer/AppData/Roaming/Borland/BDS/5.0/EnvOptions.proj"},
};

bool NamesDemoFolder(const std::string& entry) {
  const std::string_view folder(kDemoFolder);
  if (entry.size() < folder.size() || !platform::SameTextAscii(entry.substr(0, folder.size()), folder)) return false;
  // Matches the folder itself or anything below it, ignoring case. "...\OrlentixOld" is rejected
  // because the next character is not a backslash.
  return entry.size() == folder.size() || entry[folder.size()] == '\\';
}

// The entries naming the demo folder in every path list below the key.
void FindSuitePaths(const simwin::RegKeyNode& key, const std::string& where, std::vector<std::string>& found) {
  for (const simwin::RegValue& value : key.values) {
    // Only string and expandable string values whose name is one of the path lists are read.
    if (value.type != simwin::kRegSz && value.type != simwin::kRegExpandSz) continue;
    bool pathList = false;
    for (const char* name : kPathListValues) pathList = pathList || platform::SameTextAscii(value.name, name);
    if (!pathList) continue;
    std::istringstream entries(simwin::DecodeString(value.data));
    std::string entry;
    // Entries are split at ';' and compared as they stand, with no trimming and no expansion of
    // variables.
    while (std::getline(entries, entry, ';')) {
      if (NamesDemoFolder(entry)) found.push_back(where + " \"" + value.name + "\": " + entry);
    }
  }
  // The location grows with each sub-key name, so a finding reads like
  // "HKEY_CURRENT_USER\SOFTWARE\Borland\BDS\5.0\Library \"Search Path\": C:\...".
  for (const auto& [name, sub] : key.subkeys) FindSuitePaths(*sub, where + "\\" + sub->name, found);
}

// The entries naming the demo folder in the element texts of EnvOptions.proj.
void FindSuitePathsInFile(const std::string& file, const std::string& text, std::vector<std::string>& found) {
  size_t pos = 0;
  // Takes the text between each tag's '>' and the next '<' as that element's content. The element
  // name is everything inside the brackets, closing tags and attributes included.
  while ((pos = text.find('<', pos)) != std::string::npos) {
    const size_t close = text.find('>', pos);
    const size_t next = close == std::string::npos ? std::string::npos : text.find('<', close);
    // With no '>' or no later '<', the walk ends, so text after the last tag is never read.
    if (next == std::string::npos) break;
    const std::string element = text.substr(pos + 1, close - pos - 1);
    std::istringstream entries(text.substr(close + 1, next - close - 1));
    std::string entry;
    while (std::getline(entries, entry, ';')) {
      if (NamesDemoFolder(entry)) found.push_back(file + " <" + element + ">: " + entry);
    }
    pos = next;
  }
}

uint32_t DwordOf(const simwin::RegValue& value) {
  if (value.type != simwin::kRegDword || value.data.size() != 4) return 0;
  // Reads four little-endian bytes: 01 00 00 00 gives 1. Other types or sizes give 0. The top byte
  // is widened before the 24-bit shift.
  return value.data[0] | (value.data[1] << 8) | (value.data[2] << 16) | (static_cast<uint32_t>(value.data[3]) << 24);
}

// What the installation left in the file system.
void ReadFileState(const std::string& machineRoot, SuiteState& state) {
  state.demoFolderFiles = FilesBelow(machineRoot + "/" + kDemoFolderOnHost, machineRoot);
  for (const char* folder : kCreatedFolders) {
    const std::string path = machineRoot + "/" + folder;
    std::error_code ec;
    // A folder counts only if it exists. One that holds only empty subfolders also counts as left
    // empty.
    if (std::filesystem::is_directory(path, ec) && FilesBelow(path, machineRoot).empty()) {
      state.createdFoldersLeft.push_back(folder);
    }
  }
}

// Whether the IDE's force-update flag is set ("1" or 1): the IDE then makes
// its EnvOptions.proj anew from the registry at its next start and reads
// nothing from the file as it stands.
bool ForcesEnvOptionsUpdate(const simwin::RegistryHive& hive, const std::string& userKey) {
  const simwin::RegKeyNode* globals = hive.FindKey(hive.CurrentUser(), userKey + "\\Globals");
  const simwin::RegValue* flag = globals == nullptr ? nullptr : globals->FindValue("ForceEnvOptionsUpdate");
  // A missing Globals key or value means the flag is not set.
  if (flag == nullptr) return false;
  // A DWORD counts when it is nonzero. Any other type counts only when its decoded text is exactly
  // "1".
  return flag->type == simwin::kRegDword ? DwordOf(*flag) != 0 : simwin::DecodeString(flag->data) == "1";
}

// The entries of the IDE's path lists naming the demo folder: in the
// registry, and in its EnvOptions.proj unless the IDE is to make that file
// anew from the registry.
void ReadSuitePaths(const simwin::RegistryHive& hive, const std::string& machineRoot, IdeState& ide) {
  if (const simwin::RegKeyNode* user = hive.FindKey(hive.CurrentUser(), ide.ide.userKey)) {
    FindSuitePaths(*user, "HKEY_CURRENT_USER\\" + ide.ide.userKey, ide.suitePaths);
  }
  // With the flag set, only the registry entries are counted, because the file will be rebuilt
  // from them.
  if (ForcesEnvOptionsUpdate(hive, ide.ide.userKey)) return;
  const auto envOptions = kEnvOptions.find(ide.ide.displayName);
  std::error_code ec;
  // Only IDEs listed in `kEnvOptions` whose file exists on the host are scanned.
  if (envOptions == kEnvOptions.end() || !std::filesystem::exists(machineRoot + "/" + envOptions->second, ec)) return;
  FindSuitePathsInFile("EnvOptions.proj", ReadHost(machineRoot + "/" + envOptions->second), ide.suitePaths);
}

void ReadSystemCopyRecords(const simwin::RegistryHive& hive, SuiteState& state) {
  const simwin::RegKeyNode* record = hive.FindKey(hive.LocalMachine(), kSystemCopiesKey);
  if (record == nullptr) return;
  for (const simwin::RegValue& value : record->values) state.systemCopyRecords.push_back(FileNameOf(value.name));
}

}  // namespace

SuiteState ReadSuiteState(const std::string& machineRoot) {
  SuiteState state;
  simwin::RegistryHive hive;
  try {
    // A parse failure returns the state with only `hiveError` set, and `Disagreements` then
    // reports nothing else.
    hive = simwin::RegistryHive::Parse(ReadHost(machineRoot + "/registry.reg"));
  } catch (const simwin::ParseError& e) {
    state.hiveError = e.what();
    return state;
  }
  const simwin::RegKeyNode* product = hive.FindKey(hive.LocalMachine(), kProductKey);
  state.productKey = product != nullptr;
  if (product != nullptr) {
    const simwin::RegValue* folder = product->FindValue("InstallDir");
    state.productRecorded = folder != nullptr && folder->data.size() > 2;  // more than the terminating NUL
    if (const simwin::RegValue* version = product->FindValue("InstalledVersion")) {
      state.installedVersion = simwin::DecodeString(version->data);
    }
  }
  state.uninstallEntry = hive.FindKey(hive.LocalMachine(), kUninstallKey) != nullptr;
  for (const Ide& ide : kIdes) {
    IdeState s{ide, false, {}, 0, {}};
    // Without the product key there is no record, so the IDE is not recorded and `lacks` stays
    // empty: a missing record is not reported as cut short.
    const simwin::RegKeyNode* record = product == nullptr ? nullptr : product->FindSubKey(ide.displayName);
    if (record != nullptr) {
      for (const char* name : kRecordValues) {
        if (record->FindValue(name) == nullptr) s.lacks.push_back(name);
      }
      const simwin::RegValue* installed = record->FindValue("Installed");
      // Recorded means an "Installed" value that reads as a nonzero DWORD. A string "1" counts as
      // not recorded.
      s.recorded = installed != nullptr && DwordOf(*installed) != 0;
    }
    if (const simwin::RegKeyNode* known = hive.FindKey(hive.CurrentUser(), ide.userKey + "\\Known Packages")) {
      for (const simwin::RegValue& value : known->values) {
        // Counts the Known Packages values whose file name carries a suite prefix.
        if (IsSuitePackage(FileNameOf(value.name))) ++s.suitePackages;
      }
    }
    ReadSuitePaths(hive, machineRoot, s);
    state.ides.push_back(s);
  }
  const std::string system = machineRoot + "/drive_c/Windows/system32";
  std::error_code ec;
  // A missing system32 folder leaves the error in `ec` and gives no files.
  for (const auto& entry : std::filesystem::directory_iterator(system, ec)) {
    const std::string name = entry.path().filename().string();
    if (IsSuitePackage(name)) state.suiteFilesInSystem.push_back(name);
  }
  ReadFileState(machineRoot, state);
  ReadSystemCopyRecords(hive, state);
  return state;
}

std::vector<std::string> Disagreements(const SuiteState& state) {
  std::vector<std::string> lines;
  // An unparsed hive makes every other field meaningless, so only its error is returned.
  if (!state.hiveError.empty()) return {"registry.reg does not parse: " + state.hiveError};
  for (const IdeState& ide : state.ides) {
    const std::string& name = ide.ide.displayName;
    // A record set while no suite package is registered, or the reverse below, is a disagreement.
    // An IDE with neither is consistent.
    if (ide.recorded && ide.suitePackages == 0) {
      lines.push_back(name + " is recorded as having the suite, but none of its packages is registered");
    }
    if (!ide.recorded && ide.suitePackages > 0) {
      lines.push_back(name + " has " + std::to_string(ide.suitePackages) +
                      " packages of the suite registered, but is not recorded as having it");
    }
  }
  for (const std::string& line : UnrecordedSystemCopies(state)) lines.push_back(line);
  return lines;
}

std::vector<std::string> UnrecordedSystemCopies(const SuiteState& state) {
  std::vector<std::string> lines;
  // A suite file in the system folder counts as recorded when a record has the same name, ignoring
  // case.
  for (const std::string& file : state.suiteFilesInSystem) {
    bool recorded = false;
    for (const std::string& record : state.systemCopyRecords)
      recorded = recorded || platform::SameTextAscii(record, file);
    if (!recorded) lines.push_back(file + " is in the system folder, but not recorded as the suite's copy");
  }
  return lines;
}

std::vector<std::string> PathListLeftovers(const SuiteState& state) {
  std::vector<std::string> lines;
  for (const IdeState& ide : state.ides) {
    for (const std::string& entry : ide.suitePaths)
      lines.push_back(ide.ide.displayName + " still lists a folder of the suite: " + entry);
  }
  return lines;
}

std::vector<std::string> SystemCopyLeftovers(const SuiteState& state) {
  std::vector<std::string> lines;
  // After an uninstallation the files and their records should both be gone, so each one is
  // reported.
  for (const std::string& file : state.suiteFilesInSystem) lines.push_back("the system folder still holds " + file);
  for (const std::string& file : state.systemCopyRecords) lines.push_back("a copy of " + file + " is still recorded");
  return lines;
}

std::vector<std::string> CutShortRecords(const SuiteState& state) {
  std::vector<std::string> lines;
  for (const IdeState& ide : state.ides) {
    for (const std::string& value : ide.lacks)
      lines.push_back(ide.ide.displayName + "'s record lacks \"" + value + "\"");
  }
  return lines;
}

std::vector<std::string> Leftovers(const SuiteState& state) {
  // Opens with the disagreements and cut-short records, then adds each remaining trace in a fixed
  // order: product key, uninstall entry, registered packages, path entries, system copies, then
  // files.
  std::vector<std::string> lines = Disagreements(state);
  for (const std::string& line : CutShortRecords(state)) lines.push_back(line);
  if (state.productKey) lines.push_back("the product key is still there");
  if (state.uninstallEntry) lines.push_back("the uninstall entry is still there");
  for (const IdeState& ide : state.ides) {
    if (ide.suitePackages > 0) lines.push_back(ide.ide.displayName + " still has packages of the suite registered");
  }
  for (const std::string& line : PathListLeftovers(state)) lines.push_back(line);
  for (const std::string& line : SystemCopyLeftovers(state)) lines.push_back(line);
  for (const std::string& line : FileLeftovers(state)) lines.push_back(line);
  return lines;
}

std::vector<std::string> FileLeftovers(const SuiteState& state) {
  std::vector<std::string> lines;
  if (!state.demoFolderFiles.empty()) {
    // Only the count and the first file are named, to keep the report to one line.
    lines.push_back("the demo folder still holds " + std::to_string(state.demoFolderFiles.size()) +
                    " files (the first: " + state.demoFolderFiles.front() + ")");
  }
  for (const std::string& folder : state.createdFoldersLeft) {
    lines.push_back("the folder " + folder + " that the installation created is left with no file in it");
  }
  return lines;
}

}  // namespace suitestate
