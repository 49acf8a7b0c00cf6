// Unattended runs of the real program, as deployment tools start it: the
// options, the exit codes, the log, and a machine left unchanged when the
// run is refused or has nothing to do.
#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <fstream>

#include "ExitCodes.h"
#include "ProgramRun.h"

namespace {

using namespace programrun;
using UnattendedRunTest = ProgramRunTest;

const char* const kEveryTarget[] = {"C++Builder 6.0 (Enterprise)",
                                    "CodeGear RAD Studio 2007 (Enterprise)",
                                    "Delphi 7.0 (Enterprise)",
                                    "Embarcadero RAD Studio 12 Win32 (Enterprise)",
                                    "Embarcadero RAD Studio 12 Win64 (Enterprise)",
                                    "Embarcadero RAD Studio XE2 Win32 (Enterprise)",
                                    "Embarcadero RAD Studio XE2 Win64 (Enterprise)"};

// What the headless program says when an unattended run leaves its window
// waiting for a person.
const char* const kStaysOpen = "=== the window stays open until a person closes it";

// The IDE targets recorded under the product key, in the key's order.
std::vector<std::string> Recorded(const std::string& productKey) {
  std::vector<std::string> names;
  const std::string marker = "; sub-key: ";
  for (size_t at = productKey.find(marker); at != std::string::npos; at = productKey.find(marker, at + 1)) {
    const size_t start = at + marker.size();
    names.push_back(productKey.substr(start, productKey.find('\n', start) - start));
  }
  return names;
}

}  // namespace

TEST_F(UnattendedRunTest, AutoinstallInstallsIntoEveryIdeAndCloses) {
  MakeMachine();
  const auto run = RunWith("--autoinstall --autoclose");
  ASSERT_EQ(run.exitCode, kExitSuccess) << run.output;
  EXPECT_TRUE(Has(run.output, "The licence agreement is accepted by --autoinstall.\n"));
  EXPECT_TRUE(Has(run.output, "setup.log: C:\\Program Files (x86)\\Orlentix\\Vexorin\\setup.log\n"));
  // The pages pass by.
  EXPECT_TRUE(Has(run.output, "=== page \"Choose IDE Targets\""));
  EXPECT_TRUE(Has(run.output, "=== page \"Installation completed\""));
  EXPECT_EQ(Recorded(Show(kProductKey)), std::vector<std::string>(std::begin(kEveryTarget), std::end(kEveryTarget)));
  EXPECT_TRUE(Has(Show(kDelphi7Packages), "vxVexorinDsgnD7.bpl"));
  EXPECT_TRUE(Has(Show(kUninstallKey), "\"DisplayVersion\"=\"5.12.3.811 Professional Edition With Sources\""));
  EXPECT_TRUE(Has(SetupLog(), ", Info]The licence agreement is accepted by --autoinstall.\r\n"));
  // The system line of the header names the machine's Windows.
  EXPECT_TRUE(Has(SetupLog(), ", Info]Windows 10  (10.0.19045)\r\n"));
  // An unattended run opens nothing: no web page, no Explorer window on the Start-menu group.
  EXPECT_EQ(ReadHost(machine + "/shell.log"), "");
}

TEST_F(UnattendedRunTest, AFailingCompilerEndsWithTheErrorsCode) {
  MakeMachine("delphi7 bds23");
  std::filesystem::copy_file("/bin/false", machine + "/drive_c/Program Files (x86)/Borland/Delphi7/Bin/dcc32.exe",
                             std::filesystem::copy_options::overwrite_existing);
  // --autoclose ends the run by itself whatever happened; the code says what.
  auto run = RunWith("--autoinstall --autoclose");
  EXPECT_EQ(run.exitCode, kExitCompletedWithErrors) << run.output;
  EXPECT_TRUE(Has(SetupLog(), ", Error]Error compiling package: vxVexorinD7.dpk\r\n"));
  EXPECT_TRUE(Has(run.output, "  label: An error occurred during the installation of the component. (red) (bold)\n"));
  EXPECT_TRUE(Has(run.output, "setup.log: C:\\Program Files (x86)\\Orlentix\\Vexorin\\setup.log\n"));
  EXPECT_FALSE(Has(run.output, kStaysOpen)) << run.output;
  // Without --autoclose the finish page waits for whoever looks.
  run = RunWith("--autoinstall");
  EXPECT_EQ(run.exitCode, kExitCompletedWithErrors) << run.output;
  EXPECT_TRUE(Has(run.output, kStaysOpen)) << run.output;
}

