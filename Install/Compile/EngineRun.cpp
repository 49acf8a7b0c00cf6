// The engine's run: the extraction frame of a new installation or an update,
// and the main loop that installs the suite into, or takes it out of, every IDE.
#include "CapExec.h"
#include "Compile/Compiler.h"
#include "Compile/CreatedFolders.h"
#include "Compile/InstallData.h"
#include "Compile/MetaProviders.h"
#include "Compile/SystemCopies.h"
#include "Compile/SystemLine.h"
#include "Compile/TargetOptions.h"
#include "Compile/TargetRuns.h"
#include "SysUtils.h"
#include "Utils.h"
#include "platform/Environment.h"
#include "platform/FileSystem.h"
#include "platform/System.h"
#include "platform/Text.h"

namespace {

// A value with its %NAME% references to other variables expanded; an
// unknown reference stays as it is.
std::string ExpandVariables(const std::string& value) {
  // Copies the text piece by piece: each pass finds the next pair of percent signs and appends
  // what comes before the first one, then either the variable's value or a lone percent sign. For
  // example, with HOME set to x and Q unknown, "%Q%HOME%" gives "%Qx", because an unknown name
  // moves on by one character only, so its closing percent sign can open the next reference.
  std::string result;
  size_t at = 0;
  while (at < value.size()) {
    const size_t open = value.find('%', at);
    const size_t close = open == std::string::npos ? std::string::npos : value.find('%', open + 1);
    // Without a closing percent sign, the append after the loop keeps the rest of the text
    // unchanged.
    if (close == std::string::npos) break;
    const std::string name = value.substr(open + 1, close - open - 1);
    // "%%" names nothing and is not looked up, so it stays as two percent signs.
    const auto found = name.empty() ? std::nullopt : platform::GetEnv(name);
    result += value.substr(at, open - at);
    if (found) {
      result += *found;
      at = close + 1;
    } else {
      result += '%';
      at = open + 1;
    }
  }
  result += value.substr(at);
  return result;
}

// The optional package groups of the suite, built after the core packages.
struct PackageGroup {
  // Whether the group was chosen. runtime and design are package base names that GetPackageName
  // turns into file names for each target. compiling and installing are the log lines around the
  // group's build.
  bool included;
  const char* runtime;
  const char* design;
  const char* compiling;
  const char* installing;
};

// The groups come in the order they are counted, planned and built, criteria builder first.
std::vector<PackageGroup> PackageGroups(const TInstallData& AData) {
  return {
      {AData.IncludeMarlin(), "vxMarlin", "vxMarlinDsgn", "Compiling criteria builder packages",
       "Installing criteria builder packages"},
      {AData.IncludeQuillon(), "vxQuillon", "vxQuillonDsgn", "Compiling text editor packages",
       "Installing text editor packages"},
  };
}

// A group is built when it is chosen and its package is in the IDE's package folder.
bool GroupToBuild(TTargetOptions& ATargetOptions, const PackageGroup& AGroup) {
  // The runtime package's file decides. A chosen group whose package is not in the folder is
  // skipped without a message, by the count, the planned copies and the build alike.
  return AGroup.included && platform::FileExists(ATargetOptions.PackagesDir() + "\\" +
                                                 TCompiler::GetPackageName(ATargetOptions.Target(), AGroup.runtime));
}

// The files a package build needs beside its library: forms and resources.
const std::vector<std::string> kFormFileExtensions = {".dfm", ".xfm", ".res", ".dcr"};

}  // namespace

// Uninstallation returns before the size is written. An update takes the old installation out and
// removes it before extracting again, and maintenance only rebuilds what is already extracted.
void TCompiler::Run(bool AForceExtract) {
  switch (InstallData->InstallType()) {
    case itUninstall:
      Uninstall();
      Remove();
      FLogger->Info("Uninstall completed");
      return;
    case itUpdate:
      Uninstall();
      Remove();
      Extract(AForceExtract);
      Compile();
      break;
    case itNew:
      Extract(AForceExtract);
      Compile();
      break;
    case itMainternance:
      Compile();
      break;
  }
  // The build changed what the installation holds.
  WriteEstimatedSize();
  FLogger->Info("Installation completed");
}

