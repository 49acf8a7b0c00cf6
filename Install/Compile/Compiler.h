// The installation engine of one run: builds the suite's packages with each
// IDE's own tools, registers them in the IDE, creates the Start-menu group and
// the Windows uninstall entry, unpacks the suite and takes it out again. Every
// step reports through the engine's logger. The methods are defined across one
// file per concern: Compiler.cpp (the object and its tool runner),
// CompilePackage.cpp, RegisterPackage.cpp, Shortcuts.cpp, Archive.cpp,
// Uninstall.cpp, CompilationMode.cpp and EngineRun.cpp.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "Compile/ExtractedFiles.h"
#include "DelphiData.h"
#include "uLogger.h"

class TTargetOptions;
class TMetadataProvider;

// The suite's entry in the Windows list of installed programs, below HKEY_LOCAL_MACHINE.
inline constexpr const char* kUninstallRegistryKey =
    "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\VxVexorinVCL";

// How far the engine's current phase is: the IDE being worked on (from 1) of
// the IDEs the phase works on, the packages of that IDE built so far of those
// it is to build, and whether that IDE is done (whatever happened to it). The
// extraction counts as one IDE without packages. The compile phase builds
// several IDEs at once: it counts the IDEs done (Target), the packages built
// of all IDEs (PackagesBuilt of PackagesPlanned), and names each IDE building
// now with its package ("Delphi 7.0 (Enterprise): vxVexorinD7.dpk").
enum class TEnginePhase { Uninstall, Extract, Compile };
struct TEngineProgress {
  TEnginePhase Phase = TEnginePhase::Compile;
  int Target = 0;
  int TargetCount = 0;
  int Package = 0;
  int PackageCount = 0;
  bool TargetDone = false;
  // The package file being built now, by the engine of one IDE.
  std::string PackageFile;
  int PackagesBuilt = 0;
  int PackagesPlanned = 0;
  std::vector<std::string> Building;
};

// What the build of one IDE leaves for its registration: the headers the
// suite's own packages put into the output folder, and each scheduled
// provider's build with its log lines and the error that stopped it, if any.
struct TProviderBuild {
  TMetadataProvider* Provider = nullptr;
  std::vector<TLogMessage> Log;
  std::optional<std::string> Error;
};
struct TTargetBuild {
  std::vector<std::string> Headers;
  std::vector<TProviderBuild> Providers;
};

// Pairs of a text to find and its replacement, applied in order.
using TReplacements = std::vector<std::pair<std::string, std::string>>;

class TCompiler {
  // The phases of Compile run the IDEs each with an engine of their own.
  friend class TTargetRuns;

 public:
  TCompiler();
  TCompiler(const TCompiler&) = delete;
  TCompiler& operator=(const TCompiler&) = delete;

  TLogToList& Logger() const { return *FLogger; }
  // Called on every poll while a tool runs, so the window stays responsive
  // during a tool that prints little.
  void SetOnIdle(std::function<void()> value) { FOnIdle = std::move(value); }
  // Called whenever the run moves on: an IDE begins or ends, a package is built.
  void SetOnProgress(std::function<void(const TEngineProgress&)> value) { FOnProgress = std::move(value); }
  bool Aborted() const { return FAborted; }
  // An unattended run opens no Explorer window on the new Start-menu group:
  // deployment tools run it where nobody looks, often as SYSTEM.
  void SetShowStartMenuGroup(bool value) { FShowStartMenuGroup = value; }
  // How many IDEs Compile builds at once; 1 builds one after the other. At
  // most the number of IDEs to build is used.
  void SetJobs(int value) { FJobs = value < 1 ? 1 : value; }
  int Jobs() const { return FJobs; }

  // Where a target's run-time packages are copied: the system folder, or a
  // Win64 target's package output folder (empty when none is known).
  static std::string RuntimeCopyDir(const TTargetOptions& TargetOptions);

