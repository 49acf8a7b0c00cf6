// Child processes through anonymous pipes and CreateProcessW.
#include "platform/Process.h"

#include <mutex>
#include <vector>

#include "platform/FileSystem.h"
#include "platform/win32/Win32Util.h"

namespace platform {

namespace {

void CloseHandleOnce(HANDLE& h) {
  if (h != nullptr && h != INVALID_HANDLE_VALUE) CloseHandle(h);
  h = nullptr;
}

// A child inherits every inheritable handle of this process. The child's ends
// of its pipes are inheritable only while this lock is held around its
// CreateProcess, so a child started by another thread at the same time never
// gets them (it would keep the pipe open for as long as it runs).
std::mutex& InheritLock() {
  static std::mutex lock;
  return lock;
}

// The job object every child is put into: it is closed when this process
// ends, however it ends, and its children end with it, so a program killed
// while tools run leaves none of them running on. Null when it cannot be made.
HANDLE ChildrenJob() {
  static HANDLE job = [] {
    HANDLE made = CreateJobObjectW(nullptr, nullptr);
    if (made == nullptr) return made;
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits = {};
    limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
    if (!SetInformationJobObject(made, JobObjectExtendedLimitInformation, &limits, sizeof limits)) {
      CloseHandle(made);
      return HANDLE{nullptr};
    }
    return made;
  }();
  return job;
}

bool SameNameIgnoringCase(std::wstring_view a, std::wstring_view b) {
  return CompareStringOrdinal(a.data(), static_cast<int>(a.size()), b.data(), static_cast<int>(b.size()), TRUE) ==
         CSTR_EQUAL;
}

// This process's environment block with the changes applied: a variable
// that is there gets its new value in its place, one that is not is added.
// Entries of the form "=C:=C:\" (the folders of the drives) stay as they are.
std::optional<std::vector<wchar_t>> ChildEnvironment(const std::vector<std::pair<std::string, std::string>>& changes) {
  std::vector<std::pair<std::wstring, std::wstring>> wide;
  for (const auto& [name, value] : changes) {
    auto wname = win32::WideName(name);
    auto wvalue = win32::WideName(value);
    if (!wname || !wvalue) return std::nullopt;
    wide.emplace_back(std::move(*wname), std::move(*wvalue));
  }
  wchar_t* block = GetEnvironmentStringsW();
  if (block == nullptr) return std::nullopt;
  std::vector<wchar_t> result;
  std::vector<bool> used(wide.size(), false);
  for (const wchar_t* entry = block; *entry != L'\0'; entry += wcslen(entry) + 1) {
    const std::wstring_view text(entry);
    const size_t equals = text.find(L'=', 1);
    const std::wstring_view name = text.substr(0, equals);
    bool replaced = false;
    for (size_t i = 0; i < wide.size() && !replaced; ++i) {
      if (used[i] || !SameNameIgnoringCase(name, wide[i].first)) continue;
      used[i] = replaced = true;
      const std::wstring changed = wide[i].first + L"=" + wide[i].second;
      result.insert(result.end(), changed.begin(), changed.end());
    }
    if (!replaced) result.insert(result.end(), text.begin(), text.end());
    result.push_back(L'\0');
  }
  FreeEnvironmentStringsW(block);
  for (size_t i = 0; i < wide.size(); ++i) {
    if (used[i]) continue;
    const std::wstring added = wide[i].first + L"=" + wide[i].second;
    result.insert(result.end(), added.begin(), added.end());
    result.push_back(L'\0');
  }
  result.push_back(L'\0');
  return result;
}

}  // namespace

struct ChildProcess::Impl {
  HANDLE outRead = nullptr;
  HANDLE outWrite = nullptr;
  HANDLE inRead = nullptr;
  HANDLE inWrite = nullptr;
  PROCESS_INFORMATION pi = {};
  ProcessInformation info;
  std::string failedCall;

