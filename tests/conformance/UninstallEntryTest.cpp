// The entry in the Windows list of installed programs. (Creating the
// Start-menu group opens it in a shell window, which under Wine stays open
// and holds the test run; the group's tests run on simwin.)
#include <gtest/gtest.h>

#include <cstdio>

#include "Compile/Compiler.h"
#include "Compile/InstallData.h"
#include "Compile/SystemCopies.h"
#include "EngineMachine.h"
#include "TestMachine.h"
#include "Utils.h"
#include "platform/Locale.h"
#include "platform/Registry.h"

using platform::RegRoot;

class UninstallEntryTest : public ::testing::Test {
 protected:
  void TearDown() override { machine.compiler.DeleteUninstallEntry(); }

  EngineMachine machine;
};

TEST_F(UninstallEntryTest, NamesTheMaintenanceCopy) {
  TInstallData& data = machine.Load();
  data.SetInstallDir(machine.installDir + "\\");  // one separator all the same
  machine.compiler.WriteUninstallEntry();
  machine.compiler.WriteUninstallEntry();  // rewritten with the same content

  platform::RegistryKey key;
  ASSERT_TRUE(key.OpenRead(RegRoot::LocalMachine, kUninstallRegistryKey));
  const std::string uninstaller = machine.installDir + "\\Uninstall\\setup.exe";
  const std::pair<const char*, std::string> values[] = {
      {"DisplayName", "Vexorin VCL Component 5.12.3.811 Professional Edition With Sources"},
      {"DisplayVersion", "5.12.3.811 Professional Edition With Sources"},
      {"HelpLink", "https://www.orlenta.com/"},
      {"InstallLocation", machine.installDir + "\\"},
      {"Publisher", "Orlenta Software"},
      {"URLInfoAbout", "https://www.orlenta.com/"},
      {"URLUpdateInfo", "https://www.orlenta.com/"},
      {"UninstallString", "\"" + uninstaller + "\""},
      {"DisplayIcon", uninstaller + ",0"},
  };
  for (const auto& [name, value] : values) {
    EXPECT_EQ(key.ValueType(name), platform::RegValueType::String) << name;
    EXPECT_EQ(key.ReadString(name), value) << name;
  }
  // What deployment tools read besides.
  EXPECT_EQ(key.ReadString("QuietUninstallString"), "\"" + uninstaller + "\" --autouninstall --autoclose");
  EXPECT_EQ(key.ValueType("InstallDate"), platform::RegValueType::String);
  const platform::LocalDateTime today = platform::ToLocalDateTime(Now());
  char date[16];
  std::snprintf(date, sizeof date, "%04u%02u%02u", unsigned{today.year}, unsigned{today.month}, unsigned{today.day});
  EXPECT_EQ(key.ReadString("InstallDate"), date);
  EXPECT_EQ(key.ValueType("NoRepair"), platform::RegValueType::DWord);
  EXPECT_EQ(key.ReadDWord("NoRepair"), 1u);
  EXPECT_EQ(key.ValueNames().size(), std::size(values) + 3);
  key.Close();

  machine.compiler.DeleteUninstallEntry();
  EXPECT_FALSE(platform::RegKeyExists(RegRoot::LocalMachine, kUninstallRegistryKey));
  machine.compiler.DeleteUninstallEntry();  // nothing left to delete: no error
}

// EstimatedSize counts the installation folder, the suite's files in the demo
// folder with the build's products, and the recorded copies in the system
// folder; a user's file in the demo folder is not the suite's.
TEST_F(UninstallEntryTest, EstimatedSizeCountsWhatTheInstallationWrote) {
  machine.Load();
  machine.compiler.WriteEstimatedSize();  // no entry yet: none is made
  EXPECT_FALSE(platform::RegKeyExists(RegRoot::LocalMachine, kUninstallRegistryKey));

  auto write = [](const std::string& path, const std::string& bytes) {
    ASSERT_TRUE(SafeForceDirectories(ExtractFileDir(path))) << path;
    WriteFile(path, bytes);
  };
  const std::string list = "Sources\\\r\nSources\\vxCore.pas\r\n";  // 30 bytes
  write(machine.installDir + "\\Uninstall\\extracted.lst", list);
  write(machine.installDir + "\\Help\\VxnHelp.chm", std::string(8192, 'h'));
  // vxCore.pas of the fixture is 47 bytes and listed; vxQuery.pas is not.
  write(machine.demoDir + "\\Sources\\vxCore.dcu", std::string(2048, 'd'));
  write(machine.demoDir + "\\Sources\\Notes of my own.txt", std::string(100000, 'n'));
  const std::string systemCopy = machine.Package().Dir() + "\\System\\vxVexorinD7.bpl";
  write(systemCopy, std::string(1024, 'b'));
  RecordSystemCopy(systemCopy, "Delphi 7");

  machine.compiler.WriteUninstallEntry();
  machine.compiler.WriteEstimatedSize();
  platform::RegistryKey key;
  ASSERT_TRUE(key.OpenRead(RegRoot::LocalMachine, kUninstallRegistryKey));
  EXPECT_EQ(key.ValueType("EstimatedSize"), platform::RegValueType::DWord);
  // 30 + 8192 + 47 + 2048 + 1024 bytes = 11341 bytes, rounded up to 12 KB.
  EXPECT_EQ(key.ReadDWord("EstimatedSize"), 12u);
  key.Close();
  EXPECT_TRUE(ForgetSystemCopy(systemCopy));
}
