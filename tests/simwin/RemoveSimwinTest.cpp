// The removal when something cannot be deleted or written: the installation
// folder that cannot go to the Recycle Bin whole (the running maintenance copy
// keeps it; the removal then goes name by name), an IDE's package list, the
// uninstall entry, a copy in the system folder.
#include <gtest/gtest.h>

#include <algorithm>

#include "Compile/Compiler.h"
#include "Compile/InstallData.h"
#include "Compile/SystemCopies.h"
#include "Compile/TargetOptions.h"
#include "EngineMachine.h"
#include "SysUtils.h"
#include "TestMachine.h"
#include "Utils.h"
#include "platform/FileSystem.h"
#include "platform/Registry.h"
#include "platform/simwin/Machine.h"

namespace {

void Write(const std::string& path, const std::string& text) {
  ASSERT_TRUE(SafeForceDirectories(ExtractFileDir(path))) << path;
  WriteFile(path, text);
}

}  // namespace

TEST(RemoveSimwinTest, AFolderThatCannotGoWholeIsEmptiedNameByName) {
  EngineMachine machine;
  machine.Install("delphi7");
  TInstallData& data = machine.Load();
  const std::string install = machine.installDir;
  for (const char* file : {"Delphi7\\vxVexorinD7.bpl", "Help\\VxnHelp.chm", "Vexorin.url", "Uninstall\\version",
                           "Uninstall\\7z.exe", "notes.txt"}) {
    Write(install + "\\" + file, "x");
  }
  const std::string setup = install + "\\Uninstall\\setup.exe";
  Write(setup, "MZ running");
  // The running program's file can be neither deleted nor moved.
  simwin::Machine::Current().AddFault(simwin::FaultKind::FileDelete, setup);
  const std::string temp = platform::TempDirectory() + "setup.exe";
  data.SetInstalled(true);
  data.SaveToRegistry();

  machine.compiler.Remove();
  // The names the suite installs went one by one; the user's file and the
  // running program stay, so the folder stays.
  for (const char* gone : {"Delphi7", "Help"}) EXPECT_FALSE(platform::DirectoryExists(install + "\\" + gone)) << gone;
  for (const char* gone : {"Vexorin.url", "Uninstall\\version", "Uninstall\\7z.exe"}) {
    EXPECT_FALSE(platform::FileExists(install + "\\" + gone)) << gone;
  }
  EXPECT_TRUE(platform::FileExists(install + "\\notes.txt"));
  EXPECT_TRUE(platform::FileExists(setup));
  EXPECT_TRUE(platform::DirectoryExists(install));
  // The program's file could not be moved: a copy went to the temporary folder.
  EXPECT_EQ(platform::ReadFileBytes(temp), "MZ running");
  const auto log = machine.Log();
  EXPECT_EQ(log[1], "Deleting Delphi7");
  EXPECT_EQ(log[2], "Deleting ");
  EXPECT_EQ(log[3], "Deleting Help");
  EXPECT_FALSE(data.Installed());

  // Without the fault the remaining files go, and the empty folder with them.
  auto settings = simwin::Machine::Current().Settings();
  settings.faults.clear();
  simwin::Machine::Current().UpdateSettings(settings);
  ASSERT_TRUE(platform::RemoveFile(install + "\\notes.txt"));
  machine.compiler.Remove();
  EXPECT_EQ(platform::ReadFileBytes(temp), "MZ running");
  EXPECT_FALSE(platform::DirectoryExists(install));
}

// A package list of the IDE that is there but cannot be opened for writing
// while the suite is taken out of the IDE: the removal of that IDE stops with
// an error naming the key, and the IDE keeps its packages registered and its
// record, so that a later run can take the suite out. (The list was skipped
// without a word and the record deleted: the packages stayed registered with
// no run knowing of them.)
TEST(RemoveSimwinTest, APackageListThatCannotBeWrittenKeepsThePackagesAndTheRecord) {
  for (const char* list : {"Known Packages", "Disabled Packages"}) {
    SCOPED_TRACE(list);
    EngineMachine machine;
    machine.Install("delphi7");
    machine.Load();
    TTargetOptions& options = machine.Options("Delphi 7");
    TCompileTarget& target = options.Target();
    const std::string design = options.BPLDir() + "\\vxVexorinDsgnD7.bpl";
    target.KnownPackages().Add(design, "Vexorin Component");
    target.DisabledPackages().Add("C:\\Elsewhere\\Other.bpl", "Other");
    target.SavePackagesLists();
    options.SetInstalled(true);
    options.SaveToRegistry();
    std::string userKey = target.RegistryKey();
    if (userKey.front() != '\\') userKey = "\\" + userKey;
    simwin::Machine::Current().AddFault(simwin::FaultKind::RegistryWrite, "HKEY_CURRENT_USER" + userKey + "\\" + list);

    std::string error = "(none)";
    try {
      machine.compiler.UninstallTarget(options);
    } catch (const Exception& e) {
      error = e.Message();
    }
    EXPECT_EQ(error, "Cannot open HKEY_CURRENT_USER" + userKey + "\\" + list + " for writing");
    EXPECT_TRUE(platform::RegKeyExists(platform::RegRoot::LocalMachine, options.RegistryKey()));
    platform::RegistryKey known;
    ASSERT_TRUE(known.OpenRead(platform::RegRoot::CurrentUser, target.RegistryKey() + "\\Known Packages"));
    EXPECT_TRUE(known.ValueExists(design));
  }
}

