// Where the compile page's progress bar stands for the engine's progress.
#include <gtest/gtest.h>

#include "Wizard/RunProgress.h"

namespace {

// A phase that works IDE by IDE: the IDE (from 1) of the IDEs, its packages
// built of those planned, whether it is done.
TEngineProgress ByIde(TEnginePhase phase, int target, int targets, int package, int packages, bool done) {
  TEngineProgress progress;
  progress.Phase = phase;
  progress.Target = target;
  progress.TargetCount = targets;
  progress.Package = package;
  progress.PackageCount = packages;
  progress.TargetDone = done;
  return progress;
}

// The compile phase, where IDEs build side by side: the IDEs done of the
// IDEs, the packages built of all IDEs' planned packages.
TEngineProgress Building(int done, int targets, int built, int planned) {
  TEngineProgress progress;
  progress.Phase = TEnginePhase::Compile;
  progress.Target = done;
  progress.TargetCount = targets;
  progress.PackagesBuilt = built;
  progress.PackagesPlanned = planned;
  return progress;
}

}  // namespace

TEST(RunProgressTest, PhasesShareTheBarAndIdesFillTheirPartPackageByPackage) {
  using P = TEnginePhase;
  struct Case {
    const char* what;
    TInstallType type;
    TEngineProgress progress;
    int position;
  } cases[] = {
      {"unpacking begins", itNew, ByIde(P::Extract, 1, 1, 0, 0, false), 0},
      {"unpacking done", itNew, ByIde(P::Extract, 1, 1, 0, 0, true), 100},
      {"two IDEs of six packages begin", itNew, Building(0, 2, 0, 6), 100},
      {"three packages built, no IDE registered", itNew, Building(0, 2, 3, 6), 437},
      {"one IDE registered", itNew, Building(1, 2, 3, 6), 550},
      {"both IDEs done", itNew, Building(2, 2, 6, 6), 1000},
      {"an update takes out the old installation first", itUpdate, ByIde(P::Uninstall, 1, 1, 0, 0, true), 150},
      {"then unpacks", itUpdate, ByIde(P::Extract, 1, 1, 0, 0, true), 250},
      {"then builds", itUpdate, Building(0, 2, 2, 6), 437},
      {"an uninstallation is all taking out", itUninstall, ByIde(P::Uninstall, 3, 4, 0, 0, false), 500},
      {"maintenance is all building", itMainternance, Building(0, 1, 1, 1), 500},
      {"a phase without IDEs", itMainternance, Building(0, 0, 0, 0), 0},
      {"more packages built than planned", itMainternance, Building(0, 1, 9, 1), 1000},
      {"no uninstallation phase in a new installation", itNew, ByIde(P::Uninstall, 1, 1, 0, 0, true), -1},
      {"no building in an uninstallation", itUninstall, Building(1, 1, 0, 0), -1},
  };
  for (const Case& c : cases) EXPECT_EQ(RunProgressPosition(c.type, c.progress), c.position) << c.what;
}
