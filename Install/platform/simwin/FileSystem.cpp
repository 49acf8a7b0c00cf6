// Files of the simulated machine: Windows paths mapped into the drive folders,
// names matched without regard to case, Windows error codes and semantics.
#include "platform/FileSystem.h"

#include <dirent.h>
#include <iconv.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/simwin/Machine.h"
#include "platform/simwin/OperationFaults.h"
#include "platform/simwin/WinPath.h"

namespace platform {

namespace fs = std::filesystem;
using simwin::FaultKind;
using simwin::Machine;

namespace {

// Each thread keeps its own code, as GetLastError does on Windows; Fail and Resolve set it, and
// LastErrorCode and SetLastErrorCode read and write it.
thread_local uint32_t lastError = 0;

// Several host errors fold into access denied, among them EISDIR and EROFS; any errno not listed
// here becomes kErrGenFailure.
uint32_t ErrnoToWindows(int err) {
  switch (err) {
    case ENOENT:
      return simwin::kErrFileNotFound;
    case ENOTDIR:
      return simwin::kErrPathNotFound;
    case EEXIST:
      return simwin::kErrAlreadyExists;
    case EACCES:
    case EPERM:
    case EISDIR:
    case EROFS:
      return simwin::kErrAccessDenied;
    case ENOTEMPTY:
      return simwin::kErrDirNotEmpty;
    case EXDEV:
      return simwin::kErrNotSameDevice;
    case ENOSPC:
      return simwin::kErrDiskFull;
    default:
      return simwin::kErrGenFailure;
  }
}

// Returns false so a check can set the code and leave in one statement, `return Fail(code);`.
bool Fail(uint32_t code) {
  lastError = code;
  return false;
}

// The path in its two forms: the Windows form is what fault and counted-failure checks match
// against, the host form is what the system calls use.
struct Resolved {
  std::string full;  // normal Windows path
  std::string host;  // host path
};

// Each of the two steps reports its own Windows error. On failure the code is already stored, so
// callers just return false and must not call Fail again.
std::optional<Resolved> Resolve(const std::string& path) {
  uint32_t error = 0;
  const Machine& machine = Machine::Current();
  auto full = machine.FullPath(path, error);
  if (!full) {
    lastError = error;
    return std::nullopt;
  }
  auto host = machine.HostPathOfFull(*full, error);
  if (!host) {
    lastError = error;
    return std::nullopt;
  }
  return Resolved{*full, *host};
}

// stat follows symbolic links, and a path that cannot be stat'ed counts as neither a folder nor a
// file.
bool HostIsDir(const std::string& host) {
  struct stat st {};
  return ::stat(host.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// True for anything that is not a folder, not only regular files.
bool HostIsFile(const std::string& host) {
  struct stat st {};
  return ::stat(host.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

// Checked before anything is made, so a missing parent gives path-not-found instead of whatever
// errno the host call would leave.
bool ParentExists(const std::string& host) { return HostIsDir(fs::path(host).parent_path().string()); }

bool Faulted(FaultKind kind, const std::string& full) { return Machine::Current().IsFaulted(kind, full); }

// Counts a file operation of a whole run (OperationFaults.h); true, with the
// error set, when it is the one to fail.
bool CountedFails(const char* operation, const std::string& target) {
  // CountOperation returns 0 unless this counted operation is the one chosen to fail.
  const uint32_t code = simwin::CountOperation(simwin::OperationClass::File, operation, target);
  if (code == 0) return false;
  lastError = code;
  return true;
}

// A normal full path of three characters, such as "C:\", is a drive root; listings of a root get
// no "." and "..".
bool IsDriveRoot(const std::string& full) { return full.size() == 3; }

// NTFS lists names in the order of their upper-case forms.
bool NtfsLess(const DirEntry& a, const DirEntry& b) {
  // Names equal apart from case are ordered by their bytes, so the order is total and stable: "A"
  // and "a" tie on upper case, then "A" sorts first.
  const int c = CompareTextAscii(a.name, b.name);
  return c != 0 ? c < 0 : a.name < b.name;
}

// When iconv does not know one of the names, the text comes back unchanged. E2BIG only means the
// 4096-byte buffer filled; its contents are already appended, so the loop goes on with a fresh
// buffer.
std::string Convert(const std::string& text, const std::string& from, const std::string& to) {
  if (from == to) return text;
  iconv_t cd = ::iconv_open(to.c_str(), from.c_str());
  if (cd == reinterpret_cast<iconv_t>(-1)) return text;
  std::string out;
  char buffer[4096];
  char* in = const_cast<char*>(text.data());
  size_t inLeft = text.size();
  while (inLeft > 0) {
    char* outPtr = buffer;
    size_t outLeft = sizeof(buffer);
    const size_t r = ::iconv(cd, &in, &inLeft, &outPtr, &outLeft);
    // What was converted before a stop is kept before the stop is handled.
    out.append(buffer, static_cast<size_t>(outPtr - buffer));
    if (r == static_cast<size_t>(-1)) {
      if (errno == E2BIG) continue;
      // A character the target cannot hold (or a broken one): write '?' and
      // skip the whole source character.
      out.push_back('?');
      // From UTF-8 the bad character's continuation bytes (10xxxxxx) are skipped too, so one '?'
      // stands for one character: for "é", bytes C3 A9, skip grows from 1 to 2. Other sources skip
      // one byte.
      size_t skip = 1;
      if (from == "UTF-8") {
        while (skip < inLeft && (static_cast<unsigned char>(in[skip]) & 0xC0) == 0x80) ++skip;
      }
      in += skip;
      inLeft -= skip;
    }
  }
  ::iconv_close(cd);
  return out;
}

// 65001 and 20127 have their own names, 28591 to 28605 become ISO-8859-1 to ISO-8859-15 (28592
// gives "ISO-8859-2"), and any other number gets "CP" before it, 1252 giving "CP1252". Whether
// iconv knows the name is found out only when it is opened.
std::string CodePageName(uint32_t codePage) {
  if (codePage == 65001) return "UTF-8";
  if (codePage == 20127) return "ASCII";
  if (codePage >= 28591 && codePage <= 28605) return "ISO-8859-" + std::to_string(codePage - 28590);
  return "CP" + std::to_string(codePage);
}

// A file's or folder's own access list is kept, as Wine-staging keeps it, in an
// extended attribute of the host file: a line "owner SID", "protected" when
// it takes nothing from above, then one line per entry,
// "allow|deny SID 0xMASK [inheritable]".
constexpr char kAccessAttribute[] = "user.simwin.acl";

// The mask is written as eight hex digits, rights 255 giving "0x000000ff". An entry's inherited
// flag is not written.
std::string FormatAccessList(const AccessList& list) {
  std::string text = "owner " + list.owner + "\n";
  if (list.isProtected) text += "protected\n";
  for (const AccessEntry& entry : list.entries) {
    char mask[16];
    std::snprintf(mask, sizeof(mask), "0x%08x", entry.rights);
    text += std::string(entry.allowed ? "allow " : "deny ") + entry.account + " " + mask +
            (entry.inheritable ? " inheritable" : "") + "\n";
  }
  return text;
}

// Any line that is not an owner, protected or allow/deny line with a "0x" mask, blank lines
// included, makes the whole text unreadable. A missing owner line leaves the owner empty.
std::optional<AccessList> ParseAccessList(const std::string& text) {
  AccessList list;
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream words(line);
    std::string kind, account, mask, inheritable;
    words >> kind >> account >> mask >> inheritable;
    if (kind == "owner") {
      list.owner = account;
    } else if (kind == "protected") {
      list.isProtected = true;
    } else if ((kind == "allow" || kind == "deny") && mask.rfind("0x", 0) == 0) {
      AccessEntry entry;
      entry.account = account;
      // The digits after "0x" are read as hex; reading stops at the first character that is not a
      // hex digit.
      entry.rights = static_cast<uint32_t>(std::strtoul(mask.c_str() + 2, nullptr, 16));
      entry.allowed = kind == "allow";
      entry.inheritable = inheritable == "inheritable";
      list.entries.push_back(entry);
    } else {
      return std::nullopt;
    }
  }
  return list;
}

// The host file's own list; nullopt when it has none (errno ENODATA) or it
// cannot be read.
std::optional<std::string> OwnAccessText(const std::string& host) {
  // The first call only asks for the size, the second reads. The final resize covers a value that
  // shrank between the calls; one that grew makes the second call fail, which is read as no list.
  const ssize_t size = ::getxattr(host.c_str(), kAccessAttribute, nullptr, 0);
  if (size < 0) return std::nullopt;
  std::string text(static_cast<size_t>(size), '\0');
  const ssize_t got = ::getxattr(host.c_str(), kAccessAttribute, text.data(), text.size());
  if (got < 0) return std::nullopt;
  text.resize(static_cast<size_t>(got));
  return text;
}

}  // namespace

// The code of the calling thread only.
uint32_t LastErrorCode() { return lastError; }
void SetLastErrorCode(uint32_t code) { lastError = code; }

// False also when the path does not resolve, with Resolve's error set; a folder is not a file.
bool FileExists(const std::string& path) {
  auto r = Resolve(path);
  return r && HostIsFile(r->host);
}

bool DirectoryExists(const std::string& path) {
  auto r = Resolve(path);
  return r && HostIsDir(r->host);
}

// The pattern is split at its last backslash: "C:\Data\*.txt" gives folder "C:\Data\" and mask
// "*.txt". Without a backslash the folder is "." and the whole pattern is the mask.
bool FindEntries(const std::string& pattern, std::vector<DirEntry>& entries) {
  entries.clear();
  std::string normal = pattern;
  std::replace(normal.begin(), normal.end(), '/', '\\');
  const size_t slash = normal.rfind('\\');
  std::string folder = slash == std::string::npos ? std::string(".") : normal.substr(0, slash + 1);
  // A drive-relative pattern such as "D:foo*" lists the current folder of drive D, folder "D:",
  // with mask "foo*".
  if (slash == std::string::npos && normal.size() >= 2 && normal[1] == ':') {
    folder = normal.substr(0, 2);
    normal = normal.substr(2);
  }
  const std::string mask = slash == std::string::npos ? normal : normal.substr(slash + 1);
  auto dir = Resolve(folder);
  if (!dir) return false;
  // A missing folder is path-not-found. An empty mask, from a pattern ending in a backslash, is
  // file-not-found.
  if (!HostIsDir(dir->host)) return Fail(simwin::kErrPathNotFound);
  if (mask.empty()) return Fail(simwin::kErrFileNotFound);

  std::vector<DirEntry> found;
  // "." and ".." come first, ahead of the sorted names, and only where the mask matches them.
  if (!IsDriveRoot(dir->full)) {
    for (const char* dots : {".", ".."}) {
      if (simwin::MatchesMask(dots, mask)) found.push_back({dots, true, 0, kAttrDirectory});
    }
  }
  std::vector<DirEntry> names;
  DIR* d = ::opendir(dir->host.c_str());
  if (d == nullptr) return Fail(ErrnoToWindows(errno));
  while (dirent* entry = ::readdir(d)) {
    const std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    if (!simwin::MatchesMask(name, mask)) continue;
    struct stat st {};
    // An entry that stat cannot read, such as a link to nothing, is left out without an error.
    if (::stat((dir->host + "/" + name).c_str(), &st) != 0) continue;
    DirEntry e;
    e.name = name;
    e.isDirectory = S_ISDIR(st.st_mode);
    e.size = e.isDirectory ? 0 : static_cast<uint64_t>(st.st_size);
    // Files always carry the archive attribute; folders carry only the folder attribute.
    e.attributes = e.isDirectory ? kAttrDirectory : kAttrArchive;
    // At a drive root only, $Recycle.Bin is also hidden and system, in any letter case.
    if (IsDriveRoot(dir->full) && SameTextAscii(name, "$Recycle.Bin")) e.attributes |= kAttrHidden | kAttrSystem;
    names.push_back(e);
  }
  ::closedir(d);
  std::sort(names.begin(), names.end(), NtfsLess);
  found.insert(found.end(), names.begin(), names.end());
  // No match is file-not-found; the list stays empty because it was cleared on entry.
  if (found.empty()) return Fail(simwin::kErrFileNotFound);
  entries = std::move(found);
  return true;
}

// The fault and the counted failure are checked before the entry exists, so a call that would fail
// anyway is still counted.
bool MakeDirectory(const std::string& path) {
  auto r = Resolve(path);
  if (!r) return false;
  if (Faulted(FaultKind::FileCreate, r->full)) return Fail(simwin::kErrAccessDenied);
  if (CountedFails("make-folder", r->full)) return false;
  // Any entry of that name, file or folder, is already-exists.
  if (fs::exists(r->host)) return Fail(simwin::kErrAlreadyExists);
  if (!ParentExists(r->host)) return Fail(simwin::kErrPathNotFound);
  if (::mkdir(r->host.c_str(), 0755) != 0) return Fail(ErrnoToWindows(errno));
  return true;
}

// A folder that still holds entries fails in rmdir, whose ENOTEMPTY becomes dir-not-empty; a file
// is kErrDirectory.
bool RemoveEmptyDirectory(const std::string& path) {
  auto r = Resolve(path);
  if (!r) return false;
  if (!fs::exists(r->host)) return Fail(simwin::kErrFileNotFound);
  if (!HostIsDir(r->host)) return Fail(simwin::kErrDirectory);
  if (Faulted(FaultKind::FileDelete, r->full)) return Fail(simwin::kErrAccessDenied);
  if (CountedFails("remove-folder", r->full)) return false;
  if (::rmdir(r->host.c_str()) != 0) return Fail(ErrnoToWindows(errno));
  return true;
}

// Only files are copied: a folder at either end is access denied. The source is read whole into
// memory and written through WriteHostFileAtomic.
bool CopyFileTo(const std::string& from, const std::string& to, bool failIfExists) {
  auto src = Resolve(from);
  if (!src) return false;
  auto dst = Resolve(to);
  if (!dst) return false;
  if (!fs::exists(src->host)) return Fail(simwin::kErrFileNotFound);
  if (CountedFails("copy", src->full + " -> " + dst->full)) return false;
  if (HostIsDir(src->host) || HostIsDir(dst->host)) return Fail(simwin::kErrAccessDenied);
  if (Faulted(FaultKind::FileCopy, src->full) || Faulted(FaultKind::FileCopy, dst->full) ||
      Faulted(FaultKind::FileCreate, dst->full)) {
    return Fail(simwin::kErrAccessDenied);
  }
  // Overwriting counts as deleting the old file, so a delete fault on the destination blocks it.
  if (fs::exists(dst->host)) {
    if (failIfExists) return Fail(simwin::kErrFileExists);
    if (Faulted(FaultKind::FileDelete, dst->full)) return Fail(simwin::kErrAccessDenied);
  }
  if (!ParentExists(dst->host)) return Fail(simwin::kErrPathNotFound);
  std::ifstream in(src->host, std::ios::binary);
  if (!in) return Fail(ErrnoToWindows(errno));
  std::ostringstream data;
  data << in.rdbuf();
  if (!simwin::WriteHostFileAtomic(dst->host, data.str())) return Fail(ErrnoToWindows(errno));
  // A copied program stays runnable, as on Windows.
  std::error_code ec;
  // Errors here are ignored: the copy has already succeeded.
  fs::permissions(dst->host, fs::status(src->host).permissions(), ec);
  return true;
}

// The order of checks decides the error: missing source, then faults, then the counted failure,
// then the destination checks.
bool RenamePath(const std::string& from, const std::string& to) {
  auto src = Resolve(from);
  if (!src) return false;
  auto dst = Resolve(to);
  if (!dst) return false;
  if (!fs::exists(src->host)) return Fail(simwin::kErrFileNotFound);
  if (Faulted(FaultKind::FileDelete, src->full) || Faulted(FaultKind::FileCreate, dst->full)) {
    return Fail(simwin::kErrAccessDenied);
  }
  if (CountedFails("move", src->full + " -> " + dst->full)) return false;
  // A different letter case of the same name is a rename of that one entry.
  const bool sameEntry = src->host != dst->host && SameTextAscii(src->full, dst->full);
  if (fs::exists(dst->host) && !sameEntry) return Fail(simwin::kErrAlreadyExists);
  if (!ParentExists(dst->host)) return Fail(simwin::kErrPathNotFound);
  // A destination at or below the source, not equal to it apart from case, is access denied.
  if (simwin::IsSameOrBelow(dst->full, src->full) && !SameTextAscii(dst->full, src->full)) {
    return Fail(simwin::kErrAccessDenied);
  }
  // Drive letters are compared in upper case. A folder cannot move to another drive; a file can,
  // through the copy below.
  const bool otherDrive = platform::AsciiUpper(src->full[0]) != platform::AsciiUpper(dst->full[0]);
  if (otherDrive && HostIsDir(src->host)) return Fail(simwin::kErrNotSameDevice);
  if (::rename(src->host.c_str(), dst->host.c_str()) == 0) return true;
  // Across host file systems the file is copied and the source removed; an error from that removal
  // is ignored and the move still succeeds.
  if (errno != EXDEV) return Fail(ErrnoToWindows(errno));
  std::error_code ec;
  fs::copy_file(src->host, dst->host, ec);
  if (ec) return Fail(ErrnoToWindows(ec.value()));
  fs::remove(src->host, ec);
  return true;
}

// A folder is access denied here; folders are removed through RemoveEmptyDirectory.
bool RemoveFile(const std::string& path) {
  auto r = Resolve(path);
  if (!r) return false;
  if (!fs::exists(r->host)) return Fail(simwin::kErrFileNotFound);
  if (HostIsDir(r->host)) return Fail(simwin::kErrAccessDenied);
  if (Faulted(FaultKind::FileDelete, r->full)) return Fail(simwin::kErrAccessDenied);
  if (CountedFails("delete", r->full)) return false;
  if (::unlink(r->host.c_str()) != 0) return Fail(ErrnoToWindows(errno));
  return true;
}

// failedCall is set first, so every failure, even an unresolved path, names the same call.
bool RestrictToAdministrators(const std::string& folder, std::string& failedCall) {
  failedCall = "TreeResetNamedSecurityInfoW";
  auto r = Resolve(folder);
  if (!r) return false;
  if (!fs::exists(r->host)) return Fail(simwin::kErrFileNotFound);
  if (Faulted(FaultKind::FileSecurity, r->full)) return Fail(simwin::kErrAccessDenied);
  if (CountedFails("set-access", r->full)) return false;
  AccessList list;
  list.owner = kSidAdministrators;
  list.isProtected = true;
  // Full control for Administrators and System, read and execute for Users; the list is protected,
  // so nothing is taken from above.
  list.entries = {{kSidAdministrators, kRightsFullControl, true, true, false},
                  {kSidSystem, kRightsFullControl, true, true, false},
                  {kSidUsers, kRightsReadAndExecute, true, true, false}};
  const std::string text = FormatAccessList(list);
  if (::setxattr(r->host.c_str(), kAccessAttribute, text.data(), text.size(), 0) != 0) {
    // A host file system without extended attributes gives not-supported.
    return Fail(errno == ENOTSUP ? simwin::kErrNotSupported : ErrnoToWindows(errno));
  }
  // What is in the folder takes the folder's list.
  std::error_code ec;
  // The iterator never visits the folder itself, so its new list stays. Results of removexattr are
  // ignored, and the walk stops at the first iteration error.
  for (fs::recursive_directory_iterator it(r->host, ec), end; !ec && it != end; it.increment(ec)) {
    ::removexattr(it->path().c_str(), kAccessAttribute);
  }
  return true;
}

// The result is the path's own list, if it has one, followed by the entries passed on from above;
// a path with no list anywhere gives an empty list.
std::optional<AccessList> ReadAccessList(const std::string& path, std::string& failedCall) {
  failedCall = "GetNamedSecurityInfoW";
  auto r = Resolve(path);
  if (!r) return std::nullopt;
  if (!fs::exists(r->host)) {
    Fail(simwin::kErrFileNotFound);
    return std::nullopt;
  }
  // Text that does not parse, whether the path's own or a folder's above, is invalid-data.
  const auto broken = [] {
    Fail(simwin::kErrInvalidData);
    return std::nullopt;
  };
  AccessList list;
  if (auto own = OwnAccessText(r->host)) {
    auto parsed = ParseAccessList(*own);
    if (!parsed) return broken();
    list = *parsed;
  }
  // The entries passed on by the nearest folder above with a list of its own,
  // as the system gives them to what is made below it.
  const std::string drive = Machine::Current().Root() + "/drive_" + static_cast<char>(r->full[0] - 'A' + 'a');
  fs::path above = fs::path(r->host).parent_path();
  // A protected list stops the walk at once. Otherwise only the nearest folder with a list counts,
  // the drive folder being the last one tried. For a file C:\App\x.txt with no list of its own
  // below a protected C:\App, x.txt gets App's owner and its three entries, marked inherited and
  // not inheritable.
  while (!list.isProtected && above.string().size() >= drive.size()) {
    if (auto text = OwnAccessText(above.string())) {
      auto parent = ParseAccessList(*text);
      if (!parent) return broken();
      // The owner comes from above only when the path's own list has none.
      if (list.owner.empty()) list.owner = parent->owner;
      const bool isFolder = HostIsDir(r->host);
      for (AccessEntry entry : parent->entries) {
        if (!entry.inheritable) continue;
        // A file passes nothing further down; a folder keeps the entries inheritable.
        entry.inheritable = isFolder;
        entry.inherited = true;
        list.entries.push_back(entry);
      }
      break;
    }
    if (above.string().size() == drive.size()) break;
    above = above.parent_path();
  }
  return list;
}

// The result is built from the drive "C:\" and the names of the host path, so it shows the letter
// case stored on disk, not the case given.
std::string ShortPathOf(const std::string& path) {
  auto r = Resolve(path);
  if (!r) return {};
  if (!fs::exists(r->host)) {
    Fail(simwin::kErrFileNotFound);
    return {};
  }
  const std::string& root = Machine::Current().Root();
  std::string host = root + "/drive_" + static_cast<char>(r->full[0] - 'A' + 'a');
  std::string out = r->full.substr(0, 3);
  std::string longPath = out;
  // Walk the resolved host path name by name below the drive folder; a name
  // without a short form stays as it is, as GetShortPathName leaves it.
  const std::string rest = r->host.size() > host.size() ? r->host.substr(host.size() + 1) : "";
  size_t pos = 0;
  bool first = true;
  while (pos < rest.size()) {
    size_t next = rest.find('/', pos);
    if (next == std::string::npos) next = rest.size();
    const std::string name = rest.substr(pos, next - pos);
    if (!first) {
      out += '\\';
      longPath += '\\';
    }
    longPath += name;
    // HasShortName is asked with the long path built so far; ShortNameIn looks the name up in the
    // host folder that holds it.
    out += Machine::Current().HasShortName(longPath) ? simwin::ShortNameIn(host, name) : name;
    host += "/" + name;
    first = false;
    // Skips the slash; after the last name pos passes the end and the loop stops.
    pos = next + 1;
  }
  return out;
}

// The machine settings may name the folder; otherwise the default below is used.
std::string SystemDirectory() {
  const auto& folders = Machine::Current().Settings().folders;
  auto it = folders.find("system");
  return it == folders.end() ? std::string("C:\\Windows\\system32") : it->second;
}

std::string TempDirectory() {
  const auto& folders = Machine::Current().Settings().folders;
  auto it = folders.find("temp");
  const std::string temp = it == folders.end() ? std::string("C:\\Windows\\Temp") : it->second;
  // The result always ends in a backslash.
  return temp.back() == '\\' ? temp : temp + "\\";
}

// Gives the full form only; the path need not exist. An empty string means failure, with the error
// set.
std::string FullPathOf(const std::string& path) {
  uint32_t error = 0;
  auto full = Machine::Current().FullPath(path, error);
  if (!full) {
    lastError = error;
    return {};
  }
  return *full;
}

// Checks come before the counted failure, so a missing file or a folder is not counted.
std::optional<std::string> ReadFileBytes(const std::string& path) {
  auto r = Resolve(path);
  if (!r) return std::nullopt;
  if (!fs::exists(r->host)) {
    Fail(simwin::kErrFileNotFound);
    return std::nullopt;
  }
  if (HostIsDir(r->host)) {
    Fail(simwin::kErrAccessDenied);
    return std::nullopt;
  }
  if (CountedFails("read", r->full)) return std::nullopt;
  std::ifstream in(r->host, std::ios::binary);
  if (!in) {
    Fail(ErrnoToWindows(errno));
    return std::nullopt;
  }
  std::ostringstream data;
  data << in.rdbuf();
  return data.str();
}

namespace {

// A write of a whole file with the checks and faults every write has; the
// host write decides whether it goes through a temporary file or in place.
bool WriteFileWith(const std::string& path, const std::string& bytes,
                   bool (*hostWrite)(const std::string&, const std::string&)) {
  // The fault and counted failure come before the folder and parent checks, so those writes are
  // counted even when they would fail.
  auto r = Resolve(path);
  if (!r) return false;
  if (Faulted(FaultKind::FileCreate, r->full)) return Fail(simwin::kErrAccessDenied);
  if (CountedFails("write", r->full)) return false;
  if (HostIsDir(r->host)) return Fail(simwin::kErrAccessDenied);
  if (!ParentExists(r->host)) return Fail(simwin::kErrPathNotFound);
  if (!hostWrite(r->host, bytes)) return Fail(ErrnoToWindows(errno));
  return true;
}

}  // namespace

bool WriteFileBytes(const std::string& path, const std::string& bytes) {
  return WriteFileWith(path, bytes, simwin::WriteHostFileAtomic);
}

bool WriteFileInPlace(const std::string& path, const std::string& bytes) {
  return WriteFileWith(path, bytes, simwin::WriteHostFileInPlace);
}

// Characters the ANSI code page cannot hold become '?'.
std::string Utf8ToAnsi(const std::string& text) {
  return Convert(text, "UTF-8", CodePageName(Machine::Current().Settings().ansiCodePage));
}

std::string AnsiToUtf8(const std::string& text) {
  return Convert(text, CodePageName(Machine::Current().Settings().ansiCodePage), "UTF-8");
}

std::string OemToUtf8(const std::string& text) {
  return Convert(text, CodePageName(Machine::Current().Settings().oemCodePage), "UTF-8");
}

// iconv is opened only to find out whether it knows the code page, so an unknown one is
// invalid-parameter; Convert alone would hand back the text unchanged.
std::optional<std::string> DecodeCodePage(uint32_t codePage, const std::string& text) {
  const std::string name = CodePageName(codePage);
  iconv_t cd = ::iconv_open("UTF-8", name.c_str());
  if (cd == reinterpret_cast<iconv_t>(-1)) {
    Fail(simwin::kErrInvalidParameter);
    return std::nullopt;
  }
  ::iconv_close(cd);
  return Convert(text, name, "UTF-8");
}

}  // namespace platform
