// The work of TCompiler::Compile over the IDEs, in three phases: the earlier
// installations taken out one IDE after the other; the packages built, up to
// the engine's Jobs() IDEs at once, each IDE on a thread of its own with an
// engine of its own (with one job, each IDE on the calling thread just before
// its registration); the registrations one IDE after the other. The calling
// thread makes every registry and IDE configuration write, in the IDEs' order
// (from the last to the first), and writes each IDE's log lines, kept together,
// to the run's log in that order, so that the log reads as that of IDEs
// handled one after the other.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <exception>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Compile/Compiler.h"

class TTargetRuns {
 public:
  explicit TTargetRuns(TCompiler& AEngine);
  // Waits for the builds still running and writes the lines of the IDEs not
  // written yet, also when an exception leaves Run.
  ~TTargetRuns();
  TTargetRuns(const TTargetRuns&) = delete;
  TTargetRuns& operator=(const TTargetRuns&) = delete;

  // Raises what is not an Exception of one IDE: it ends the run.
  void Run();

 private:
  enum class TKind { LoadError, Install, Uninstall };
  struct TRun {
    TTargetOptions* Options = nullptr;
    TKind Kind = TKind::Install;
    std::unique_ptr<TCompiler> Engine;
    int Planned = 0;
    bool Failed = false;
    TTargetBuild Build;
    bool Logged = false;
    // Shared with the building thread, under FLock.
    bool Building = false;
    bool Built = false;
    int PackagesBuilt = 0;
    std::string PackageFile;
  };

  void Prepare(TRun& ARun);
  void StartBuilds();
  void BuildGroups();
  void Build(TRun& ARun);
  // Waits for the IDE's build, keeping the window responsive and the progress shown.
  void WaitForBuild(TRun& ARun);
  void Register(TRun& ARun);
  // The IDE's lines into the run's log.
  void Write(TRun& ARun);
  void ReportProgress();
  void StopBuilds() noexcept;

  TCompiler& FEngine;
  std::vector<std::unique_ptr<TRun>> FRuns;
  // The IDEs to build, each IDE's targets (Win64 before Win32) in one group.
  std::vector<std::vector<TRun*>> FGroups;
  int FTargetsDone = 0;
  // The packages of all IDEs reported built so far, one at a time; the
  // planned packages of IDEs done that were not built (a failed build).
  int FShownBuilt = 0;
  int FNotBuilt = 0;

  std::mutex FLock;
  std::condition_variable FChanged;
  size_t FNextGroup = 0;
  uint64_t FProgressEvents = 0;
  bool FStop = false;
  std::exception_ptr FFatal;
  std::vector<std::thread> FThreads;
};