TEST_F(UnattendedRunTest, MaintenanceWithNoIdeToChooseEndsWithTheNothingToDoCode) {
  MakeMachine("delphi7 bds23");
  ASSERT_EQ(RunWith("--autoinstall --autoclose").exitCode, kExitSuccess);
  const std::string installed = Export();
  const std::string log = SetupLog();
  // Maintenance, every IDE left out by the options: the IDE page has no row
  // and its Next stays disabled. The run ends there, with or without --autoclose.
  for (const char* options :
       {"--autoinstall --autoclose --ignore-delphi --ignore-bcb", "--autoinstall --ignore-delphi --ignore-bcb"}) {
    const auto run = RunWith(options);
    EXPECT_EQ(run.exitCode, kExitNothingToDo) << options << "\n" << run.output;
    EXPECT_TRUE(Has(run.output, "=== page \"Choose IDE Targets\""));
    EXPECT_TRUE(Has(run.output, "Nothing to do: no IDE can be chosen (--autoinstall).\nNothing was changed.\n"))
        << run.output;
    EXPECT_FALSE(Has(run.output, kStaysOpen)) << options;
    EXPECT_EQ(Export(), installed) << options;
    EXPECT_EQ(SetupLog(), log) << options;
  }
}

TEST_F(UnattendedRunTest, ARunningIdeRefusesTheRunUnlessIgnored) {
  MakeMachine("delphi7 bds23");
  const std::string before = Export();
  {
    std::ofstream ini(machine + "/machine.ini", std::ios::app);
    ini << "\n[processes]\nprocess=C:\\Program Files (x86)\\Embarcadero\\Studio\\23.0\\bin\\bds.exe|"
           "C:\\Program Files (x86)\\Embarcadero\\Studio\\23.0\\bin\\bds.exe\n";
  }
  auto run = RunWith("--autoinstall --autoclose");
  EXPECT_EQ(run.exitCode, kExitRefused) << run.output;
  EXPECT_TRUE(Has(run.output,
                  "Embarcadero RAD Studio 12 Win32 (Enterprise) IDE is running. Please close it before "
                  "continue.\nNothing was changed.\n"));
  EXPECT_EQ(Export(), before);
  EXPECT_FALSE(Exists(kInstallDir));

  run = RunWith("--autoinstall --autoclose --ignore-ide");
  EXPECT_EQ(run.exitCode, kExitSuccess) << run.output;
  EXPECT_EQ(Recorded(Show(kProductKey)),
            (std::vector<std::string>{"Delphi 7.0 (Enterprise)", "Embarcadero RAD Studio 12 Win32 (Enterprise)",
                                      "Embarcadero RAD Studio 12 Win64 (Enterprise)"}));
}

TEST_F(UnattendedRunTest, ARunning64BitIdeRefusesTheRunUnlessIgnored) {
  MakeMachine("delphi7 bds23");
  const std::string before = Export();
  {
    std::ofstream ini(machine + "/machine.ini", std::ios::app);
    ini << "\n[processes]\nprocess64=C:\\Program Files (x86)\\Embarcadero\\Studio\\23.0\\bin64\\bds.exe\n";
  }
  auto run = RunWith("--autoinstall --autoclose");
  EXPECT_EQ(run.exitCode, kExitRefused) << run.output;
  EXPECT_TRUE(Has(run.output,
                  "Embarcadero RAD Studio 12 Win32 (Enterprise) IDE is running. Please close it before "
                  "continue.\nNothing was changed.\n"))
      << run.output;
  EXPECT_EQ(Export(), before);
  EXPECT_FALSE(Exists(kInstallDir));

  run = RunWith("--autoinstall --autoclose --ignore-ide");
  EXPECT_EQ(run.exitCode, kExitSuccess) << run.output;
  EXPECT_EQ(Recorded(Show(kProductKey)),
            (std::vector<std::string>{"Delphi 7.0 (Enterprise)", "Embarcadero RAD Studio 12 Win32 (Enterprise)",
                                      "Embarcadero RAD Studio 12 Win64 (Enterprise)"}));
}

