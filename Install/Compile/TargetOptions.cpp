/*
 * Holds one IDE's install choices. The constructor first tries the IDE's record below the product
 * key. If there is no record, it sets defaults that schedule every provider the IDE can take.
 * SaveToRegistry writes the state back, or deletes the key of an IDE the suite is no longer in.
 * Providers are tracked in two pointer lists, installed and scheduled, and each list holds a
 * provider at most once. Output and package folders come from the version tables.
 * TTargetOptionsList makes one options object per target and answers the wizard's questions about
 * changes and installs.
 */
#include "Compile/TargetOptions.h"

#include <algorithm>

#include "Compile/InstallData.h"
#include "Compile/MetaProviders.h"
#include "Compile/VersionTables.h"
#include "IdeVersions.h"
#include "SysUtils.h"
#include "Utils.h"
#include "WebAddresses.h"
#include "platform/FileSystem.h"
#include "platform/Registry.h"
#include "platform/System.h"
#include "platform/Text.h"
#include "uLogger.h"

using platform::RegistryKey;
using platform::RegRoot;

namespace {

// The record's value that says the 64-bit IDE got the suite, written for a
// Win64 target that supports that IDE (or had the suite in it). A record
// without it was written while the target's "IDE registration" box was
// disabled and cleared, so its "IDE Registration" says nothing of that IDE.
constexpr const char* kInstalledIn64BitIDEValue = "64-bit IDE";

// A Boolean kept as a REG_DWORD; any non-zero value is True. The value is read
// without a test for its presence, so a missing one is an error.
bool ReadBool(const RegistryKey& key, const std::string& name) {
  // The two failures get different messages: an absent value, and a value that exists but is not a
  // DWORD (ReadDWord gives an empty result).
  if (!key.ValueExists(name)) throw Exception("Failed to get data for '" + name + "'");
  const auto value = key.ReadDWord(name);
  if (!value) throw Exception("Invalid data type for '" + name + "'");
  return *value != 0;
}

// Writes a record value by value. A value that cannot be written does not
// stop the others: a record missing one provider's value still reads, one
// cut short after "Installed" does not. The first failure is raised at the end.
class RecordWriter {
 public:
  explicit RecordWriter(RegistryKey& key) : key_(key) {}
  // Stored as DWORD 1 or 0, the form ReadBool reads back.
  void Bool(const std::string& name, bool value) { Check(key_.WriteDWord(name, value ? 1 : 0), name); }
  void String(const std::string& name, const std::string& value) { Check(key_.WriteString(name, value), name); }
  void RaiseFirstFailure() const {
    if (!failed_.empty()) throw Exception("Failed to set data for '" + failed_ + "'");
  }

 private:
  // Only the first failing name is kept; later failures do not replace it.
  void Check(bool written, const std::string& name) {
    if (!written && failed_.empty()) failed_ = name;
  }
  RegistryKey& key_;
  std::string failed_;
};

// Compares pointers, so this matches the same provider object, not an equal one.
bool Contains(const std::vector<TMetadataProvider*>& list, const TMetadataProvider& provider) {
  return std::find(list.begin(), list.end(), &provider) != list.end();
}

// Adding a provider that is already listed does nothing, so the setters can be called repeatedly.
void AddOnce(std::vector<TMetadataProvider*>& list, TMetadataProvider& provider) {
  if (!Contains(list, provider)) list.push_back(&provider);
}

void Remove(std::vector<TMetadataProvider*>& list, const TMetadataProvider& provider) {
  // The erase-remove step drops every occurrence; a provider that is not listed leaves the list
  // unchanged.
  list.erase(std::remove(list.begin(), list.end(), &provider), list.end());
}

void PrintPackageList(TLogBase& logger, const std::string& title, const TDelphiPackageList& list) {
  logger.Debug("=== Begin of " + title);
  for (int i = 0; i < list.Count(); ++i) logger.Debug(list.GetItems(i)->Filename());
  logger.Debug("=== End of " + title);
  logger.Debug("");
}

}  // namespace