  // The package's file name for the IDE: the base name, "C" and the version
  // with ".bpk" for C++Builder before RAD Studio, "D" and the version with
  // ".dpk" for Delphi and RAD Studio ("vxVexorinD7.dpk").
  static std::string GetPackageName(const TCompileTarget& ATarget, const std::string& APackageName);
  // The module names of a library listing ("tlib LIBRARY /L"), one per line
  // that begins with a letter after the three header lines: the text before
  // its TAB, "" for a line without one.
  static std::vector<std::string> LibraryModules(const std::vector<std::string>& AListing);

  // Builds one package for one IDE, checks that its .bpl is there, copies a
  // run-time package into the system folder (Win32) and, when asked, unpacks
  // the object files of its import library. Raises Exception on every
  // failure (EOSError for the system folder).
  void CompilePackage(TTargetOptions& TargetOptions, const std::string& PackageName, bool Standard, bool DesignTime);

  // Adds a design-time package to the IDE's known packages (Win32 only).
  void InstallPackage(TTargetOptions& TargetOptions, const std::string& PackageName, const std::string& ADescription);
  // The suite's source folder to the IDE's browsing paths, when chosen.
  void AddSourcePath(TTargetOptions& TargetOptions);
  // The package output folder to the IDE's search paths, and for RAD Studio
  // with C++Builder to its C++ browsing and library paths.
  void AddLibraryPaths(TTargetOptions& TargetOptions);
  // Adds a folder to a path list, or rewrites the entry that already names it
  // (as given, with a trailing backslash, or in its macro form).
  void AddPathToList(const TCompileTarget& ATarget, TStringList& AList, const std::string& APath,
                     const std::string& AListName);

  // The Start-menu group with its shortcuts; raises EOSError when a level of
  // the group folder cannot be created.
  void CreateShortcuts();
  // The uninstall entry; nothing happens without the right to write it.
  void WriteUninstallEntry();
  // The entry's EstimatedSize, in kilobytes rounded up: every file in the
  // installation folder, the suite's files in the demo folder with what the
  // build made of them, and the recorded copies in the system folder, each
  // file counted once. Nothing happens when there is no entry.
  void WriteEstimatedSize();
  // True when the entry is gone afterwards (also when there was none).
  bool DeleteUninstallEntry();
  // Takes this program's links out of the Start-menu group selected now and
  // out of the group the recorded installation used, then each level of
  // those groups that is left empty. Other programs' links in a shared group,
  // and the levels holding them, stay.
  void DeleteStartMenu();

  // The whole run of InstallData's installation type, with its closing line:
  // a new installation extracts and compiles; an update first takes the
  // earlier installation out (Uninstall, Remove); maintenance only compiles;
  // an uninstallation takes the suite out (Uninstall, Remove). An exception of
  // a step ends the run and leaves it.
  void Run(bool AForceExtract);
  // The run frame of a new installation or an update: the log header, the
  // archive, the shortcuts, the uninstall entry and the maintenance copy;
  // records the product as installed. Raises Exception when extraction fails.
  void Extract(bool AForceExtract);
  // Prepares the sources for the compilation mode, then installs into or
  // takes out of every IDE by its action, from the last to the first, in
  // three phases: each IDE's earlier installation taken out (and an IDE to
  // uninstall taken out), one IDE after the other; the IDEs' packages built,
  // up to Jobs() IDEs at once; each IDE's registration, one after the other.
  // Every registry and IDE configuration write is made by the calling thread
  // in that order, and the log holds each IDE's lines together in that
  // order, as one IDE after the other would write them. An error in one IDE
  // is logged and the next IDE follows.
  void Compile();
  // Installs the suite into one IDE: PrepareTarget, BuildTarget and
  // RegisterTarget in turn. Raises Exception for an IDE whose version has no
  // folder names.
  void CompileTarget(TTargetOptions& TargetOptions);
  // Takes the earlier installation out of the IDE, records it as not
  // installed, makes its output folder and records the copies the build is
  // to make in the system folder.
  void PrepareTarget(TTargetOptions& TargetOptions);
  // Builds the suite's packages for the IDE (registering them in its lists in
  // memory only), then each scheduled provider's, with an engine of its own
  // so that its lines can go to the log where the registration logs that
  // provider. Writes nothing to the registry or the IDE's configuration, so
  // several IDEs may build at once. Raises Exception when a package of the
  // suite fails.
  TTargetBuild BuildTarget(TTargetOptions& TargetOptions);
  // Saves the IDE's paths and package lists, records it as installed, copies
  // the form files and headers, installs the providers that built and takes
  // out those that failed or are not scheduled.
  void RegisterTarget(TTargetOptions& TargetOptions, TTargetBuild& ABuild);

