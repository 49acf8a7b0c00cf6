/*
 * Keeps the record of copies as values of one key below HKEY_LOCAL_MACHINE; readers open it
 * read-only and treat a missing key as no record.
 */
#include "Compile/SystemCopies.h"

#include "SysUtils.h"
#include "platform/Registry.h"

using platform::RegistryKey;
using platform::RegRoot;

void RecordSystemCopy(const std::string& APath, const std::string& AIDE) {
  RegistryKey key;
  // A failure either to open the key or to write the value raises, so the caller never goes on to
  // make an unrecorded copy.
  if (!key.OpenWrite(RegRoot::LocalMachine, kSystemCopiesRegistryKey, true) || !key.WriteString(APath, AIDE)) {
    throw Exception("Cannot record the copy " + APath + " in HKEY_LOCAL_MACHINE\\" +
                    std::string(kSystemCopiesRegistryKey) + ", so the copy is not made");
  }
}

bool IsSystemCopyRecorded(const std::string& APath) {
  RegistryKey key;
  return key.OpenRead(RegRoot::LocalMachine, kSystemCopiesRegistryKey) && key.ValueExists(APath);
}

std::optional<std::string> SystemCopyIDE(const std::string& APath) {
  RegistryKey key;
  if (!key.OpenRead(RegRoot::LocalMachine, kSystemCopiesRegistryKey) || !key.ValueExists(APath)) return std::nullopt;
  return key.ReadString(APath).value_or("");
}

std::vector<TSystemCopy> RecordedSystemCopies() {
  std::vector<TSystemCopy> copies;
  RegistryKey key;
  if (!key.OpenRead(RegRoot::LocalMachine, kSystemCopiesRegistryKey)) return copies;
  for (const std::string& name : key.ValueNames()) copies.push_back({name, key.ReadString(name).value_or("")});
  return copies;
}

bool ForgetSystemCopy(const std::string& APath) {
  {
    RegistryKey key;
    // A key that cannot be opened for writing still counts as success when the copy is not
    // recorded there.
    if (!key.OpenWrite(RegRoot::LocalMachine, kSystemCopiesRegistryKey, false)) return !IsSystemCopyRecorded(APath);
    if (key.ValueExists(APath) && !key.DeleteValue(APath)) return false;
    // The inner scope closes the key before its tree is deleted.
    if (!key.ValueNames().empty()) return true;
  }
  // The key goes with its last value; if it stays, empty, it records nothing.
  platform::RegDeleteKeyTree(RegRoot::LocalMachine, kSystemCopiesRegistryKey);
  return true;
}
