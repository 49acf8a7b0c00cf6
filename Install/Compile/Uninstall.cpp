// Taking the suite out again: one package from one IDE, the whole suite from
// one IDE or from every IDE it is recorded in, and the suite's files, Start-menu
// group, uninstall entry, copies in the system folder and product key from
// Windows.
#include <algorithm>

#include "Compile/Compiler.h"
#include "Compile/InstallData.h"
#include "Compile/MetaProviders.h"
#include "Compile/SystemCopies.h"
#include "Compile/TargetOptions.h"
#include "Compile/VersionTables.h"
#include "ProtectedFolders.h"
#include "Utils.h"
#include "platform/Environment.h"
#include "platform/FileSystem.h"
#include "platform/Locale.h"
#include "platform/Shell.h"
#include "platform/Text.h"

namespace {

// The suite's own names below the installation folder, in the order they go.
std::vector<std::string> InstallSubfolders() {
  std::vector<std::string> names;
  // Each product version adds two names: its IDE folder and the same name with "x64" appended. For
  // example, an entry "X" gives "X" and then "Xx64", before the fixed folder names below.
  for (int v = 1; v <= kLastProductVersion; ++v) {
    const std::string name = IDEFolderNames[static_cast<size_t>(v)];
    names.push_back(name);
    names.push_back(name + "x64");
  }
  for (const char* name : {"DemoApp", "Demos", "Help", "Packages", "Packages_Tnt", "Packages_TMS",
                           "Packages_DevExpress", "Languages", "Sources", "Int"}) {
    names.emplace_back(name);
  }
  return names;
}

// Paths relative to the installation folder. DeleteInstallFile joins each one to that folder, so
// the "Uninstall\\" entries land in its Uninstall sub-folder. The setup program in that sub-folder
// is handled separately at the end of Remove.
const char* const kInstallFiles[] = {"vxVexorin.ver",       "Vexorin.url",          "EULA.txt",
                                     "History.txt",         "Readme.1st",           "setup.log",
                                     "CBuilder6.bmk",       "Uninstall\\version",   "Uninstall\\withsrcs",
                                     "Uninstall\\metapvds", "Uninstall\\unrar.exe", "Uninstall\\7z.exe",
                                     "Uninstall\\7z.dll",   "Uninstall\\data.arc",  "Uninstall\\marlin",
                                     "Uninstall\\quillon",  kExtractedListName};

void RemoveFromPackageList(TLogToList& logger, TDelphiPackageList& list, const std::string& file,
                           const char* listName) {
  // The file-name part of each registered entry is compared ASCII case-insensitively, so an entry
  // matches whatever folder it was registered from. Only the first match is logged and removed, by
  // its full filename; later entries with the same name stay in the list.
  for (int i = 0; i < list.Count(); ++i) {
    const TDelphiPackage& package = *list.GetItems(i);
    if (!platform::SameTextAscii(package.Name(), file)) continue;
    std::string line = "  removing from ";
    line += listName;
    line += ": ";
    line += package.Filename();
    logger.Debug(line);
    list.Remove(package.Filename());
    return;
  }
}

}  // namespace

void TCompiler::Uninstall() {
  // Two passes over the same list with the same test: the first counts the IDEs so progress has a
  // total, and the second serves them. An IDE that is skipped is logged only when it had a load
  // error; one that is simply not installed passes without a message.
  FLogger->Info("Uninstall from IDEs...");
  const TTargetOptionsList& list = InstallData->TargetOptions();
  // The IDE's configuration reads well, only its record does not: a save of
  // the record (written value by value) that was cut short, after the
  // packages were registered. The suite is taken out of the IDE all the
  // same, or nothing would ever take it out.
  auto recordCutShort = [](const TTargetOptions& options) {
    return !options.LoadError().empty() && options.Target().LoadError().empty();
  };
  auto takenOut = [&](const TTargetOptions& options) {
    // An IDE is served when its record was cut short, or when it loaded cleanly and says the suite
    // is installed. An error in the IDE's own configuration rules it out in both cases.
    return recordCutShort(options) || (options.LoadError().empty() && options.Installed());
  };
  // FProgress is reset before counting, so TargetCount holds only this run's IDEs.
  FProgress = {};
  FProgress.Phase = TEnginePhase::Uninstall;
  for (int i = 0; i < list.Count(); ++i) {
    if (takenOut(*list.Items(i))) ++FProgress.TargetCount;
  }
  for (int i = 0; i < list.Count(); ++i) {
    TTargetOptions& options = *list.Items(i);
    if (!takenOut(options)) {
      if (!options.LoadError().empty()) LogLoadError(options);
      continue;
    }
    if (recordCutShort(options)) {
      FLogger->Warning("The record of " + options.Target().DisplayName() + " cannot be read (" + options.LoadError() +
                       "); the suite is taken out of it all the same");
    }
    // Each served IDE gets exactly one begin/end pair, matching one increment of TargetCount
    // above.
    BeginProgressTarget(0);
    UninstallTarget(options);
    EndProgressTarget();
  }
}

