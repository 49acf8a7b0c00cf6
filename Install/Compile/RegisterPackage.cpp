// Making an IDE aware of the suite: its design-time packages in the known
// packages, its folders in the IDE's path lists. Only the in-memory lists of
// the IDE change here; the engine saves them afterwards.
#include "Compile/Compiler.h"
#include "Compile/InstallData.h"
#include "Compile/TargetOptions.h"
#include "Utils.h"
#include "platform/Locale.h"

namespace {

// A folder as the IDE's lists should hold it: no trailing backslash, a
// leading IDE or projects folder as its macro.
std::string PreparedPath(const TCompileTarget& target, const std::string& path) {
  // For example "C:\Suite\Bpl\" becomes "C:\Suite\Bpl" before a leading IDE or projects folder is
  // swapped for its macro, so entries match the form AddPathToList compares.
  return target.InsertDirMacros(ExcludeTrailingPathDelimiter(path));
}

}  // namespace

// The .bpl named is BPLDir joined with the IDE-specific package name, its extension forced to
// ".bpl", and it is added to the IDE's known packages with the description; an IDE without the
// designer gets nothing.
void TCompiler::InstallPackage(TTargetOptions& TargetOptions, const std::string& PackageName,
                               const std::string& ADescription) {
  if (!TargetOptions.UsesDesigner()) return;
  FLogger->Debug("Installing package:" + PackageName);
  std::string fileName = JoinPath(TargetOptions.BPLDir(), GetPackageName(TargetOptions.Target(), PackageName));
  fileName = ChangeFileExt(fileName, ".bpl");
  TargetOptions.Target().DesignerKnownPackages().Add(fileName, ADescription);
}

void TCompiler::AddSourcePath(TTargetOptions& TargetOptions) {
  // The source folder under the demo folder goes only into the browsing paths, and only when the
  // options ask for it.
  if (!TargetOptions.AddSourceLocation()) return;
  TCompileTarget& target = TargetOptions.Target();
  AddPathToList(target, target.BrowsingPaths(), PreparedPath(target, TargetOptions.InstallData().SourcesDir()),
                "Browsing paths");
}

void TCompiler::AddLibraryPaths(TTargetOptions& TargetOptions) {
  TCompileTarget& target = TargetOptions.Target();
  const std::string bplDir = PreparedPath(target, TargetOptions.BPLDir());
  AddPathToList(target, target.SearchPaths(), bplDir, "Search paths");
  // Only a BDS IDE with the C++ personality also gets the same package folder in both global C++
  // lists.
  if (TakesGlobalCppPaths(target)) {
    AddPathToList(target, target.GlobalCppBrowsingPaths(), bplDir, "Global Cpp Search paths");
    AddPathToList(target, target.GlobalCppLibraryPaths(), bplDir, "Global Cpp Library paths");
  }
}

void TCompiler::AddPathToList(const TCompileTarget& ATarget, TStringList& AList, const std::string& APath,
                              const std::string& AListName) {
  FLogger->Debug("Adding path to " + AListName + ": " + APath);
  // Up to four spellings are tried in turn: the path as given, with a trailing backslash, with
  // macros, and with macros plus the backslash. The first spelling found in the list is
  // overwritten by APath, so an older spelling is normalised rather than duplicated.
  for (const std::string& candidate : PathForms(ATarget, APath)) {
    const int index = FindPathInList(AList, AListName, candidate);
    if (index < 0) continue;
    FLogger->Debug("Already in " + AListName + ": " + candidate);
    FLogger->Debug("Replacing in " + AListName + ": \"" + candidate + "\" by \"" + APath + "\"");
    // Only that one entry changes; another entry holding a different spelling of the same folder
    // stays.
    AList[static_cast<size_t>(index)] = APath;
    return;
  }
  FLogger->Debug("Adding to " + AListName + ": " + APath);
  // No spelling matched, so the path is appended at the end.
  AList.push_back(APath);
}

bool TCompiler::TakesGlobalCppPaths(const TCompileTarget& ATarget) {
  return ATarget.IsBDS() && ATarget.SupportedPersonalities().count(persBCB) != 0;
}

std::vector<std::string> TCompiler::PathForms(const TCompileTarget& ATarget, const std::string& APath) {
  const std::string withDelimiter = IncludeTrailingPathDelimiter(APath);
  const std::string withMacros = ATarget.InsertDirMacros(withDelimiter);
  return {APath, withDelimiter, withMacros, IncludeTrailingPathDelimiter(withMacros)};
}

// Returns the index of the first entry that matches, or -1 when none does.
int TCompiler::FindPathInList(const TStringList& AList, const std::string& AListName, const std::string& ACandidate) {
  FLogger->Debug("  searching path in " + AListName + ": " + ACandidate);
  for (size_t i = 0; i < AList.size(); ++i) {
    // The comparison ignores case, using the locale's rules.
    if (platform::SameTextLocale(AList[i], ACandidate)) {
      FLogger->Debug("    found in " + AListName + ": " + ACandidate);
      return static_cast<int>(i);
    }
  }
  FLogger->Debug("    not found in " + AListName + ": " + ACandidate);
  return -1;
}