// The uninstall entry cannot be deleted: an error line names it, and the
// product stays recorded, so that a later run offers the removal again and
// takes the entry away. (The product key went, and with it every way to
// remove the entry from the list of installed programs.)
TEST(RemoveSimwinTest, AnUninstallEntryThatCannotBeDeletedKeepsTheProductRecorded) {
  EngineMachine machine;
  machine.Install("delphi7");
  TInstallData& data = machine.Load();
  data.SetInstalled(true);
  data.SaveToRegistry();
  machine.compiler.WriteUninstallEntry();
  const std::string entry = std::string("HKEY_LOCAL_MACHINE\\") + kUninstallRegistryKey;
  simwin::Machine::Current().AddFault(simwin::FaultKind::RegistryWrite, entry);

  machine.compiler.Remove();
  const auto log = machine.Log();
  EXPECT_NE(std::find(log.begin(), log.end(),
                      "Cannot delete the uninstall entry " + entry +
                          "; the product stays recorded so that a later run can remove it"),
            log.end());
  EXPECT_TRUE(data.Installed());
  EXPECT_TRUE(platform::RegKeyExists(platform::RegRoot::LocalMachine, kProductRegistryKey));

  // The next removal, with the entry writable again, takes both away.
  auto settings = simwin::Machine::Current().Settings();
  settings.faults.clear();
  simwin::Machine::Current().UpdateSettings(settings);
  machine.compiler.Remove();
  EXPECT_FALSE(platform::RegKeyExists(platform::RegRoot::LocalMachine, kUninstallRegistryKey));
  EXPECT_FALSE(platform::RegKeyExists(platform::RegRoot::LocalMachine, kProductRegistryKey));
  EXPECT_FALSE(data.Installed());
}

// A file of the suite in the demo folder that cannot be deleted: the removal
// stops there with an error naming it, before the installation folder, so
// the list, the maintenance copy and the product's record stay; the next
// removal finishes.
TEST(RemoveSimwinTest, ASuiteFileThatCannotBeDeletedKeepsTheInstallation) {
  EngineMachine machine;
  machine.Install("delphi7");
  TInstallData& data = machine.Load();
  const std::string demo = machine.demoDir;
  const std::string install = machine.installDir;
  Write(demo + "\\Demos\\DemoApp\\VXNDemo.dpr", "program");
  Write(demo + "\\Sources\\vxCore.pas", "unit");
  Write(install + "\\Uninstall\\setup.exe", "MZ");
  Write(install + "\\Uninstall\\extracted.lst",
        "Demos\\\r\nDemos\\DemoApp\\\r\nDemos\\DemoApp\\VXNDemo.dpr\r\n"
        "Sources\\\r\nSources\\vxCore.pas\r\n");
  simwin::Machine::Current().AddFault(simwin::FaultKind::FileDelete, demo + "\\Demos\\DemoApp\\VXNDemo.dpr");
  data.SetInstalled(true);
  data.SaveToRegistry();

  try {
    machine.compiler.Remove();
    ADD_FAILURE() << "the removal went on";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), "Cannot remove 1 of the suite's files and folders in " + demo + " (" + demo +
                               "\\Demos\\DemoApp\\VXNDemo.dpr: Access is denied.). The installation is "
                               "kept, so that a later uninstallation removes them.");
  }
  EXPECT_FALSE(platform::FileExists(demo + "\\Sources\\vxCore.pas"));
  EXPECT_TRUE(platform::FileExists(install + "\\Uninstall\\extracted.lst"));
  EXPECT_TRUE(platform::FileExists(install + "\\Uninstall\\setup.exe"));
  EXPECT_TRUE(platform::RegKeyExists(platform::RegRoot::LocalMachine, kProductRegistryKey));

  auto settings = simwin::Machine::Current().Settings();
  settings.faults.clear();
  simwin::Machine::Current().UpdateSettings(settings);
  machine.compiler.Remove();
  EXPECT_FALSE(platform::DirectoryExists(demo + "\\Demos"));
  EXPECT_FALSE(platform::DirectoryExists(install));
  EXPECT_FALSE(platform::RegKeyExists(platform::RegRoot::LocalMachine, kProductRegistryKey));
}

