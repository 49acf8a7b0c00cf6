#include "Compile/TargetRuns.h"

#include <algorithm>
#include <chrono>

#include "Compile/InstallData.h"
#include "Compile/TargetOptions.h"
#include "SysUtils.h"
#include "platform/Text.h"

namespace {

// How often the waiting thread looks at the builds and lets the window work.
constexpr std::chrono::milliseconds kPollInterval(80);

}  // namespace

TTargetRuns::TTargetRuns(TCompiler& AEngine) : FEngine(AEngine) {}

TTargetRuns::~TTargetRuns() {
  StopBuilds();
  // After an error that ends the run, the lines of the IDEs so far still go
  // into the log; a failure to write them cannot replace that error.
  try {
    for (const auto& run : FRuns) Write(*run);
  } catch (...) {
  }
}

void TTargetRuns::Run() {
  const TTargetOptionsList& list = InstallData->TargetOptions();
  TEngineProgress& progress = FEngine.FProgress;
  progress = {};
  progress.Phase = TEnginePhase::Compile;
  for (int i = list.Count() - 1; i >= 0; --i) {
    TTargetOptions& options = *list.Items(i);
    auto run = std::make_unique<TRun>();
    run->Options = &options;
    if (!options.LoadError().empty()) {
      run->Kind = TKind::LoadError;
    } else if (options.Action() == atInstall) {
      run->Kind = TKind::Install;
      run->Planned = TCompiler::PlannedPackageCount(options);
    } else if (options.Action() == atUninstall) {
      run->Kind = TKind::Uninstall;
    } else {
      continue;
    }
    if (run->Kind != TKind::LoadError) ++progress.TargetCount;
    progress.PackagesPlanned += run->Planned;
    run->Engine = std::make_unique<TCompiler>();
    TCompiler& engine = *run->Engine;
    engine.FOnIdle = FEngine.FOnIdle;
    engine.FProgress.PackageCount = run->Planned;
    engine.FOnProgress = [this, target = run.get()](const TEngineProgress& AProgress) {
      {
        const std::lock_guard<std::mutex> lock(FLock);
        target->PackagesBuilt = AProgress.Package;
        target->PackageFile = AProgress.PackageFile;
        ++FProgressEvents;
      }
      FChanged.notify_all();
    };
    FRuns.push_back(std::move(run));
  }
  ReportProgress();

  for (const auto& run : FRuns) Prepare(*run);
  StartBuilds();
  for (const auto& run : FRuns) {
    Register(*run);
    Write(*run);
    if (run->Kind != TKind::LoadError) ++FTargetsDone;
    {
      const std::lock_guard<std::mutex> lock(FLock);
      FNotBuilt += std::max(0, run->Planned - run->PackagesBuilt);
    }
    ReportProgress();
  }
  StopBuilds();
}

void TTargetRuns::Prepare(TRun& ARun) {
  TCompiler& engine = *ARun.Engine;
  TTargetOptions& options = *ARun.Options;
  try {
    switch (ARun.Kind) {
      case TKind::LoadError:
        engine.LogLoadError(options);
        break;
      case TKind::Install:
        engine.PrepareTarget(options);
        break;
      case TKind::Uninstall:
        engine.UninstallTarget(options);
        break;
    }
  } catch (const Exception& e) {
    engine.Logger().Error(e.Message());
    ARun.Failed = true;
  }
  ReportProgress();
}

void TTargetRuns::StartBuilds() {
  // One group per IDE: its Win32 and Win64 targets share the package
  // folder, so they build one after the other, in the IDEs' order.
  for (const auto& run : FRuns) {
    if (run->Kind != TKind::Install || run->Failed) continue;
    const std::string root = platform::AsciiUpperCase(run->Options->Target().RootDir());
    if (!FGroups.empty() && platform::AsciiUpperCase(FGroups.back().front()->Options->Target().RootDir()) == root) {
      FGroups.back().push_back(run.get());
    } else {
      FGroups.push_back({run.get()});
    }
  }
  // One job builds each IDE just before its registration, on the calling
  // thread: one IDE after the other, no tool running while an IDE registers.
  if (FEngine.Jobs() <= 1) return;
  const size_t threads = std::min(FGroups.size(), static_cast<size_t>(FEngine.Jobs()));
  for (auto& group : FGroups) {
    // A building engine runs no window: the waiting thread does that.
    for (TRun* run : group) run->Engine->FOnIdle = nullptr;
  }
  for (size_t i = 0; i < threads; ++i) FThreads.emplace_back([this] { BuildGroups(); });
}