void TCompiler::UninstallTarget(TTargetOptions& TargetOptions) {
  TCompileTarget& target = TargetOptions.Target();
  FLogger->Info("Uninstall from IDE:" + target.DisplayName());
  // Without folder names the output folder would be the demo folder itself.
  const bool ownFolder = TargetOptions.HasFolderNames();
  // Files ending in .obj or .dcu under the BPL folder are deleted only when the suite was
  // installed with sources and the IDE has its own folder. Without its own folder, this path would
  // be the shared demo folder.
  if (InstallData->WithSources() && ownFolder) {
    std::vector<FoundFile> objects;
    FindFiles(TargetOptions.BPLDir(), "*", true, {".obj", ".dcu"}, objects);
    for (const FoundFile& file : objects) platform::RemoveFile(file.path);
  }
  const TMetadataProvidersList& providers = InstallData->MetaProviders();
  // Providers are taken out in reverse order of their list.
  for (int i = providers.Count() - 1; i >= 0; --i) {
    FLogger->Info("Uninstalling " + providers.Items(i)->LongDescription());
    providers.Items(i)->Uninstall(*this, TargetOptions);
  }
  // Each design package is named before the package with the same base name, and the packages are
  // processed in this fixed order.
  for (const char* package : {"vxQuillonDsgn", "vxQuillon", "vxMarlinDsgn", "vxMarlin", "vxVexorinDsgn", "vxVexorin"}) {
    UninstallPackage(TargetOptions, package);
  }
  // Headers are removed only when the IDE has its own folder, because DeleteIDEHeaders finds them
  // by the .hpp names present in the BPL folder.
  if (ownFolder) DeleteIDEHeaders(TargetOptions);
  RemoveLibraryPath(TargetOptions);
  RemoveSourcePath(TargetOptions);
  RemoveCppLibraryPaths(TargetOptions);
  // The refresh flag goes first: if it cannot be set, the IDE keeps its
  // packages registered along with the record that says so.
  TargetOptions.SetForceEnvOptionsUpdate();
  SaveIDEPaths(target);
  if (TargetOptions.HasDesignerRegistration()) target.SavePackagesLists();
  // Installed is cleared only after the paths and package lists were saved. If a save throws, the
  // record still says installed, and a later run serves this IDE again.
  TargetOptions.SetInstalled(false);
  TargetOptions.SaveToRegistry();
  FLogger->Info("Uninstall from IDE:" + target.DisplayName() + " completed");
  FLogger->Info("");
}

void TCompiler::UninstallPackage(TTargetOptions& TargetOptions, const std::string& PackageName) {
  TCompileTarget& target = TargetOptions.Target();
  // The package's file name for this IDE, with a .bpl extension. It is matched against the
  // file-name part of each registered entry.
  const std::string file = ChangeFileExt(GetPackageName(target, PackageName), ".bpl");
  FLogger->Debug("Uninstalling package: " + file);
  RemoveFromPackageList(*FLogger, target.DisabledPackages(), file, "Disabled Packages");
  RemoveFromPackageList(*FLogger, target.KnownPackages(), file, "Known Packages");
  RemoveFromPackageList(*FLogger, target.KnownIDEPackages(), file, "Known IDE Packages");
  // The 64-bit lists exist only for Win64 targets; LoadIDEConfiguration loads them only in that
  // case.
  if (target.Platform() == ctpWin64) {
    RemoveFromPackageList(*FLogger, target.DisabledPackagesX64(), file, kIDE64DisabledPackages);
    RemoveFromPackageList(*FLogger, target.KnownPackagesX64(), file, kIDE64KnownPackages);
  }
  FLogger->Debug(" searching in PATH: " + file);
  // Only a Win32 target searches PATH and the system folder. A Win64 target looks instead in its
  // 64-bit BPL output folder, when one is known.
  if (target.Platform() == ctpWin32) {
    TStringList folders;
    SplitPaths(platform::GetEnv("PATH").value_or(""), folders);
    for (std::string folder : folders) {
      if (folder.empty()) continue;
      // A quoted entry loses its first and last characters, so "\"C:\\Bin\"" becomes C:\Bin. The
      // size test skips a lone quote or a bare pair of quotes.
      if (folder.size() >= 3 && folder.front() == '"') folder = folder.substr(1, folder.size() - 2);
      RemovePackageFromFolder(target, folder, file);
    }
    // RemoveSystemCopy touches the file only if it is recorded as one of the suite's copies; any
    // other file with this name stays.
    RemoveSystemCopy(IncludeTrailingPathDelimiter(platform::SystemDirectory()) + file);
  } else if (const std::string win64Bpl = target.Win64BplOutputDir(); !win64Bpl.empty()) {
    RemoveSystemCopy(IncludeTrailingPathDelimiter(win64Bpl) + file);
  }
  // Every folder on the IDE's package search path is checked as well. A copy recorded for another
  // IDE is kept there too.
  for (const std::string& folder : target.PackageSearchPathList()) RemovePackageFromFolder(target, folder, file);

  auto removeFile = [this](const std::string& path) {
    if (!platform::FileExists(path)) return;
    FLogger->Debug("  remove file: " + path);
    platform::RemoveFile(path);
  };
  // The build outputs: the .bpl in the BPL folder, the .dcp, .bpi and .lib beside each other in
  // the DCP folder, and the make file in the packages folder. Missing ones are skipped quietly.
  removeFile(target.BplDir() + "\\" + file);
  for (const char* ext : {".dcp", ".bpi", ".lib"}) removeFile(target.DcpDir() + "\\" + ChangeFileExt(file, ext));
  removeFile(TargetOptions.PackagesDir() + "\\" + ChangeFileExt(file, ".mak"));
}

