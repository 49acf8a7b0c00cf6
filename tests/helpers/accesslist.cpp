// Prints the access list of files and folders as the system keeps it, read
// with GetNamedSecurityInfoW (not through the program's platform layer):
//
//   owner SID[ protected]
//   allow|deny SID 0xMASK[ inheritable][ inherited]    one line per entry
//
//   accesslist PATH...          each path's list, after a line "== PATH"
//   accesslist --keeps FOLDER   exit code 0 when the system keeps a list set
//                               on the (new) folder, 3 when it does not
#include <windows.h>
// The security headers need windows.h first.
#include <aclapi.h>
#include <sddl.h>
#include <shellapi.h>

#include <cstdio>
#include <string>

#include "platform/FileSystem.h"

namespace {

std::string SidText(PSID sid) {
  LPSTR text = nullptr;
  if (sid == nullptr || !ConvertSidToStringSidA(sid, &text)) return "?";
  std::string result = text;
  LocalFree(text);
  return result;
}

// The list's text; "" with a message on standard error when it cannot be read.
std::string AccessText(const std::wstring& path) {
  PSID owner = nullptr;
  PACL dacl = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  const DWORD error =
      GetNamedSecurityInfoW(path.c_str(), SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION,
                            &owner, nullptr, &dacl, nullptr, &descriptor);
  if (error != ERROR_SUCCESS) {
    std::fprintf(stderr, "GetNamedSecurityInfoW fails: error code %lu\n", error);
    return {};
  }
  SECURITY_DESCRIPTOR_CONTROL control = 0;
  DWORD revision = 0;
  GetSecurityDescriptorControl(descriptor, &control, &revision);
  std::string text = "owner " + SidText(owner) + ((control & SE_DACL_PROTECTED) != 0 ? " protected" : "") + "\n";
  for (DWORD i = 0; dacl != nullptr && i < dacl->AceCount; ++i) {
    void* ace = nullptr;
    if (!GetAce(dacl, i, &ace)) continue;
    const auto* header = static_cast<const ACE_HEADER*>(ace);
    if (header->AceType != ACCESS_ALLOWED_ACE_TYPE && header->AceType != ACCESS_DENIED_ACE_TYPE) continue;
    auto* entry = static_cast<ACCESS_ALLOWED_ACE*>(ace);
    char mask[16];
    std::snprintf(mask, sizeof(mask), "0x%08lx", entry->Mask);
    text += std::string(header->AceType == ACCESS_ALLOWED_ACE_TYPE ? "allow " : "deny ") + SidText(&entry->SidStart) +
            " " + mask +
            ((header->AceFlags & (OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE)) != 0 ? " inheritable" : "") +
            ((header->AceFlags & INHERITED_ACE) != 0 ? " inherited" : "") + "\n";
  }
  LocalFree(descriptor);
  return text;
}

std::wstring WideArgument(int index) {
  int count = 0;
  LPWSTR* arguments = CommandLineToArgvW(GetCommandLineW(), &count);
  std::wstring argument = arguments != nullptr && index < count ? arguments[index] : L"";
  LocalFree(arguments);
  return argument;
}

std::string Utf8(const std::wstring& text) {
  const int size =
      WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<size_t>(size > 0 ? size : 0), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), size, nullptr, nullptr);
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::string(argv[1]) == "--keeps") {
    const std::wstring folder = WideArgument(2);
    if (!CreateDirectoryW(folder.c_str(), nullptr)) return 2;
    std::string failedCall;
    if (!platform::RestrictToAdministrators(Utf8(folder), failedCall)) {
      std::fprintf(stderr, "%s fails: error code %u\n", failedCall.c_str(), platform::LastErrorCode());
      return 2;
    }
    const std::string text = AccessText(folder);
    RemoveDirectoryW(folder.c_str());
    return text.find(" protected\n") != std::string::npos ? 0 : 3;
  }
  int status = 0;
  for (int i = 1; i < argc; ++i) {
    const std::string text = AccessText(WideArgument(i));
    if (text.empty()) status = 1;
    std::printf("== %s\n%s", argv[i], text.c_str());
  }
  return status;
}
