// Whole runs in which one registry write or one file operation fails: a
// seeded sample of them per run type (VEXORIN_FAULT_SAMPLE, default 12;
// scripts/fault-runs.sh runs 300 and more). Each run ends without a crash,
// names what failed when it fails, leaves the suite's record in agreement
// with the IDEs and the hive whole, and the next run removes the suite. A
// record cut short (a failed write among its values) is counted, not a
// problem: the uninstallation that follows must take it away.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <map>
#include <mutex>

#include "ExitCodes.h"
#include "Parallel.h"
#include "SuiteState.h"
#include "WholeRuns.h"

namespace {

using namespace wholeruns;

constexpr uint32_t kSeed = 15;

bool IsExitCode(int code) { return code >= kExitSuccess && code <= kExitStartupFailed; }

// The name a message about the operation would hold: the value, the file or
// the key it was made on.
std::string NameOf(const Operation& op) {
  std::string target = op.target;
  if (const size_t quote = target.find(" \""); quote != std::string::npos) {
    return target.substr(quote + 2, target.size() - quote - 3);
  }
  if (const size_t arrow = target.find(" -> "); arrow != std::string::npos) target = target.substr(0, arrow);
  return target.substr(target.find_last_of('\\') + 1);
}

bool Names(const std::vector<std::string>& lines, const std::string& name) {
  for (const std::string& line : lines) {
    if (line.find(name) != std::string::npos) return true;
  }
  return false;
}

class FaultRunTest : public ::testing::TestWithParam<RunType> {};

TEST_P(FaultRunTest, EachFaultIsReportedAndRepaired) {
  const RunType type = GetParam();
  const auto started = std::chrono::steady_clock::now();
  std::vector<Operation> operations;
  {
    RunMachine counting(type, "count");
    operations = counting.CountOperations();
  }
  const size_t sampleSize = CountFromEnvironment("VEXORIN_FAULT_SAMPLE", 12);
  const std::vector<Operation> sample = Sample(operations, sampleSize, kSeed);
  std::atomic<size_t> failedRuns{0}, silentRuns{0}, cutShortRecords{0};
  const auto problems = RunCases(sample.size(), CountFromEnvironment("VEXORIN_WHOLERUN_JOBS", 2), [&](size_t i) {
    const Operation& op = sample[i];
    const std::string what = std::string(RunTypeName(type)) + ", " + op.cls + " " + std::to_string(op.inClass) + " (" +
                             op.name + " " + op.target + ") fails: ";
    std::vector<std::string> found;
    RunMachine machine(type, "fault");
    // IDEs built side by side number their operations in the order they
    // come: the run's own list says which one failed.
    const std::string log = machine.Root() + "/operations.log";
    const ProgramResult run = machine.Run("SIMWIN_OPERATIONS_LOG=" + log + " SIMWIN_FAIL_OPERATION=" + op.cls + ":" +
                                          std::to_string(op.inClass));
    const std::vector<Operation> listed = RunMachine::ReadOperations(log);
    const auto failed = std::find_if(listed.begin(), listed.end(), [](const Operation& o) { return o.fails; });
    const Operation& faulted = failed != listed.end() ? *failed : op;
    if (run.signal != 0 || !IsExitCode(run.exitCode)) {
      found.push_back(what + "the program ended with signal " + std::to_string(run.signal) + ", exit code " +
                      std::to_string(run.exitCode));
      return found;
    }
    const auto errors = RunMachine::ErrorLines(run.transcript);
    if (run.exitCode != kExitSuccess || !errors.empty()) {
      ++failedRuns;
      if (!Names(errors, NameOf(faulted))) {
        found.push_back(what + "no error line names " + NameOf(faulted) +
                        "; the first: " + (errors.empty() ? std::string("(none)") : errors.front()));
      }
    } else {
      ++silentRuns;
    }
    const suitestate::SuiteState state = suitestate::ReadSuiteState(machine.Root());
    for (const std::string& line : suitestate::Disagreements(state)) found.push_back(what + line);
    if (!suitestate::CutShortRecords(state).empty()) ++cutShortRecords;
    for (const std::string& line : machine.RepairAndRemove()) found.push_back(what + line);
    return found;
  });
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - started);
  std::printf(
      "%s: %zu operations (registry writes and file operations), %zu faults injected: %zu runs reported "
      "errors, %zu went through; %zu left a record cut short (for the uninstallation to take away); %zu problems; "
      "%lld s\n",
      RunTypeName(type), operations.size(), sample.size(), failedRuns.load(), silentRuns.load(), cutShortRecords.load(),
      problems.size(), static_cast<long long>(seconds.count()));
  for (size_t i = 0; i < problems.size() && i < 40; ++i) ADD_FAILURE() << problems[i];
}