void TCompiler::RemovePackageFromFolder(const TCompileTarget& ATarget, const std::string& AFolder,
                                        const std::string& AFile) {
  // A file recorded as a system copy for another IDE (display names compared ASCII
  // case-insensitively) is kept. One recorded for this IDE, or not recorded at all, is moved to
  // the Recycle Bin instead of being deleted.
  const std::string path = IncludeTrailingPathDelimiter(AFolder) + AFile;
  if (!platform::FileExists(path)) return;
  const auto recordedFor = SystemCopyIDE(path);
  if (recordedFor && !platform::SameTextAscii(*recordedFor, ATarget.DisplayName())) {
    FLogger->Debug("  kept, the copy of " + *recordedFor + ": " + path);
    return;
  }
  FLogger->Debug("  remove file: " + path);
  platform::MoveToRecycleBin(path);
}

bool TCompiler::RemoveSystemCopy(const std::string& APath) {
  // Returns true when the path is not recorded, or when the file is gone and its record was
  // dropped. Returns false when the file survives recycling or the record cannot be dropped. The
  // record goes only after the file is gone, so a failed removal leaves it for a later run.
  if (!IsSystemCopyRecorded(APath)) return true;
  if (platform::FileExists(APath)) {
    FLogger->Debug("  remove file: " + APath);
    platform::MoveToRecycleBin(APath);
    if (platform::FileExists(APath)) return false;
  }
  return ForgetSystemCopy(APath);
}

void TCompiler::RemoveRecordedSystemCopies() {
  const TTargetOptionsList& list = InstallData->TargetOptions();
  auto stillHolding = [&](const std::string& ide) {
    for (int i = 0; i < list.Count(); ++i) {
      const TTargetOptions& options = *list.Items(i);
      // An IDE holds a copy when an entry with the copy's display name is still marked installed.
      if (options.Installed() && platform::SameTextAscii(options.Target().DisplayName(), ide)) return true;
    }
    return false;
  };
  for (const TSystemCopy& copy : RecordedSystemCopies()) {
    // That IDE still has the suite's packages registered, which need the copy.
    if (stillHolding(copy.IDE) || RemoveSystemCopy(copy.Path)) continue;
    // Reaching here means removal failed: a file still present means recycling failed, otherwise
    // only dropping the record failed.
    if (platform::FileExists(copy.Path)) {
      FLogger->Error("Cannot remove " + copy.Path + " from the system folder; it stays recorded so that a later run " +
                     "can remove it");
    } else {
      // The copy is gone; its record only names a file that is no longer there.
      FLogger->Warning("Cannot delete the record of " + copy.Path + " in HKEY_LOCAL_MACHINE\\" +
                       kSystemCopiesRegistryKey);
    }
  }
}

