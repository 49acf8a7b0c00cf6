// What the engine does with a connectivity provider in one IDE.
#include "Compile/Compiler.h"
#include "Compile/MetaProviders.h"
#include "Compile/TargetOptions.h"

// The run-time package is always compiled first; the design package, after its own preparation
// hook, is compiled only for an IDE that uses the designer, and the last argument tells the
// compiler which of the two it builds.
void TMetadataProvider::Compile(TCompiler& ACompiler, TTargetOptions& ATargetOptions) {
  BeforeCompileRuntime(ATargetOptions);
  ACompiler.CompilePackage(ATargetOptions, GetRuntimePackageName(ATargetOptions.Target()), fStandard, false);
  if (ATargetOptions.UsesDesigner()) {
    BeforeCompileDesign(ATargetOptions);
    ACompiler.CompilePackage(ATargetOptions, GetDesignPackageName(ATargetOptions.Target()), fStandard, true);
  }
}

void TMetadataProvider::Install(TCompiler& ACompiler, TTargetOptions& ATargetOptions) {
  // Only the design package is registered, and InstallPackage does nothing without the designer;
  // the provider is still marked installed and the IDE's options saved.
  ACompiler.InstallPackage(ATargetOptions, GetDesignPackageName(ATargetOptions.Target()), fLongDescription);
  ATargetOptions.SetMetaProviderInstalled(*this);
  ATargetOptions.SaveToRegistry();
}

void TMetadataProvider::Uninstall(TCompiler& ACompiler, TTargetOptions& ATargetOptions) {
  ACompiler.UninstallPackage(ATargetOptions, GetDesignPackageName(ATargetOptions.Target()));
  ACompiler.UninstallPackage(ATargetOptions, GetRuntimePackageName(ATargetOptions.Target()));
  ATargetOptions.SetMetaProviderUninstalled(*this);
  ATargetOptions.SaveToRegistry();
}
