/*
 * Carries out the test tools on the simulated machine by changing its own state rather than the
 * host's: programs are linked into the machine's host paths, running processes are entries in the
 * machine's settings, the program's own path comes from the SIMWIN_EXE variable, a folder that
 * cannot be created is an injected fault, and raw values go straight into the hive, which is then
 * saved. RunningProcess and ProgramInPackage each keep what they replaced and put it back when
 * destroyed, so their lifetimes should nest.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

#include "TestTools.h"
#include "platform/simwin/Machine.h"

void InstallProgram(const std::string& builtPath, const std::string& windowsPath) {
  uint32_t error = 0;
  const auto host = simwin::Machine::Current().HostPath(windowsPath, error);
  ASSERT_TRUE(host) << windowsPath << " error " << error;
  // A link is enough: the program learns its Windows path from the machine.
  ::unlink(host->c_str());
  // The unlink before this lets symlink succeed when a file or link already sits at the path; its
  // failure on an absent path is ignored.
  ASSERT_EQ(::symlink(builtPath.c_str(), host->c_str()), 0) << *host;
}

// Programs of the simulated machine run on the host, so a build path needs no conversion.
std::string BuildPathAsWindowsPath(const std::string& builtPath) { return builtPath; }

struct RunningProcess::Impl {
  std::vector<std::vector<std::string>> before;
  std::vector<std::vector<std::string>> before64;
};

RunningProcess::RunningProcess(const std::string& windowsPath, bool is64Bit) : impl_(std::make_unique<Impl>()) {
  auto settings = simwin::Machine::Current().Settings();
  // Both lists are saved before the entry is added, so the destructor can put back exactly what
  // was there.
  impl_->before = settings.processes;
  impl_->before64 = settings.processes64;
  (is64Bit ? settings.processes64 : settings.processes).push_back({windowsPath});
  simwin::Machine::Current().UpdateSettings(settings);
}

RunningProcess::~RunningProcess() {
  auto settings = simwin::Machine::Current().Settings();
  // The lists are restored whole, which also undoes any other change made to them while this
  // object lived; destroyed out of order, an earlier object would drop a later one's entry.
  settings.processes = impl_->before;
  settings.processes64 = impl_->before64;
  simwin::Machine::Current().UpdateSettings(settings);
}

ProgramInPackage::ProgramInPackage(const std::string& dir, const std::vector<std::string>& /*files*/) {
  // An unset variable leaves savedExe_ empty, and so does one set to an empty string; both end
  // unset.
  if (const char* exe = std::getenv("SIMWIN_EXE")) savedExe_ = exe;
  ::setenv("SIMWIN_EXE", (dir + "\\setup.exe").c_str(), 1);
}

ProgramInPackage::~ProgramInPackage() {
  if (savedExe_.empty()) {
    ::unsetenv("SIMWIN_EXE");
  } else {
    ::setenv("SIMWIN_EXE", savedExe_.c_str(), 1);
  }
}

std::string FolderThatCannotBeCreated(const std::string& dir) {
  const std::string folder = dir + "\\Denied";
  // The folder itself is not made here; the fault makes its creation fail when the program tries.
  simwin::Machine::Current().AddFault(simwin::FaultKind::FileCreate, folder);
  return folder;
}

void SetRawRegistryValue(platform::RegRoot root, const std::string& key, const std::string& name, uint32_t type,
                         const std::string& bytes) {
  auto& machine = simwin::Machine::Current();
  auto& hive = machine.Hive();
  // Any root other than LocalMachine goes to the current user's hive; CreateKey makes missing keys
  // along the path.
  auto& node = hive.CreateKey(root == platform::RegRoot::LocalMachine ? hive.LocalMachine() : hive.CurrentUser(), key);
  node.SetValue(name, type, std::vector<uint8_t>(bytes.begin(), bytes.end()));
  // The value reaches the program only once the hive is written back to the machine's files.
  ASSERT_TRUE(machine.SaveHive()) << key << " " << name;
}
