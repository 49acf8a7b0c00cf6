// The simulated machine itself: how it starts, how it fails, what it records,
// and the faults tests can inject.
#include "platform/simwin/Machine.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "HostCommands.h"
#include "TestMachine.h"
#include "Utils.h"
#include "platform/FileSystem.h"
#include "platform/Registry.h"
#include "platform/Shell.h"
#include "platform/System.h"

namespace fs = std::filesystem;
using namespace platform;

namespace {

std::string HostRoot() { return std::getenv("SIMWIN_ROOT"); }

}  // namespace

// Each test gets a new TestMachine; members are initialised in declaration order, so machine
// exists before dir asks it for its folder.
class MachineTest : public ::testing::Test {
 protected:
  TestMachine machine;
  std::string dir = machine.Dir();
};

// The expected list compares names case-insensitively, as NTFS does: "A.pas" comes before "a1.pas"
// because '.' (0x2E) sorts below '1' (0x31), "b.pas" before "B2.pas" for the same reason, and
// "_u.pas" comes last because '_' (0x5F) sorts after the upper-case letters.
TEST_F(MachineTest, EnumeratesAsNtfsDoesInCaseInsensitiveNameOrder) {
  for (const char* name : {"b.pas", "_u.pas", "A.pas", "c", "B2.pas", "a1.pas"}) WriteFile(dir + "\\" + name, "");
  ASSERT_TRUE(MakeDirectory(dir + "\\Sub"));
  std::vector<DirEntry> entries;
  ASSERT_TRUE(FindEntries(dir + "\\*", entries));
  std::vector<std::string> names;
  for (const auto& e : entries) names.push_back(e.name);
  EXPECT_EQ(names, (std::vector<std::string>{".", "..", "A.pas", "a1.pas", "b.pas", "B2.pas", "c", "Sub", "_u.pas"}));

  // FindFiles keeps that order, with a sub-folder's files where it is met.
  WriteFile(dir + "\\Sub\\z.pas", "");
  std::vector<FoundFile> found;
  // Only ".pas" files are kept, so "c" and the folders drop out; "Sub\z.pas" takes the place "Sub"
  // had, between "B2.pas" and "_u.pas".
  FindFiles(dir, "*", true, {".pas"}, found);
  std::vector<std::string> paths;
  // Strips dir and its backslash, leaving paths relative to the test folder.
  for (const auto& f : found) paths.push_back(f.path.substr(dir.size() + 1));
  EXPECT_EQ(paths, (std::vector<std::string>{"A.pas", "a1.pas", "b.pas", "B2.pas", "Sub\\z.pas", "_u.pas"}));
}

TEST_F(MachineTest, RegistryEnumeratesValuesInCreationOrderAndSurvivesAReload) {
  {
    RegistryKey key;
    ASSERT_TRUE(key.OpenWrite(RegRoot::CurrentUser, "Software\\Order", true));
    // Values are written as Zeta, alpha, Mid and must come back in that order, not sorted.
    for (const char* name : {"Zeta", "alpha", "Mid"}) ASSERT_TRUE(key.WriteDWord(name, 7));
    RegistryKey sub;
    ASSERT_TRUE(sub.OpenWrite(RegRoot::CurrentUser, "Software\\Order\\_under", true));
    ASSERT_TRUE(sub.OpenWrite(RegRoot::CurrentUser, "Software\\Order\\Zulu", true));
  }
  // Reset drops the in-memory state, so the next open must rebuild everything from registry.reg on
  // the host.
  simwin::Machine::Reset();  // a new process reads registry.reg afresh
  RegistryKey key;
  // The lower-case path here and "MID" below show that key and value names match regardless of
  // case.
  ASSERT_TRUE(key.OpenRead(RegRoot::CurrentUser, "software\\order"));
  EXPECT_EQ(key.ValueNames(), (std::vector<std::string>{"Zeta", "alpha", "Mid"}));
  // Sub-keys, unlike values, come back sorted case-insensitively: "_under" was created first, but
  // 'Z' (0x5A) sorts before '_' (0x5F).
  EXPECT_EQ(key.SubKeyNames(), (std::vector<std::string>{"Zulu", "_under"}));
  EXPECT_EQ(key.ReadDWord("MID"), 7u);
}

