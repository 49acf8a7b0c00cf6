// Files and folders through the wide-character Windows API.
#include "platform/FileSystem.h"

#include <algorithm>
#include <limits>
#include <memory>
#include <vector>

#include "platform/Text.h"
// clang-format off
#include "platform/win32/Win32Util.h"
#include <aclapi.h>
#include <sddl.h>
// clang-format on

namespace platform {

using win32::FailWith;
using win32::FailWithLastError;
using win32::Narrow;
using win32::Wide;
using win32::WideName;

namespace {

// Each thread has its own code, so a failure on one thread never overwrites another's;
// LastErrorCode and SetLastErrorCode read and write it.
thread_local uint32_t lastErrorCode = 0;

// Calls `query(buffer, capacity)` for APIs that return the length written, or the
// size needed when the buffer is too small; "" (with the error recorded) on failure.
template <typename Query>
std::string QueryString(Query query) {
  // Starts at MAX_PATH + 1 wide characters, enough for most paths, so the call usually runs once.
  std::vector<wchar_t> buffer(MAX_PATH + 1);
  for (;;) {
    const DWORD n = query(buffer.data(), static_cast<DWORD>(buffer.size()));
    if (n == 0) {
      FailWithLastError();
      return {};
    }
    // A result below the buffer size is the length written, without the terminator. Anything else
    // is the size needed. For example, with 261 slots a reply of 400 grows the buffer to 401, and
    // the next call's reply of 399 fits.
    if (n < buffer.size()) return Narrow(std::wstring_view(buffer.data(), n));
    buffer.resize(n + 1);
  }
}

// Returns INVALID_FILE_ATTRIBUTES both when the path cannot be converted and when the query fails.
// The error is recorded here only in the second case.
DWORD AttributesOf(const std::string& path) {
  const auto wpath = WideName(path);
  if (!wpath) return INVALID_FILE_ATTRIBUTES;
  const DWORD attributes = GetFileAttributesW(wpath->c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) FailWithLastError();
  return attributes;
}

// Owns one HANDLE and cannot be copied. Only INVALID_HANDLE_VALUE counts as no handle, which
// matches what CreateFileW returns on failure.
class Handle {
 public:
  explicit Handle(HANDLE h) : h_(h) {}
  ~Handle() { Close(); }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  HANDLE get() const { return h_; }
  bool valid() const { return h_ != INVALID_HANDLE_VALUE; }
  // Callers call this before the destructor when they need to know whether closing failed.
  // Resetting to INVALID_HANDLE_VALUE keeps the destructor from closing the handle a second time.
  // With nothing to close, it returns true.
  bool Close() {
    const bool ok = !valid() || CloseHandle(h_);
    h_ = INVALID_HANDLE_VALUE;
    return ok;
  }