// Single operations whose failure once left the machine out of agreement,
// each failed in its run: the error names what failed, the records agree with
// the IDEs, no record is cut short, and the uninstallation that follows
// leaves nothing. A provider's value in an IDE's first record save (the values
// after it are written all the same); in a removal, an IDE's Known or Disabled
// Packages that cannot be opened for writing (skipped, the record deleted with
// the packages still registered), the IDE's refresh flag that cannot be set
// (set after the packages were unregistered, so the record stayed with none),
// and the uninstall entry that cannot be deleted (the product key went, and no
// later run could remove the entry); in a new installation, an IDE's Known
// Packages that fail while its lists are saved (the IDE was left unrecorded
// with a package and the suite's folders in its lists).
TEST(FaultRunTest, SingleFaultsLeaveTheMachineInAgreement) {
  const struct {
    RunType type;
    const char* operation;
    const char* target;
    const char* error;
  } cases[] = {
      {RunType::NewInstallation, "set-value",
       "HKEY_LOCAL_MACHINE\\Software\\Orlenta Software\\Vexorin\\Delphi 7.0 (Enterprise) \"DOA Connectivity\"",
       "Failed to set data for 'DOA Connectivity'"},
      {RunType::NewInstallation, "set-value",
       "HKEY_CURRENT_USER\\SOFTWARE\\Borland\\Delphi\\7.0\\Known Packages "
       "\"C:\\Users\\Public\\Documents\\Orlentix\\Delphi7\\vxMarlinDsgnD7.bpl\"",
       "Failed to set data for 'C:\\Users\\Public\\Documents\\Orlentix\\Delphi7\\vxMarlinDsgnD7.bpl' in "
       "HKEY_CURRENT_USER\\SOFTWARE\\Borland\\Delphi\\7.0\\Known Packages"},
      {RunType::Uninstallation, "open-write", "HKEY_CURRENT_USER\\SOFTWARE\\Borland\\Delphi\\7.0\\Known Packages",
       "Cannot open HKEY_CURRENT_USER\\SOFTWARE\\Borland\\Delphi\\7.0\\Known Packages for writing"},
      {RunType::Uninstallation, "open-write", "HKEY_CURRENT_USER\\SOFTWARE\\Borland\\BDS\\5.0\\Disabled Packages",
       "Cannot open HKEY_CURRENT_USER\\SOFTWARE\\Borland\\BDS\\5.0\\Disabled Packages for writing"},
      {RunType::Uninstallation, "set-value",
       "HKEY_CURRENT_USER\\SOFTWARE\\Borland\\BDS\\5.0\\Globals \"ForceEnvOptionsUpdate\"",
       "Failed to set data for 'ForceEnvOptionsUpdate'"},
      {RunType::Uninstallation, "delete-key",
       "HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\VxVexorinVCL",
       "Cannot delete the uninstall entry HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\"
       "VxVexorinVCL; the product stays recorded so that a later run can remove it"},
  };
  // A run type's operations are the same in every run: counted once each.
  std::map<RunType, std::vector<Operation>> counted;
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(RunTypeName(c.type)) + ": " + c.operation + " " + c.target);
    if (!counted.count(c.type)) counted[c.type] = RunMachine(c.type, "count").CountOperations(1);
    const std::vector<Operation>& operations = counted[c.type];
    const auto op = std::find_if(operations.begin(), operations.end(),
                                 [&](const Operation& o) { return o.name == c.operation && o.target == c.target; });
    ASSERT_NE(op, operations.end());
    RunMachine machine(c.type, "fault");
    const ProgramResult run =
        machine.Run("SIMWIN_FAIL_OPERATION=" + op->cls + ":" + std::to_string(op->inClass), kOneAfterTheOther);
    const auto errors = RunMachine::ErrorLines(run.transcript);
    ASSERT_FALSE(errors.empty());
    EXPECT_NE(errors.front().find(c.error), std::string::npos) << errors.front();
    const suitestate::SuiteState state = suitestate::ReadSuiteState(machine.Root());
    EXPECT_EQ(suitestate::Disagreements(state), std::vector<std::string>{});
    EXPECT_EQ(suitestate::CutShortRecords(state), std::vector<std::string>{});
    EXPECT_EQ(machine.RepairAndRemove(), std::vector<std::string>{});
  }
}

INSTANTIATE_TEST_SUITE_P(WholeRuns, FaultRunTest,
                         ::testing::Values(RunType::NewInstallation, RunType::Update, RunType::Uninstallation),
                         [](const auto& info) { return std::string(RunTypeTestName(info.param)); });

}  // namespace