// The copies of run-time packages in the system folder are recorded before
// they are made: a record that cannot be written stops the IDE before the
// copy, with an error naming the key; a recorded copy that cannot be removed
// is an error line and stays recorded when the product key goes, and the next
// removal takes it out.
TEST(RemoveSimwinTest, SystemCopiesAreRecordedUntilTheyAreGone) {
  EngineMachine machine;
  machine.Install("delphi7");
  TInstallData& data = machine.Load();
  TTargetOptions& options = machine.Options("Delphi 7");
  machine.WritePackage(options, "vxVexorin");
  const std::string copy = platform::SystemDirectory() + "\\vxVexorinD7.bpl";
  const std::string record = std::string("HKEY_LOCAL_MACHINE\\") + kSystemCopiesRegistryKey;
  auto clearFaults = [] {
    auto settings = simwin::Machine::Current().Settings();
    settings.faults.clear();
    simwin::Machine::Current().UpdateSettings(settings);
  };

  simwin::Machine::Current().AddFault(simwin::FaultKind::RegistryWrite, record);
  std::string error = "(none)";
  try {
    machine.compiler.CompilePackage(options, "vxVexorin", true, false);
  } catch (const Exception& e) {
    error = e.Message();
  }
  EXPECT_EQ(error, "Cannot record the copy " + copy + " in " + record + ", so the copy is not made");
  EXPECT_FALSE(platform::FileExists(copy));

  clearFaults();
  machine.compiler.CompilePackage(options, "vxVexorin", true, false);
  ASSERT_TRUE(platform::FileExists(copy));
  data.SetInstalled(true);
  data.SaveToRegistry();
  simwin::Machine::Current().AddFault(simwin::FaultKind::FileDelete, copy);
  machine.compiler.Remove();
  EXPECT_TRUE(platform::FileExists(copy));
  const auto log = machine.Log();
  EXPECT_NE(std::find(log.begin(), log.end(),
                      "Cannot remove " + copy +
                          " from the system folder; it stays recorded so that a later run can remove it"),
            log.end());
  EXPECT_FALSE(platform::RegKeyExists(platform::RegRoot::LocalMachine, kProductRegistryKey));
  const auto recorded = RecordedSystemCopies();
  ASSERT_EQ(recorded.size(), 1u);
  EXPECT_EQ(recorded[0].Path, copy);

  clearFaults();
  machine.Load();
  machine.compiler.Remove();
  EXPECT_FALSE(platform::FileExists(copy));
  EXPECT_FALSE(platform::RegKeyExists(platform::RegRoot::LocalMachine, kSystemCopiesRegistryKey));
}

// A path key of the IDE that is there but cannot be opened for writing while
// the suite is taken out of the IDE: the removal of that IDE stops with an
// error naming the key, and the IDE keeps its record, so that a later run
// takes the suite's folders out. (The key was skipped without a word: the
// folders stayed in the IDE's lists with no run knowing of them.)
TEST(RemoveSimwinTest, APathKeyThatCannotBeWrittenKeepsTheRecord) {
  const struct {
    const char* profile;
    const char* ide;
    const char* key;  // below the IDE's user key
  } cases[] = {
      {"delphi7", "Delphi 7", "Library"},
      {"delphi7", "Delphi 7", "Debugging"},
      {"bds5", "CodeGear RAD Studio 2007", "CppPaths"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    EngineMachine machine;
    machine.Install(c.profile);
    machine.Load();
    TTargetOptions& options = machine.Options(c.ide);
    TCompileTarget& target = options.Target();
    std::string key = target.RegistryKey() + "\\" + c.key;
    if (key.front() != '\\') key = "\\" + key;
    ASSERT_TRUE(platform::RegKeyExists(platform::RegRoot::CurrentUser, key));
    options.SetInstalled(true);
    options.SaveToRegistry();
    simwin::Machine::Current().AddFault(simwin::FaultKind::RegistryWrite, "HKEY_CURRENT_USER" + key);

    std::string error = "(none)";
    try {
      machine.compiler.UninstallTarget(options);
    } catch (const Exception& e) {
      error = e.Message();
    }
    EXPECT_EQ(error, "Cannot open HKEY_CURRENT_USER" + key + " for writing");
    EXPECT_TRUE(platform::RegKeyExists(platform::RegRoot::LocalMachine, options.RegistryKey()));
  }
}