  // Unpacks data.arc with 7z.exe from the program's folder into the demo
  // folder: everything but the demos (without the folders of IDE versions
  // not on the machine unless AForceExtract), then the demos. Raises
  // Exception when the archive is missing or the archiver fails.
  void ExtractArchive(bool AForceExtract);
  // The maintenance copy: the setup program, the archiver and the package's
  // descriptor files into the installation folder's Uninstall folder.
  // Outside Program Files that folder is first restricted to administrators.
  void CopyToUninstallFolder();
  // The maintenance copy runs with administrator rights, but an installation
  // folder outside Program Files takes the drive root's list, on which every
  // user may add and change files: the Uninstall folder gets a list that only
  // administrators can change, before the copies are made. A failure is an
  // error line naming the folder; the installation goes on.
  void RestrictUninstallFolder(const std::string& ADir);
  // The list of what ExtractArchive wrote, into the Uninstall folder beside
  // the maintenance copy; nothing when this run extracted nothing. Raises
  // EOSError when the list cannot be written.
  void RecordExtractedFiles();
  // Records under the product key the folders that this run is to create
  // (added to those recorded before), before it creates any. Raises
  // Exception when the record cannot be written.
  void RecordCreatedFolders();
  // The same for folders a later step of the run is to create.
  void RecordCreatedFolders(const std::vector<std::string>& AFolders);

  // Takes the suite out of every IDE it is recorded as installed in.
  void Uninstall();
  // Takes the suite out of one IDE: providers, packages, headers, paths, state.
  void UninstallTarget(TTargetOptions& TargetOptions);
  // Takes one package (a base name such as "vxVexorinDsgn") out of the IDE's
  // package lists (for Win64 also the 64-bit IDE's), the PATH (Win32) and
  // package search folders, its output folders, and its recorded copy: in the
  // system folder for a Win32 IDE, in the Win64 package output folder for Win64.
  void UninstallPackage(TTargetOptions& TargetOptions, const std::string& PackageName);
  // Removes the headers that an installation copied into the IDE's header folder.
  void DeleteIDEHeaders(TTargetOptions& TargetOptions);
  // Removes the suite's files, demos, Start-menu group, uninstall entry, the
  // recorded copies in the system folder (but those of IDEs that still hold
  // the suite) and product key. A drive root or a system or user folder is never moved to the
  // Recycle Bin whole, whatever the installation folder is. A current folder
  // inside the installation folder is left for the temporary folder first. An
  // uninstall entry that cannot be deleted keeps the product recorded (an
  // error line says so), so that a later run can remove it.
  void Remove();
  // Takes out of the demo folder the files of the installation's list, what
  // the build made of them, then each listed folder left empty; a file the
  // list does not name stays, with its folders. False, with nothing done,
  // for an installation that kept no list. Raises Exception naming what
  // could not be removed: the list and the maintenance copy must then stay
  // for a later run.
  bool RemoveExtractedFiles();
  // The suite's files in the demo folder that RemoveExtractedFiles would
  // take out, as full paths; none for an installation without a readable list.
  std::vector<std::string> SuiteDemoFiles();
  // Deletes each recorded created folder that is empty, the deepest first;
  // returns those that are empty but could not be deleted (with error lines).
  std::vector<std::string> RemoveCreatedFolders();