void TCompiler::DeleteIDEHeaders(TTargetOptions& TargetOptions) {
  std::vector<FoundFile> headers;
  // Each .hpp found in the BPL folder names a header that is deleted from the IDE's header folder
  // if it is there; the BPL folder's own files are not touched here.
  FindFiles(TargetOptions.BPLDir(), "*.hpp", false, {}, headers);
  for (const FoundFile& found : headers) {
    const std::string header = TargetOptions.HppDir() + "\\" + ExtractFileName(found.path);
    if (platform::FileExists(header)) platform::RemoveFile(header);
  }
}

void TCompiler::RemoveLibraryPath(TTargetOptions& TargetOptions) {
  TCompileTarget& target = TargetOptions.Target();
  RemovePathFromList(target, target.SearchPaths(), "Search paths", TargetOptions.BPLDir());
}

void TCompiler::RemoveSourcePath(TTargetOptions& TargetOptions) {
  TCompileTarget& target = TargetOptions.Target();
  // The sources folder is matched in the macro form the IDE's lists hold. For example, on a BDS
  // target with root C:\R, C:\R\Src becomes $(BDS)\Src.
  const std::string sources = target.InsertDirMacros(ExcludeTrailingPathDelimiter(InstallData->SourcesDir()));
  RemovePathFromList(target, target.BrowsingPaths(), "Browsing paths", sources);
}

void TCompiler::RemoveCppLibraryPaths(TTargetOptions& TargetOptions) {
  TCompileTarget& target = TargetOptions.Target();
  // The global C++ lists are touched only for an IDE that TakesGlobalCppPaths accepts.
  if (!TakesGlobalCppPaths(target)) return;
  RemovePathFromList(target, target.GlobalCppBrowsingPaths(), "Global Cpp Search paths", TargetOptions.BPLDir());
  RemovePathFromList(target, target.GlobalCppLibraryPaths(), "Global Cpp Library paths", TargetOptions.BPLDir());
}

void TCompiler::RemovePathFromList(const TCompileTarget& ATarget, TStringList& AList, const std::string& AListName,
                                   const std::string& APath) {
  FLogger->Debug("Removing path from " + AListName + ": " + APath);
  std::vector<std::string> candidates = PathForms(ATarget, APath);
  // The form an installation writes (AddPathToList): in its macro form,
  // without a trailing backslash. For a folder below the IDE's or a projects
  // folder it is none of the four above.
  const std::string prepared = ATarget.InsertDirMacros(ExcludeTrailingPathDelimiter(APath));
  // The macro form is added only when no candidate already equals it under SameTextLocale, so no
  // form is searched twice.
  if (std::none_of(candidates.begin(), candidates.end(),
                   [&](const std::string& form) { return platform::SameTextLocale(form, prepared); })) {
    candidates.push_back(prepared);
  }
  // Each candidate removes every matching entry, not only the first.
  for (const std::string& candidate : candidates) DeletePathFromList(AList, AListName, candidate);
}

void TCompiler::DeletePathFromList(TStringList& AList, const std::string& AListName, const std::string& ACandidate) {
  FLogger->Debug("  searching path in " + AListName + ": " + ACandidate);
  // erase returns the next element, so the iterator moves forward only on a mismatch; this way,
  // adjacent duplicates are all removed.
  for (auto it = AList.begin(); it != AList.end();) {
    if (!platform::SameTextLocale(*it, ACandidate)) {
      ++it;
      continue;
    }
    FLogger->Debug("    found. removed from " + AListName + ": " + ACandidate);
    it = AList.erase(it);
  }
}

void TCompiler::LeaveInstallDir() {
  const std::string current = ExcludeTrailingPathDelimiter(platform::FullPathOf(platform::GetCurrentDir()));
  const std::string installDir = ExcludeTrailingPathDelimiter(platform::FullPathOf(InstallData->InstallDir()));
  // If either path is empty there is nothing to compare, and the current folder stays as it is.
  if (installDir.empty() || current.empty()) return;
  // The current folder is either the installation folder or below it. The trailing backslash keeps
  // C:\Suite2 from matching C:\Suite. Moving to the temporary folder keeps the installation folder
  // from being the process's current directory while it is removed.
  if (!platform::SameTextAscii(current, installDir) && !StrStartsWith(current, installDir + "\\", true)) return;
  const std::string temp = platform::TempDirectory();
  FLogger->Debug("Change dir: " + temp);
  platform::SetCurrentDir(temp);
}

bool TCompiler::MayRecycleFolder(const std::string& APath) {
  const std::string why = WhyFolderProtected(APath);
  // An empty reason allows recycling; any reason is logged as an error and refuses it.
  if (why.empty()) return true;
  std::string line = "Not moving \"";
  line += APath;
  line += "\" to the Recycle Bin: ";
  line += why;
  FLogger->Error(line);
  return false;
}