// These defaults hold before the record is read. ExtractObjFromLib starts from the IDE version,
// and a record that has the value overrides it.
TTargetOptions::TTargetOptions(TCompileTarget& ATarget, TInstallData& AInstallData)
    : fInstallData(&AInstallData), fTarget(&ATarget) {
  fAction = atDoNothing;
  fCompilePackages = AInstallData.WithSources();
  fExtractObjFromLib = ideversion::ExtractsObjFromLib(ATarget.Version());
  fLoadError = ATarget.LoadError();
  // A true result means the record existed and was read, so the new-IDE defaults below are
  // skipped.
  try {
    if (LoadFromRegistry()) return;
  } catch (const Exception& e) {
    // A target's own load error is kept over a registry error. Either one makes SetAction keep
    // atDoNothing, and the values read before the failure stay as they are.
    if (fLoadError.empty()) fLoadError = e.Message();
    return;
  }
  // Never installed in this IDE: schedule what the IDE can take.
  fInstalled = false;
  fIDERegistration = true;
  const TMetadataProvidersList& providers = AInstallData.MetaProviders();
  for (int i = 0; i < providers.Count(); ++i) {
    TMetadataProvider& provider = *providers.Items(i);
    // A provider is scheduled only if its dependency library is installed in the right version,
    // and either the wizard asks about providers or the provider is standard.
    if (provider.IsDependLibInstalled(ATarget) && provider.IsDependLibHaveRightVersion(ATarget) &&
        (AInstallData.AskMetaProviders() || provider.Standard())) {
      SetMetaProviderSheduledForInstall(provider);
    }
  }
  fAddSourceLocation = AInstallData.WithSources();
}

std::string TTargetOptions::RegistryKey() const {
  return std::string(kProductRegistryKey) + "\\" + fTarget->DisplayName();
}

bool TTargetOptions::LoadFromRegistry() {
  platform::RegistryKey key;
  // A missing key is not an error; the constructor then applies the new-IDE defaults.
  if (!key.OpenRead(RegRoot::LocalMachine, RegistryKey())) return false;
  fInstalled = ReadBool(key, "Installed");
  fIDERegistration = ReadBool(key, "IDE Registration");
  const bool knows64BitIDE = key.ValueExists(kInstalledIn64BitIDEValue);
  // The value is optional, so ReadBool runs only when it exists. A record without it reads as not
  // installed in the 64-bit IDE.
  fInstalledIn64BitIDE = knows64BitIDE && ReadBool(key, kInstalledIn64BitIDEValue);
  // The box as a new installation has it, so an update serves the 64-bit IDE.
  if (!knows64BitIDE && fTarget->Supports64BitDesigner()) fIDERegistration = true;
  if (key.ValueExists("ExtractObjFromLib")) fExtractObjFromLib = ReadBool(key, "ExtractObjFromLib");
  const TMetadataProvidersList& providers = fInstallData->MetaProviders();
  for (int i = 0; i < providers.Count(); ++i) {
    TMetadataProvider& provider = *providers.Items(i);
    // A provider whose dependency is missing or has the wrong version ends up in neither list.
    if (!provider.IsDependLibInstalled(*fTarget) || !provider.IsDependLibHaveRightVersion(*fTarget)) continue;
    // A non-standard provider without a value is newer than the record, so it is scheduled but not
    // marked installed. A false value removes it from both lists. A standard provider, or a true
    // value, is both installed and scheduled.
    if (!provider.Standard() && !key.ValueExists(provider.RegKey())) {
      SetMetaProviderSheduledForInstall(provider);
    } else if (!provider.Standard() && !ReadBool(key, provider.RegKey())) {
      SetMetaProviderUninstalled(provider);
      SetMetaProviderSheduledForRemove(provider);
    } else {
      SetMetaProviderInstalled(provider);
      SetMetaProviderSheduledForInstall(provider);
    }
  }
  // The short-circuit means a run without sources never reads "Add Source Location", so its
  // absence cannot raise.
  fAddSourceLocation = fInstallData->WithSources() && ReadBool(key, "Add Source Location");
  return true;
}