 private:
  // Logs an error line naming the file or folder that the failed operation
  // (for example "write file") was made on, then raises the system error of
  // the failure: the system's message names no file.
  [[noreturn]] void RaiseFileError(const std::string& AOperation, const std::string& APath);
  // Runs a tool in ACurrentDir with every output line logged; returns its exit code.
  int RunTool(const std::string& ACommand, const std::string& AParameters, const std::string& ACurrentDir);
  void LogToolOutput(const std::string& Text, bool& Abort);
  // Logs the line and, while a listing is being collected, keeps it in fStrings.
  void CollectToolOutput(const std::string& Text, bool& Abort);
  // The configuration file's lines for the Delphi compiler.
  std::vector<std::string> CompilerConfig(TTargetOptions& TargetOptions) const;
  void CompileWithDcc(TTargetOptions& TargetOptions, const std::string& PackageFile);
  void CompileWithMake(TTargetOptions& TargetOptions, const std::string& PackageFile);
  // Replaces the copy of a run-time package in the folder where the IDE's
  // designer loads it from, recorded (SystemCopies.h) before it is made: the
  // system folder for a Win32 IDE ("SystemDir" in the log), the IDE's Win64
  // package output folder for the 64-bit IDE, created if it is missing (and
  // then recorded among the created folders, so the removal deletes it).
  void InstallIntoSystemDir(TTargetOptions& TargetOptions, const std::string& BplFile);
  // Unpacks the object files of an import library in the output folder;
  // a library that cannot be listed is left as it is.
  void ExtractObjFiles(TTargetOptions& TargetOptions, const std::string& LibFile);
  int FindPathInList(const TStringList& AList, const std::string& AListName, const std::string& ACandidate);
  // The four forms a folder may have in a path list, in the order they are
  // looked for: as given, with a trailing backslash, with the IDE's macros
  // put in, and that with a trailing backslash.
  static std::vector<std::string> PathForms(const TCompileTarget& ATarget, const std::string& APath);
  // Whether the IDE gets the suite's output folder in its global C++ paths:
  // RAD Studio with the C++Builder personality.
  static bool TakesGlobalCppPaths(const TCompileTarget& ATarget);

  // Form and resource files: out of the output folder, and from the sources into it.
  void DeleteFormFiles(TTargetOptions& TargetOptions);
  void CopyFormFiles(TTargetOptions& TargetOptions);
  // The built headers (names in the output folder) into the IDE's header folder.
  void CopyHeadersToIDE(TTargetOptions& TargetOptions, const std::vector<std::string>& AHeaders);
  // The run-time packages the build is to copy into the system folder,
  // recorded before the build, so that the build writes no record itself.
  void RecordPlannedSystemCopies(TTargetOptions& TargetOptions);
  // After the build: the records RecordPlannedSystemCopies added for copies
  // the build did not make (it failed before them) are taken away again.
  void ForgetUnmadeSystemCopies();
  // Every file of a forms folder and its sub-folders copied into the sources.
  void CopySourceForms(const std::string& AFormsDir);

  // The sources for the compilation mode; for DevExpress the include file
  // and package files are adjusted first.
  void PrepareCompilationMode();
  int DetectTreeListVersion();
  void ConfigureTreeList(int AVersion);
  bool DetectSkins();
  void ConfigureSkins(bool ASkins);
  // The package's .dpk (or .bpk) file and the same name with ".bpk".
  void ProcessPackageFiles(TTargetOptions& TargetOptions, const std::string& APackageName,
                           const TReplacements& AReplacements);
  // Every pair replaced throughout the text file, ignoring case; written back
  // in its encoding with CR LF line ends. A missing file is left alone.
  void ReplaceInFile(const std::string& AFileName, const TReplacements& AReplacements);
  // One extraction phase: the target folder, the archiver run in it, its exit code.
  void RunArchiver(const std::string& ACommand, const std::string& AParameters, const std::string& ATarget);
  // The entries the archiver lists for the parameters (the archive and the
  // same selection as the extraction); raises Exception when it fails.
  std::vector<TExtractedEntry> ListArchive(const std::string& ACommand, const std::string& AParameters,
                                           const std::string& ASetupDir);