void TCompiler::DeleteInstallSubfolder(const std::string& AName) {
  const std::string path = IncludeTrailingPathDelimiter(InstallData->InstallDir()) + AName;
  if (!platform::DirectoryExists(path)) return;
  FLogger->Info("Deleting " + AName);
  // Folders pass through MayRecycleFolder, but single files in DeleteInstallFile do not.
  if (MayRecycleFolder(path)) platform::MoveToRecycleBin(path);
}

void TCompiler::DeleteInstallFile(const std::string& AName) {
  const std::string path = IncludeTrailingPathDelimiter(InstallData->InstallDir()) + AName;
  if (!platform::FileExists(path)) return;
  FLogger->Info("Deleting " + path);
  platform::MoveToRecycleBin(path);
}

void TCompiler::Remove() {
  TInstallData& data = *InstallData;
  // Leaving the installation folder comes first, so it can be removed later in this method.
  LeaveInstallDir();
  FLogger->Info("Delete component files...");
  // The demo folder first: its list is in the installation folder. An
  // installation that kept no list loses the demos only.
  const bool listed = RemoveExtractedFiles();
  for (const std::string& name : InstallSubfolders()) DeleteInstallSubfolder(name);
  for (const char* name : kInstallFiles) DeleteInstallFile(name);
  const std::string demos = IncludeTrailingPathDelimiter(data.DemoDir()) + "Demos";
  // The whole Demos folder is recycled only when no list of extracted files was kept.
  if (!listed && platform::DirectoryExists(demos) && MayRecycleFolder(demos)) platform::MoveToRecycleBin(demos);

  FLogger->Info("Delete start menu group...");
  DeleteStartMenu();
  const bool entryDeleted = DeleteUninstallEntry();
  if (!entryDeleted) {
    // With the product key gone no later run would offer to remove the entry.
    FLogger->Error(std::string("Cannot delete the uninstall entry HKEY_LOCAL_MACHINE\\") + kUninstallRegistryKey +
                   "; the product stays recorded so that a later run can remove it");
  }

  // DeleteInstallFile tries first. If the file is still there, it is renamed into the temporary
  // folder, or copied there and then deleted.
  DeleteInstallFile("Uninstall\\setup.exe");
  const std::string installDir = IncludeTrailingPathDelimiter(data.InstallDir());
  const std::string setupCopy = installDir + "Uninstall\\setup.exe";
  if (platform::FileExists(setupCopy)) {
    // The running program can be this file: it goes to the temporary folder instead.
    const std::string temp = platform::TempDirectory() + "setup.exe";
    // An earlier setup.exe in the temporary folder is deleted first, so the rename or copy does
    // not collide with it.
    if (platform::FileExists(temp)) platform::RemoveFile(temp);
    if (!platform::RenamePath(setupCopy, temp)) {
      platform::CopyFileTo(setupCopy, temp, false);
      platform::RemoveFile(setupCopy);
    }
  }
  // The installation folder itself goes only when it is empty and WhyFolderProtected gives no
  // reason.
  if (IsFolderEmpty(installDir) && WhyFolderProtected(data.InstallDir()).empty()) {
    platform::RemoveEmptyDirectory(data.InstallDir());
  }
  FLogger->Info("Completed");

  FLogger->Info("Delete Start menu Program Folder...");
  DeleteStartMenu();
  // The copies first: a created folder that held one is empty then.
  RemoveRecordedSystemCopies();
  // Created folders that could not be removed are returned here and saved below for a later
  // attempt.
  const std::vector<std::string> createdFoldersKept = RemoveCreatedFolders();
  FLogger->Info("Completed");
  FLogger->Info("");
  // Nothing took the suite out of these IDEs: their configuration could not be read.
  const TTargetOptionsList& list = data.TargetOptions();
  // An IDE is still marked installed here only if it was not served; UninstallTarget clears the
  // mark for every IDE it serves.
  for (int i = 0; i < list.Count(); ++i) {
    const TTargetOptions& options = *list.Items(i);
    if (!options.Installed()) continue;
    FLogger->Error("The suite stays in " + options.Target().DisplayName() + ": its configuration cannot be read (" +
                   options.LoadError() + "); its record is kept so that a later run can take it out");
  }
  // The product record is cleared only after the uninstall entry is gone. Kept created folders are
  // saved after that.
  if (!entryDeleted) return;
  data.SetInstalled(false);
  data.SaveToRegistry();
  // A later installation takes these over and its removal tries again.
  if (!createdFoldersKept.empty()) TInstallData::SaveCreatedFolders(createdFoldersKept);
}
