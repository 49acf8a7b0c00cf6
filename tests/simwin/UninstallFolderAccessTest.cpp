// The access list of the maintenance copy's folder: outside Program Files
// only administrators may change it (the setup program there runs with their
// rights); under Program Files it keeps what it takes from above. simwin
// keeps the lists, so they are read back here through the platform layer.
#include <gtest/gtest.h>

#include <cstdio>

#include "Compile/Compiler.h"
#include "Compile/InstallData.h"
#include "EngineMachine.h"
#include "TestMachine.h"
#include "Utils.h"
#include "platform/FileSystem.h"
#include "platform/Shell.h"
#include "platform/simwin/Machine.h"

namespace {

// The list as lines: the owner and whether it is protected, then each entry.
std::string AccessText(const std::string& path) {
  std::string failedCall;
  const auto list = platform::ReadAccessList(path, failedCall);
  if (!list) return failedCall + " fails: " + std::to_string(platform::LastErrorCode());
  std::string text = "owner " + list->owner + (list->isProtected ? " protected" : "") + "\n";
  for (const auto& entry : list->entries) {
    char mask[16];
    std::snprintf(mask, sizeof(mask), "0x%08x", entry.rights);
    text += std::string(entry.allowed ? "allow " : "deny ") + entry.account + " " + mask +
            (entry.inheritable ? " inheritable" : "") + (entry.inherited ? " inherited" : "") + "\n";
  }
  return text;
}

const char kRestrictedFolder[] =
    "owner S-1-5-32-544 protected\n"
    "allow S-1-5-32-544 0x001f01ff inheritable\n"
    "allow S-1-5-18 0x001f01ff inheritable\n"
    "allow S-1-5-32-545 0x001200a9 inheritable\n";
const char kFileInRestrictedFolder[] =
    "owner S-1-5-32-544\n"
    "allow S-1-5-32-544 0x001f01ff inherited\n"
    "allow S-1-5-18 0x001f01ff inherited\n"
    "allow S-1-5-32-545 0x001200a9 inherited\n";
const char kFolderInRestrictedFolder[] =
    "owner S-1-5-32-544\n"
    "allow S-1-5-32-544 0x001f01ff inheritable inherited\n"
    "allow S-1-5-18 0x001f01ff inheritable inherited\n"
    "allow S-1-5-32-545 0x001200a9 inheritable inherited\n";
const char kNoListOfItsOwn[] = "owner \n";

}  // namespace

TEST(UninstallFolderAccessTest, RestrictedFolderPassesItsListOnAndTheFolderAboveKeepsItsOwn) {
  TestMachine machine;
  const std::string root = machine.Dir() + "\\Dev Tools";
  const std::string folder = root + "\\Uninstall";
  for (const std::string& dir : {folder, folder + "\\Sub"}) ASSERT_TRUE(SafeForceDirectories(dir));
  WriteFile(folder + "\\setup.exe", "MZ");
  std::string failedCall;
  ASSERT_TRUE(platform::RestrictToAdministrators(folder, failedCall));
  EXPECT_EQ(AccessText(folder), kRestrictedFolder);
  EXPECT_EQ(AccessText(folder + "\\setup.exe"), kFileInRestrictedFolder);
  EXPECT_EQ(AccessText(folder + "\\Sub"), kFolderInRestrictedFolder);
  EXPECT_EQ(AccessText(root), kNoListOfItsOwn);
  // A file made afterwards takes the list too, and the list moves with the folder.
  WriteFile(folder + "\\version", "5");
  EXPECT_EQ(AccessText(folder + "\\version"), kFileInRestrictedFolder);
  ASSERT_TRUE(platform::RenamePath(folder, root + "\\Moved"));
  EXPECT_EQ(AccessText(root + "\\Moved"), kRestrictedFolder);
  EXPECT_EQ(AccessText(root + "\\Moved\\setup.exe"), kFileInRestrictedFolder);
}

TEST(UninstallFolderAccessTest, FailuresNameTheCall) {
  TestMachine machine;
  const std::string folder = machine.Dir() + "\\Denied";
  ASSERT_TRUE(SafeForceDirectories(folder));
  simwin::Machine::Current().AddFault(simwin::FaultKind::FileSecurity, folder);
  struct Case {
    std::string path;
    uint32_t error;
  };
  for (const Case& c : {Case{machine.Dir() + "\\Missing", 2}, Case{folder, 5}}) {
    std::string failedCall;
    EXPECT_FALSE(platform::RestrictToAdministrators(c.path, failedCall)) << c.path;
    EXPECT_EQ(failedCall, "TreeResetNamedSecurityInfoW");
    EXPECT_EQ(platform::LastErrorCode(), c.error) << c.path;
  }
  EXPECT_EQ(AccessText(folder), kNoListOfItsOwn);
  EXPECT_EQ(AccessText(machine.Dir() + "\\Missing"), "GetNamedSecurityInfoW fails: 2");
}

// The maintenance copy outside Program Files, the default installation folder
// under Program Files, and a list that cannot be set.
TEST(UninstallFolderAccessTest, MaintenanceCopy) {
  struct Case {
    const char* name;
    bool underProgramFiles;
    bool denied;
    const char* access;
    const char* error;
  };
  const Case cases[] = {
      {"outside Program Files", false, false, kRestrictedFolder, ""},
      {"under Program Files", true, false, kNoListOfItsOwn, ""},
      {"a list that cannot be set", false, true, kNoListOfItsOwn,
       "Cannot restrict the folder \"UNINSTALL\" to administrators: TreeResetNamedSecurityInfoW fails: error code 5 "
       "Message: Access is denied."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EngineMachine machine;
    machine.Install("delphi7");
    if (c.underProgramFiles) {
      machine.installDir = platform::KnownFolderPath(platform::KnownFolder::ProgramFiles) + "\\Orlentix\\Vexorin";
    }
    const std::string uninstall = platform::FullPathOf(machine.installDir + "\\Uninstall");
    if (c.denied) simwin::Machine::Current().AddFault(simwin::FaultKind::FileSecurity, uninstall);
    machine.Load();
    WriteFile(machine.Package().PackageDir() + "\\setup.exe", "MZ setup");
    machine.compiler.CopyToUninstallFolder();
    // The copies are made in every case.
    EXPECT_EQ(platform::ReadFileBytes(uninstall + "\\setup.exe"), "MZ setup");
    EXPECT_EQ(AccessText(uninstall), c.access);
    std::string errors;
    for (const auto& message : machine.compiler.Logger().Messages()) {
      if (message.Severity >= lsError) errors += message.Message;
    }
    std::string expected = c.error;
    if (const size_t at = expected.find("UNINSTALL"); at != std::string::npos) expected.replace(at, 9, uninstall);
    EXPECT_EQ(errors, expected);
  }
}