void TTargetOptions::SaveToRegistry() {
  if (!fInstalled) {
    // The whole tree is deleted, including values that SaveToRegistry does not write.
    platform::RegDeleteKeyTree(RegRoot::LocalMachine, RegistryKey());
    return;
  }
  platform::RegistryKey key;
  if (!key.OpenWrite(RegRoot::LocalMachine, RegistryKey(), true)) return;
  RecordWriter record(key);
  record.Bool("Installed", fInstalled);
  record.String("BPLDir", BPLDir());
  record.String("DCPDir", DCPDir());
  record.Bool("IDE Registration", fIDERegistration);
  // A target that no longer supports the 64-bit designer still gets the value when it is true, so
  // the record keeps saying the 64-bit IDE must be cleaned.
  if (fTarget->Supports64BitDesigner() || fInstalledIn64BitIDE) {
    record.Bool(kInstalledIn64BitIDEValue, fInstalledIn64BitIDE);
  }
  record.Bool("ExtractObjFromLib", fExtractObjFromLib);
  const TMetadataProvidersList& providers = fInstallData->MetaProviders();
  for (int i = 0; i < providers.Count(); ++i) {
    const TMetadataProvider& provider = *providers.Items(i);
    // Standard providers get no value; LoadFromRegistry treats them as installed.
    if (!provider.Standard()) record.Bool(provider.RegKey(), IsMetaProviderInstalled(provider));
  }
  record.Bool("Add Source Location", fAddSourceLocation);
  record.Bool("Compile Packages", fCompilePackages);
  // Runs after every value was tried, so one failure does not stop the others from being written.
  record.RaiseFirstFailure();
}

bool TTargetOptions::CanInstallMetaProvider(TMetadataProvider& AMetaProvider) const {
  // A standard provider needs only its dependency library. A non-standard one also needs the
  // wizard to ask about providers and a command-line compiler to exist.
  return AMetaProvider.IsDependLibInstalled(*fTarget) &&
         (AMetaProvider.Standard() || (fInstallData->AskMetaProviders() && HaveDCCCompiler()));
}

bool TTargetOptions::CanCompileMetaProvider(TMetadataProvider& AMetaProvider) const {
  // Adds the version check that CanInstallMetaProvider skips, so a provider with a wrong library
  // version can be shown but not built.
  return CanInstallMetaProvider(AMetaProvider) && AMetaProvider.IsDependLibHaveRightVersion(*fTarget);
}

bool TTargetOptions::IsMetaProviderInstalled(const TMetadataProvider& AMetaProvider) const {
  return Contains(fInstalledMetaProviders, AMetaProvider);
}

bool TTargetOptions::IsMetaProviderSheduledForInstall(const TMetadataProvider& AMetaProvider) const {
  return Contains(fSheduledMetaProviders, AMetaProvider);
}

void TTargetOptions::SetMetaProviderInstalled(TMetadataProvider& AMetaProvider) {
  AddOnce(fInstalledMetaProviders, AMetaProvider);
}

void TTargetOptions::SetMetaProviderSheduledForInstall(TMetadataProvider& AMetaProvider) {
  AddOnce(fSheduledMetaProviders, AMetaProvider);
}

void TTargetOptions::SetMetaProviderUninstalled(const TMetadataProvider& AMetaProvider) {
  Remove(fInstalledMetaProviders, AMetaProvider);
}

void TTargetOptions::SetMetaProviderSheduledForRemove(const TMetadataProvider& AMetaProvider) {
  Remove(fSheduledMetaProviders, AMetaProvider);
}

bool TTargetOptions::IsTurbo() const { return StrStartsWith(fTarget->Edition(), "TURBO", true); }

bool TTargetOptions::IsSupportDB() const { return fTarget->FindPackageEx("dcldb") != nullptr; }

bool TTargetOptions::IsSupportDesigner() const {
  return fTarget->Platform() == ctpWin32 || fTarget->Supports64BitDesigner();
}

bool TTargetOptions::UsesDesigner() const {
  return fTarget->Platform() == ctpWin32 || (fTarget->Supports64BitDesigner() && fIDERegistration);
}

bool TTargetOptions::IsSupportCompilationMode() const {
  // cmVCL always qualifies. The other modes need their packages to be known to the IDE, and
  // DevExpress needs both packages. A value outside the enum gives false.
  switch (fInstallData->CompilationMode()) {
    case cmVCL:
      return true;
    case cmTnt:
      return fTarget->FindPackageEx("TntUnicodeVcl") != nullptr;
    case cmTMS:
      return fTarget->FindPackageEx("TMSUnicode") != nullptr;
    case cmDevExpress:
      return fTarget->FindPackageEx("dclcxLibrary") != nullptr && fTarget->FindPackageEx("dclcxTreeList") != nullptr;
  }
  return false;
}

TDelphiPackage* TTargetOptions::FindEnabledPackage(const std::string& PackageNameStart) const {
  TDelphiPackage* package = fTarget->FindPackageEx(PackageNameStart);
  if (package == nullptr) return nullptr;
  const TDelphiPackageList& disabled = fTarget->DisabledPackages();
  for (int i = 0; i < disabled.Count(); ++i) {
    // Compared by full name, ASCII case-insensitive, against every disabled package.
    if (platform::SameTextAscii(disabled.GetItems(i)->Name(), package->Name())) return nullptr;
  }
  return package;
}

