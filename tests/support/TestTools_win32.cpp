/*
 * Carries out the test tools on Windows, or Wine, with real files, registry keys and child
 * processes. Build paths, which are Unix paths under Wine, are mapped onto drive Z: before files
 * are copied. RunningProcess starts a real child and notes the file and folder it created itself,
 * so its destructor stops the child first and then removes only those. ProgramInPackage copies the
 * package's files next to the test program and deletes those copies on destruction.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include "TestTools.h"
#include "Utils.h"
#include "platform/Environment.h"
#include "platform/FileSystem.h"
#include "platform/Process.h"
#include "platform/Text.h"

std::string BuildPathAsWindowsPath(const std::string& builtPath) {
  // Only a path starting with '/' is converted: "/build/a.exe" becomes "Z:\build\a.exe"; empty and
  // Windows paths come back unchanged.
  if (builtPath.empty() || builtPath[0] != '/') return builtPath;
  std::string path = "Z:" + builtPath;
  for (char& c : path) {
    if (c == '/') c = '\\';
  }
  return path;
}

void InstallProgram(const std::string& builtPath, const std::string& windowsPath) {
  const std::string from = BuildPathAsWindowsPath(builtPath);
  ASSERT_TRUE(platform::CopyFileTo(from, windowsPath, false))
      << from << " -> " << windowsPath << " error " << platform::LastErrorCode();
}

struct RunningProcess::Impl {
  platform::ChildProcess child;
  // What a 64-bit process brought that the IDE's profile does not remove.
  std::string installedFile;
  // Only the last folder level is noted; parents that SafeForceDirectories also had to create are
  // left behind.
  std::string createdDir;
};

RunningProcess::RunningProcess(const std::string& windowsPath, bool is64Bit) : impl_(std::make_unique<Impl>()) {
  if (is64Bit) {
    // A 64-bit program that waits and prints nothing: it runs once resumed.
    const std::string dir = ExtractFileDir(windowsPath);
    // Checked before anything is created, so the destructor removes only what this object made; an
    // existing file is overwritten but kept.
    if (!platform::DirectoryExists(dir)) impl_->createdDir = dir;
    EXPECT_TRUE(SafeForceDirectories(dir)) << windowsPath;
    if (!platform::FileExists(windowsPath)) impl_->installedFile = windowsPath;
    InstallProgram(SLEEP64_PATH, windowsPath);
    EXPECT_TRUE(impl_->child.CreatePipes());
    EXPECT_TRUE(impl_->child.Create("\"" + windowsPath + "\"", ""))
        << windowsPath << " error " << platform::LastErrorCode();
    impl_->child.Resume();
    return;
  }
  // The helper is asked to write output and then sleep 60 s, long enough to outlive a test.
  InstallProgram(TESTCHILD_PATH, windowsPath);
  EXPECT_TRUE(impl_->child.CreatePipes());
  EXPECT_TRUE(impl_->child.Create("\"" + windowsPath + "\" out:ready sleep:60000", ""))
      << windowsPath << " error " << platform::LastErrorCode();
  impl_->child.Resume();
  // Output means the program runs, with its modules loaded.
  EXPECT_EQ(impl_->child.WaitForExitOrOutput(10000), platform::WaitResult::Output);
}

RunningProcess::~RunningProcess() {
  // The child is stopped and awaited first so its program file is no longer in use when it is
  // removed.
  impl_->child.Terminate(1);
  impl_->child.Wait(10000);
  // Only the 64-bit path sets installedFile, so a copied test helper stays in place.
  if (!impl_->installedFile.empty()) {
    EXPECT_TRUE(platform::RemoveFile(impl_->installedFile)) << impl_->installedFile;
  }
  if (!impl_->createdDir.empty()) {
    EXPECT_TRUE(platform::RemoveEmptyDirectory(impl_->createdDir)) << impl_->createdDir;
  }
}

ProgramInPackage::ProgramInPackage(const std::string& dir, const std::vector<std::string>& files) {
  const std::string own = ExtractFileDir(platform::ExecutablePath());
  for (const std::string& name : files) {
    const std::string from = dir + "\\" + name;
    const std::string to = own + "\\" + name;
    // Missing files are skipped and not noted; a copy that fails is still noted, and the
    // destructor ignores every removal result.
    if (!platform::FileExists(from)) continue;
    EXPECT_TRUE(platform::CopyFileTo(from, to, false)) << from << " -> " << to;
    copies_.push_back(to);
  }
}

ProgramInPackage::~ProgramInPackage() {
  for (const std::string& copy : copies_) platform::RemoveFile(copy);
}

// `dir` is ignored: every caller gets the same path below the host's /sys.
std::string FolderThatCannotBeCreated(const std::string& /*dir*/) { return "Z:\\sys\\vexorin-denied"; }

void SetRawRegistryValue(platform::RegRoot root, const std::string& key, const std::string& name, uint32_t type,
                         const std::string& bytes) {
  const std::u16string wideKey = platform::Utf8ToUtf16(key);
  const std::u16string wideName = platform::Utf8ToUtf16(name);
  const bool machine = root == platform::RegRoot::LocalMachine;
  HKEY handle = nullptr;
  ASSERT_EQ(RegCreateKeyExW(machine ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER,
                            reinterpret_cast<const wchar_t*>(wideKey.c_str()), 0, nullptr, 0,
                            KEY_SET_VALUE | (machine ? KEY_WOW64_32KEY : 0), nullptr, &handle, nullptr),
            ERROR_SUCCESS)
      << key;
  const LONG rc = RegSetValueExW(handle, reinterpret_cast<const wchar_t*>(wideName.c_str()), 0, type,
                                 reinterpret_cast<const BYTE*>(bytes.data()), static_cast<DWORD>(bytes.size()));
  // The key is closed before the check, so a failed write does not leave the handle open.
  RegCloseKey(handle);
  ASSERT_EQ(rc, ERROR_SUCCESS) << key << " " << name;
}
