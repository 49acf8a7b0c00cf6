// Registry of the simulated machine: the hive in registry.reg, written back
// atomically after every change.
#include "platform/Registry.h"

#include <mutex>
#include <stdexcept>

#include "platform/FileSystem.h"
#include "platform/simwin/Machine.h"
#include "platform/simwin/OperationFaults.h"
#include "platform/simwin/WinPath.h"

namespace platform {

namespace {

constexpr uint32_t kErrKeyDeleted = 1018;
constexpr uint32_t kErrInvalidParameter = 87;
constexpr uint32_t kErrBadPathName = 161;

// The hive is one structure of this process, reloaded and rewritten as a
// whole: every call holds this lock, so threads may use the registry at once,
// as they may on Windows.
std::recursive_mutex& HiveLock() {
  static std::recursive_mutex lock;
  return lock;
}

// Strips leading and trailing backslashes only, e.g. "\\Software\\X\\" becomes "Software\\X"; a
// path of backslashes alone becomes empty, naming the root itself.
std::string NormalKeyPath(const std::string& path) {
  size_t b = 0;
  size_t e = path.size();
  while (b < e && path[b] == '\\') ++b;
  while (e > b && path[e - 1] == '\\') --e;
  return path.substr(b, e - b);
}

simwin::RegKeyNode& RootNode(simwin::RegistryHive& hive, RegRoot root) {
  return root == RegRoot::LocalMachine ? hive.LocalMachine() : hive.CurrentUser();
}

// The name is used both to match faults and for the operations log, e.g. LocalMachine with
// "Software\\X" gives "HKEY_LOCAL_MACHINE\\Software\\X".
std::string FullKeyName(RegRoot root, const std::string& path) {
  std::string name = root == RegRoot::LocalMachine ? "HKEY_LOCAL_MACHINE" : "HKEY_CURRENT_USER";
  if (!path.empty()) name += "\\" + path;
  return name;
}

// Counts a registry write of a whole run (OperationFaults.h); false, with the
// error set, when it is the one to fail.
bool CountWrite(const char* operation, const std::string& target) {
  const uint32_t code = simwin::CountOperation(simwin::OperationClass::Registry, operation, target);
  if (code == 0) return true;
  SetLastErrorCode(code);
  return false;
}

simwin::RegKeyNode* FindNode(RegRoot root, const std::string& path) {
  auto& hive = simwin::Machine::Current().Hive();
  return hive.FindKey(RootNode(hive, root), path);
}

// Any stored type not listed becomes Other, so ValueExists is true for it while ReadString and
// ReadDWord give nothing.
RegValueType TypeOf(uint32_t type) {
  switch (type) {
    case simwin::kRegSz:
      return RegValueType::String;
    case simwin::kRegExpandSz:
      return RegValueType::ExpandString;
    case simwin::kRegBinary:
      return RegValueType::Binary;
    case simwin::kRegDword:
      return RegValueType::DWord;
    case simwin::kRegMultiSz:
      return RegValueType::MultiString;
    default:
      return RegValueType::Other;
  }
}

}  // namespace

// Holds the open key as root and normalised path, so its node can be looked up again after the
// hive changes; a null impl_ means the key is closed, and every method checks for that.
struct RegistryKey::Impl {
  RegRoot root = RegRoot::CurrentUser;
  std::string path;
  bool writable = false;
  // The key's node, valid while the hive's generation stays the same.
  mutable simwin::RegKeyNode* node = nullptr;
  mutable uint64_t generation = 0;