TEST_F(MachineTest, ChangesByAnotherProcessAreSeen) {
  RegistryKey key;
  ASSERT_TRUE(key.OpenWrite(RegRoot::LocalMachine, "Software\\Shared", true));
  ASSERT_TRUE(key.WriteString("a", "1"));
  // Another process rewrites the hive (as the simwin command does).
  std::string hive = ReadHost(HostRoot() + "/registry.reg");
  const auto pos = hive.find("\"a\"=\"1\"");
  ASSERT_NE(pos, std::string::npos);
  // The 7 characters are exactly "a"="1"; the new hive is written under another name and renamed
  // over the old one, so a reader never sees a half-written file.
  hive.replace(pos, 7, "\"a\"=\"22\"");
  WriteHost(HostRoot() + "/registry.reg.new", hive);
  fs::rename(HostRoot() + "/registry.reg.new", HostRoot() + "/registry.reg");
  // A key opened after the rename reads "22", which shows the machine picks up a hive changed on
  // disk without a Reset.
  RegistryKey reopened;
  ASSERT_TRUE(reopened.OpenRead(RegRoot::LocalMachine, "Software\\Shared"));
  EXPECT_EQ(reopened.ReadString("a"), "22");
}

TEST_F(MachineTest, RegistryWritesAreAtomicAndLeaveNoTemporaryFile) {
  RegistryKey key;
  ASSERT_TRUE(key.OpenWrite(RegRoot::CurrentUser, "Software\\Atomic", true));
  for (int i = 0; i < 20; ++i) {
    std::string name = "v";
    name += std::to_string(i);
    ASSERT_TRUE(key.WriteDWord(name, static_cast<uint32_t>(i)));
  }
  // After 20 writes no file with ".tmp" in its name may be left in the host folder.
  for (const auto& entry : fs::directory_iterator(HostRoot())) {
    EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos) << entry.path();
  }
  // The last value written is 19, which the hive stores as hex 13.
  EXPECT_NE(ReadHost(HostRoot() + "/registry.reg").find("\"v19\"=dword:00000013"), std::string::npos);
}

TEST_F(MachineTest, ChangedValuesAreSavedWithTheirNewText) {
  RegistryKey key;
  ASSERT_TRUE(key.OpenWrite(RegRoot::CurrentUser, "Software\\Text", true));
  const std::string hive = HostRoot() + "/registry.reg";
  ASSERT_TRUE(key.WriteString("a", "1"));
  ASSERT_TRUE(key.WriteString("b", "x"));
  // Rewriting "a" must replace its old text, changing its type must rewrite it as a dword, and
  // deleting it must leave "b" untouched.
  ASSERT_TRUE(key.WriteString("a", "2"));
  EXPECT_NE(ReadHost(hive).find("\"a\"=\"2\""), std::string::npos);
  EXPECT_EQ(ReadHost(hive).find("\"a\"=\"1\""), std::string::npos);
  ASSERT_TRUE(key.WriteDWord("a", 3));
  EXPECT_NE(ReadHost(hive).find("\"a\"=dword:00000003"), std::string::npos);
  ASSERT_TRUE(key.DeleteValue("a"));
  EXPECT_EQ(ReadHost(hive).find("\"a\"="), std::string::npos);
  EXPECT_NE(ReadHost(hive).find("\"b\"=\"x\""), std::string::npos);
  // Writing what is there leaves the file alone.
  struct stat before {};
  ASSERT_EQ(::stat(hive.c_str(), &before), 0);
  ASSERT_TRUE(key.WriteString("b", "x"));
  struct stat after {};
  ASSERT_EQ(::stat(hive.c_str(), &after), 0);
  // An unchanged inode shows the hive file was not replaced by the write of an identical value.
  EXPECT_EQ(before.st_ino, after.st_ino);
}