void TCompiler::Extract(bool AForceExtract) {
  FLogger->Info("Installing Vexorin v. " + InstallData->Version().Version());
  // Clears the abort flag and any progress left from an earlier phase. Extraction counts as a
  // single target, opened here and closed by EndProgressTarget at the end.
  FAborted = false;
  FProgress = {};
  FProgress.Phase = TEnginePhase::Extract;
  FProgress.TargetCount = 1;
  BeginProgressTarget(0);
  FLogger->Info(SystemLine(platform::WindowsVersion()));
  FLogger->Info("");
  FLogger->Debug("Dump environment variables:");
  const auto environment = platform::EnvironmentBlock();
  if (environment.empty()) FLogger->Debug("Cannot load evirounment vars list");
  // Each value is logged with its variable references expanded. An empty block only logs a note,
  // and the extraction goes on.
  for (const auto& [name, value] : environment) FLogger->Debug(name + "=" + ExpandVariables(value));
  FLogger->Debug("");
  FLogger->Debug("Extracting files from installer package");
  const TInstallType type = InstallData->InstallType();
  RecordCreatedFolders();
  // The archive is unpacked only for a new installation or an update. The shortcut, uninstall
  // entry and list steps after it run for any type.
  if (type == itNew || type == itUpdate) ExtractArchive(AForceExtract);
  FLogger->Info("Create Shortcuts in Start menu folder...");
  CreateShortcuts();
  FLogger->Info("Setting up Uninstall information...");
  WriteUninstallEntry();
  CopyToUninstallFolder();
  RecordExtractedFiles();
  WriteEstimatedSize();
  FLogger->Info("Completed");
  // The installation is marked as installed and saved only after every earlier step has succeeded,
  // so an exception before this point leaves it unmarked.
  InstallData->SetInstalled(true);
  InstallData->SaveToRegistry();
  EndProgressTarget();
}

void TCompiler::Compile() {
  // Compilation mode is prepared for every type except uninstallation. TTargetRuns then drives the
  // work for each target with this engine.
  if (InstallData->InstallType() != itUninstall) PrepareCompilationMode();
  TTargetRuns runs(*this);
  runs.Run();
}

int TCompiler::PlannedPackageCount(TTargetOptions& TargetOptions) {
  // Counts the sets: the core set, each group GroupToBuild accepts, and each provider that can be
  // installed and is scheduled. For example, with the criteria builder present, one scheduled
  // provider and a designer, there are 3 sets and 6 packages.
  int sets = 1;  // the core packages
  for (const PackageGroup& group : PackageGroups(TargetOptions.InstallData())) {
    if (GroupToBuild(TargetOptions, group)) ++sets;
  }
  const TMetadataProvidersList& providers = TargetOptions.InstallData().MetaProviders();
  for (int i = 0; i < providers.Count(); ++i) {
    TMetadataProvider& provider = *providers.Items(i);
    if (TargetOptions.CanInstallMetaProvider(provider) && TargetOptions.IsMetaProviderSheduledForInstall(provider))
      ++sets;
  }
  // Each set is a run-time package, and a design-time one where the IDE has a designer.
  return TargetOptions.UsesDesigner() ? 2 * sets : sets;
}

// Searches AFormsDir recursively and copies each file into the sources folder under its file name
// alone, so the subfolder structure is flattened.
void TCompiler::CopySourceForms(const std::string& AFormsDir) {
  std::vector<FoundFile> files;
  FindFiles(AFormsDir, "*", true, {}, files);
  const std::string sources = InstallData->SourcesDir();
  for (const FoundFile& file : files)
    platform::CopyFileTo(file.path, JoinPath(sources, ExtractFileName(file.path)), false);
}

// Prepare, build and register run in this order. The system-copy records added for this target
// that no build made are withdrawn whether the build fails or succeeds. On failure the exception
// reaches the caller and registration is skipped.
void TCompiler::CompileTarget(TTargetOptions& TargetOptions) {
  PrepareTarget(TargetOptions);
  TTargetBuild build;
  try {
    build = BuildTarget(TargetOptions);
  } catch (const Exception&) {
    ForgetUnmadeSystemCopies();
    throw;
  }
  ForgetUnmadeSystemCopies();
  RegisterTarget(TargetOptions, build);
}