  // Looks the path up again whenever the machine's hive generation differs from the one recorded;
  // a key deleted meanwhile gives null and sets kErrKeyDeleted.
  simwin::RegKeyNode* Node() const {
    const auto& machine = simwin::Machine::Current();
    if (node != nullptr && generation == machine.HiveGeneration()) return node;
    node = FindNode(root, path);
    generation = machine.HiveGeneration();
    if (node == nullptr) SetLastErrorCode(kErrKeyDeleted);
    return node;
  }
  // Writes the hive after a change; the change is lost from disk otherwise.
  bool Save() const {
    if (simwin::Machine::Current().SaveHive()) return true;
    SetLastErrorCode(simwin::kErrAccessDenied);
    return false;
  }
};

RegistryKey::RegistryKey() = default;
RegistryKey::~RegistryKey() = default;
RegistryKey::RegistryKey(RegistryKey&&) noexcept = default;
RegistryKey& RegistryKey::operator=(RegistryKey&&) noexcept = default;

bool RegistryKey::OpenRead(RegRoot root, const std::string& path) {
  // The lock is recursive because RegKeyExists holds it while calling this. Close runs first, so a
  // failed open leaves the key closed instead of on its old path.
  const std::lock_guard<std::recursive_mutex> locked(HiveLock());
  Close();
  const std::string key = NormalKeyPath(path);
  auto& machine = simwin::Machine::Current();
  // The fault check comes before the lookup, so a faulted key is refused with access denied even
  // when it does not exist.
  if (machine.IsFaulted(simwin::FaultKind::RegistryOpen, FullKeyName(root, key))) {
    SetLastErrorCode(simwin::kErrAccessDenied);
    return false;
  }
  if (FindNode(root, key) == nullptr) {
    SetLastErrorCode(simwin::kErrFileNotFound);
    return false;
  }
  // No node is cached yet; the null node makes the first Node() call do the lookup.
  impl_ = std::make_unique<Impl>(Impl{root, key, false, nullptr, 0});
  return true;
}

bool RegistryKey::OpenWrite(RegRoot root, const std::string& path, bool create) {
  const std::lock_guard<std::recursive_mutex> locked(HiveLock());
  Close();
  const std::string key = NormalKeyPath(path);
  auto& machine = simwin::Machine::Current();
  const std::string full = FullKeyName(root, key);
  // Either an open or a write fault refuses a writable open, before the operation is counted, so
  // the refusal takes no number.
  if (machine.IsFaulted(simwin::FaultKind::RegistryOpen, full) ||
      machine.IsFaulted(simwin::FaultKind::RegistryWrite, full)) {
    SetLastErrorCode(simwin::kErrAccessDenied);
    return false;
  }
  // Counted before the key is looked up, so opening a missing key without create still takes a
  // number and can be the one that fails.
  if (!CountWrite(create ? "open-create" : "open-write", full)) return false;
  if (FindNode(root, key) == nullptr) {
    if (!create) {
      SetLastErrorCode(simwin::kErrFileNotFound);
      return false;
    }
    auto& hive = machine.Hive();
    try {
      // CreateKey throws invalid_argument for a path it refuses, reported as a bad path name.
      hive.CreateKey(RootNode(hive, root), key);
    } catch (const std::invalid_argument&) {
      SetLastErrorCode(kErrBadPathName);
      return false;
    }
    // When the hive cannot be written, the new key is removed from memory again and the deletion
    // noted, as RegDeleteKeyTree does, so memory matches the file.
    if (!machine.SaveHive()) {
      hive.DeleteKeyTree(RootNode(hive, root), key);
      machine.NoteKeysDeleted();
      SetLastErrorCode(simwin::kErrAccessDenied);
      return false;
    }
  }
  impl_ = std::make_unique<Impl>(Impl{root, key, true, nullptr, 0});
  return true;
}

void RegistryKey::Close() { impl_.reset(); }

bool RegistryKey::IsOpen() const { return impl_ != nullptr; }

bool RegistryKey::ValueExists(const std::string& name) const { return ValueType(name) != RegValueType::None; }

RegValueType RegistryKey::ValueType(const std::string& name) const {
  const std::lock_guard<std::recursive_mutex> locked(HiveLock());
  if (!impl_) return RegValueType::None;
  // Null here also when the key was deleted after it was opened.
  simwin::RegKeyNode* node = impl_->Node();
  if (node == nullptr) return RegValueType::None;
  const simwin::RegValue* value = node->FindValue(name);
  return value == nullptr ? RegValueType::None : TypeOf(value->type);
}

std::optional<std::string> RegistryKey::ReadString(const std::string& name) const {
  const std::lock_guard<std::recursive_mutex> locked(HiveLock());
  if (!impl_) return std::nullopt;
  simwin::RegKeyNode* node = impl_->Node();
  const simwin::RegValue* value = node == nullptr ? nullptr : node->FindValue(name);
  if (value == nullptr || (value->type != simwin::kRegSz && value->type != simwin::kRegExpandSz)) {
    return std::nullopt;
  }
  // REG_SZ and REG_EXPAND_SZ values are both read through the same decoder.
  return simwin::DecodeString(value->data);
}

std::optional<uint32_t> RegistryKey::ReadDWord(const std::string& name) const {
  const std::lock_guard<std::recursive_mutex> locked(HiveLock());
  if (!impl_) return std::nullopt;
  simwin::RegKeyNode* node = impl_->Node();
  const simwin::RegValue* value = node == nullptr ? nullptr : node->FindValue(name);
  // Accepted only at exactly four bytes.
  if (value == nullptr || value->type != simwin::kRegDword || value->data.size() != 4) return std::nullopt;
  // Little-endian: bytes {0x01, 0x02, 0x00, 0x00} give 0x201, that is 513.
  return static_cast<uint32_t>(value->data[0]) | (static_cast<uint32_t>(value->data[1]) << 8) |
         (static_cast<uint32_t>(value->data[2]) << 16) | (static_cast<uint32_t>(value->data[3]) << 24);
}

namespace {

// Shared by both write methods; a closed key arrives as null and fails without setting an error
// code.
bool WriteValue(const RegistryKey::Impl* impl, const std::string& name, uint32_t type, std::vector<uint8_t> data) {
  const std::lock_guard<std::recursive_mutex> locked(HiveLock());
  if (impl == nullptr) return false;
  if (!impl->writable) {
    SetLastErrorCode(simwin::kErrAccessDenied);
    return false;
  }
  // Counted before the old value is compared, so writing an unchanged value still takes a number
  // and can still be made to fail.
  if (!CountWrite("set-value", FullKeyName(impl->root, impl->path) + " \"" + name + "\"")) return false;
  simwin::RegKeyNode* node = impl->Node();
  if (node == nullptr) return false;
  // Writing what is there already leaves the hive as it is: no need to save.
  if (const simwin::RegValue* old = node->FindValue(name); old != nullptr && old->type == type && old->data == data) {
    return true;
  }
  try {
    // SetValue throws invalid_argument for a name or data it refuses; that becomes invalid
    // parameter and the hive is not saved.
    node->SetValue(name, type, std::move(data));
  } catch (const std::invalid_argument&) {
    SetLastErrorCode(kErrInvalidParameter);
    return false;
  }
  return impl->Save();
}

}  // namespace

bool RegistryKey::WriteString(const std::string& name, const std::string& value) {
  return WriteValue(impl_.get(), name, simwin::kRegSz, simwin::EncodeString(value));
}

bool RegistryKey::WriteDWord(const std::string& name, uint32_t value) {
  return WriteValue(impl_.get(), name, simwin::kRegDword, simwin::EncodeDword(value));
}

bool RegistryKey::DeleteValue(const std::string& name) {
  const std::lock_guard<std::recursive_mutex> locked(HiveLock());
  if (!impl_) return false;
  if (!impl_->writable) {
    SetLastErrorCode(simwin::kErrAccessDenied);
    return false;
  }
  if (!CountWrite("delete-value", FullKeyName(impl_->root, impl_->path) + " \"" + name + "\"")) return false;
  simwin::RegKeyNode* node = impl_->Node();
  if (node == nullptr) return false;
  // Deleting a value that is not there gives file not found, after the operation has already been
  // counted.
  if (!node->DeleteValue(name)) {
    SetLastErrorCode(simwin::kErrFileNotFound);
    return false;
  }
  return impl_->Save();
}

std::vector<std::string> RegistryKey::SubKeyNames() const {
  const std::lock_guard<std::recursive_mutex> locked(HiveLock());
  std::vector<std::string> names;
  simwin::RegKeyNode* node = impl_ ? impl_->Node() : nullptr;
  if (node != nullptr) {
    // Names come from each child's own name field rather than the map key, in the order of the
    // subkeys map.
    for (const auto& [key, child] : node->subkeys) names.push_back(child->name);
  }
  return names;
}

std::vector<std::string> RegistryKey::ValueNames() const {
  const std::lock_guard<std::recursive_mutex> locked(HiveLock());
  std::vector<std::string> names;
  simwin::RegKeyNode* node = impl_ ? impl_->Node() : nullptr;
  if (node != nullptr) {
    for (const auto& value : node->values) names.push_back(value.name);
  }
  return names;
}

bool RegKeyExists(RegRoot root, const std::string& path) {
  const std::lock_guard<std::recursive_mutex> locked(HiveLock());
  // Opens a local key for reading, closed again on return, so an open fault on the key makes it
  // look missing.
  RegistryKey key;
  return key.OpenRead(root, path);
}

bool RegDeleteKeyTree(RegRoot root, const std::string& path) {
  const std::lock_guard<std::recursive_mutex> locked(HiveLock());
  const std::string key = NormalKeyPath(path);
  auto& machine = simwin::Machine::Current();
  const std::string full = FullKeyName(root, key);
  // An empty path would name the root itself, which is refused with access denied.
  if (key.empty() || machine.IsFaulted(simwin::FaultKind::RegistryOpen, full) ||
      machine.IsFaulted(simwin::FaultKind::RegistryWrite, full)) {
    SetLastErrorCode(simwin::kErrAccessDenied);
    return false;
  }
  if (!CountWrite("delete-key", full)) return false;
  auto& hive = machine.Hive();
  // Removes the key with all its subkeys; a key that is not there gives file not found.
  if (!hive.DeleteKeyTree(RootNode(hive, root), key)) {
    SetLastErrorCode(simwin::kErrFileNotFound);
    return false;
  }
  // Noted before saving, so the deletion stays in memory even when the save then fails.
  machine.NoteKeysDeleted();
  if (!machine.SaveHive()) {
    SetLastErrorCode(simwin::kErrAccessDenied);
    return false;
  }
  return true;
}

}  // namespace platform