TEST_F(UnattendedRunTest, AutoupdateUpdatesExactlyTheIdesWithTheSuite) {
  // 5.12.3 in Delphi 7 and C++Builder 6; then three more IDEs arrive.
  MakeMachine("delphi7 bcb6");
  ASSERT_EQ(RunWith("--autoinstall --autoclose").exitCode, kExitSuccess);
  for (const char* profile : {"bds5", "bds9", "bds23"}) InstallIde(profile);
  WriteHost(machine + kPackage + "/version", "5.12.4.900 Professional With Sources\r\n");

  const auto run = RunWith("--autoupdate --autoclose");
  ASSERT_EQ(run.exitCode, kExitSuccess) << run.output;
  EXPECT_TRUE(Has(run.output, "The licence agreement is accepted by --autoupdate.\n"));
  const std::string product = Show(kProductKey);
  EXPECT_EQ(Recorded(product), (std::vector<std::string>{"C++Builder 6.0 (Enterprise)", "Delphi 7.0 (Enterprise)"}));
  EXPECT_TRUE(Has(product, "\"InstalledVersion\"=\"5.12.4.900 Professional Edition With Sources\""));
  EXPECT_TRUE(Has(SetupLog(), "5.12.4.900"));
  EXPECT_FALSE(Has(Show("HKEY_CURRENT_USER\\Software\\Embarcadero\\BDS\\23.0\\Known Packages"), "vxVexorin"));
}

TEST_F(UnattendedRunTest, AutoupdateWithNothingToUpdateChangesNothing) {
  MakeMachine("delphi7");
  const std::string before = Export();
  auto run = RunWith("--autoupdate");
  EXPECT_EQ(run.exitCode, kExitNothingToDo) << run.output;
  EXPECT_EQ(run.output, "Nothing to update: Vexorin is not installed on this computer.\n");
  EXPECT_EQ(Export(), before);

  // The installed version is the package's own: nothing to update either.
  ASSERT_EQ(RunWith("--autoinstall --autoclose").exitCode, kExitSuccess);
  const std::string installed = Export();
  run = RunWith("--autoupdate --autoclose");
  EXPECT_EQ(run.exitCode, kExitNothingToDo) << run.output;
  EXPECT_EQ(run.output, "Nothing to update: the installed version is this package's version.\n");
  EXPECT_EQ(Export(), installed);
}

// Unattended maintenance in a saved compilation mode that no IDE has: every
// IDE is refused and keeps the suite; the run does nothing.
TEST_F(UnattendedRunTest, AutoinstallInMaintenanceKeepsTheSuiteInRefusedIdes) {
  MakeMachine("delphi7 bds23");
  ASSERT_EQ(RunWith("--autoinstall --autoclose").exitCode, kExitSuccess);
  WriteHost(root + "/tms.reg",
            "Windows Registry Editor Version 5.00\r\n\r\n"
            "[HKEY_LOCAL_MACHINE\\Software\\Orlenta Software\\Vexorin]\r\n"
            "\"CompilationMode\"=dword:00000002\r\n");
  ASSERT_EQ(RunCommand(kSimwin + " import " + machine + " " + root + "/tms.reg").exitCode, 0);
  const std::string before = Export();
  const auto run = RunWith("--autoinstall --autoclose");
  EXPECT_FALSE(Has(run.output, "=== page \"Compiling and Installing Packages\"")) << run.output;
  EXPECT_EQ(Export(), before);
  EXPECT_TRUE(Has(Show(kDelphi7Packages), "vxVexorinDsgnD7.bpl"));
}

// A Turbo IDE without the command-line compiler gets a line instead of the
// compiler dialog; the run installs into the other IDEs.
TEST_F(UnattendedRunTest, ATurboIdeWithoutCompilerIsLeftOutWithALine) {
  MakeMachine("delphi7");
  const auto made = RunCommand(kSimwin + " install-ide " + machine +
                               " bds4 --edition 'Turbo Explorer' --no-compiler --tools " + kBuildDir + "/tools");
  ASSERT_EQ(made.exitCode, 0) << made.output;
  const auto run = RunWith("--autoinstall --autoclose");
  EXPECT_EQ(run.exitCode, kExitSuccess) << run.output;
  EXPECT_TRUE(Has(run.output,
                  "Borland Developer Studio 2006 (Turbo Explorer) has no command-line compiler: the unattended run "
                  "goes on without this IDE.\n"))
      << run.output;
  EXPECT_FALSE(Has(run.output, "=== dialog"));
  EXPECT_EQ(Recorded(Show(kProductKey)), std::vector<std::string>{"Delphi 7.0 (Enterprise)"});
}