TEST_F(MachineTest, InjectedRegistryFaults) {
  auto& m = simwin::Machine::Current();
  // Faults name a key by its full root name; a write fault on CurrentVersion also covers keys
  // below it, such as Uninstall\X.
  m.AddFault(simwin::FaultKind::RegistryWrite, "HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion");
  m.AddFault(simwin::FaultKind::RegistryOpen, "HKEY_CURRENT_USER\\Software\\Locked");
  RegistryKey key;
  EXPECT_FALSE(
      key.OpenWrite(RegRoot::LocalMachine, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\X", true));
  // 5 is the Windows access-denied code; the key must not have been created either.
  EXPECT_EQ(LastErrorCode(), 5u);
  EXPECT_FALSE(RegKeyExists(RegRoot::LocalMachine, "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\X"));
  // Reading stays possible, and a neighbour is not affected.
  ASSERT_TRUE(key.OpenWrite(RegRoot::LocalMachine, "Software\\Microsoft\\Windows\\Other", true));
  // An open fault blocks both writing below the key and reading the key itself.
  EXPECT_FALSE(key.OpenWrite(RegRoot::CurrentUser, "Software\\Locked\\Deep", true));
  EXPECT_FALSE(key.OpenRead(RegRoot::CurrentUser, "Software\\Locked"));
  // The write fault on CurrentVersion also makes deleting that tree fail.
  EXPECT_FALSE(RegDeleteKeyTree(RegRoot::LocalMachine, "Software\\Microsoft\\Windows\\CurrentVersion"));
  // Faults live in machine.ini, so every process of the machine sees them.
  EXPECT_NE(ReadHost(HostRoot() + "/machine.ini").find("registry-deny-open=HKEY_CURRENT_USER\\Software\\Locked"),
            std::string::npos);
}

TEST_F(MachineTest, InjectedFileFaults) {
  auto& m = simwin::Machine::Current();
  ASSERT_TRUE(MakeDirectory(dir + "\\Keep"));
  WriteFile(dir + "\\Keep\\a.bpl", "a");
  WriteFile(dir + "\\src.bpl", "s");
  // The fault is given as "keep" in lower case, yet it applies to "Keep" and everything inside it.
  m.AddFault(simwin::FaultKind::FileDelete, dir + "\\keep");
  m.AddFault(simwin::FaultKind::FileCreate, dir + "\\ReadOnly");
  m.AddFault(simwin::FaultKind::FileCopy, SystemDirectory());

  EXPECT_FALSE(RemoveFile(dir + "\\Keep\\a.bpl"));
  EXPECT_EQ(LastErrorCode(), 5u);
  // Renaming the file and sending its folder to the Recycle Bin both count as deletes, so both
  // fail and a.bpl stays.
  EXPECT_FALSE(RenamePath(dir + "\\Keep\\a.bpl", dir + "\\a.bpl"));
  EXPECT_FALSE(MoveToRecycleBin(dir + "\\Keep"));
  EXPECT_TRUE(FileExists(dir + "\\Keep\\a.bpl"));
  EXPECT_FALSE(CopyFileTo(dir + "\\src.bpl", dir + "\\Keep\\a.bpl", false));  // replacing deletes
  EXPECT_EQ(ReadFileBytes(dir + "\\Keep\\a.bpl"), "a");

  // The create fault on ReadOnly blocks the folder itself, folders below it, a file of that name
  // in any case, and a shortcut inside it.
  EXPECT_FALSE(MakeDirectory(dir + "\\ReadOnly"));
  EXPECT_FALSE(SafeForceDirectories(dir + "\\ReadOnly\\Sub"));
  EXPECT_FALSE(WriteFileBytes(dir + "\\readonly", "x"));
  EXPECT_FALSE(CreateShortcut(dir + "\\ReadOnly\\x.lnk", {"C:\\x.exe", "C:\\"}));

  // The copy fault on the system folder blocks copies into it until ClearFaults lifts every fault.
  EXPECT_FALSE(CopyFileTo(dir + "\\src.bpl", SystemDirectory() + "\\src.bpl", false));
  EXPECT_FALSE(FileExists(SystemDirectory() + "\\src.bpl"));
  m.ClearFaults();
  EXPECT_TRUE(CopyFileTo(dir + "\\src.bpl", SystemDirectory() + "\\src.bpl", false));
}

TEST_F(MachineTest, RecycleBinKeepsWhatIsMovedThereReadable) {
  ASSERT_TRUE(MakeDirectory(dir + "\\Vexorin"));
  WriteFile(dir + "\\Vexorin\\readme.txt", "first");
  ASSERT_TRUE(MoveToRecycleBin(dir + "\\Vexorin"));
  ASSERT_TRUE(MakeDirectory(dir + "\\Vexorin"));
  WriteFile(dir + "\\Vexorin\\readme.txt", "second");
  // The second folder is named in a different case; it collides with the first in the Recycle Bin
  // and is stored as "vexorin (2)", keeping the case it was given.
  ASSERT_TRUE(MoveToRecycleBin(dir + "\\vexorin"));
  EXPECT_EQ(ReadFileBytes("C:\\$Recycle.Bin\\Vexorin\\readme.txt"), "first");
  EXPECT_EQ(ReadFileBytes("C:\\$Recycle.Bin\\vexorin (2)\\readme.txt"), "second");
  // A drive root cannot be moved to the Recycle Bin.
  EXPECT_FALSE(MoveToRecycleBin("C:\\"));
}

TEST_F(MachineTest, ShellOpenIsRecorded) {
  EXPECT_TRUE(ShellOpen("C:\\Users\\Tester\\Start Menu\\Vexorin"));
  EXPECT_TRUE(ShellOpen("https://example.invalid/kb"));
  EXPECT_TRUE(ShellOpen("explorer.exe", "C:\\Program Files (x86)\\Orlentix\\Vexorin"));
  // Each ShellOpen only appends a line to shell.log: "open", the target and any argument,
  // separated by tabs.
  EXPECT_EQ(ReadHost(HostRoot() + "/shell.log"),
            "open\tC:\\Users\\Tester\\Start Menu\\Vexorin\nopen\thttps://example.invalid/kb\n"
            "open\texplorer.exe\tC:\\Program Files (x86)\\Orlentix\\Vexorin\n");
}

TEST_F(MachineTest, SettingsComeFromMachineIni) {
  auto& m = simwin::Machine::Current();
  // s is a copy of the settings; UpdateSettings writes it to machine.ini, and Reset makes the next
  // calls read from that file.
  auto s = m.Settings();
  s.versionMajor = 6;
  s.versionMinor = 1;
  s.versionBuild = 7601;
  s.servicePack = "Service Pack 1";
  s.server = true;
  // One process given by two paths; the snapshot reports bds.exe as its exe name and two module
  // paths.
  s.processes = {{"C:\\Program Files (x86)\\Embarcadero\\Studio\\23.0\\bin\\bds.exe",
                  "C:\\Program Files (x86)\\Embarcadero\\Studio\\23.0\\bin\\rtl290.bpl"}};
  // Error 5 gets its own text, which SystemErrorText returns with a trailing "\r\n".
  s.errors[5] = "Zugriff verweigert";
  m.UpdateSettings(s);
  simwin::Machine::Reset();

  const auto v = WindowsVersion();
  EXPECT_EQ(v.major, 6u);
  EXPECT_EQ(v.build, 7601u);
  EXPECT_EQ(v.servicePack, "Service Pack 1");
  EXPECT_TRUE(v.server);
  EXPECT_NE(ReadHost(HostRoot() + "/machine.ini").find("\nproduct-type=server\n"), std::string::npos);
  const auto processes = ProcessSnapshot();
  ASSERT_EQ(processes.size(), 1u);
  EXPECT_EQ(processes[0].exeName, "bds.exe");
  EXPECT_EQ(processes[0].modulePaths.size(), 2u);
  // Modules are listed only for the processes asked about.
  EXPECT_EQ(ProcessSnapshot("BDS.EXE")[0].modulePaths.size(), 2u);
  EXPECT_EQ(ProcessSnapshot("bcb.exe")[0].modulePaths, std::vector<std::string>{});
  EXPECT_EQ(SystemErrorText(5), "Zugriff verweigert\r\n");
  EXPECT_EQ(KnownFolderPath(KnownFolder::Documents), "C:\\Users\\Tester\\Documents");
}

TEST_F(MachineTest, PathFormsResolveAsOnWindows) {
  auto& m = simwin::Machine::Current();
  uint32_t error = 0;
  struct Case {
    const char* path;
    const char* full;  // nullptr: fails
  };
  // Relative forms below resolve against this folder on C:.
  m.SetCurrentDir("C:\\Work\\Dir");
  const Case cases[] = {
      {"C:\\a\\.\\b\\..\\c", "C:\\a\\c"},
      {"c:/a/b", "C:\\a\\b"},
      {"\\x", "C:\\x"},
      {"C:rel", "C:\\Work\\Dir\\rel"},
      {"D:rel", "D:\\rel"},
      {"..\\..\\..\\up", "C:\\up"},
      {"name.  ", "C:\\Work\\Dir\\name"},
      {"\\\\server\\share", nullptr},
      {"C:\\a<b", nullptr},
      {"", nullptr},
  };
  for (const auto& c : cases) {
    const auto full = m.FullPath(c.path, error);
    if (c.full == nullptr) {
      EXPECT_FALSE(full.has_value()) << c.path;
    } else {
      EXPECT_EQ(full.value_or("<failed>"), c.full) << c.path;
    }
  }
  // Q: is not a drive of the machine, so its root does not exist.
  EXPECT_FALSE(DirectoryExists("Q:\\"));  // no such drive
}
