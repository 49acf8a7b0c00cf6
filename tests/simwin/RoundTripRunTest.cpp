// A new installation into every IDE of the demo machine, into folders of the
// user's own choosing with blanks in their names, then the uninstallation that
// Windows starts from the uninstall entry: afterwards the machine is as it was
// before the installation, file for file and registry value for registry
// value, but for what an uninstallation is meant to leave.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <sstream>

#include "ExitCodes.h"
#include "ProgramRun.h"

namespace {

using namespace programrun;

constexpr const char* kTempFolder = "drive_c/Users/Developer/AppData/Local/Temp";

// Every file and folder of the machine with its content, but the machine's
// own records (the tool and shell logs, the lock of the setup program), the
// Recycle Bin and the temporary folder, which an uninstallation may fill.
std::map<std::string, std::string> Files(const std::string& machine) {
  std::map<std::string, std::string> files;
  namespace fs = std::filesystem;
  for (auto it = fs::recursive_directory_iterator(machine); it != fs::recursive_directory_iterator(); ++it) {
    const std::string name = fs::relative(it->path(), machine).generic_string();
    if (name == "tools.log" || name == "shell.log" || name == "registry.reg" || name.ends_with(".lock") ||
        name == "drive_c/$Recycle.Bin" || name == kTempFolder) {
      if (it->is_directory()) it.disable_recursion_pending();
      continue;
    }
    std::string content = it->is_directory() ? "(folder)" : ReadHost(it->path().string());
    // An IDE's EnvOptions.proj is written back in the program's own layout;
    // with the refresh flag set the IDE makes it anew from the registry at
    // its next start. What counts is that no folder of the suite is in it.
    if (it->path().filename() == "EnvOptions.proj" && !Has(content, "Team Samples")) content = "(without the suite)";
    files[name] = content;
  }
  return files;
}

// The lines of one map that the other lacks or holds otherwise, named.
std::string Differences(const std::map<std::string, std::string>& before,
                        const std::map<std::string, std::string>& after) {
  std::string differences;
  for (const auto& [name, content] : after) {
    auto was = before.find(name);
    if (was == before.end())
      differences += "left: " + name + "\n";
    else if (was->second != content)
      differences += "changed: " + name + "\n";
  }
  for (const auto& [name, content] : before) {
    if (after.find(name) == after.end()) differences += "gone: " + name + "\n";
  }
  return differences;
}

// The registry export as lines, keyed by line for comparison, without the
// IDEs' refresh flags: an uninstallation sets them so that each IDE reads its
// configuration anew.
std::map<std::string, std::string> RegistryLines(const std::string& exported) {
  std::map<std::string, std::string> lines;
  std::istringstream in(exported);
  std::string key;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) continue;
    if (line.front() == '[') key = line;
    if (line.starts_with("\"ForceEnvOptionsUpdate\"=")) continue;
    lines[key + " " + line] = "";
  }
  return lines;
}

class RoundTripRunTest : public ProgramRunTest {
 protected:
  // The demo machine with the key of the installed programs there before any
  // installation, as on Windows; its files and registry as they are then.
  void SetUp() override {
    MakeMachine();
    WriteHost(root + "/uninstall-key.reg",
              "Windows Registry Editor Version 5.00\r\n\r\n"
              "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall]\r\n\r\n");
    ASSERT_EQ(RunCommand(kSimwin + " import " + machine + " " + root + "/uninstall-key.reg").exitCode, 0);
    filesBefore = Files(machine);
    registryBefore = RegistryLines(Export());
  }
  // A Windows command line started inside the machine from the folder, as
  // Windows starts it.
  CommandResult Start(const std::string& folder, const std::string& commandLine) {
    return RunCommand(kSimwin + " run " + machine + " --cwd '" + folder + "' -- '" + commandLine + "'");
  }
  // The machine is as before the installation.
  void ExpectAsBefore() {
    EXPECT_EQ(Differences(filesBefore, Files(machine)), "");
    EXPECT_EQ(Differences(registryBefore, RegistryLines(Export())), "");
  }
  // The log of the uninstallation in the temporary folder.
  bool UninstallLogInTemp() {
    for (const auto& entry : std::filesystem::directory_iterator(machine + "/" + kTempFolder)) {
      if (Has(ReadHost(entry.path().string()), ", Info]Uninstall completed\r\n")) return true;
    }
    return false;
  }

  std::map<std::string, std::string> filesBefore;
  std::map<std::string, std::string> registryBefore;
};

}  // namespace