TEST_F(UnattendedRunTest, StartUpFailuresAndMachinesWithoutIdes) {
  MakeMachine("");
  // No IDE: --autoinstall installs the files for a later build by hand.
  auto run = RunWith("--autoinstall --autoclose");
  EXPECT_EQ(run.exitCode, kExitSuccess) << run.output;
  EXPECT_TRUE(Has(run.output, "No IDE was found: the installation goes on without one (--autoinstall).\n"));
  EXPECT_FALSE(Has(run.output, "Vexorin Trial Version"));
  EXPECT_TRUE(Exists(std::string(kInstallDir) + "/setup.log"));

  // A package without its version file.
  std::filesystem::remove(machine + kPackage + "/version");
  run = RunWith("--autoinstall");
  EXPECT_EQ(run.exitCode, kExitStartupFailed) << run.output;
  EXPECT_EQ(run.output,
            "message box \"Vexorin Installer\": File not exists:\"version\". Invalid installer "
            "package.\nanswered \"OK\" (unattended run)\n");
}

namespace {

// A Windows command line started inside the machine, as Windows starts it.
const char* const kMaintenanceCopy = "\"C:\\Program Files (x86)\\Orlentix\\Vexorin\\Uninstall\\setup.exe\"";

}  // namespace

// --autouninstall does nothing where there is nothing to uninstall, or while
// an IDE with the suite runs; the run with an error says so by its code.
TEST_F(UnattendedRunTest, AutouninstallRefusalsAndTheirCodes) {
  MakeMachine("delphi7 bds23");
  const std::string clean = Export();
  auto run = RunWith("--autouninstall --autoclose");
  EXPECT_EQ(run.exitCode, kExitNothingToDo) << run.output;
  EXPECT_EQ(run.output, "Nothing to uninstall: Vexorin is not installed on this computer.\n");
  run = RunWith("--autoinstall --autouninstall --autoclose");
  EXPECT_EQ(run.exitCode, kExitCannotStart) << run.output;
  EXPECT_EQ(run.output, "--autouninstall cannot be given with --autoinstall or --autoupdate.\nNothing was changed.\n");
  EXPECT_EQ(Export(), clean);

  ASSERT_EQ(RunWith("--autoinstall --autoclose").exitCode, kExitSuccess);
  const std::string installed = Export();
  auto startCopy = [&](const std::string& arguments) {
    return RunCommand(kSimwin + " run " + machine + " -- '" + kMaintenanceCopy + " " + arguments + "'");
  };
  {
    std::ofstream ini(machine + "/machine.ini", std::ios::app);
    ini << "\n[processes]\nprocess=C:\\Program Files (x86)\\Embarcadero\\Studio\\23.0\\bin\\bds.exe|"
           "C:\\Program Files (x86)\\Embarcadero\\Studio\\23.0\\bin\\bds.exe\n";
  }
  run = startCopy("--autouninstall --autoclose");
  EXPECT_EQ(run.exitCode, kExitRefused) << run.output;
  EXPECT_TRUE(Has(run.output,
                  "Embarcadero RAD Studio 12 Win32 (Enterprise) IDE is running. Please close it before "
                  "continue.\nNothing was changed.\n"))
      << run.output;
  EXPECT_EQ(Export(), installed);

  // A package of another version removes nothing: the installed one's own copy does.
  const std::string version = ReadHost(machine + kPackage + "/version");
  WriteHost(machine + kPackage + "/version", "5.12.4.900 Professional With Sources\r\n");
  run = RunWith("--autouninstall --autoclose --ignore-ide");
  EXPECT_EQ(run.exitCode, kExitNothingToDo) << run.output;
  EXPECT_EQ(run.output,
            "Nothing to uninstall: the installed version is not this package's version; the uninstall entry's "
            "QuietUninstallString removes it.\n");
  EXPECT_EQ(Export(), installed);
  WriteHost(machine + kPackage + "/version", version);

  // --ignore-ide lets the running IDE through; an entry that cannot be
  // deleted is an error of the run.
  std::ofstream(machine + "/machine.ini", std::ios::app) << "\n[faults]\nregistry-deny-write=" << kUninstallKey << "\n";
  run = startCopy("--autouninstall --autoclose --ignore-ide");
  EXPECT_EQ(run.exitCode, kExitCompletedWithErrors) << run.output;
  EXPECT_TRUE(Has(run.output, "setup.log: C:\\Users\\Developer\\AppData\\Local\\Temp\\VexorinUninstall.log\n"))
      << run.output;
  EXPECT_EQ(Recorded(Show(kProductKey)), std::vector<std::string>{});
}