void TCompiler::PrepareTarget(TTargetOptions& TargetOptions) {
  TInstallData& data = TargetOptions.InstallData();
  TCompileTarget& target = TargetOptions.Target();
  const std::string bplDir = TargetOptions.BPLDir();
  const bool designer = TargetOptions.UsesDesigner();
  // Fails before anything in the IDE is touched when no output folder names are known.
  if (!TargetOptions.HasFolderNames()) {
    throw Exception("No output folder is known for " + target.DisplayName() + " (product version " +
                    std::to_string(target.Version()) + "): nothing is built for it");
  }
  FLogger->Info("Compiling for:" + target.DisplayName());
  if (!platform::DirectoryExists(bplDir)) platform::MakeDirectory(bplDir);
  // Object files and compiled units anywhere below the package folder, and the form files directly
  // in it, are deleted only when sources are installed and packages are compiled.
  if (data.WithSources() && TargetOptions.CompilePackages()) {
    std::vector<FoundFile> objects;
    FindFiles(bplDir, "*", true, {".obj", ".dcu"}, objects);
    for (const FoundFile& file : objects) platform::RemoveFile(file.path);
    DeleteFormFiles(TargetOptions);
  }
  DeleteIDEHeaders(TargetOptions);
  TargetOptions.PrintTargetSettings(*FLogger);

  FLogger->Debug("Uninstalling packages before compilation");
  FLogger->Debug("Uninstalling third party connectivity packages");
  const TMetadataProvidersList& providers = data.MetaProviders();
  // Providers are taken out from last to first, and the core design-time package before its
  // run-time package, which is the reverse of the build order.
  for (int i = providers.Count() - 1; i >= 0; --i) {
    FLogger->Debug("Uninstalling " + providers.Items(i)->LongDescription());
    providers.Items(i)->Uninstall(*this, TargetOptions);
  }
  FLogger->Debug("Uninstalling core packages");
  UninstallPackage(TargetOptions, "vxVexorinDsgn");
  UninstallPackage(TargetOptions, "vxVexorin");
  // The 64-bit IDE is left this time ("IDE registration" unchecked): nothing
  // registers the criteria and text-editor packages there anew, so an earlier
  // run's go from its lists and its Win64 package output folder too.
  if (TargetOptions.InstalledIn64BitIDE() && !designer) {
    for (const char* package : {"vxQuillonDsgn", "vxQuillon", "vxMarlinDsgn", "vxMarlin"})
      UninstallPackage(TargetOptions, package);
  }
  FLogger->Debug("Remove component folders from IDE paths collections");
  RemoveLibraryPath(TargetOptions);
  RemoveSourcePath(TargetOptions);
  RemoveCppLibraryPaths(TargetOptions);
  // An earlier installation into the 64-bit IDE is taken out also when
  // that IDE has gone since.
  const bool designerRegistration = TargetOptions.HasDesignerRegistration();
  // The target is recorded as not installed, and the paths are saved without the suite's folders,
  // before anything is built. A build that fails therefore leaves it recorded as not installed.
  TargetOptions.SetInstalled(false);
  TargetOptions.SaveToRegistry();
  SaveIDEPaths(target);
  if (designerRegistration) target.SavePackagesLists();
  TargetOptions.SetForceEnvOptionsUpdate();
  TargetOptions.PrintTargetSettings(*FLogger);

  FLogger->Info("");
  FLogger->Info("Compiling/Installing packages");
  FLogger->Info("");
  FLogger->Debug("Prepare directories:");
  // All three labels name the same folder, so it is created here only if the earlier MakeDirectory
  // left it missing.
  for (const char* name : {"  UnitOutDir: ", "  DcpDir: ", "  BplDir: "}) {
    FLogger->Debug(name + bplDir);
    if (!platform::DirectoryExists(bplDir)) SafeForceDirectories(bplDir);
  }
  RecordPlannedSystemCopies(TargetOptions);
}