 private:
  HANDLE h_;
};

bool WriteAll(HANDLE file, const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    const DWORD chunk = static_cast<DWORD>(std::min<size_t>(bytes.size() - done, 1 << 20));
    DWORD written = 0;
    if (!WriteFile(file, bytes.data() + done, chunk, &written, nullptr)) return FailWithLastError();
    done += written;
  }
  return true;
}

// Converts in two passes, one to learn the size and one to fill it. Outside UTF-8, a character the
// code page lacks becomes "?" rather than a look-alike.
std::string WideToCodePage(const std::wstring& text, UINT codePage) {
  if (text.empty()) return {};
  // UTF-8 as the code page accepts neither a default character nor these flags.
  const bool utf8 = (codePage == CP_ACP ? GetACP() : codePage) == CP_UTF8;
  const DWORD flags = utf8 ? 0 : WC_NO_BEST_FIT_CHARS;
  const char* defaultChar = utf8 ? nullptr : "?";
  const int length = static_cast<int>(text.size());
  const int size = WideCharToMultiByte(codePage, flags, text.data(), length, nullptr, 0, defaultChar, nullptr);
  // A failed conversion returns "" without recording an error, the same result as empty input.
  if (size <= 0) return {};
  std::string out(static_cast<size_t>(size), '\0');
  WideCharToMultiByte(codePage, flags, text.data(), length, out.data(), size, defaultChar, nullptr);
  return out;
}

// Goes through UTF-16 in two passes, like WideToCodePage, and returns "" for empty input or a
// failed conversion.
std::string CodePageToUtf8(std::string_view text, UINT codePage) {
  if (text.empty()) return {};
  const int length = static_cast<int>(text.size());
  const int size = MultiByteToWideChar(codePage, 0, text.data(), length, nullptr, 0);
  if (size <= 0) return {};
  std::wstring wide(static_cast<size_t>(size), L'\0');
  MultiByteToWideChar(codePage, 0, text.data(), length, wide.data(), size);
  return Narrow(wide);
}

// Releases buffers the security and SID APIs hand back, which must be freed with LocalFree.
struct LocalFreer {
  void operator()(void* memory) const { LocalFree(memory); }
};
template <typename T>
using LocalMemory = std::unique_ptr<T, LocalFreer>;

// SECURITY_MAX_SID_SIZE bytes hold any SID, so no allocation is needed.
struct WellKnownSid {
  BYTE bytes[SECURITY_MAX_SID_SIZE];
  PSID get() { return bytes; }
};

// On failure, names the call for the caller and returns false, with the system's error recorded.
bool MakeSid(WELL_KNOWN_SID_TYPE type, WellKnownSid& sid, std::string& failedCall) {
  DWORD size = sizeof(sid.bytes);
  if (CreateWellKnownSid(type, nullptr, sid.get(), &size)) return true;
  failedCall = "CreateWellKnownSid";
  return FailWithLastError();
}

// Returns "" when the conversion fails. The text is copied by Narrow before `owned` frees it at
// the end of the scope.
std::string SidText(PSID sid) {
  LPWSTR text = nullptr;
  if (!ConvertSidToStringSidW(sid, &text)) return {};
  const LocalMemory<wchar_t> owned(text);
  return Narrow(text);
}

}  // namespace

uint32_t LastErrorCode() { return lastErrorCode; }

void SetLastErrorCode(uint32_t code) { lastErrorCode = code; }

