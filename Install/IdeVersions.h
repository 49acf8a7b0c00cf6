// Every IDE version the program knows, one row each, and the capabilities the
// code asks about, named after what they mean. A new IDE version is one new
// row in IdeVersions.cpp (and kLastProductVersion raised when its product
// version is beyond the last): the folder names, version tokens, discovery
// and package names follow from it.
#pragma once

#include <span>

// One IDE version. The product version (TCompileTarget::Version) counts
// Delphi 1 to 8 and then each later release, 13 left out; RAD Studio ("BDS")
// releases also have the major number of their registry version key (BDS\23.0).
struct TIdeVersion {
  int Version;                 // product version number, 1 to kLastProductVersion
  int BDSMajor;                // major of the BDS registry version key; 0 when not a BDS release
  const char* Name;            // the BDS release's product name ("Embarcadero RAD Studio")
  const char* VersionStr;      // the BDS release's version text ("2010", "XE2", "10.4")
  bool Offered;                // discovery offers the BDS release (not C#Builder, not Delphi 8)
  const char* Vendor;          // of the BDS release: its registry root and application-data folder
  const char* IDEFolder;       // the IDE's sub-folder below the demo and packages folders
  const char* CBuilderFolder;  // the same for C++Builder 5 and 6
  const char* Token;           // the short version token in file names: "7", "2007", "XE8", "RS13"
  const char* ProviderToken;   // the token in data-access package names, "%P" the platform name
  const char* CoreIDEPackage;  // NNN of the BDS release's core package bin\coreideNNN.bpl
  int PackageVersion;          // the number in the IDE's package names: rtl290.bpl, rtl370.bpl
  int IDEPackageVersion;       // the same for the IDE's own design packages (dcldb100.bpl of 2007)
};

// The last product version the program knows: RAD Studio 13.
constexpr int kLastProductVersion = 30;

// Every row, in product-version order (13 was never released and has none).
std::span<const TIdeVersion> IdeVersions();
// The row of a product version; nullptr for one without a row.
const TIdeVersion* FindIdeVersion(int Version);
// The row of a BDS release by the major number of its version key; nullptr
// for one without a row (BDS 13 was skipped, 24 to 36 were never released).
const TIdeVersion* FindBDSVersion(int BDSMajor);

// Capabilities of a BDS release, by the major number of its version key.
namespace bds {
constexpr int kRadStudio2006 = 4;
constexpr int kRadStudio2007 = 5;
constexpr int kRadStudio2009 = 6;
constexpr int kRadStudioXE = 8;
constexpr int kRadStudioXE2 = 9;
constexpr int kRadStudioXE4 = 11;
constexpr int kRadStudio10_2 = 19;

// Projects under the user's Documents folder by a fixed name (2006 on).
constexpr bool HasDocumentsProjectsDir(int major) { return major >= kRadStudio2006; }
// The projects folder is "RAD Studio\Projects" (2007 on).
constexpr bool HasRadStudioProjectsDir(int major) { return major >= kRadStudio2007; }
// The IDE keeps its options in EnvOptions.proj, obeys ForceEnvOptionsUpdate
// and has a shared projects folder, $(BDSCOMMONDIR) (2007 on).
constexpr bool HasEnvOptions(int major) { return major >= kRadStudio2007; }
// The C++ paths under C++\Paths, without a platform (2009 to XE).
constexpr bool HasCppPathsKey(int major) { return major >= kRadStudio2009; }
// EnvOptions.proj names its elements "Delphi..." instead of "Win32..." (XE on).
constexpr bool HasDelphiEnvOptionsNames(int major) { return major >= kRadStudioXE; }
// The libraries are in lib\win32\release and lib\win64\release (XE on).
constexpr bool HasPlatformLibFolders(int major) { return major >= kRadStudioXE; }
// A Win64 target, with per-platform Library and C++ keys, EnvOptions.proj
// groups and $(Platform) (XE2 on).
constexpr bool HasPlatformKeys(int major) { return major >= kRadStudioXE2; }
// C++Builder compiles for Win64 (XE4 on; XE2 and XE3 have no 64-bit C++ compiler).
constexpr bool HasCppWin64(int major) { return major >= kRadStudioXE4; }
// The edition is read from the catalog of installed parts (10.2 on).
constexpr bool HasCatalogRepository(int major) { return major >= kRadStudio10_2; }
}  // namespace bds

// Capabilities by product version (TCompileTarget::Version).
namespace ideversion {
constexpr int kDelphi6 = 6;
constexpr int kDelphi2006 = 10;
constexpr int kDelphi2010 = 14;
constexpr int kDelphiXE7 = 21;

// The compiled package files (.dcp) carry the version in their names (to Delphi 5).
constexpr bool NamesDcpByVersion(int version) { return version < kDelphi6; }
// C++Builder keeps package folders of its own, apart from Delphi's (before 2006).
constexpr bool HasCBuilderPackageFolders(int version) { return version < kDelphi2006; }
// A Turbo edition ships without the command-line compiler (2006 on).
constexpr bool TurboLacksCompiler(int version) { return version >= kDelphi2006; }
// The suite's object files are extracted from its libraries by default (2010 on).
constexpr bool ExtractsObjFromLib(int version) { return version >= kDelphi2010; }
// The BDE is an optional part of the IDE (XE7 on); before, every Win32 IDE has it.
constexpr bool HasOptionalBDE(int version) { return version >= kDelphiXE7; }
}  // namespace ideversion