TEST_F(RoundTripRunTest, AnUninstallationFromTheUninstallEntryLeavesTheMachineAsBefore) {
  auto run = RunExample(kExamples + "/new-installation-own-folders.txt");
  ASSERT_EQ(run.exitCode, 0) << run.output;
  ASSERT_FALSE(Has(run.output, "  ! ")) << run.output;
  ASSERT_TRUE(Exists("/drive_c/Users/Public/Documents/Team Samples/Vexorin Demos/Sources"));

  // Windows starts the uninstaller by the entry's command line, which must be
  // quoted: the folders have blanks in their names.
  const std::string entry = Show(kUninstallKey);
  EXPECT_TRUE(
      Has(entry, "\"UninstallString\"=\"\\\"C:\\\\Dev Tools\\\\Vexorin Suite\\\\Uninstall\\\\setup.exe\\\"\"\n"))
      << entry;
  run = RunCommand("VEXORIN_SETUP_SCRIPT=" + kExamples + "/uninstall.txt " + kSimwin + " run " + machine +
                   " -- '\"C:\\Dev Tools\\Vexorin Suite\\Uninstall\\setup.exe\"'");
  ASSERT_EQ(run.exitCode, 0) << run.output;
  EXPECT_TRUE(Has(run.output, "  label: Vexorin component is now completely uninstalled from your computer\n"))
      << run.output;

  ExpectAsBefore();
  EXPECT_TRUE(UninstallLogInTemp());
}

// As a deployment tool does it: the unattended installation from the package
// folder, then the entry's QuietUninstallString as Windows starts it, each
// with its log where the tool asks for it (relative to the folder the program
// is started from, or a full path).
TEST_F(RoundTripRunTest, AnUnattendedInstallationAndTheQuietUninstallationLeaveTheMachineAsBefore) {
  auto run = Start("C:\\Users\\Developer",
                   "\"C:\\Users\\Developer\\Downloads\\Vexorin\\setup.exe\" --autoinstall --autoclose "
                   "--log=\"Deployment Logs\\install.log\"");
  ASSERT_EQ(run.exitCode, 0) << run.output;
  EXPECT_TRUE(Has(run.output, "--log: C:\\Users\\Developer\\Deployment Logs\\install.log\n")) << run.output;
  const std::string installLog = machine + "/drive_c/Users/Developer/Deployment Logs/install.log";
  EXPECT_EQ(ReadHost(installLog), SetupLog());
  EXPECT_TRUE(Has(ReadHost(installLog), ", Info]Installation completed\r\n"));
  std::filesystem::remove_all(machine + "/drive_c/Users/Developer/Deployment Logs");

  const std::string quiet =
      "\"C:\\Program Files (x86)\\Orlentix\\Vexorin\\Uninstall\\setup.exe\" --autouninstall --autoclose";
  const std::string entry = Show(kUninstallKey);
  ASSERT_TRUE(Has(entry,
                  "\"QuietUninstallString\"=\"\\\"C:\\\\Program Files (x86)\\\\Orlentix\\\\Vexorin\\\\"
                  "Uninstall\\\\setup.exe\\\" --autouninstall --autoclose\"\n"))
      << entry;
  run = Start("C:\\Windows\\system32", quiet + " \"--log=C:\\Deployment Logs\\uninstall.log\"");
  ASSERT_EQ(run.exitCode, 0) << run.output;
  // The feedback question gets No, the answer of an unattended run.
  EXPECT_TRUE(Has(run.output, "Would you like to fill a SHORT feedback form on our web-site?")) << run.output;
  EXPECT_TRUE(Has(run.output, "answered \"No\" (unattended run)\n")) << run.output;
  EXPECT_TRUE(Has(run.output, "  label: Vexorin component is now completely uninstalled from your computer\n"))
      << run.output;
  const std::string uninstallLog = ReadHost(machine + "/drive_c/Deployment Logs/uninstall.log");
  EXPECT_TRUE(Has(uninstallLog, ", Info]Uninstall completed\r\n")) << uninstallLog;
  std::filesystem::remove_all(machine + "/drive_c/Deployment Logs");

  ExpectAsBefore();
  EXPECT_TRUE(UninstallLogInTemp());

  // Nothing is installed any more: a second uninstallation has nothing to do.
  run = RunWith("--autouninstall --autoclose");
  EXPECT_EQ(run.exitCode, kExitNothingToDo) << run.output;
  EXPECT_EQ(run.output, "Nothing to uninstall: Vexorin is not installed on this computer.\n");
  ExpectAsBefore();
}