bool TTargetOptions::IsOldDevExpressDetected() const {
  // Any one of the three packages, if found and enabled, counts as detection.
  for (const char* name : {"dclcxPageControl", "dclcxEditors", "dclcxExtEditors"}) {
    if (FindEnabledPackage(name) != nullptr) return true;
  }
  return false;
}

std::string TTargetOptions::GetBpr2Mak() const { return fTarget->RootDir() + "\\Bin\\bpr2mak.exe"; }

std::string TTargetOptions::GetBpr2MakTemplate() const {
  // The template is the install folder plus "\CBuilder", the version's token, and ".bmk".
  return fInstallData->InstallDir() + "\\CBuilder" + VersionTableEntry(VersionTokens, fTarget->Version()) + ".bmk";
}

std::string TTargetOptions::GetCoreIDEVersion() const {
  // Only BDS targets with an entry in the BDS version table qualify. Every failure below gives ""
  // rather than an error.
  const TIdeVersion* info = fTarget->IsBDS() ? FindBDSVersion(fTarget->IDEVersion()) : nullptr;
  if (info == nullptr) return {};
  const std::string number = info->CoreIDEPackage;
  const std::string file = IncludeTrailingPathDelimiter(fTarget->RootDir()) + "bin\\coreide" + number + ".bpl";
  if (!platform::FileExists(file)) return {};
  const auto version = platform::FileVersionOf(file);
  if (!version) return {};
  std::string text = std::to_string(version->major);
  for (const uint16_t part : {version->minor, version->release, version->build}) {
    text += ".";
    text += std::to_string(part);
  }
  return text;
}

void TTargetOptions::PrintTargetSettings(TLogBase& ALogger) const {
  const std::string name = fTarget->DisplayName();
  ALogger.Debug("Begin of Settings of IDE: " + name);
  ALogger.Debug("");
  ALogger.Debug("Search paths:");
  for (const auto& path : fTarget->SearchPaths()) ALogger.Debug(path);
  ALogger.Debug("");
  ALogger.Debug("Browsing paths:");
  for (const auto& path : fTarget->BrowsingPaths()) ALogger.Debug(path);
  if (fTarget->IsBDS() && fTarget->SupportsPersonalities({persBCB})) {
    ALogger.Debug("");
    ALogger.Debug("Global Cpp Search paths:");
    for (const auto& path : fTarget->GlobalCppBrowsingPaths()) ALogger.Debug(path);
  }
  PrintPackageList(ALogger, "Known Packages", fTarget->KnownPackages());
  PrintPackageList(ALogger, "Known IDE Packages", fTarget->KnownIDEPackages());
  PrintPackageList(ALogger, "Disabled Packages", fTarget->DisabledPackages());
  // The 64-bit IDE's lists are printed only for a Win64 target whose design-time registration must
  // be served or cleaned.
  if (fTarget->Platform() == ctpWin64 && HasDesignerRegistration()) {
    PrintPackageList(ALogger, kIDE64KnownPackages, fTarget->KnownPackagesX64());
    PrintPackageList(ALogger, kIDE64DisabledPackages, fTarget->DisabledPackagesX64());
  }
  ALogger.Debug("End of Settings of IDE: " + name);
  ALogger.Debug("");
}

void TTargetOptions::SetForceEnvOptionsUpdate() const {
  platform::RegistryKey key;
  // The last argument is false, so a missing Globals key is not created and nothing is written.
  if (!key.OpenWrite(RegRoot::CurrentUser, fTarget->RegistryKey() + "\\Globals", false)) return;
  const std::string name = "ForceEnvOptionsUpdate";
  const auto type = key.ValueType(name);
  // Keeps the value's existing type. String and expandable-string values get "1"; any other type,
  // or a missing value, gets DWORD 1.
  const bool asString = type == platform::RegValueType::String || type == platform::RegValueType::ExpandString;
  if (!(asString ? key.WriteString(name, "1") : key.WriteDWord(name, 1))) {
    throw Exception("Failed to set data for '" + name + "'");
  }
}

bool TTargetOptions::IsClassicCBuilder() const { return fTarget->IsBCB() && !fTarget->IsBDS(); }

