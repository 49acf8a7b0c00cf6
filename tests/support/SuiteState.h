// simwin only: what a machine records about the suite, read from its files,
// and the ways that record disagrees with itself. Whole-run tests check a
// machine with it after every run, faulted, killed or not.
#pragma once

#include <string>
#include <vector>

namespace suitestate {

// An IDE of the machines of these tests, with where it keeps its known packages.
struct Ide {
  std::string displayName;  // the name of its record under the product key
  std::string userKey;      // below HKEY_CURRENT_USER
};
extern const std::vector<Ide> kIdes;  // Delphi 7, RAD Studio 2007

struct IdeState {
  Ide ide;
  bool recorded = false;           // its record says "Installed"
  std::vector<std::string> lacks;  // values a record must hold that it lacks
  int suitePackages = 0;           // known packages of the suite (vxVexorin*, vxMarlin*, vxQuillon*)
  // Entries of its path lists (Delphi and C++, every platform, in the
  // registry, and in EnvOptions.proj unless its force-update flag makes the
  // IDE write that file anew from the registry) that name the suite's demo
  // folder or a folder below it: "where: entry".
  std::vector<std::string> suitePaths;
};

struct SuiteState {
  std::string hiveError;  // registry.reg does not parse: the reader's message
  bool productKey = false;
  bool productRecorded = false;  // the product key names its installation folder
  std::string installedVersion;  // and the version it records
  bool uninstallEntry = false;
  std::vector<IdeState> ides;
  std::vector<std::string> suiteFilesInSystem;  // vx*.bpl in the system folder
  // Files below the demo folder, which on these machines holds nothing but
  // what an installation put there (host paths below the machine).
  std::vector<std::string> demoFolderFiles;
  // The folders an installation creates on these machines (none of them is
  // there before the first one), where they are left without a file below them.
  std::vector<std::string> createdFoldersLeft;
  std::vector<std::string> systemCopyRecords;  // the file names of the copies the product key records
};

SuiteState ReadSuiteState(const std::string& machineRoot);

// One line per disagreement: a hive that does not parse, an IDE recorded as
// having the suite with none of its packages registered, an IDE whose
// packages are registered but which is not recorded (no uninstallation would
// find them), a copy in the system folder that is not recorded. An IDE that still has some of them, recorded, is no
// disagreement: a removal that failed half-way, which the next one finishes.
std::vector<std::string> Disagreements(const SuiteState& state);

// One line per record that lacks a value a start reads (a save cut short):
// the program cannot read it, so only an uninstallation takes it away.
std::vector<std::string> CutShortRecords(const SuiteState& state);

// One line per trace of the suite an uninstallation must have removed: the
// records, the registered packages, the entries of the IDEs' path lists and
// the run-time packages in the system folder.
std::vector<std::string> Leftovers(const SuiteState& state);

// One line for files left in the demo folder, one for each created folder left.
std::vector<std::string> FileLeftovers(const SuiteState& state);
// One line per path-list entry of the suite that an IDE still holds.
std::vector<std::string> PathListLeftovers(const SuiteState& state);
// One line per run-time package of the suite still in the system folder, and
// per record of one.
std::vector<std::string> SystemCopyLeftovers(const SuiteState& state);
// One line per copy of the suite in the system folder that is not recorded:
// no removal would know it as the suite's.
std::vector<std::string> UnrecordedSystemCopies(const SuiteState& state);

}  // namespace suitestate
