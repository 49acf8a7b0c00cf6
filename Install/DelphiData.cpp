/*
 * Finds the IDEs recorded in the machine registry, loads each one's configuration for one
 * platform, and writes edited path lists, environment variables and package lists back.
 * TCompileTargetList scans the version sub-keys under each root and builds one TCompileTarget per
 * version, plus a Win64 one where the IDE keeps per-platform keys. The constructor loads the
 * configuration and stores any Exception as that target's load error. Loading reads the machine
 * key first, then EnvOptions.proj, and then the user's Library, Debugging and C++ keys for
 * whatever lists are still empty. SavePaths and SavePackagesLists write to the same places and
 * throw when a key exists but cannot be opened for writing.
 */
#include "DelphiData.h"

#include <algorithm>
#include <map>

#include "CmdLineUtils.h"
#include "IdeVersions.h"
#include "SysUtils.h"
#include "Utils.h"
#include "WebAddresses.h"
#include "platform/Environment.h"
#include "platform/FileSystem.h"
#include "platform/Locale.h"
#include "platform/Registry.h"
#include "platform/Shell.h"
#include "platform/System.h"
#include "platform/Text.h"
#include "xml/XmlTree.h"

using platform::RegistryKey;
using platform::RegRoot;

namespace {

struct PersonalityName {
  const char* name;
  TPersonalityType personality;
};
const PersonalityName PersonalityNames[] = {{"Delphi.Win32", persDelphi}, {"BCB", persBCB}};

// A function-local static, so it exists before any target is built. It stays unset until the first
// TCompileTarget constructor stores PATH, and later constructors find it set and leave it alone.
std::optional<std::string>& SavedInitialPath() {
  static std::optional<std::string> path;
  return path;
}

std::string LowerCase(std::string text) {
  for (char& c : text) {
    // Only ASCII A to Z are changed; every other byte, including bytes of multibyte characters, is
    // kept.
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

// The number a text holds, or nothing when it is not a plain decimal number.
std::optional<int> ToInt(const std::string& text) {
  // More than nine digits are refused. Nine digits reach at most 999999999, which is below the int
  // limit, so the loop cannot overflow. "", "1a" and "-1" all give nothing.
  if (text.empty() || text.size() > 9) return std::nullopt;
  int value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  return value;
}

// The number before the first "." of a version key; nothing when it is not a number.
std::optional<int> MajorOf(const std::string& version) { return ToInt(version.substr(0, version.find('.'))); }

std::string RootName(RegRoot root) {
  // Any root other than LocalMachine is named as the current user's.
  return root == RegRoot::LocalMachine ? "HKEY_LOCAL_MACHINE" : "HKEY_CURRENT_USER";
}

// An open registry key that knows its own name, for messages.
struct Key {
  RegistryKey key;
  std::string name;

  bool OpenRead(RegRoot root, const std::string& path) {
    // A backslash is put between root and path unless the path starts with one, so "\\SOFTWARE\\X"
    // gives HKEY_LOCAL_MACHINE\SOFTWARE\X. The name is set before opening, so error messages name
    // the key even when opening fails.
    name = RootName(root) + (path.empty() || path[0] == '\\' ? "" : "\\") + path;
    return key.OpenRead(root, path);
  }
  bool OpenWrite(RegRoot root, const std::string& path, bool create) {
    name = RootName(root) + (path.empty() || path[0] == '\\' ? "" : "\\") + path;
    return key.OpenWrite(root, path, create);
  }
  bool ValueExists(const std::string& value) const { return key.ValueExists(value); }
  // A string value; "" when missing. A value of another type is an error, as
  // the IDE never stores these as anything but strings.
  std::string ReadString(const std::string& value) const {
    const auto type = key.ValueType(value);
    if (type == platform::RegValueType::None) return {};
    if (type != platform::RegValueType::String && type != platform::RegValueType::ExpandString) {
      throw Exception("Invalid data type for '" + value + "' in " + name);
    }
    return key.ReadString(value).value_or("");
  }
  void WriteString(const std::string& value, const std::string& data) {
    // A failed write throws instead of returning false, which stops SavePaths or SavePackageList
    // partway through.
    if (!key.WriteString(value, data)) throw Exception("Failed to set data for '" + value + "' in " + name);
  }
  void DeleteValue(const std::string& value) {
    // A failed delete throws, like WriteString.
    if (!key.DeleteValue(value)) throw Exception("Failed to delete '" + value + "' in " + name);
  }
};

std::string WithoutTrailingBackslash(const std::string& path) { return ExcludeTrailingPathDelimiter(path); }

// Whether `dir` lies below the folder `prefix`, compared by the user's locale
// as the IDE compares its folders. Callers cut `dir` at prefix.size(), so the
// folder's spelling in `dir` must be as long as `prefix`: a spelling that
// folds to it with another length ("\u017F" for "s") is not taken for it.
bool StartsWithDir(const std::string& dir, const std::string& prefix) {
  // dir must be longer than prefix and have a backslash exactly after it. With prefix C:\R,
  // C:\R\lib matches, while C:\R itself and C:\RX do not. An empty prefix never matches.
  return !prefix.empty() && dir.size() > prefix.size() && dir[prefix.size()] == '\\' &&
         platform::SameTextLocale(std::string_view(dir).substr(0, prefix.size()), prefix);
}

// The longest value an environment variable can hold. A batch file that
// makes one longer (a line doubling a value, repeated) is not run further:
// left alone, 40 such lines would ask for a terabyte.
constexpr size_t kMaxVariableValue = 32767;

}  // namespace

const std::string& InitialPath() {
  static const std::string empty;
  // Empty until a TCompileTarget has been constructed.
  return SavedInitialPath() ? *SavedInitialPath() : empty;
}

// ---- batch files ----

std::map<std::string, std::string, platform::AsciiCaseLess> ReadBatchVariables(const std::string& text,
                                                                               const std::string& file) {
  // Names are compared ASCII case-insensitively, so "set Foo" and "set FOO" refer to the same
  // variable.
  std::map<std::string, std::string, platform::AsciiCaseLess> vars;
  for (const std::string& textLine : SplitLines(text)) {
    std::string line = Trim(textLine);
    // A leading @, which suppresses echo, is dropped together with the blanks after it.
    if (!line.empty() && line[0] == '@') line = Trim(line.substr(1));
    // Only lines that start with "set" (any case) followed by a space or tab are used; "setx" or a
    // bare "set" is skipped.
    if (line.size() < 4 || !StrStartsWith(line, "set", true) || (line[3] != ' ' && line[3] != '\t')) continue;
    line = Trim(line.substr(4));
    const size_t eq = line.find('=');
    // Lines with no "=" or with an empty name are skipped. The name keeps any blanks before "=",
    // because only the whole line was trimmed.
    if (eq == std::string::npos || eq == 0) continue;
    const std::string name = line.substr(0, eq);
    const std::string raw = line.substr(eq + 1);
    std::string value;
    for (size_t i = 0; i < raw.size(); ++i) {
      // A % starts a reference only when another % follows it. The text between is looked up among
      // variables set on earlier lines, an unknown name expands to nothing, and a lone % is copied
      // as it is. For example, after set A=x, "set B=%A%;%Z%y" gives B the value x;y.
      const size_t close = raw[i] == '%' ? raw.find('%', i + 1) : std::string::npos;
      if (close == std::string::npos) {
        value += raw[i];
      } else {
        auto it = vars.find(raw.substr(i + 1, close - i - 1));
        if (it != vars.end()) value += it->second;
        // i jumps to the closing %, and the loop increment then moves past it.
        i = close;
      }
      // Checked after every step: plain text after the last reference counts too.
      if (value.size() > kMaxVariableValue) {
        throw Exception("Cannot read " + file + ": the value of " + name + " grows beyond " +
                        std::to_string(kMaxVariableValue) + " characters");
      }
    }
    // A later line replaces an earlier value. A self-reference such as set P=%P%;x expands using
    // P's earlier value.
    vars[name] = value;
  }
  return vars;
}

// ---- path lists ----

void SplitPaths(const std::string& text, TStringList& list) {
  // Cleared first, so the list holds only this text's entries.
  list.clear();
  size_t pos = 0;
  while (true) {
    while (pos < text.size() && (text[pos] == ' ' || text[pos] == '\t')) ++pos;
    if (pos >= text.size()) break;
    size_t end = text.find(';', pos);
    if (end == std::string::npos) end = text.size();
    std::string entry = Trim(text.substr(pos, end - pos));
    // Quotes are removed only when they are at both ends.
    if (entry.size() > 1 && entry.front() == '"' && entry.back() == '"')
      entry = Trim(entry.substr(1, entry.size() - 2));
    // A drive root keeps its backslash: "C:" alone is the drive's current folder.
    const bool driveRoot = entry.size() == 3 && entry[1] == ':';
    if (!entry.empty() && entry.back() == '\\' && !driveRoot) entry.pop_back();
    list.push_back(entry);
    // With no ";" left, end is the text's size, so pos moves past it and the next check ends the
    // loop.
    pos = end + 1;
  }
}

std::string JoinPaths(const TStringList& list) {
  // Entries are joined as they stand, with no quoting, so quotes that SplitPaths removed are not
  // written back.
  std::string out;
  for (size_t i = 0; i < list.size(); ++i) {
    if (i > 0) out += ';';
    out += list[i];
  }
  return out;
}

// ---- packages ----

std::string TDelphiPackage::Name() const { return ExtractFileName(FFilename); }

void TDelphiPackageList::Add(const std::string& Filename, const std::string& Description) {
  std::string description = Description;
  // With no description given, the file name without its extension is used: C:\B\pkg.bpl gives
  // pkg. Duplicates are not checked.
  if (description.empty()) {
    description = ExtractFileName(Filename);
    description = ChangeFileExt(description, "");
  }
  FItems.push_back(std::make_unique<TDelphiPackage>(Filename, description));
}

void TDelphiPackageList::Remove(const std::string& Filename) {
  // Only the first entry with this filename (ASCII case-insensitive) is removed; an unknown
  // filename changes nothing.
  const int index = IndexOfFilename(Filename);
  if (index >= 0) FItems.erase(FItems.begin() + index);
}

int TDelphiPackageList::IndexOfFilename(const std::string& Filename) const {
  for (size_t i = 0; i < FItems.size(); ++i) {
    if (platform::SameTextAscii(FItems[i]->Filename(), Filename)) return static_cast<int>(i);
  }
  return -1;
}

// ---- environment variables ----

void TEnvVarStrings::Add(const std::string& AName, const std::string& AValue) {
  // Items stay sorted by ASCII case-insensitive name, and a binary search finds the insertion
  // point. An existing name keeps its old value: Add never overwrites, SetValue does.
  auto it = std::lower_bound(FItems.begin(), FItems.end(), AName, [](const auto& item, const std::string& name) {
    return platform::CompareTextAscii(item.first, name) < 0;
  });
  if (it != FItems.end() && platform::SameTextAscii(it->first, AName)) return;
  FItems.insert(it, {AName, std::make_unique<TEnvVarStringItem>(AValue)});
}

void TEnvVarStrings::Assign(const TEnvVarStrings* ASource) {
  // Without this guard, Clear would empty the source before it is copied.
  if (ASource == this) return;
  Clear();
  if (ASource == nullptr) return;
  // The source is already sorted, so each Add appends at the end.
  for (int i = 0; i < ASource->Count(); ++i) Add(ASource->GetName(i), ASource->GetValueByIndex(i));
}

int TEnvVarStrings::IndexOfName(const std::string& AName) const {
  for (size_t i = 0; i < FItems.size(); ++i) {
    if (platform::SameTextAscii(FItems[i].first, AName)) return static_cast<int>(i);
  }
  return -1;
}

std::string TEnvVarStrings::GetValue(const std::string& Name) const {
  const int index = IndexOfName(Name);
  // A missing name reads as "", the same as a variable set to empty.
  return index < 0 ? std::string() : GetValueByIndex(index);
}

void TEnvVarStrings::SetValue(const std::string& Name, const std::string& Value) {
  const int index = IndexOfName(Name);
  if (index >= 0) {
    SetValueByIndex(index, Value);
  } else {
    Add(Name, Value);
  }
}

bool TEnvVarStrings::Matches(const TEnvVarStrings* AList) const {
  // Add keeps both lists sorted, so equal sets of names line up index by index. Names are compared
  // case-insensitively and values exactly.
  if (AList == nullptr || AList->Count() != Count()) return false;
  for (int i = 0; i < Count(); ++i) {
    if (!platform::SameTextAscii(GetName(i), AList->GetName(i)) || GetValueByIndex(i) != AList->GetValueByIndex(i)) {
      return false;
    }
  }
  return true;
}

// ---- one target ----

TCompileTarget::TCompileTarget(const std::string& AName, const std::string& AVersion, const std::string& ARegSubKey,
                               TCompileTargetPlatform APlatform) {
  // The first target built captures the process PATH before any IDE's changes; later targets see
  // it already set.
  if (!SavedInitialPath()) SavedInitialPath() = platform::GetEnv("PATH").value_or("");
  FIDEName = AName;
  FPlatform = APlatform;
  FIDEVersionStr = AVersion;
  // The major part of the version key: "20.0" gives 20. A key whose part before "." is not a
  // number gives 0.
  FIDEVersion = MajorOf(AVersion).value_or(0);
  // For a BDS IDE the version table knows, the product name, version string and number come from
  // the table; otherwise the registry's own name and version are used.
  const TIdeVersion* info = IsBDS() ? FindBDSVersion(FIDEVersion) : nullptr;
  if (info != nullptr) {
    FName = info->Name;
    FVersionStr = info->VersionStr;
    FVersion = info->Version;
  } else {
    FName = FIDEName;
    FVersion = FIDEVersion;
    FVersionStr = FIDEVersionStr;
  }
  // Vendor() reads FIDEName and FIDEVersion, which are set above. For vendor V and version 20.0,
  // the machine key is \SOFTWARE\V\BDS\20.0 and the user key is \SOFTWARE\V\<ARegSubKey>\20.0.
  const std::string root = "\\SOFTWARE\\" + Vendor() + "\\";
  FHKLMRegistryKey = root + FIDEName + "\\" + FIDEVersionStr;
  FRegistryKey = root + ARegSubKey + "\\" + FIDEVersionStr;
  // One IDE whose configuration cannot be read must not keep the others from
  // being served: its error stays with it.
  try {
    LoadIDEConfiguration();
  } catch (const Exception& e) {
    // Only Exception is caught. Fields set before the throw keep their values, and steps after it
    // are not run.
    FLoadError = e.Message();
  }
  // Evaluated whatever the outcome of loading: the flag is set whenever dcc32.exe is not in the
  // root's bin folder.
  FIsEvaluation = !platform::FileExists(FRootDir + "\\bin\\dcc32.exe");
  // The 64-bit designer needs a Win64 BDS target with a root folder and with both the 64-bit IDE
  // executable and its design-time dcp present.
  FSupports64BitDesigner = FPlatform == ctpWin64 && IsBDS() && !FRootDir.empty() &&
                           platform::FileExists(JoinPath(FRootDir, kIDE64Executable)) &&
                           platform::FileExists(JoinPath(FRootDir, kIDE64DesignIdeDcp));
}

std::string TCompileTarget::EnvOptionsFileName() const {
  if (!HasEnvOptions()) return {};
  // A per-user roaming path; version 20 gives ...\<Vendor>\BDS\20.0\EnvOptions.proj. It is empty
  // for IDEs without EnvOptions, which makes step J skip the file.
  return WithoutTrailingBackslash(platform::KnownFolderPath(platform::KnownFolder::RoamingAppData)) + "\\" + Vendor() +
         "\\BDS\\" + std::to_string(FIDEVersion) + ".0\\EnvOptions.proj";
}

std::string TCompileTarget::LibraryKey() const {
  std::string key = FRegistryKey + "\\Library";
  // IDEs with platform keys keep one Library sub-key per platform, for example ...\Library\Win64
  // for a Win64 target.
  if (HasPlatformKeys()) key += "\\" + PlatformName();
  return key;
}

void TCompileTarget::LoadIDEConfiguration() {
  // A. The machine key.
  {
    Key machine;
    if (machine.OpenRead(RegRoot::LocalMachine, FHKLMRegistryKey)) {
      // Edition is preferred; Version is read in its place only when Edition is missing.
      if (machine.ValueExists("Edition")) {
        FEdition = machine.ReadString("Edition");
      } else if (machine.ValueExists("Version")) {
        FEdition = machine.ReadString("Version");
      }
      if (machine.ValueExists("App")) FExecutable = machine.ReadString("App");
      // The root is kept without a trailing backslash, so later "\\bin" joins give a single
      // separator.
      if (machine.ValueExists("RootDir")) FRootDir = WithoutTrailingBackslash(machine.ReadString("RootDir"));
      if (machine.ValueExists("ProductVersion")) FProductVersion = machine.ReadString("ProductVersion");
      if (IsBDS()) {
        if (machine.ValueExists("UpdatePackInstalled")) {
          // A value that is not a plain number, even after trimming, counts as no update (0).
          FLatestUpdate = ToInt(Trim(machine.ReadString("UpdatePackInstalled"))).value_or(0);
        }
      } else {
        // Non-BDS IDEs record each update as its own value, from "Update #1" to "Update #10", and
        // the highest one present wins whatever gaps lie below it. The first RTL patch has no
        // number in its name; i=2 reads "Pascal RTL Patch #2".
        for (int i = 1; i <= 10; ++i) {
          if (machine.ValueExists("Update #" + std::to_string(i))) FLatestUpdate = i;
          const std::string patch = i == 1 ? "Pascal RTL Patch" : "Pascal RTL Patch #" + std::to_string(i);
          if (machine.ValueExists(patch)) FLatestRTLPatch = i;
        }
      }
    }
  }
  // B. The edition from the catalog of installed parts (10.2 and later).
  if (IsBDS() && bds::HasCatalogRepository(FIDEVersion)) {
    platform::RegistryKey elements;
    if (elements.OpenRead(RegRoot::LocalMachine, FHKLMRegistryKey + "\\CatalogRepository\\Elements")) {
      const std::string prefix = "Core_Common_Files_";
      for (const std::string& name : elements.SubKeyNames()) {
        // Takes the first listed sub-key that starts with the prefix and whose remainder has no
        // "_". The edition is the remainder's part before its first "-", or empty when there is no
        // "-". For example, the prefix followed by "Ent-1.0" gives Ent.
        if (name.compare(0, prefix.size(), prefix) != 0) continue;
        const std::string rest = name.substr(prefix.size());
        if (rest.find('_') != std::string::npos) continue;
        const size_t dash = rest.find('-');
        FEdition = dash == std::string::npos ? std::string() : rest.substr(0, dash);
        break;
      }
    }
  }
  // C. Only an IDE with a root folder and an existing executable counts.
  FIsValid = !FRootDir.empty() && !FExecutable.empty() && platform::FileExists(FExecutable);
  // An invalid target returns with no paths, personalities or package lists loaded. ScanIDERoot
  // then drops it unless an error was raised.
  if (!FIsValid) return;
  // D. Projects folders.
  if (IsBDS()) {
    // The default comes first, because BDSProjectsDir falls back to it. ReadCommonProjectsDir
    // throws when rsvars.bat cannot be read.
    FDefaultBDSProjectsDir = DefaultBDSProjectsDir();
    FCommonProjectsDir = ReadCommonProjectsDir();
  }
  // E. IDE environment variables.
  {
    Key env;
    if (env.OpenRead(RegRoot::CurrentUser, FRegistryKey + "\\Environment Variables")) {
      // Values are read through Key::ReadString, so a non-string value throws. FOrgEnvVars keeps
      // what was loaded, and FEnvVars is the working copy that SavePaths compares against it.
      for (const std::string& name : env.key.ValueNames()) FOrgEnvVars.Add(name, env.ReadString(name));
    }
    FEnvVars.Assign(&FOrgEnvVars);
  }
  // F. Start the paths afresh.
  FDCPOutputDir.clear();
  FBPLOutputDir.clear();
  FBrowsingPaths.clear();
  FPackageSearchPaths.clear();
  FSearchPaths.clear();
  FDebugDcuPaths.clear();
  FGlobalIncludePaths.clear();
  FGlobalCppBrowsingPaths.clear();
  // G. Personalities.
  if (IsBDS()) {
    platform::RegistryKey personalities;
    if (personalities.OpenRead(RegRoot::CurrentUser, FRegistryKey + "\\Personalities")) {
      // The value names under Personalities are what SupportedPersonalities matches against
      // PersonalityNames.
      FInstalledPersonalities = personalities.ValueNames();
    }
  }
  // H. RAD Studio 2007 names itself after its only personality.
  if (IsBDS() && FIDEVersion == bds::kRadStudio2007) {
    // With Exact set, the installed personalities must be exactly this one.
    if (SupportsPersonalities({persDelphi}, true)) {
      FName = "CodeGear Delphi for Win32";
    } else if (SupportsPersonalities({persBCB}, true)) {
      FName = "CodeGear C++Builder";
    }
  }
  // I. The IDE asks to be configured from the registry on its next start.
  bool forceUpdate = false;
  // When the flag is 1, stored as the string "1" or as DWORD 1, EnvOptions.proj is skipped and
  // every list comes from the registry keys below.
  if (HasEnvOptions()) {
    platform::RegistryKey globals;
    if (globals.OpenRead(RegRoot::CurrentUser, FRegistryKey + "\\Globals")) {
      const auto type = globals.ValueType("ForceEnvOptionsUpdate");
      if (type == platform::RegValueType::String || type == platform::RegValueType::ExpandString) {
        forceUpdate = globals.ReadString("ForceEnvOptionsUpdate") == std::optional<std::string>("1");
      } else if (type == platform::RegValueType::DWord) {
        forceUpdate = globals.ReadDWord("ForceEnvOptionsUpdate") == std::optional<uint32_t>(1);
      }
    }
  }
  // J. EnvOptions.proj.
  const std::string envOptions = EnvOptionsFileName();
  if (!envOptions.empty() && !forceUpdate && platform::FileExists(envOptions)) {
    xml::TXmlDocument document;
    document.LoadFromFile(envOptions);
    xml::TXmlElement group;
    // IDEs with platform keys keep one property group per platform, chosen by exact equality with
    // the Condition text, for example '$(Platform)'=='Win64'. Other IDEs use the first
    // PropertyGroup.
    if (HasPlatformKeys()) {
      const std::string condition = "'$(Platform)'=='" + PlatformName() + "'";
      for (auto& child : document.Root().ChildElements()) {
        if (child.HasAttribute("Condition") && child.Attribute("Condition") == condition) {
          group = child;
          break;
        }
      }
    } else {
      group = document.Root().FindChild("PropertyGroup");
    }
    if (group) {
      const bool modern = bds::HasDelphiEnvOptionsNames(FIDEVersion);
      auto text = [&](const char* name, std::string& field) {
        // A missing element leaves the field unchanged, which is empty after step F, so the
        // registry can fill it later.
        if (auto e = group.FindChild(name)) field = e.Text();
      };
      auto list = [&](const char* name, TStringList& field) {
        if (auto e = group.FindChild(name)) SplitPaths(e.Text(), field);
      };
      text(modern ? "DelphiDCPOutput" : "Win32DCPOutput", FDCPOutputDir);
      FDCPOutputDir = WithoutTrailingBackslash(FDCPOutputDir);
      if (modern) {
        text("DelphiDLLOutputPath", FBPLOutputDir);
      } else if (group.FindChild("CBuilderBPLOutputPath")) {
        text("CBuilderBPLOutputPath", FBPLOutputDir);
      } else {
        text("Win32DLLOutputPath", FBPLOutputDir);
      }
      FBPLOutputDir = WithoutTrailingBackslash(FBPLOutputDir);
      list(modern ? "DelphiBrowsingPath" : "Win32BrowsingPath", FBrowsingPaths);
      list(modern ? "DelphiLibraryPath" : "Win32LibraryPath", FSearchPaths);
      // The package search path is read from the same element as the BPL output folder, this time
      // split into a list.
      list(modern ? "DelphiDLLOutputPath" : "Win32DLLOutputPath", FPackageSearchPaths);
      list(modern ? "DelphiDebugDCUPath" : "Win32DebugDCUPath", FDebugDcuPaths);
      // Whether C++Builder is installed, not whether it builds for this platform.
      if (SupportedPersonalities().count(persBCB) != 0) {
        list("CBuilderIncludePath", FGlobalIncludePaths);
        list("CBuilderBrowsingPath", FGlobalCppBrowsingPaths);
        list("CBuilderLibraryPath", FGlobalCppLibraryPaths);
      }
    }
  }
  // K. The Library key fills what is still empty.
  {
    Key library;
    if (library.OpenRead(RegRoot::CurrentUser, LibraryKey())) {
      // Registry values fill only what the file left empty. For a non-BDS IDE, an empty BPL folder
      // defaults to <root>\Projects\BPL, and an empty DCP folder to the BPL folder.
      if (FBPLOutputDir.empty()) {
        FBPLOutputDir = WithoutTrailingBackslash(library.ReadString("Package DPL Output"));
        if (FBPLOutputDir.empty() && !IsBDS()) FBPLOutputDir = FRootDir + "\\Projects\\BPL";
      }
      if (FDCPOutputDir.empty()) {
        FDCPOutputDir = WithoutTrailingBackslash(library.ReadString("Package DCP Output"));
        if (FDCPOutputDir.empty() && !IsBDS()) FDCPOutputDir = FBPLOutputDir;
      }
      if (FBrowsingPaths.empty()) SplitPaths(library.ReadString("Browsing Path"), FBrowsingPaths);
      if (FPackageSearchPaths.empty()) SplitPaths(library.ReadString("Package Search Path"), FPackageSearchPaths);
      if (FSearchPaths.empty()) SplitPaths(library.ReadString("Search Path"), FSearchPaths);
      // Debug DCU Path is read only when the value exists; otherwise step L tries the Debugging
      // key.
      if (FDebugDcuPaths.empty() && library.ValueExists("Debug DCU Path")) {
        SplitPaths(library.ReadString("Debug DCU Path"), FDebugDcuPaths);
      }
    }
  }
  // L. The older place of the debug DCU path.
  if (FDebugDcuPaths.empty()) {
    Key debugging;
    if (debugging.OpenRead(RegRoot::CurrentUser, FRegistryKey + "\\Debugging")) {
      SplitPaths(debugging.ReadString("Debug DCUs Path"), FDebugDcuPaths);
    }
  }
  // M. C++ paths.
  if (IsBDS()) {
    Key cpp;
    if (cpp.OpenRead(RegRoot::CurrentUser, FRegistryKey + "\\CppPaths")) {
      // When CppPaths is present, its include and browsing lists replace what EnvOptions.proj
      // gave; only LibraryPath is filled just when empty.
      SplitPaths(cpp.ReadString("IncludePath"), FGlobalIncludePaths);
      SplitPaths(cpp.ReadString("BrowsingPath"), FGlobalCppBrowsingPaths);
      // Saving writes LibraryPath there too: what it holds must be read, or
      // the save would replace it with the suite's folder alone.
      if (FGlobalCppLibraryPaths.empty()) SplitPaths(cpp.ReadString("LibraryPath"), FGlobalCppLibraryPaths);
    }
    std::string paths;
    // The key depends on the IDE: ...\C++\Paths for IDEs that have that key but no platform keys,
    // ...\C++\Paths\Win32 or \Win64 for IDEs with platform keys, and none otherwise. Its values
    // fill only lists that are still empty.
    if (bds::HasCppPathsKey(FIDEVersion) && !HasPlatformKeys()) {
      paths = FRegistryKey + "\\C++\\Paths";
    } else if (HasPlatformKeys()) {
      paths = FRegistryKey + "\\C++\\Paths\\" + PlatformName();
    }
    Key cppPaths;
    if (!paths.empty() && cppPaths.OpenRead(RegRoot::CurrentUser, paths)) {
      if (FGlobalIncludePaths.empty()) SplitPaths(cppPaths.ReadString("IncludePath"), FGlobalIncludePaths);
      if (FGlobalCppBrowsingPaths.empty()) SplitPaths(cppPaths.ReadString("BrowsingPath"), FGlobalCppBrowsingPaths);
      if (FGlobalCppLibraryPaths.empty()) SplitPaths(cppPaths.ReadString("LibraryPath"), FGlobalCppLibraryPaths);
    }
  }
  // N. An IDE without the database design package is a personal edition.
  FIsPersonal = !platform::FileExists(VersionedIDEBPL(FRootDir + "\\bin\\dcldb.bpl"));
  if (FIsPersonal) FEdition = "Personal";
  // O.
  if (FProductVersion.empty()) FProductVersion = std::to_string(FVersion) + "." + std::to_string(FLatestUpdate);
  // P. Package lists.
  LoadPackageList(FKnownIDEPackages, "Known IDE Packages");
  LoadPackageList(FKnownPackages, "Known Packages");
  LoadPackageList(FDisabledPackages, "Disabled Packages");
  if (FPlatform == ctpWin64) {
    LoadPackageList(FKnownPackagesX64, kIDE64KnownPackages);
    LoadPackageList(FDisabledPackagesX64, kIDE64DisabledPackages);
  }
}

void TCompileTarget::LoadPackageList(TDelphiPackageList& List, const std::string& Name) {
  // Cleared first, so a missing key leaves the list empty. Each value name is a package file and
  // its data is the description; a non-string value throws.
  List.Clear();
  Key key;
  if (!key.OpenRead(RegRoot::CurrentUser, FRegistryKey + "\\" + Name)) return;
  for (const std::string& value : key.key.ValueNames()) List.Add(value, key.ReadString(value));
}

std::string TCompileTarget::DefaultBDSProjectsDir() const {
  // Empty for a BDS version the table does not know.
  if (FindBDSVersion(FIDEVersion) == nullptr) return {};
  const std::string documents = platform::KnownFolderPath(platform::KnownFolder::Documents);
  // Which name under Documents is used depends on the version table.
  if (bds::HasDocumentsProjectsDir(FIDEVersion)) {
    const std::string name =
        bds::HasRadStudioProjectsDir(FIDEVersion) ? "RAD Studio\\Projects" : "Borland Studio Projects";
    return IncludeTrailingPathDelimiter(documents) + name;
  }
  // BDS 3 keeps the name in its translated resources; the English name is the fallback.
  return WithoutTrailingBackslash(
      CollapseBackslashes(WithoutTrailingBackslash(documents) + "\\Borland Studio Projects"));
}

std::string TCompileTarget::ReadCommonProjectsDir() const {
  if (!HasEnvOptions()) return {};
  // BDSCOMMONDIR is taken from the IDE's rsvars.bat through ReadBatchVariables. A file that cannot
  // be read throws EOSError with the system's error text.
  const std::string batch = FRootDir + "\\bin\\rsvars.bat";
  const auto text = platform::ReadTextFile(batch);
  if (!text) {
    const uint32_t code = platform::LastErrorCode();
    throw EOSError("Cannot read " + batch + ": " + Trim(platform::SystemErrorText(code)), code);
  }
  const auto vars = ReadBatchVariables(*text, batch);
  auto it = vars.find("BDSCOMMONDIR");
  // When BDSCOMMONDIR is unset or empty, the result is <public documents>\RAD Studio\<version>.0,
  // for example ...\20.0 for version 20.
  if (it != vars.end() && !it->second.empty()) return it->second;
  return JoinPath(JoinPath(platform::KnownFolderPath(platform::KnownFolder::CommonDocuments), "RAD Studio"),
                  std::to_string(FIDEVersion) + ".0");
}

// ---- questions about the target ----

std::string TCompileTarget::DisplayName() const {
  if (HasPlatformKeys()) {
    // For example, name X, version 12, Win64 and edition Pro give "X 12 Win64 (Pro)".
    return FName + " " + FVersionStr + " " + PlatformName() + " (" + FEdition + ")";
  }
  return FName + " " + FVersionStr + " (" + FEdition + ")";
}

bool TCompileTarget::IsBDS() const { return platform::SameTextAscii(FIDEName, "BDS"); }

// IsDelphi and IsBCB test the product name, not the registry name.
bool TCompileTarget::IsDelphi() const { return platform::AsciiUpperCase(FName).find("DELPHI") != std::string::npos; }

bool TCompileTarget::IsBCB() const { return platform::AsciiUpperCase(FName).find("BUILDER") != std::string::npos; }

TPersonalities TCompileTarget::SupportedPersonalities() const {
  TPersonalities result;
  // BDS personalities come from the Personalities value names. Other IDEs get one personality from
  // their product name, and persDelphi wins when both words appear.
  if (IsBDS()) {
    for (const auto& p : PersonalityNames) {
      if (IndexOfText(p.name, FInstalledPersonalities) >= 0) result.insert(p.personality);
    }
  } else if (IsDelphi()) {
    result.insert(persDelphi);
  } else if (IsBCB()) {
    result.insert(persBCB);
  }
  return result;
}

bool TCompileTarget::SupportsPersonalities(const TPersonalities& Personalities, bool Exact) const {
  // C++Builder XE2 and XE3 have no 64-bit C++ compiler.
  if (Personalities == TPersonalities{persBCB} && HasPlatformKeys() && !bds::HasCppWin64(FIDEVersion) &&
      FPlatform == ctpWin64) {
    return false;
  }
  const TPersonalities supported = SupportedPersonalities();
  // With Exact, the sets must be equal; otherwise every requested personality must be supported,
  // so an empty request is always met.
  if (Exact) return Personalities == supported;
  return std::includes(supported.begin(), supported.end(), Personalities.begin(), Personalities.end());
}

std::string TCompileTarget::TargetType() const {
  const TPersonalities supported = SupportedPersonalities();
  if (IsBDS()) {
    // A BDS IDE reports "D" when it has persDelphi or its product version is 4 or later; otherwise
    // it reports "C" when it has persBCB, and "" when it has neither.
    if (supported.count(persDelphi) != 0 || FVersion >= 4) return "D";
    if (supported.count(persBCB) != 0) return "C";
    return {};
  }
  if (IsDelphi()) return "D";
  if (IsBCB()) return "C";
  return {};
}

std::string TCompileTarget::VersionedBPL(const std::string& Filename) const {
  const std::string ext = ExtractFileExt(Filename);
  const TIdeVersion* info = IsBDS() ? FindBDSVersion(FIDEVersion) : nullptr;
  const int number = info != nullptr ? info->PackageVersion : FVersion;
  // Inserts <number>0 before the extension: number 7 turns x.bpl into x70.bpl. The number is the
  // table's package version for a known BDS IDE, and the product version otherwise. A name without
  // an extension gets the digits at its end.
  return Filename.substr(0, Filename.size() - ext.size()) + std::to_string(number) + "0" + ext;
}

std::string TCompileTarget::VersionedIDEBPL(const std::string& Filename) const {
  const TIdeVersion* info = IsBDS() ? FindBDSVersion(FIDEVersion) : nullptr;
  // The IDE's own package number is used only when the table gives one that differs from the
  // package version.
  if (info != nullptr && info->IDEPackageVersion != info->PackageVersion) {
    const std::string ext = ExtractFileExt(Filename);
    return Filename.substr(0, Filename.size() - ext.size()) + std::to_string(info->IDEPackageVersion) + "0" + ext;
  }
  return VersionedBPL(Filename);
}

std::string TCompileTarget::VersionedDCP(const std::string& Filename) const {
  // Only versions the table marks get a versioned dcp name; others keep the name as given.
  return ideversion::NamesDcpByVersion(FVersion) ? VersionedBPL(Filename) : Filename;
}

std::string TCompileTarget::MacroValue(const std::string& name) const {
  // Names arrive lowercased from ExpandDirMacros. Fixed macros are checked first, then the IDE's
  // own environment variables, then the process environment; an unknown name gives "".
  if (name == "delphi" || name == "bcb" || name == "bds") return FRootDir;
  if (name == "bdslib") return FRootDir + "\\lib";
  if (name == "bdsprojectsdir" && IsBDS()) return BDSProjectsDir();
  if (name == "bdscommondir" && HasEnvOptions()) return CommonProjectsDir();
  if (name == "platform" && HasPlatformKeys()) return PlatformName();
  if (FEnvVars.IndexOfName(name) >= 0) return CollapseBackslashes(FEnvVars.GetValue(name));
  return CollapseBackslashes(platform::GetEnv(name).value_or(""));
}

std::string TCompileTarget::ExpandDirMacros(const std::string& Dir) const {
  std::string result = Dir;
  // Positions are signed: an empty value moves the position back one place.
  for (ptrdiff_t i = 0; i < static_cast<ptrdiff_t>(result.size()) - 1; ++i) {
    const auto at = static_cast<size_t>(i);
    if (result[at] != '$' || result[at + 1] != '(') continue;
    // An unclosed "$(" takes the rest of the text as the name and is replaced through to the end.
    const size_t close = result.find(')', at + 2);
    const size_t nameEnd = close == std::string::npos ? result.size() : close;
    const size_t macroEnd = close == std::string::npos ? result.size() : close + 1;
    const std::string name = LowerCase(result.substr(at + 2, nameEnd - at - 2));
    const std::string value = MacroValue(name);
    // When the value equals the lowercased name, the macro stays in the text and scanning goes on
    // from the next character.
    if (value == name) continue;
    result.replace(at, macroEnd - at, value);
    // Scanning resumes after the inserted value, so a value containing "$(" is not expanded again.
    // With root C:\R, "$(BDS)\lib" becomes C:\R\lib; i becomes 0+4-1=3, and the increment brings
    // it to 4, the "\" after the value.
    i += static_cast<ptrdiff_t>(value.size()) - 1;
  }
  return result;
}

std::string TCompileTarget::InsertDirMacros(const std::string& Dir) const {
  // Checked in order: root, projects folder, common projects folder. The first folder Dir lies
  // below wins, and the rest of Dir keeps its spelling. On BDS with root C:\R, C:\R\lib gives
  // $(BDS)\lib.
  if (StartsWithDir(Dir, FRootDir)) {
    // An IDE whose registry name matches none of the three keeps its root spelled out.
    std::string macro = FRootDir;
    if (IsBDS()) {
      macro = "$(BDS)";
    } else if (platform::SameTextAscii(FIDEName, "Delphi")) {
      macro = "$(DELPHI)";
    } else if (platform::SameTextAscii(FIDEName, "C++Builder")) {
      macro = "$(BCB)";
    }
    return macro + Dir.substr(FRootDir.size());
  }
  if (IsBDS()) {
    const std::string projects = BDSProjectsDir();
    if (StartsWithDir(Dir, projects)) return "$(BDSPROJECTSDIR)" + Dir.substr(projects.size());
    if (HasEnvOptions()) {
      const std::string common = CommonProjectsDir();
      if (StartsWithDir(Dir, common)) return "$(BDSCOMMONDIR)" + Dir.substr(common.size());
    }
  }
  return Dir;
}

TDelphiPackage* TCompileTarget::FindPackage(const std::string& PackageName) const {
  // Known IDE Packages is searched before Known Packages. The first entry whose file-name part
  // equals the name (ASCII case-insensitive) is returned, and nullptr when there is none.
  for (const TDelphiPackageList* list : {&FKnownIDEPackages, &FKnownPackages}) {
    for (int i = 0; i < list->Count(); ++i) {
      if (platform::SameTextAscii(list->GetItems(i)->Name(), PackageName)) return list->GetItems(i);
    }
  }
  return nullptr;
}

TDelphiPackage* TCompileTarget::FindPackageEx(const std::string& PackageNameStart) const {
  for (const TDelphiPackageList* list : {&FKnownIDEPackages, &FKnownPackages}) {
    for (int i = 0; i < list->Count(); ++i) {
      // Same search order, but matching the start of the name by locale.
      if (platform::StartsTextLocale(list->GetItems(i)->Name(), PackageNameStart)) return list->GetItems(i);
    }
  }
  return nullptr;
}

bool TCompileTarget::HasBDE() const {
  // Never on Win64. Assumed present where the version table does not make it optional; otherwise
  // present when bdertl.dcp is in the release lib folder.
  if (FPlatform == ctpWin64) return false;
  if (!ideversion::HasOptionalBDE(FVersion)) return true;
  return platform::FileExists(RootLibReleaseDir() + "\\bdertl.dcp");
}

std::string TCompileTarget::Executable64() const { return JoinPath(FRootDir, kIDE64Executable); }

bool TCompileTarget::HasPlatformKeys() const { return IsBDS() && bds::HasPlatformKeys(FIDEVersion); }

bool TCompileTarget::HasEnvOptions() const { return IsBDS() && bds::HasEnvOptions(FIDEVersion); }

std::string TCompileTarget::Vendor() const {
  if (!IsBDS()) return "Borland";
  // For a known version the vendor comes from the table; for an unknown one, from the version
  // cut-off below.
  if (const TIdeVersion* info = FindBDSVersion(FIDEVersion)) return info->Vendor;
  // A later release than the table knows.
  return FIDEVersion >= bds::kRadStudioXE ? "Embarcadero" : "Borland";
}

std::string TCompileTarget::PlatformName() const {
  // "" for IDEs without platform keys, so DisplayName and LibraryKey add nothing.
  if (!HasPlatformKeys()) return {};
  return FPlatform == ctpWin64 ? "Win64" : "Win32";
}

// Macros are expanded on every call, so changes to FEnvVars show up here.
std::string TCompileTarget::BplDir() const { return WithoutTrailingBackslash(ExpandDirMacros(FBPLOutputDir)); }

std::string TCompileTarget::Win64BplOutputDir() const {
  const std::string dir = BplDir();
  // An empty BPL folder on a Win64 target falls back to the expanded default Win64 output folder.
  if (!dir.empty() || FPlatform != ctpWin64) return dir;
  return WithoutTrailingBackslash(ExpandDirMacros(kDefaultWin64BplOutput));
}

std::string TCompileTarget::DcpDir() const { return ExpandDirMacros(FDCPOutputDir); }

std::string TCompileTarget::BDSProjectsDir() const {
  if (!IsBDS()) return CollapseBackslashes(FRootDir + "\\Projects");
  if (FExpandingProjectsDir) return FDefaultBDSProjectsDir;  // BDSPROJECTSDIR refers to itself
  // While the flag is set, a BDSPROJECTSDIR whose value refers to itself reaches this method again
  // through MacroValue and gets the default instead of recursing.
  FExpandingProjectsDir = true;
  std::string value = FEnvVars.IndexOfName("BDSPROJECTSDIR") >= 0 ? FEnvVars.GetValue("BDSPROJECTSDIR")
                                                                  : platform::GetEnv("BDSPROJECTSDIR").value_or("");
  value = WithoutTrailingBackslash(ExpandDirMacros(value));
  FExpandingProjectsDir = false;
  // An empty or unset variable gives the default projects folder.
  if (value.empty()) value = FDefaultBDSProjectsDir;
  return CollapseBackslashes(value);
}

std::string TCompileTarget::CommonProjectsDir() const {
  // Without EnvOptions there is no separate common folder, so the projects folder stands in for
  // it.
  return HasEnvOptions() ? FCommonProjectsDir : BDSProjectsDir();
}

std::string TCompileTarget::RootLibDir() const {
  // Versions with per-platform lib folders give, for example, C:\R\lib\win64 for a Win64 target.
  if (IsBDS() && bds::HasPlatformLibFolders(FIDEVersion))
    return JoinPath(FRootDir, FPlatform == ctpWin64 ? "lib\\win64" : "lib\\win32");
  return JoinPath(FRootDir, "lib");
}

std::string TCompileTarget::RootLibReleaseDir() const {
  return IsBDS() && bds::HasPlatformLibFolders(FIDEVersion) ? RootLibDir() + "\\release" : RootLibDir();
}

std::string TCompileTarget::ProjectDir() const { return (IsBDS() ? BDSProjectsDir() : FRootDir) + "\\Projects"; }

std::string TCompileTarget::Homepage() const {
  if (!IsBDS() && IsBCB()) return web::kCBuilderRegistration;
  if (FVersion == 5) return web::kVersion5Registration;
  return web::kDelphiRegistration;
}

// ---- writing the configuration back ----

bool TCompileTarget::SavePaths() {
  // 1. EnvOptions.proj: the first property group serves every platform.
  const std::string file = HasEnvOptions() ? EnvOptionsFileName() : std::string();
  // true when there is no file to write or the file exists. A missing EnvOptions.proj returns
  // false, but the registry is still written.
  const bool fileWritten = file.empty() || platform::FileExists(file);
  if (!file.empty() && fileWritten) {
    xml::TXmlDocument document;
    document.LoadFromFile(file);
    xml::TXmlElement group = document.Root().FindChild("PropertyGroup", true);
    const bool modern = bds::HasDelphiEnvOptionsNames(FIDEVersion);
    // Only the browsing, library and debug DCU lists (plus the C++ lists) go to the file; the
    // output folders and package search path are not written back.
    group.FindChild(modern ? "DelphiBrowsingPath" : "Win32BrowsingPath", true).SetText(JoinPaths(FBrowsingPaths));
    group.FindChild(modern ? "DelphiLibraryPath" : "Win32LibraryPath", true).SetText(JoinPaths(FSearchPaths));
    group.FindChild(modern ? "DelphiDebugDCUPath" : "Win32DebugDCUPath", true).SetText(JoinPaths(FDebugDcuPaths));
    if (SupportedPersonalities().count(persBCB) != 0) {
      group.FindChild("CBuilderIncludePath", true).SetText(JoinPaths(FGlobalIncludePaths));
      group.FindChild("CBuilderBrowsingPath", true).SetText(JoinPaths(FGlobalCppBrowsingPaths));
      group.FindChild("CBuilderLibraryPath", true).SetText(JoinPaths(FGlobalCppLibraryPaths));
    }
    document.SaveToFile(file);
  }
  // A key that is there but cannot be written is an error: skipped, the
  // suite's folders would stay in the IDE's lists while the run records them
  // as gone. A missing key is skipped.
  auto openExisting = [](Key& key, const std::string& path) {
    if (key.OpenWrite(RegRoot::CurrentUser, path, false)) return true;
    if (platform::RegKeyExists(RegRoot::CurrentUser, path)) throw Exception("Cannot open " + key.name + " for writing");
    return false;
  };
  // 2. The Library key.
  {
    Key library;
    if (openExisting(library, LibraryKey())) {
      library.WriteString("Browsing Path", JoinPaths(FBrowsingPaths));
      library.WriteString("Search Path", JoinPaths(FSearchPaths));
      // Debug DCU Path is written only where it already exists, mirroring how it is loaded.
      if (library.ValueExists("Debug DCU Path")) library.WriteString("Debug DCU Path", JoinPaths(FDebugDcuPaths));
    }
  }
  // 3. The Debugging key.
  {
    Key debugging;
    if (openExisting(debugging, FRegistryKey + "\\Debugging")) {
      const std::string text = JoinPaths(FDebugDcuPaths);
      // Compared first, so an unchanged value is not rewritten.
      if (debugging.ReadString("Debug DCUs Path") != text) debugging.WriteString("Debug DCUs Path", text);
    }
  }
  // 4. One C++ key.
  if (IsBDS()) {
    Key cpp;
    bool open = false;
    // The first key that opens wins, tried in this order: C++\Paths for EnvOptions IDEs without
    // platform keys, then C++\Paths\<platform>, then CppPaths. openExisting throws on a key that
    // exists but cannot be opened, so a later key is tried only when the earlier one is missing.
    if (HasEnvOptions() && !HasPlatformKeys()) open = openExisting(cpp, FRegistryKey + "\\C++\\Paths");
    if (!open && HasPlatformKeys()) open = openExisting(cpp, FRegistryKey + "\\C++\\Paths\\" + PlatformName());
    if (!open) open = openExisting(cpp, FRegistryKey + "\\CppPaths");
    if (open) {
      auto write = [&](const char* name, const TStringList& list) {
        const std::string text = JoinPaths(list);
        // A value is written when it is missing or differs from the list.
        if (!cpp.ValueExists(name) || cpp.ReadString(name) != text) cpp.WriteString(name, text);
      };
      write("IncludePath", FGlobalIncludePaths);
      write("BrowsingPath", FGlobalCppBrowsingPaths);
      write("LibraryPath", FGlobalCppLibraryPaths);
    }
  }
  // 5. Environment variables, only when they changed.
  if (!FEnvVars.Matches(&FOrgEnvVars)) {
    Key env;
    if (env.OpenWrite(RegRoot::CurrentUser, FRegistryKey + "\\Environment Variables", true)) {
      for (int i = 0; i < FOrgEnvVars.Count(); ++i) {
        // Variables that were removed are deleted from the key first; then new or changed values
        // are written.
        if (FEnvVars.IndexOfName(FOrgEnvVars.GetName(i)) < 0 && env.ValueExists(FOrgEnvVars.GetName(i))) {
          env.DeleteValue(FOrgEnvVars.GetName(i));
        }
      }
      for (int i = 0; i < FEnvVars.Count(); ++i) {
        if (FEnvVars.GetValueByIndex(i) != FOrgEnvVars.GetValue(FEnvVars.GetName(i))) {
          env.WriteString(FEnvVars.GetName(i), FEnvVars.GetValueByIndex(i));
        }
      }
    }
  }
  return fileWritten;
}

void TCompileTarget::SavePackageList(TDelphiPackageList& List, const std::string& Name) {
  Key key;
  const std::string path = FRegistryKey + "\\" + Name;
  if (!key.OpenWrite(RegRoot::CurrentUser, path, false)) {
    // A list that is there but cannot be written: skipped, the suite's
    // packages would stay registered while the run records them as gone.
    if (platform::RegKeyExists(RegRoot::CurrentUser, path)) throw Exception("Cannot open " + key.name + " for writing");
    return;
  }
  // Syncs the key with the list. Values whose name is not a list filename are deleted, and list
  // entries not already stored as values are written; an entry already present keeps its stored
  // description.
  const std::vector<std::string> names = key.key.ValueNames();
  for (const std::string& name : names) {
    if (List.IndexOfFilename(name) < 0) key.DeleteValue(name);
  }
  for (int i = 0; i < List.Count(); ++i) {
    const TDelphiPackage* package = List.GetItems(i);
    if (IndexOfText(package->Filename(), names) < 0) key.WriteString(package->Filename(), package->Description());
  }
}

void TCompileTarget::SavePackagesLists() {
  // Known Packages last: a failure in either list then leaves the suite's
  // packages registered while the IDE's record still says so.
  if (FPlatform == ctpWin64) {
    SavePackageList(FDisabledPackagesX64, kIDE64DisabledPackages);
    SavePackageList(FKnownPackagesX64, kIDE64KnownPackages);
    return;
  }
  SavePackageList(FDisabledPackages, "Disabled Packages");
  SavePackageList(FKnownPackages, "Known Packages");
}

std::string TCompileTarget::EnvPath() const {
  // The IDE's own PATH variable when it has one; otherwise PATH as captured when the first target
  // was built.
  return FEnvVars.IndexOfName("PATH") >= 0 ? FEnvVars.GetValue("PATH") : InitialPath();
}

void TCompileTarget::SetEnvPath(const std::string& Value) { FEnvVars.SetValue("PATH", ExpandDirMacros(Value)); }

bool TCompileTarget::IsInEnvPath(const std::string& Dir) const {
  const std::string path = EnvPath();
  if (Dir.empty() || path.empty()) return false;
  // Both sides are lowercased (ASCII) and the list is wrapped in ";", so an entry matches whole,
  // with or without a trailing backslash. C:\Bin finds ";c:\bin;" or ";c:\bin\;" but not
  // ";c:\bin2;".
  const std::string p = ";" + LowerCase(path) + ";";
  auto contains = [&](const std::string& dir) {
    return p.find(";" + dir + ";") != std::string::npos || p.find(";" + dir + "\\;") != std::string::npos;
  };
  if (contains(LowerCase(Dir))) return true;
  // The short path form is tried as well; an empty short form is not searched.
  const std::string shortDir = LowerCase(platform::ShortPathOf(Dir));
  return !shortDir.empty() && contains(shortDir);
}

// ---- discovery ----

TCompileTargetList::TCompileTargetList() {
  // A missing CmdOptions is created with no arguments, and empty user-side key names get their
  // defaults before any scan uses them.
  if (!CmdOptions) CmdOptions = std::make_unique<TCmdOptions>(std::vector<std::string>{});
  if (CmdOptions->RegistryKeyDelphi().empty()) CmdOptions->SetRegistryKeyDelphi("Delphi");
  if (CmdOptions->RegistryKeyBCB().empty()) CmdOptions->SetRegistryKeyBCB("C++Builder");
  if (CmdOptions->RegistryKeyBDS().empty()) CmdOptions->SetRegistryKeyBDS("BDS");
  // Non-BDS IDEs are scanned under one root, and BDS under three. The BDS scans are gated by
  // IgnoreDelphi, not by a separate option.
  if (!CmdOptions->IgnoreDelphi()) ScanIDERoot("\\SOFTWARE\\Borland\\", "Delphi", CmdOptions->RegistryKeyDelphi());
  if (!CmdOptions->IgnoreBCB()) ScanIDERoot("\\SOFTWARE\\Borland\\", "C++Builder", CmdOptions->RegistryKeyBCB());
  if (!CmdOptions->IgnoreDelphi()) {
    ScanIDERoot("\\SOFTWARE\\Borland\\", "BDS", CmdOptions->RegistryKeyBDS());
    ScanIDERoot("\\SOFTWARE\\CodeGear\\", "BDS", CmdOptions->RegistryKeyBDS());
    ScanIDERoot("\\SOFTWARE\\Embarcadero\\", "BDS", CmdOptions->RegistryKeyBDS());
  }
  // stable_sort keeps scan order among equal versions, so each Win32 target stays ahead of the
  // Win64 target built from the same key.
  std::stable_sort(FItems.begin(), FItems.end(),
                   [](const auto& a, const auto& b) { return a->Version() < b->Version(); });
}

void TCompileTargetList::ScanIDERoot(const std::string& Root, const std::string& IDEName, const std::string& KeyName) {
  RegistryKey root;
  if (!root.OpenRead(RegRoot::LocalMachine, Root + IDEName)) return;
  const bool bds = IDEName == "BDS";
  for (const std::string& version : root.SubKeyNames()) {
    // Only sub-keys that start with a digit from 1 to 9 are taken as versions.
    if (version.empty() || version[0] < '1' || version[0] > '9') continue;
    if (bds) {
      const size_t dot = version.find('.');
      const std::string majorText = dot == std::string::npos ? version.substr(0, 1) : version.substr(0, dot);
      const auto major = ToInt(majorText);
      // A major part that is not a number throws, ending the whole scan, not just this key.
      if (!major) {
        throw Exception("The version key '" + version + "' under HKEY_LOCAL_MACHINE" + Root + IDEName +
                        " is not a number");
      }
      const TIdeVersion* info = FindBDSVersion(*major);
      // Versions the table does not know, or does not offer, are skipped.
      if (info == nullptr || !info->Offered) continue;
    } else if (version[0] <= '5') {
      // Non-BDS keys whose first digit is 1 to 5 are skipped: 5.0 is skipped and 6.0 is kept.
      continue;
    }
    // A version the current user never configured has no user key and is skipped.
    if (!platform::RegKeyExists(RegRoot::CurrentUser, Root + KeyName + "\\" + version)) continue;
    // A target whose configuration could not be read is kept with its error,
    // to be shown and left out of the run.
    auto target = std::make_unique<TCompileTarget>(IDEName, version, KeyName, ctpWin32);
    if (target->IsValid() || !target->LoadError().empty()) FItems.push_back(std::move(target));
    // A Win64 target is built for dotted BDS versions whose major has platform keys. It loads its
    // configuration again on its own, including the 64-bit package lists.
    if (bds && version.find('.') != std::string::npos && bds::HasPlatformKeys(MajorOf(version).value_or(0))) {
      auto target64 = std::make_unique<TCompileTarget>(IDEName, version, KeyName, ctpWin64);
      if (target64->IsValid() || !target64->LoadError().empty()) FItems.push_back(std::move(target64));
    }
  }
}