void TTargetRuns::BuildGroups() {
  for (;;) {
    std::vector<TRun*>* group = nullptr;
    {
      const std::lock_guard<std::mutex> lock(FLock);
      if (FStop || FNextGroup >= FGroups.size()) return;
      group = &FGroups[FNextGroup++];
    }
    for (TRun* run : *group) Build(*run);
  }
}

void TTargetRuns::Build(TRun& ARun) {
  {
    const std::lock_guard<std::mutex> lock(FLock);
    ARun.Building = !FStop;
  }
  if (ARun.Building) {
    try {
      ARun.Build = ARun.Engine->BuildTarget(*ARun.Options);
    } catch (const Exception& e) {
      ARun.Engine->Logger().Error(e.Message());
      ARun.Failed = true;
    } catch (...) {
      const std::lock_guard<std::mutex> lock(FLock);
      if (!FFatal) FFatal = std::current_exception();
      FStop = true;
      ARun.Failed = true;
    }
  } else {
    ARun.Failed = true;
  }
  {
    const std::lock_guard<std::mutex> lock(FLock);
    ARun.Building = false;
    ARun.Built = true;
  }
  FChanged.notify_all();
}

void TTargetRuns::WaitForBuild(TRun& ARun) {
  uint64_t seen = 0;
  for (;;) {
    bool built = false;
    {
      std::unique_lock<std::mutex> lock(FLock);
      FChanged.wait_for(lock, kPollInterval,
                        [&] { return ARun.Built || FFatal != nullptr || FProgressEvents != seen; });
      seen = FProgressEvents;
      if (FFatal) {
        const std::exception_ptr fatal = FFatal;
        lock.unlock();
        StopBuilds();
        std::rethrow_exception(fatal);
      }
      built = ARun.Built;
    }
    // The packages built so far, the last ones of this IDE too, before it registers.
    ReportProgress();
    if (built) return;
    if (FEngine.FOnIdle) FEngine.FOnIdle();
  }
}

void TTargetRuns::Register(TRun& ARun) {
  if (ARun.Kind != TKind::Install) return;
  if (!ARun.Failed && FThreads.empty()) {
    // Built here: the bar follows each package as it is built.
    const auto keep = ARun.Engine->FOnProgress;
    ARun.Engine->FOnProgress = [this, keep](const TEngineProgress& AProgress) {
      keep(AProgress);
      ReportProgress();
    };
    Build(ARun);
    ARun.Engine->FOnProgress = keep;
  }
  if (!ARun.Failed) WaitForBuild(ARun);
  ARun.Engine->FOnIdle = FEngine.FOnIdle;
  ARun.Engine->ForgetUnmadeSystemCopies();
  if (ARun.Failed) return;
  try {
    ARun.Engine->RegisterTarget(*ARun.Options, ARun.Build);
  } catch (const Exception& e) {
    ARun.Engine->Logger().Error(e.Message());
    ARun.Failed = true;
  }
}

void TTargetRuns::Write(TRun& ARun) {
  if (ARun.Logged) return;
  ARun.Logged = true;
  for (const TLogMessage& line : ARun.Engine->Logger().Messages()) FEngine.FLogger->Replay(line);
}

void TTargetRuns::ReportProgress() {
  TEngineProgress& progress = FEngine.FProgress;
  progress.Target = FTargetsDone;
  progress.Building.clear();
  int built = 0;
  int notBuilt = 0;
  {
    const std::lock_guard<std::mutex> lock(FLock);
    notBuilt = FNotBuilt;
    for (const auto& run : FRuns) {
      built += run->PackagesBuilt;
      if (run->Building && !run->PackageFile.empty())
        progress.Building.push_back(run->Options->Target().DisplayName() + ": " + run->PackageFile);
    }
  }
  // Package by package, also where several were built since the last look;
  // a failed IDE's packages that were not built count at once when it is done.
  do {
    if (FShownBuilt < built) ++FShownBuilt;
    progress.PackagesBuilt = FShownBuilt + notBuilt;
    FEngine.ReportProgress();
  } while (FShownBuilt < built);
}

void TTargetRuns::StopBuilds() noexcept {
  {
    const std::lock_guard<std::mutex> lock(FLock);
    FStop = true;
  }
  // A build that runs ends with its IDE; no thread outlives the run.
  for (std::thread& thread : FThreads) {
    if (thread.joinable()) thread.join();
  }
}