bool TTargetOptions::HasFolderNames() const {
  const int version = fTarget->Version();
  const bool cbuilderPackages = ideversion::HasCBuilderPackageFolders(version) && fTarget->IsBCB();
  // Both tables must have an entry. The first is chosen by the classic C++Builder rule that BPLDir
  // uses, the second by the package-folder rule that PackagesDir uses.
  return !VersionTableEntry(IsClassicCBuilder() ? CBuilderFolderNames : IDEFolderNames, version).empty() &&
         !VersionTableEntry(cbuilderPackages ? CBuilderFolderNames : IDEFolderNames, version).empty();
}

std::string TTargetOptions::BPLDir() const {
  const int version = fTarget->Version();
  std::string dir = JoinPath(fInstallData->DemoDir(),
                             VersionTableEntry(IsClassicCBuilder() ? CBuilderFolderNames : IDEFolderNames, version));
  // "x64" is appended to the folder name itself with no separator, so Win64 output goes to a
  // sibling of the Win32 folder.
  if (fTarget->Platform() == ctpWin64) dir += "x64";
  return dir;
}

// Only classic C++Builder puts object files in an "obj" subfolder; the others share the BPL
// folder.
std::string TTargetOptions::ObjOutDir() const { return IsClassicCBuilder() ? BPLDir() + "\\obj" : BPLDir(); }

std::string TTargetOptions::HppDir() const { return fTarget->RootDir() + "\\Include\\Vcl"; }

std::string TTargetOptions::PackagesDir() const {
  std::string dir = fInstallData->PackagesDir();
  switch (fInstallData->CompilationMode()) {
    case cmVCL:
      break;
    case cmTnt:
      // The mode suffix goes onto the base folder name, before the trailing delimiter and the
      // version folder are added.
      dir += "_Tnt";
      break;
    case cmTMS:
      dir += "_TMS";
      break;
    case cmDevExpress:
      dir += "_DevExpress";
      break;
  }
  const int version = fTarget->Version();
  const bool cbuilderFolder = ideversion::HasCBuilderPackageFolders(version) && fTarget->IsBCB();
  return IncludeTrailingPathDelimiter(dir) +
         VersionTableEntry(cbuilderFolder ? CBuilderFolderNames : IDEFolderNames, version);
}

bool TTargetOptions::IDERunning() const {
  const std::string& executable = fTarget->Executable();
  const std::string exeName = ExtractFileName(executable);
  // The 64-bit IDE is told by its image path: a 32-bit program cannot list
  // the modules of a 64-bit process.
  const std::string executable64 = fTarget->Executable64();
  for (const auto& process : platform::ProcessSnapshot(exeName)) {
    // The snapshot's filter is not relied on alone; each process name is checked again, ASCII
    // case-insensitive.
    if (!platform::SameTextAscii(ExtractFileName(process.exeName), exeName)) continue;
    // The 64-bit IDE is matched by image path, while the 32-bit IDE must appear among the
    // process's modules.
    if (platform::SameTextAscii(process.imagePath, executable64)) return true;
    for (const auto& module : process.modulePaths) {
      if (platform::SameTextAscii(module, executable)) return true;
    }
  }
  return false;
}

bool TTargetOptions::HaveDCCCompiler() const { return platform::FileExists(fTarget->Dcc32()); }

std::string TTargetOptions::HaveDCCCompilerLink() const { return web::kCommandLineCompilerDownload; }

TTargetOptionsList::TTargetOptionsList(TCompileTargetList& Targets, TInstallData& AInstallData)
    : fInstallData(&AInstallData) {
  for (int i = 0; i < Targets.Count(); ++i) {
    // One options object per target, in target order. Each keeps pointers to its target and the
    // install data, so both must outlive the list.
    fItems.push_back(std::make_unique<TTargetOptions>(*Targets.GetItems(i), AInstallData));
  }
}

bool TTargetOptionsList::HaveChanges() const {
  // An update counts as a change even when every IDE's action is atDoNothing.
  if (fInstallData->InstallType() == itUpdate) return true;
  return std::any_of(fItems.begin(), fItems.end(), [](const auto& item) { return item->Action() != atDoNothing; });
}

int TTargetOptionsList::InstallCount() const {
  return static_cast<int>(
      std::count_if(fItems.begin(), fItems.end(), [](const auto& item) { return item->Action() == atInstall; }));
}