void TCompiler::RecordPlannedSystemCopies(TTargetOptions& TargetOptions) {
  // Only a target with a designer gets copies. The run-time list holds the core package, the
  // groups to build and the scheduled installable providers, which are the same sets
  // PlannedPackageCount counts.
  if (!TargetOptions.UsesDesigner()) return;
  TCompileTarget& target = TargetOptions.Target();
  std::vector<std::string> runtimes = {"vxVexorin"};
  for (const PackageGroup& group : PackageGroups(TargetOptions.InstallData())) {
    if (GroupToBuild(TargetOptions, group)) runtimes.emplace_back(group.runtime);
  }
  const TMetadataProvidersList& providers = TargetOptions.InstallData().MetaProviders();
  for (int i = 0; i < providers.Count(); ++i) {
    TMetadataProvider& provider = *providers.Items(i);
    if (TargetOptions.CanInstallMetaProvider(provider) && TargetOptions.IsMetaProviderSheduledForInstall(provider))
      runtimes.push_back(provider.GetRuntimePackageName(target));
  }
  const std::string folder = RuntimeCopyDir(TargetOptions);
  if (folder.empty()) return;  // the build's copy names the missing folder
  // A Win64 package output folder that is missing is made here, recorded
  // first, so that no build running beside others writes to the registry.
  if (!platform::DirectoryExists(folder)) {
    RecordCreatedFolders(MissingFolders(folder));
    SafeForceDirectories(folder);
  }
  for (const std::string& runtime : runtimes) {
    // Each copy is the package's file name with a .bpl extension, placed in that folder.
    const std::string copy =
        IncludeTrailingPathDelimiter(folder) + ChangeFileExt(GetPackageName(target, runtime), ".bpl");
    // The upper-case key makes a copy that an earlier target of this run already planned, or one
    // differing only in case, count once.
    const std::string key = platform::AsciiUpperCase(copy);
    if (FRecordedSystemCopies.count(key) != 0) continue;
    // Only a record that was not already present is remembered as added, so
    // ForgetUnmadeSystemCopies never withdraws a record that existed before.
    if (!IsSystemCopyRecorded(copy)) FAddedSystemCopyRecords.push_back(copy);
    RecordSystemCopy(copy, target.DisplayName());
    FRecordedSystemCopies.insert(key);
  }
}

void TCompiler::ForgetUnmadeSystemCopies() {
  // A record added in this run is withdrawn only if no build made the copy and no file is at its
  // path. The list is then emptied, so the next target starts with none.
  for (const std::string& copy : FAddedSystemCopyRecords) {
    if (FMadeSystemCopies.count(platform::AsciiUpperCase(copy)) == 0 && !platform::FileExists(copy))
      ForgetSystemCopy(copy);
  }
  FAddedSystemCopyRecords.clear();
}

TTargetBuild TCompiler::BuildTarget(TTargetOptions& TargetOptions) {
  TInstallData& data = TargetOptions.InstallData();
  const bool designer = TargetOptions.UsesDesigner();
  FLogger->Info("Compiling core packages");
  // The core run-time package comes first, then its design-time package where the IDE has a
  // designer. Each group follows in the same order after the core.
  CompilePackage(TargetOptions, "vxVexorin", true, false);
  if (designer) CompilePackage(TargetOptions, "vxVexorinDsgn", true, true);
  FLogger->Info("Installing core packages");
  InstallPackage(TargetOptions, "vxVexorinDsgn", "Vexorin Component");
  for (const PackageGroup& group : PackageGroups(data)) {
    if (!GroupToBuild(TargetOptions, group)) continue;
    FLogger->Info(group.compiling);
    CompilePackage(TargetOptions, group.runtime, true, false);
    if (designer) CompilePackage(TargetOptions, group.design, true, true);
    FLogger->Info(group.installing);
    InstallPackage(TargetOptions, group.design, "Vexorin Component");
  }

  TTargetBuild build;
  // The headers the registration copies into the IDE are those of the
  // suite's own packages, as they are before the providers are built.
  std::vector<FoundFile> headers;
  FindFiles(TargetOptions.BPLDir(), "*.hpp", false, {}, headers);
  for (const FoundFile& found : headers) build.Headers.push_back(ExtractFileName(found.path));

  const TMetadataProvidersList& providers = data.MetaProviders();
  for (int i = 0; i < providers.Count(); ++i) {
    TMetadataProvider& provider = *providers.Items(i);
    if (!TargetOptions.CanInstallMetaProvider(provider) || !TargetOptions.IsMetaProviderSheduledForInstall(provider))
      continue;
    // Each provider is built by a separate engine that shares the planned copies, callbacks and
    // progress, so its messages and any failure are collected apart from this engine's log.
    TCompiler engine;
    engine.FRecordedSystemCopies = FRecordedSystemCopies;
    engine.FOnIdle = FOnIdle;
    engine.FOnProgress = FOnProgress;
    engine.FProgress = FProgress;
    TProviderBuild result;
    result.Provider = &provider;
    try {
      provider.Compile(engine, TargetOptions);
    } catch (const Exception& e) {
      // A failure is kept with the provider's build and raised again in RegisterTarget, so one
      // provider's error stops neither the other providers nor the core packages.
      result.Error = e.Message();
    }
    // Progress and the copies the provider's engine made come back here, so the count goes on and
    // ForgetUnmadeSystemCopies keeps those records.
    FProgress = engine.FProgress;
    FMadeSystemCopies.insert(engine.FMadeSystemCopies.begin(), engine.FMadeSystemCopies.end());
    result.Log = engine.Logger().Messages();
    build.Providers.push_back(std::move(result));
  }
  return build;
}