  // Records the failed call with the system's error code; always false.
  bool Fail(const char* call) {
    failedCall = call;
    return win32::FailWithLastError();
  }
};

// How long a terminated child may take to end.
constexpr DWORD kTerminateWait = 10000;

ChildProcess::ChildProcess() : impl_(std::make_unique<Impl>()) {}

ChildProcess::~ChildProcess() {
  CloseHandleOnce(impl_->outRead);
  CloseHandleOnce(impl_->outWrite);
  CloseHandleOnce(impl_->inRead);
  CloseHandleOnce(impl_->inWrite);
  CloseHandleOnce(impl_->pi.hThread);
  CloseHandleOnce(impl_->pi.hProcess);
}

bool ChildProcess::CreatePipes() {
  // The system's default buffer size. No end is inheritable yet: the child's
  // ends become so only while its CreateProcess runs.
  Impl& p = *impl_;
  auto closeAll = [&p] {
    CloseHandleOnce(p.outRead);
    CloseHandleOnce(p.outWrite);
    CloseHandleOnce(p.inRead);
    CloseHandleOnce(p.inWrite);
    return false;
  };
  if (!CreatePipe(&p.outRead, &p.outWrite, nullptr, 0) || !CreatePipe(&p.inRead, &p.inWrite, nullptr, 0)) {
    p.Fail("CreatePipe");
    return closeAll();
  }
  return true;
}

const std::string& ChildProcess::FailedCall() const { return impl_->failedCall; }

bool ChildProcess::Create(const std::string& commandLine, const std::string& currentDir,
                          const std::vector<std::pair<std::string, std::string>>& environmentChanges) {
  Impl& p = *impl_;
  const auto wideLine = win32::WideName(commandLine);
  const auto wideDir = win32::WideName(currentDir);
  if (!wideLine || !wideDir) {
    p.failedCall = "CreateProcess";
    return false;
  }
  std::vector<wchar_t> line(wideLine->begin(), wideLine->end());
  line.push_back(L'\0');

  SECURITY_ATTRIBUTES sa = {};
  sa.nLength = sizeof(sa);
  sa.bInheritHandle = TRUE;
  STARTUPINFOW si = {};
  si.cb = sizeof(si);
  si.dwFlags = STARTF_USESHOWWINDOW | STARTF_USESTDHANDLES;
  si.wShowWindow = SW_HIDE;
  si.hStdInput = p.inRead;
  si.hStdOutput = p.outWrite;
  si.hStdError = p.outWrite;
  std::optional<std::vector<wchar_t>> environment;
  if (!environmentChanges.empty()) {
    environment = ChildEnvironment(environmentChanges);
    if (!environment) return p.Fail("GetEnvironmentStrings");
  }
  {
    const std::lock_guard<std::mutex> inherit(InheritLock());
    // Only the child's ends are inherited; this process's stay out of the
    // child, which would never see the end of an input whose writer it held.
    if (!SetHandleInformation(p.inRead, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT) ||
        !SetHandleInformation(p.outWrite, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT)) {
      return p.Fail("SetHandleInformation");
    }
    const DWORD flags = CREATE_SUSPENDED | (environment ? CREATE_UNICODE_ENVIRONMENT : 0);
    const BOOL created =
        CreateProcessW(nullptr, line.data(), &sa, nullptr, TRUE, flags, environment ? environment->data() : nullptr,
                       wideDir->empty() ? nullptr : wideDir->c_str(), &si, &p.pi);
    if (!created) {
      const bool failed = p.Fail("CreateProcess");
      SetHandleInformation(p.inRead, HANDLE_FLAG_INHERIT, 0);
      SetHandleInformation(p.outWrite, HANDLE_FLAG_INHERIT, 0);
      return failed;
    }
    // The child has its copies now. Closing the write end of its input lets
    // a child that reads its input see end-of-input at once.
    CloseHandleOnce(p.inRead);
    CloseHandleOnce(p.inWrite);
    CloseHandleOnce(p.outWrite);
  }
  // Where the system refuses (a program already in a job that allows no
  // other), the child runs as before, outside it.
  if (HANDLE job = ChildrenJob(); job != nullptr) AssignProcessToJobObject(job, p.pi.hProcess);
  p.info.hProcess = reinterpret_cast<uintptr_t>(p.pi.hProcess);
  p.info.hThread = reinterpret_cast<uintptr_t>(p.pi.hThread);
  p.info.dwProcessId = p.pi.dwProcessId;
  p.info.dwThreadId = p.pi.dwThreadId;
  return true;
}

ProcessInformation& ChildProcess::Information() { return impl_->info; }

bool ChildProcess::Resume() {
  Impl& p = *impl_;
  if (p.pi.hThread == nullptr) return true;
  const bool resumed = ResumeThread(p.pi.hThread) != static_cast<DWORD>(-1) || p.Fail("ResumeThread");
  CloseHandleOnce(p.pi.hThread);
  return resumed;
}

WaitResult ChildProcess::Wait(uint32_t milliseconds) {
  Impl& p = *impl_;
  if (p.pi.hProcess == nullptr) {
    p.failedCall = "WaitForSingleObject";
    win32::FailWith(ERROR_INVALID_HANDLE);
    return WaitResult::Failed;
  }
  switch (WaitForSingleObject(p.pi.hProcess, milliseconds == kWaitInfinite ? INFINITE : milliseconds)) {
    case WAIT_OBJECT_0:
      return WaitResult::Ended;
    case WAIT_TIMEOUT:
      return WaitResult::TimedOut;
    default:
      p.Fail("WaitForSingleObject");
      return WaitResult::Failed;
  }
}

WaitResult ChildProcess::WaitForExitOrOutput(uint32_t milliseconds) {
  // Anonymous pipes cannot be waited for: look at the pipe every millisecond
  // (or the system's timer tick) between short waits for the child.
  const ULONGLONG start = GetTickCount64();
  for (;;) {
    if (BytesWaiting() > 0) return WaitResult::Output;
    const ULONGLONG waited = GetTickCount64() - start;
    if (milliseconds != kWaitInfinite && waited >= milliseconds) return WaitResult::TimedOut;
    const WaitResult result = Wait(1);
    if (result != WaitResult::TimedOut) return result;
  }
}

size_t ChildProcess::BytesWaiting() {
  DWORD available = 0;
  if (impl_->outRead == nullptr || !PeekNamedPipe(impl_->outRead, nullptr, 0, nullptr, &available, nullptr)) return 0;
  return available;
}

size_t ChildProcess::Read(char* buffer, size_t size) {
  DWORD got = 0;
  if (impl_->outRead == nullptr || !ReadFile(impl_->outRead, buffer, static_cast<DWORD>(size), &got, nullptr)) return 0;
  return got;
}

bool ChildProcess::SendCtrlC() {
  Impl& p = *impl_;
  if (p.pi.hProcess == nullptr) return true;
  return GenerateConsoleCtrlEvent(CTRL_C_EVENT, p.pi.dwProcessId) || p.Fail("GenerateConsoleCtrlEvent");
}

bool ChildProcess::Terminate(uint32_t exitCode) {
  Impl& p = *impl_;
  if (p.pi.hProcess == nullptr) return true;
  if (WaitForSingleObject(p.pi.hProcess, 0) == WAIT_OBJECT_0) return true;
  if (!TerminateProcess(p.pi.hProcess, exitCode)) {
    // It may have ended meanwhile: then nothing is left to do.
    if (WaitForSingleObject(p.pi.hProcess, 0) == WAIT_OBJECT_0) return true;
    return p.Fail("TerminateProcess");
  }
  // Termination completes asynchronously; until it has, the exit code reads
  // as still active.
  switch (WaitForSingleObject(p.pi.hProcess, kTerminateWait)) {
    case WAIT_OBJECT_0:
      return true;
    case WAIT_TIMEOUT:
      p.failedCall = "WaitForSingleObject";
      return win32::FailWith(WAIT_TIMEOUT);
    default:
      return p.Fail("WaitForSingleObject");
  }
}

std::optional<uint32_t> ChildProcess::ExitCode() {
  DWORD code = 0;
  if (impl_->pi.hProcess == nullptr || !GetExitCodeProcess(impl_->pi.hProcess, &code)) return std::nullopt;
  return code;
}

bool IsSuspended(const ProcessInformation& information) {
  // Suspending the thread tells its previous suspend count; the resume undoes it.
  const HANDLE thread = reinterpret_cast<HANDLE>(information.hThread);
  if (thread == nullptr) return false;
  const DWORD previous = SuspendThread(thread);
  if (previous == static_cast<DWORD>(-1)) return false;
  ResumeThread(thread);
  return previous > 0;
}

std::string OemLineToUtf8(std::string_view bytes) {
  std::string ansi(bytes);
  if (!ansi.empty() && !OemToCharBuffA(ansi.data(), ansi.data(), static_cast<DWORD>(ansi.size()))) ansi = bytes;
  return AnsiToUtf8(ansi);
}

}  // namespace platform
