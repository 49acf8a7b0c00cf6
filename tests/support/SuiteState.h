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
};

SuiteState ReadSuiteState(const std::string& machineRoot);

// One line per disagreement: a hive that does not parse, an IDE recorded as
// having the suite with none of its packages registered, an IDE whose
// packages are registered but which is not recorded (no uninstallation would
// find them). An IDE that still has some of them, recorded, is no
// disagreement: a removal that failed half-way, which the next one finishes.
std::vector<std::string> Disagreements(const SuiteState& state);

// One line per record that lacks a value a start reads (a save cut short):
// the program cannot read it, so only an uninstallation takes it away.
std::vector<std::string> CutShortRecords(const SuiteState& state);

// One line per trace of the suite an uninstallation must have removed. The
// run-time packages in the system folder are not among them: an IDE whose
// installation failed after its build keeps its copy there, unrecorded, and
// a copy that cannot be moved to the Recycle Bin stays without a word.
std::vector<std::string> Leftovers(const SuiteState& state);

// One line for files left in the demo folder, one for each created folder left.
std::vector<std::string> FileLeftovers(const SuiteState& state);

}  // namespace suitestate