void TCompiler::RegisterTarget(TTargetOptions& TargetOptions, TTargetBuild& ABuild) {
  TCompileTarget& target = TargetOptions.Target();
  const bool designer = TargetOptions.UsesDesigner();
  FLogger->Info("Adding component folders to IDE paths collections");
  AddSourcePath(TargetOptions);
  AddLibraryPaths(TargetOptions);
  // The IDE is recorded before its lists name the suite: a run that ends in
  // between (killed) leaves a record for an uninstallation to go by, never
  // packages that no record names. A failure takes the registration out again
  // and, once it is out, the record too.
  try {
    TargetOptions.SetInstalledIn64BitIDE(designer && target.Platform() == ctpWin64);
    TargetOptions.SetInstalled(true);
    TargetOptions.SaveToRegistry();
    SaveIDEPaths(target);
    if (designer) target.SavePackagesLists();
    TargetOptions.SetForceEnvOptionsUpdate();
  } catch (const Exception&) {
    // The record is cleared only once the packages and paths are out again. Otherwise it stays for
    // a later uninstallation to act on.
    if (WithdrawRegistration(TargetOptions)) ForgetInstallation(TargetOptions);
    throw;
  }
  TargetOptions.PrintTargetSettings(*FLogger);
  CopyFormFiles(TargetOptions);
  // Headers go to the IDE only when the target supports the persBCB personality.
  if (target.SupportedPersonalities().count(persBCB) != 0) CopyHeadersToIDE(TargetOptions, ABuild.Headers);

  const TMetadataProvidersList& providers = TargetOptions.InstallData().MetaProviders();
  // BuildTarget appended its builds in the order of the providers list, so one iterator walks both
  // lists. A provider without a build of its own is uninstalled and marked as such.
  auto built = ABuild.Providers.begin();
  for (int i = 0; i < providers.Count(); ++i) {
    TMetadataProvider& provider = *providers.Items(i);
    if (built == ABuild.Providers.end() || built->Provider != &provider) {
      provider.Uninstall(*this, TargetOptions);
      TargetOptions.SetMetaProviderUninstalled(provider);
      continue;
    }
    const TProviderBuild& build = *built++;
    try {
      FLogger->Info("Compiling/Installing " + provider.LongDescription());
      FLogger->Debug("Compiling " + provider.LongDescription());
      // The provider's build messages are replayed here, in order, before its saved error is
      // raised.
      for (const TLogMessage& line : build.Log) FLogger->Replay(line);
      if (build.Error) throw Exception(*build.Error);
      if (designer) FLogger->Debug("Installing " + provider.LongDescription());
      // A Win64 IDE without the 64-bit IDE registers no design-time
      // package, but the provider is installed there all the same and must
      // be recorded so.
      provider.Install(*this, TargetOptions);
    } catch (const Exception& e) {
      // A provider that failed to build or install is scheduled for removal, taken out and marked
      // uninstalled. The error is logged and the remaining providers go on.
      TargetOptions.SetMetaProviderSheduledForRemove(provider);
      provider.Uninstall(*this, TargetOptions);
      TargetOptions.SetMetaProviderUninstalled(provider);
      FLogger->Error(e.Message());
    }
  }
  // The lists and the record are saved again so that they hold each provider's outcome.
  if (designer) target.SavePackagesLists();
  TargetOptions.SetForceEnvOptionsUpdate();
  TargetOptions.SaveToRegistry();
  TargetOptions.PrintTargetSettings(*FLogger);
}

