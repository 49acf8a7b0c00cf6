// Per-IDE options where the simulated machine shows what Wine cannot: the
// order of the saved values, a key that cannot be written, the running
// processes of machine.ini.
#include <gtest/gtest.h>

#include "Compile/InstallData.h"
#include "Compile/MetaProviders.h"
#include "Compile/TargetOptions.h"
#include "PackageMachine.h"
#include "platform/Registry.h"
#include "platform/simwin/Machine.h"

using platform::RegRoot;

TEST(TargetOptionsSimwinTest, SavedValuesComeInTheirOrder) {
  PackageMachine machine;
  machine.Install("bds23");
  const TInstallData data;
  TTargetOptions& rs12 = OptionsOf(data, "Embarcadero RAD Studio 12 Win32");
  rs12.SetInstalled(true);
  rs12.SaveToRegistry();
  std::vector<std::string> expected = {"Installed", "BPLDir", "DCPDir", "IDE Registration", "ExtractObjFromLib"};
  const TMetadataProvidersList& providers = data.MetaProviders();
  for (int i = 0; i < providers.Count(); ++i) {
    if (!providers.Items(i)->Standard()) expected.push_back(providers.Items(i)->RegKey());
  }
  expected.insert(expected.end(), {"Add Source Location", "Compile Packages"});
  ASSERT_EQ(expected.size(), 43u);
  EXPECT_EQ(expected[5], "FireDAC Connectivity");
  EXPECT_EQ(expected[40], "ODBCExpress Connectivity");
  platform::RegistryKey key;
  ASSERT_TRUE(key.OpenRead(RegRoot::LocalMachine, rs12.RegistryKey()));
  EXPECT_EQ(key.ValueNames(), expected);
}

TEST(TargetOptionsSimwinTest, KeyThatCannotBeWrittenIsLeftAlone) {
  PackageMachine machine;
  machine.Install("delphi7");
  const TInstallData data;
  TTargetOptions& delphi7 = OptionsOf(data, "Delphi 7.0");
  simwin::Machine::Current().AddFault(simwin::FaultKind::RegistryWrite,
                                      "HKEY_LOCAL_MACHINE\\Software\\Orlenta Software");
  delphi7.SetInstalled(true);
  EXPECT_NO_THROW(delphi7.SaveToRegistry());
  EXPECT_FALSE(platform::RegKeyExists(RegRoot::LocalMachine, delphi7.RegistryKey()));
  simwin::Machine::Current().ClearFaults();
}

TEST(TargetOptionsSimwinTest, RunningIdeIsFoundByNameAndModulePath) {
  PackageMachine machine;
  const auto& ide = machine.Install("bds23");
  const TInstallData data;
  const TTargetOptions& rs12 = OptionsOf(data, "Embarcadero RAD Studio 12 Win32");
  const std::string exe = ide.executable;  // ...\bin\bds.exe
  std::string upper = exe;
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  struct Case {
    std::vector<std::vector<std::string>> processes;
    bool running;
  };
  const Case cases[] = {
      {{}, false},
      {{{"C:\\Windows\\explorer.exe"}}, false},
      {{{upper, "C:\\Windows\\System32\\ntdll.dll"}}, true},  // case does not matter
      {{{"D:\\Other\\Studio\\bin\\bds.exe"}}, false},         // another installation's bds.exe
      {{{"C:\\Tools\\launcher.exe", exe}}, false},            // the module alone is not enough
      {{{"D:\\Other\\Studio\\bin\\bds.exe"}, {exe}}, true},
  };
  for (const auto& c : cases) {
    auto settings = simwin::Machine::Current().Settings();
    settings.processes = c.processes;
    simwin::Machine::Current().UpdateSettings(settings);
    EXPECT_EQ(rs12.IDERunning(), c.running) << c.processes.size();
  }
}

// The 64-bit IDE, bin64\bds.exe beside bin\bds.exe, is a 64-bit process: a
// 32-bit program sees its image path but cannot list its modules.
TEST(TargetOptionsSimwinTest, Running64BitIdeIsFoundByImagePath) {
  PackageMachine machine;
  const auto& ide = machine.Install("bds23");
  machine.Install("bds22");
  const TInstallData data;
  const TTargetOptions& rs12 = OptionsOf(data, "Embarcadero RAD Studio 12 Win32");
  const TTargetOptions& rs12x64 = OptionsOf(data, "Embarcadero RAD Studio 12 Win64");
  const TTargetOptions& rs11 = OptionsOf(data, "Embarcadero RAD Studio 11 Win32");
  std::string root = ide.rootDir;  // with its trailing backslash
  root.pop_back();
  const std::string bin64 = root + "\\bin64\\bds.exe";
  std::string upper = bin64;
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  struct Case {
    std::vector<std::vector<std::string>> processes64;
    bool running;
  };
  const Case cases[] = {
      {{{bin64}}, true},
      {{{upper}}, true},                                 // case does not matter
      {{{root + "\\bin64\\bdsx.exe"}}, false},           // another program in the folder
      {{{root + "\\bin\\x64\\bds.exe"}}, false},         // not the 64-bit IDE's place
      {{{"D:\\Other\\Studio\\bin64\\bds.exe"}}, false},  // another installation's
      {{{"C:\\Windows\\explorer.exe"}, {bin64}}, true},
  };
  for (const auto& c : cases) {
    auto settings = simwin::Machine::Current().Settings();
    settings.processes64 = c.processes64;
    simwin::Machine::Current().UpdateSettings(settings);
    EXPECT_EQ(rs12.IDERunning(), c.running) << c.processes64.back().front();
    EXPECT_EQ(rs12x64.IDERunning(), c.running) << c.processes64.back().front();
    EXPECT_FALSE(rs11.IDERunning()) << c.processes64.back().front();
  }
  // The 32-bit IDE running as a 64-bit process is not there to be seen: its
  // modules cannot be listed and its image is not bin64\bds.exe.
  auto settings = simwin::Machine::Current().Settings();
  settings.processes64 = {{ide.executable}};
  simwin::Machine::Current().UpdateSettings(settings);
  EXPECT_FALSE(rs12.IDERunning());
  // The machine keeps 64-bit processes apart when it saves its settings.
  EXPECT_NE(settings.Serialize().find("process64=" + ide.executable + "\n"), std::string::npos);
}