// --log= writes the run's log also to a file of the user's choosing; one that
// cannot be written is an error line and the errors code of an unattended
// run, and changes nothing else.
TEST_F(UnattendedRunTest, TheLogFileOfTheCommandLine) {
  MakeMachine("delphi7");
  // C:\Windows is a folder: no file can be written under its name.
  auto run = RunWith("--autoinstall --autoclose --log=C:\\Windows");
  EXPECT_EQ(run.exitCode, kExitCompletedWithErrors) << run.output;
  EXPECT_TRUE(Has(run.output,
                  "The log could not be written to the file of --log=: Cannot write the setup log \"C:\\Windows\": "))
      << run.output;
  EXPECT_TRUE(Has(run.output, "  | Installation completed\n  ! The log could not be written")) << run.output;
  EXPECT_TRUE(Has(run.output, "  label: Vexorin component is installed successfully\n")) << run.output;
  EXPECT_TRUE(Has(SetupLog(), ", Info]Installation completed\r\n"));
  EXPECT_EQ(Recorded(Show(kProductKey)), std::vector<std::string>{"Delphi 7.0 (Enterprise)"});

  // A run with a person at the screen, relative to the folder it was started from.
  WriteHost(root + "/script.txt", R"s(expect "Vexorin maintenance"
click "Next >"
expect "Select compilation mode"
click "Next >"
expect "Choose IDE Targets"
click "Delphi 7.0 (Enterprise)"
click "Next >"
expect "Configuration"
click "Next >"
expect "Compiling and Installing Packages"
click "Next >"
expect "Installation completed"
click "Finish"
)s");
  run = RunCommand("VEXORIN_SETUP_SCRIPT=" + root + "/script.txt " + kSimwin + " run " + machine +
                   " --cwd 'C:\\Users\\Developer\\Documents' -- " +
                   "'\"C:\\Users\\Developer\\Downloads\\Vexorin\\setup.exe\" --log=..\\maintenance.log'");
  ASSERT_EQ(run.exitCode, kExitSuccess) << run.output;
  EXPECT_EQ(ReadHost(machine + "/drive_c/Users/Developer/maintenance.log"), SetupLog());
}

namespace {

// The bytes of the files below a host folder, `except` left out.
uintmax_t HostBytes(const std::string& folder, const std::string& except = "") {
  uintmax_t bytes = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
    if (entry.is_regular_file() && entry.path().filename() != except) bytes += entry.file_size();
  }
  return bytes;
}

// The value's line of a key as `simwin show` prints it, without the line break.
std::string ValueLine(const std::string& key, const std::string& name) {
  const size_t at = key.find("\n\"" + name + "\"=");
  if (at == std::string::npos) return "";
  return key.substr(at + 1, key.find('\n', at + 1) - at - 1);
}

}  // namespace