bool TCompiler::WithdrawRegistration(TTargetOptions& TargetOptions) {
  TCompileTarget& target = TargetOptions.Target();
  try {
    // Only the design-time packages and the paths are taken out. Any failure stops the remaining
    // steps, is logged, and returns false, so the caller keeps the record.
    for (const char* package : {"vxQuillonDsgn", "vxMarlinDsgn", "vxVexorinDsgn"})
      UninstallPackage(TargetOptions, package);
    RemoveLibraryPath(TargetOptions);
    RemoveSourcePath(TargetOptions);
    RemoveCppLibraryPaths(TargetOptions);
    SaveIDEPaths(target);
    if (TargetOptions.HasDesignerRegistration()) target.SavePackagesLists();
    TargetOptions.SetForceEnvOptionsUpdate();
    return true;
  } catch (const Exception& e) {
    FLogger->Error("The suite's packages and folders cannot be taken out of " + target.DisplayName() +
                   " again: " + e.Message());
    return false;
  }
}

void TCompiler::ForgetInstallation(TTargetOptions& TargetOptions) {
  // The flag is cleared in memory even when saving it fails below.
  TargetOptions.SetInstalled(false);
  try {
    TargetOptions.SaveToRegistry();
  } catch (const Exception& e) {
    // A record left behind names nothing that is registered; an uninstallation takes it away.
    FLogger->Error("The record of " + TargetOptions.Target().DisplayName() + " cannot be deleted: " + e.Message());
  }
}

void TCompiler::LogLoadError(const TTargetOptions& TargetOptions) {
  FLogger->Warning("The configuration of " + TargetOptions.Target().DisplayName() +
                   " cannot be read; it is left as it is: " + TargetOptions.LoadError());
}

void TCompiler::SaveIDEPaths(TCompileTarget& ATarget) {
  // SavePaths returns false when the IDE's environment options file is absent, and that case only
  // adds a note to the log.
  if (ATarget.SavePaths()) return;
  FLogger->Info("No " + ATarget.EnvOptionsFileName() +
                " yet (the IDE has never been started): the paths are written to the registry, from which the IDE "
                "makes that file at its first start");
}

void TCompiler::DeleteFormFiles(TTargetOptions& TargetOptions) {
  std::vector<FoundFile> files;
  // Only the package output folder itself is searched, not its subfolders, for the four form and
  // resource extensions.
  FindFiles(TargetOptions.BPLDir(), "*", false, kFormFileExtensions, files);
  for (const FoundFile& file : files) platform::RemoveFile(file.path);
}

void TCompiler::CopyFormFiles(TTargetOptions& TargetOptions) {
  const std::string bplDir = TargetOptions.BPLDir();
  std::vector<FoundFile> files;
  // Form and resource files from the top of the sources folder, not its subfolders, are copied
  // into the package output folder, where DeleteFormFiles cleared them before the build.
  FindFiles(ExcludeTrailingPathDelimiter(TargetOptions.InstallData().SourcesDir()), "*", false, kFormFileExtensions,
            files);
  for (const FoundFile& file : files) {
    platform::CopyFileTo(file.path, bplDir + "\\" + ExtractFileName(file.path), false);
  }
}

void TCompiler::CopyHeadersToIDE(TTargetOptions& TargetOptions, const std::vector<std::string>& AHeaders) {
  for (const std::string& name : AHeaders) {
    const std::string header = TargetOptions.HppDir() + "\\" + name;
    // A header already in the IDE's folder is deleted first, and then the build's header from the
    // header output folder is copied in.
    if (platform::FileExists(header)) platform::RemoveFile(header);
    platform::CopyFileTo(TargetOptions.HppOutDir() + "\\" + name, header, false);
  }
}