// Returns false for folders as well as for missing or unreadable paths.
bool FileExists(const std::string& path) {
  const DWORD attributes = AttributesOf(path);
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

bool DirectoryExists(const std::string& path) {
  const DWORD attributes = AttributesOf(path);
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// Entries are cleared first, so a failed search returns none. The last error is read before
// FindClose so that closing cannot change it. ERROR_NO_MORE_FILES is the normal end of the list,
// and any other error fails after the entries seen so far are kept.
bool FindEntries(const std::string& pattern, std::vector<DirEntry>& entries) {
  entries.clear();
  const auto wpattern = WideName(pattern);
  if (!wpattern) return false;
  WIN32_FIND_DATAW data;
  HANDLE find = FindFirstFileW(wpattern->c_str(), &data);
  if (find == INVALID_HANDLE_VALUE) return FailWithLastError();
  do {
    DirEntry entry;
    entry.name = Narrow(data.cFileName);
    entry.isDirectory = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    // For example, a high part of 1 and a low part of 5 give 4294967301 bytes.
    entry.size = (static_cast<uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
    entry.attributes = data.dwFileAttributes;
    entries.push_back(std::move(entry));
  } while (FindNextFileW(find, &data));
  const DWORD error = GetLastError();
  FindClose(find);
  return error == ERROR_NO_MORE_FILES || FailWith(error);
}

// CreateDirectoryW makes one level only and fails when the folder already exists.
bool MakeDirectory(const std::string& path) {
  const auto wpath = WideName(path);
  return wpath && (CreateDirectoryW(wpath->c_str(), nullptr) || FailWithLastError());
}

bool RemoveEmptyDirectory(const std::string& path) {
  const auto wpath = WideName(path);
  return wpath && (RemoveDirectoryW(wpath->c_str()) || FailWithLastError());
}

bool CopyFileTo(const std::string& from, const std::string& to, bool failIfExists) {
  const auto wfrom = WideName(from);
  const auto wto = WideName(to);
  return wfrom && wto && (CopyFileW(wfrom->c_str(), wto->c_str(), failIfExists) || FailWithLastError());
}

// Flags 0 means an existing target is not replaced and the move does not copy across volumes.
bool RenamePath(const std::string& from, const std::string& to) {
  const auto wfrom = WideName(from);
  const auto wto = WideName(to);
  return wfrom && wto && (MoveFileExW(wfrom->c_str(), wto->c_str(), 0) || FailWithLastError());
}

bool RemoveFile(const std::string& path) {
  const auto wpath = WideName(path);
  return wpath && (DeleteFileW(wpath->c_str()) || FailWithLastError());
}

// The folder ends up owned by Administrators, with full control for Administrators and SYSTEM and
// read-and-execute for Users. Subfolders and files inherit these entries. The protected flag stops
// entries coming in from the parent. `failedCall` names the step that failed.
bool RestrictToAdministrators(const std::string& folder, std::string& failedCall) {
  const auto wfolder = WideName(folder);
  if (!wfolder) {
    failedCall = "TreeResetNamedSecurityInfoW";
    return false;
  }
  WellKnownSid administrators, system, users;
  // The first SID that cannot be made stops the rest; MakeSid has already set `failedCall`.
  if (!MakeSid(WinBuiltinAdministratorsSid, administrators, failedCall) ||
      !MakeSid(WinLocalSystemSid, system, failedCall) || !MakeSid(WinBuiltinUsersSid, users, failedCall)) {
    return false;
  }
  // Zeroed so fields not set below, such as the multiple-trustee ones, stay empty.
  EXPLICIT_ACCESSW entries[3] = {};
  const struct {
    PSID sid;
    DWORD rights;
  } grants[3] = {{administrators.get(), kRightsFullControl},
                 {system.get(), kRightsFullControl},
                 {users.get(), kRightsReadAndExecute}};
  for (int i = 0; i < 3; ++i) {
    entries[i].grfAccessPermissions = grants[i].rights;
    entries[i].grfAccessMode = SET_ACCESS;
    entries[i].grfInheritance = SUB_CONTAINERS_AND_OBJECTS_INHERIT;
    entries[i].Trustee.TrusteeForm = TRUSTEE_IS_SID;
    entries[i].Trustee.TrusteeType = TRUSTEE_IS_WELL_KNOWN_GROUP;
    // With TRUSTEE_IS_SID, ptstrName carries the SID pointer rather than a name.
    entries[i].Trustee.ptstrName = static_cast<LPWSTR>(grants[i].sid);
  }
  PACL made = nullptr;
  // SetEntriesInAclW returns its error instead of setting the thread's last error, so the code is
  // passed to FailWith directly.
  if (const DWORD error = SetEntriesInAclW(3, entries, nullptr, &made); error != ERROR_SUCCESS) {
    failedCall = "SetEntriesInAclW";
    return FailWith(error);
  }
  // From here on, every return frees the new list through LocalFree.
  const LocalMemory<ACL> acl(made);
  // The folder gets the list; the files and folders in it lose entries of
  // their own and a foreign owner (one that someone else put there before),
  // and take the folder's.
  const DWORD error = TreeResetNamedSecurityInfoW(
      const_cast<LPWSTR>(wfolder->c_str()), SE_FILE_OBJECT,
      OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION,
      administrators.get(), nullptr, acl.get(), nullptr, FALSE, nullptr, ProgressInvokeNever, nullptr);
  // TreeResetNamedSecurityInfoW also returns its error directly.
  if (error != ERROR_SUCCESS) {
    failedCall = "TreeResetNamedSecurityInfoW";
    return FailWith(error);
  }
  return true;
}

// Reports the owner as SID text, whether the list is protected, and the allowed and denied
// entries. Every other entry type is skipped.
std::optional<AccessList> ReadAccessList(const std::string& path, std::string& failedCall) {
  const auto wpath = WideName(path);
  if (!wpath) {
    failedCall = "GetNamedSecurityInfoW";
    return std::nullopt;
  }
  PSID owner = nullptr;
  PACL dacl = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (const DWORD error =
          GetNamedSecurityInfoW(wpath->c_str(), SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION,
                                &owner, nullptr, &dacl, nullptr, &descriptor);
      error != ERROR_SUCCESS) {
    failedCall = "GetNamedSecurityInfoW";
    FailWith(error);
    return std::nullopt;
  }
  // `owner` and `dacl` point inside the descriptor, so they stay usable only while `owned` lives.
  const LocalMemory<void> owned(descriptor);
  AccessList list;
  list.owner = owner != nullptr ? SidText(owner) : std::string();
  SECURITY_DESCRIPTOR_CONTROL control = 0;
  DWORD revision = 0;
  if (!GetSecurityDescriptorControl(descriptor, &control, &revision)) {
    failedCall = "GetSecurityDescriptorControl";
    FailWithLastError();
    return std::nullopt;
  }
  list.isProtected = (control & SE_DACL_PROTECTED) != 0;
  // A descriptor with no list at all yields an empty entries vector.
  for (DWORD i = 0; dacl != nullptr && i < dacl->AceCount; ++i) {
    void* ace = nullptr;
    if (!GetAce(dacl, i, &ace)) {
      failedCall = "GetAce";
      FailWithLastError();
      return std::nullopt;
    }
    const auto* header = static_cast<const ACE_HEADER*>(ace);
    if (header->AceType != ACCESS_ALLOWED_ACE_TYPE && header->AceType != ACCESS_DENIED_ACE_TYPE) continue;
    // Allowed and denied entries share their layout: the mask, then the SID.
    auto* allowed = static_cast<ACCESS_ALLOWED_ACE*>(ace);
    AccessEntry entry;
    entry.account = SidText(&allowed->SidStart);
    entry.rights = allowed->Mask;
    entry.allowed = header->AceType == ACCESS_ALLOWED_ACE_TYPE;
    // An entry counts as inheritable when it passes to files, to subfolders or to both.
    entry.inheritable = (header->AceFlags & (OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE)) != 0;
    entry.inherited = (header->AceFlags & INHERITED_ACE) != 0;
    list.entries.push_back(std::move(entry));
  }
  return list;
}

// Returns "" when the path cannot be converted or the system gives no short form, for example for
// a path that does not exist.
std::string ShortPathOf(const std::string& path) {
  const auto wpath = WideName(path);
  if (!wpath) return {};
  return QueryString([&](wchar_t* buffer, DWORD size) { return GetShortPathNameW(wpath->c_str(), buffer, size); });
}

std::string SystemDirectory() {
  return QueryString([](wchar_t* buffer, DWORD size) { return GetSystemDirectoryW(buffer, size); });
}

// GetTempPathW takes the size before the buffer, so the lambda swaps them.
std::string TempDirectory() {
  return QueryString([](wchar_t* buffer, DWORD size) { return GetTempPathW(size, buffer); });
}

// Resolves against the current folder without checking that the result exists.
std::string FullPathOf(const std::string& path) {
  const auto wpath = WideName(path);
  if (!wpath) return {};
  return QueryString(
      [&](wchar_t* buffer, DWORD size) { return GetFullPathNameW(wpath->c_str(), size, buffer, nullptr); });
}

// Sharing read and write lets a file that another program holds open for writing still be read.
std::optional<std::string> ReadFileBytes(const std::string& path) {
  const auto wpath = WideName(path);
  if (!wpath) return std::nullopt;
  Handle file(CreateFileW(wpath->c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                          FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.valid()) {
    FailWithLastError();
    return std::nullopt;
  }
  LARGE_INTEGER size;
  if (!GetFileSizeEx(file.get(), &size)) {
    FailWithLastError();
    return std::nullopt;
  }
  // Files over 2147483647 bytes are refused with ERROR_FILE_TOO_LARGE.
  if (static_cast<uint64_t>(size.QuadPart) > static_cast<uint64_t>(std::numeric_limits<int32_t>::max())) {
    FailWith(ERROR_FILE_TOO_LARGE);
    return std::nullopt;
  }
  std::string bytes;
  bytes.reserve(static_cast<size_t>(size.QuadPart));
  // Read to the end rather than to the size seen above, in case the file changes.
  std::vector<char> chunk(1 << 16);
  for (;;) {
    DWORD got = 0;
    if (!ReadFile(file.get(), chunk.data(), static_cast<DWORD>(chunk.size()), &got, nullptr)) {
      FailWithLastError();
      return std::nullopt;
    }
    // A read of zero bytes marks the end of the file.
    if (got == 0) break;
    bytes.append(chunk.data(), got);
  }
  return bytes;
}

// The bytes go to a temporary file that is then renamed over the target, so the target holds
// either its old contents or all of the new ones.
bool WriteFileBytes(const std::string& path, const std::string& bytes) {
  const auto wpath = WideName(path);
  if (!wpath) return false;
  // Windows refuses to replace a read-only file, but not every implementation of
  // the rename does; check first so the file is never overwritten.
  const DWORD attributes = GetFileAttributesW(wpath->c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0) {
    return FailWith(ERROR_ACCESS_DENIED);
  }
  // A fresh temporary beside the target: "<path>.tmp~", or "<path>.tmp~N" when taken.
  std::wstring temp;
  HANDLE created = INVALID_HANDLE_VALUE;
  // CREATE_NEW never takes over an existing temporary. Names run from "<path>.tmp~" to
  // "<path>.tmp~99", and any error other than the name being taken stops at once.
  for (int n = 0; n < 100 && created == INVALID_HANDLE_VALUE; ++n) {
    temp = *wpath + L".tmp~" + (n == 0 ? std::wstring() : std::to_wstring(n));
    created = CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (created == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_EXISTS) return FailWithLastError();
  }
  // After 100 taken names, the last error is still ERROR_FILE_EXISTS from the final attempt.
  if (created == INVALID_HANDLE_VALUE) return FailWithLastError();

  Handle file(created);
  // Flushing before the rename puts the data on disk before the target's name points to it.
  bool ok = WriteAll(file.get(), bytes) && (FlushFileBuffers(file.get()) || FailWithLastError());
  // A close error is recorded only when nothing failed earlier, so the first failing step's code
  // is the one kept.
  if (!file.Close() && ok) ok = FailWithLastError();
  ok = ok && (MoveFileExW(temp.c_str(), wpath->c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) ||
              FailWithLastError());
  if (!ok) DeleteFileW(temp.c_str());  // the error of the failing step stays recorded
  return ok;
}

// Truncates or creates the target and writes it directly, with no temporary. A failure partway
// leaves a partial file, and sharing 0 keeps others out while it is open.
bool WriteFileInPlace(const std::string& path, const std::string& bytes) {
  const auto wpath = WideName(path);
  if (!wpath) return false;
  Handle file(CreateFileW(wpath->c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.valid()) return FailWithLastError();
  const bool ok = WriteAll(file.get(), bytes);
  if (!file.Close() && ok) return FailWithLastError();
  return ok;
}

// Goes through UTF-16 and maps characters the ANSI code page lacks to "?", unless that code page
// is UTF-8.
std::string Utf8ToAnsi(const std::string& text) { return WideToCodePage(Wide(text), CP_ACP); }

std::string AnsiToUtf8(const std::string& text) { return CodePageToUtf8(text, CP_ACP); }

std::string OemToUtf8(const std::string& text) { return CodePageToUtf8(text, CP_OEMCP); }

// An unknown code page gives nullopt with ERROR_INVALID_PARAMETER, not "". Empty text with a valid
// page gives "".
std::optional<std::string> DecodeCodePage(uint32_t codePage, const std::string& text) {
  if (!IsValidCodePage(codePage)) {
    FailWith(ERROR_INVALID_PARAMETER);
    return std::nullopt;
  }
  return CodePageToUtf8(text, codePage);
}

}  // namespace platform