  void RemoveLibraryPath(TTargetOptions& TargetOptions);
  void RemoveSourcePath(TTargetOptions& TargetOptions);
  // The output folder out of the global C++ browsing and library paths, where
  // AddLibraryPaths puts it.
  void RemoveCppLibraryPaths(TTargetOptions& TargetOptions);
  // Removes every entry equal to the folder, with or without a trailing
  // backslash, as given or in its macro form.
  void RemovePathFromList(const TCompileTarget& ATarget, TStringList& AList, const std::string& AListName,
                          const std::string& APath);
  void DeletePathFromList(TStringList& AList, const std::string& AListName, const std::string& ACandidate);
  // Moves the package file found in the folder to the Recycle Bin, unless it
  // is the recorded copy of another IDE (the Win64 package output folder is
  // on the PATH, and both platforms' packages have one name).
  void RemovePackageFromFolder(const TCompileTarget& ATarget, const std::string& AFolder, const std::string& AFile);
  // A recorded copy in the system folder to the Recycle Bin, and its record
  // away once the file is gone. True when neither the file nor the record stays.
  bool RemoveSystemCopy(const std::string& APath);
  // Every recorded copy in the system folder but those of IDEs that still
  // hold the suite; one that stays is an error line, and stays recorded.
  void RemoveRecordedSystemCopies();
  void DeleteInstallSubfolder(const std::string& AName);
  void DeleteInstallFile(const std::string& AName);
  // This program's links out of one group (a path below the Start-menu
  // Programs folder), then its empty levels from the innermost up.
  void RemoveShortcuts(const std::string& AGroup);
  // An IDE whose installation failed while its lists were saved: the suite's
  // packages and folders are taken out of its lists again and saved, so the
  // IDE is left as the removal before the build left it. False, with an error
  // line, when that fails (the IDE then keeps its record).
  bool WithdrawRegistration(TTargetOptions& TargetOptions);
  // The IDE recorded as not having the suite (its record deleted); a failure
  // is an error line.
  void ForgetInstallation(TTargetOptions& TargetOptions);
  // The warning for an IDE whose configuration cannot be read.
  void LogLoadError(const TTargetOptions& TargetOptions);
  // The IDE's paths saved; an IDE never started yet gets them in the
  // registry only, which the log says.
  void SaveIDEPaths(TCompileTarget& ATarget);
  // Windows neither moves nor deletes a folder that a process has as its
  // current folder: a run of the maintenance copy (in the installation
  // folder's Uninstall folder) moves to the temporary folder first.
  void LeaveInstallDir();
  // False, with an error line saying why, for a folder that must never be
  // moved to the Recycle Bin whole.
  bool MayRecycleFolder(const std::string& APath);

  // The packages CompileTarget builds for the IDE as it is set up now.
  static int PlannedPackageCount(TTargetOptions& TargetOptions);
  void ReportProgress();
  // Begins the next IDE of the phase, with the packages it is to build.
  void BeginProgressTarget(int APackageCount);
  // The current IDE is done.
  void EndProgressTarget();

  bool FAborted = false;
  int FJobs = 1;
  // The copies in the system folder recorded before this engine's build, and
  // those the build made (paths in upper case); the records the planning
  // added, which were not there before.
  std::set<std::string> FRecordedSystemCopies;
  std::set<std::string> FMadeSystemCopies;
  std::vector<std::string> FAddedSystemCopyRecords;
  std::function<void()> FOnIdle;
  bool FShowStartMenuGroup = true;
  std::function<void(const TEngineProgress&)> FOnProgress;
  TEngineProgress FProgress;
  std::unique_ptr<TLogToList> FLogger;
  std::vector<std::string>* fStrings = nullptr;
  // What this run's extraction wrote, once it has extracted.
  std::optional<std::vector<TExtractedEntry>> FExtractedEntries;
};