// The values deployment tools read in the uninstall entry, after an
// installation and rewritten by an update.
TEST_F(UnattendedRunTest, TheUninstallEntryTellsDeploymentToolsHowToRemoveTheSuiteAndItsSize) {
  MakeMachine("delphi7 bds23");
  ASSERT_EQ(RunWith("--autoinstall --autoclose").exitCode, kExitSuccess);
  char today[16];
  const std::time_t now = std::time(nullptr);
  std::strftime(today, sizeof today, "%Y%m%d", std::localtime(&now));
  auto expectValues = [&](const std::string& version) {
    const std::string entry = Show(kUninstallKey);
    EXPECT_EQ(ValueLine(entry, "DisplayVersion"), "\"DisplayVersion\"=\"" + version + "\"");
    EXPECT_EQ(ValueLine(entry, "QuietUninstallString"),
              "\"QuietUninstallString\"=\"\\\"C:\\\\Program Files (x86)\\\\Orlentix\\\\Vexorin\\\\Uninstall\\\\"
              "setup.exe\\\" --autouninstall --autoclose\"");
    EXPECT_EQ(ValueLine(entry, "InstallDate"), std::string("\"InstallDate\"=\"") + today + "\"");
    EXPECT_EQ(ValueLine(entry, "NoRepair"), "\"NoRepair\"=dword:00000001");
    // At least the installation folder (but the log, written after the run),
    // at most that with the whole demo folder and the copies in the system folder.
    const std::string size = ValueLine(entry, "EstimatedSize");
    ASSERT_TRUE(size.starts_with("\"EstimatedSize\"=dword:")) << entry;
    const uintmax_t kilobytes = std::stoul(size.substr(size.find(':') + 1), nullptr, 16);
    const uintmax_t install = HostBytes(machine + kInstallDir, "setup.log");
    const uintmax_t all = HostBytes(machine + kInstallDir) + HostBytes(machine + "/drive_c/Users/Public/Documents") +
                          HostBytes(machine + "/drive_c/Windows/system32");
    EXPECT_GE(kilobytes, install / 1024) << entry;
    EXPECT_LE(kilobytes, (all + 1023) / 1024) << entry;
  };
  expectValues("5.12.3.811 Professional Edition With Sources");

  // An update writes every value anew.
  WriteHost(root + "/stale.reg",
            "Windows Registry Editor Version 5.00\r\n\r\n"
            "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\VxVexorinVCL]\r\n"
            "\"QuietUninstallString\"=\"stale\"\r\n\"InstallDate\"=\"20000101\"\r\n"
            "\"NoRepair\"=dword:00000000\r\n\"EstimatedSize\"=dword:00000001\r\n");
  ASSERT_EQ(RunCommand(kSimwin + " import " + machine + " " + root + "/stale.reg").exitCode, 0);
  WriteHost(machine + kPackage + "/version", "5.12.4.900 Professional With Sources\r\n");
  ASSERT_EQ(RunWith("--autoupdate --autoclose").exitCode, kExitSuccess);
  expectValues("5.12.4.900 Professional Edition With Sources");
}

// A Win64 record of RAD Studio 13 written while its 64-bit IDE was not served
// (the IDE came later, or the version before did not know it) lacks "64-bit
// IDE" and holds the "IDE registration" box cleared, as it was shown then.
// --autoupdate serves the 64-bit IDE all the same, as a new installation does.
TEST_F(UnattendedRunTest, AutoupdateOfAnOldRecordServesThe64BitIde) {
  MakeMachine("delphi7");
  InstallIde("bds37 --ide64");
  const std::string ide64 = machine + "/drive_c/Program Files (x86)/Embarcadero/Studio/37.0/bin64/bds.exe";
  const std::string saved = root + "/bds64.exe";
  std::filesystem::rename(ide64, saved);
  ASSERT_EQ(RunWith("--autoinstall --autoclose").exitCode, kExitSuccess);
  const std::string recordKey = std::string(kProductKey) + "\\Embarcadero RAD Studio 13 Win64 (Enterprise)";
  const std::string known64 = "HKEY_CURRENT_USER\\Software\\Embarcadero\\BDS\\37.0\\Known Packages x64";
  const std::string win64Bpl = "/drive_c/Users/Public/Documents/Embarcadero/Studio/37.0/Bpl/Win64/vxVexorinD30.bpl";
  EXPECT_TRUE(Has(Show(recordKey), "\"IDE Registration\"=dword:00000000"));
  EXPECT_FALSE(Has(Show(recordKey), "64-bit IDE"));
  EXPECT_FALSE(Has(Show(known64), "vxVexorin"));
  EXPECT_FALSE(Exists(win64Bpl));

  std::filesystem::rename(saved, ide64);
  WriteHost(machine + kPackage + "/version", "5.12.4.900 Professional With Sources\r\n");
  const auto run = RunWith("--autoupdate --autoclose");
  ASSERT_EQ(run.exitCode, kExitSuccess) << run.output;
  const std::string record = Show(recordKey);
  EXPECT_TRUE(Has(record, "\"IDE Registration\"=dword:00000001")) << record;
  EXPECT_TRUE(Has(record, "\"64-bit IDE\"=dword:00000001")) << record;
  EXPECT_TRUE(Has(Show(known64),
                  "\"C:\\\\Users\\\\Public\\\\Documents\\\\Orlentix\\\\RadStudio13x64\\\\vxVexorinDsgnD30.bpl\"="
                  "\"Vexorin Component\"\n"));
  EXPECT_TRUE(Exists(win64Bpl));
}
