// The IDE version table: every fact it gives, by version, as the separate
// tables of folder names and tokens and the discovery's table of BDS
// releases gave them before they became one table.
#include <gtest/gtest.h>

#include <string>

#include "Compile/VersionTables.h"
#include "IdeVersions.h"

namespace {

// One row of expectations for the four per-version string tables: each string field is the exact
// text VersionTableEntry must return for that table at this version, with an empty string where
// the table has no entry.
struct ProductVersionCase {
  // Product version used as the index. The rows -1, 0, 13, 31 and 37 must give empty strings in
  // all four tables, which covers values below the range, the gap at 13 and values past the end.
  int version;
  const char* folder;
  // Only versions 5 and 6 have a non-empty value here, so every other row also checks that this
  // table gives an empty string.
  const char* cbuilderFolder;
  const char* token;
  // Equal to token through version 22 and different from 23 on. The %P sequences are expected
  // character for character, so any change to how these tokens are written must change these rows
  // too.
  const char* providerToken;
};

// clang-format off
const ProductVersionCase kProductVersions[] = {
    {-1, "",              "",          "",       ""},
    {0,  "",              "",          "",       ""},
    {1,  "Delphi1",       "",          "1",      "1"},
    {2,  "Delphi2",       "",          "2",      "2"},
    {3,  "Delphi3",       "",          "3",      "3"},
    {4,  "Delphi4",       "",          "4",      "4"},
    {5,  "Delphi5",       "CBuilder5", "5",      "5"},
    {6,  "Delphi6",       "CBuilder6", "6",      "6"},
    {7,  "Delphi7",       "",          "7",      "7"},
    {8,  "Delphi8",       "",          "8",      "8"},
    {9,  "Delphi2005",    "",          "2005",   "2005"},
    {10, "Delphi2006",    "",          "2006",   "2006"},
    {11, "Delphi2007",    "",          "2007",   "2007"},
    {12, "Delphi2009",    "",          "2009",   "2009"},
    {13, "",              "",          "",       ""},
    {14, "Delphi2010",    "",          "2010",   "2010"},
    {15, "Delphi2011",    "",          "2011",   "2011"},
    {16, "Delphi2012",    "",          "2012",   "2012"},
    {17, "Delphi2013",    "",          "2013",   "2013"},
    {18, "Delphi2014",    "",          "2014",   "2014"},
    {19, "DelphiXE5",     "",          "XE5",    "XE5"},
    {20, "DelphiXE6",     "",          "XE6",    "XE6"},
    {21, "DelphiXe7",     "",          "XE7",    "XE7"},
    {22, "DelphiXE8",     "",          "XE8",    "XE8"},
    {23, "RadStudio10",   "",          "RS10",   "rsdelphi%P10s"},
    {24, "RadStudio10_1", "",          "RS10_1", "rsdelphi%P10b"},
    {25, "RadStudio10_2", "",          "RS10_2", "rsdelphi%P10t"},
    {26, "RadStudio10_3", "",          "RS10_3", "rsdelphi%P10r"},
    {27, "RadStudio10_4", "",          "RS10_4", "rsdelphi%P104"},
    {28, "RadStudio11",   "",          "RS11",   "rsdelphi%P11"},
    {29, "RadStudio12",   "",          "RS12",   "rsdelphi%P12"},
    {30, "RadStudio13",   "",          "RS13",   "rsdelphi%P13"},
    {31, "",              "",          "",       ""},
    {37, "",              "",          "",       ""},
};
// clang-format on

TEST(IdeVersionsTest, FolderNamesAndTokensByProductVersion) {
  for (const auto& c : kProductVersions) {
    // The version is streamed after each expectation so that a failure names its row; all four
    // tables are checked for every row, including the rows that must give empty strings.
    EXPECT_EQ(VersionTableEntry(IDEFolderNames, c.version), c.folder) << c.version;
    EXPECT_EQ(VersionTableEntry(CBuilderFolderNames, c.version), c.cbuilderFolder) << c.version;
    EXPECT_EQ(VersionTableEntry(VersionTokens, c.version), c.token) << c.version;
    EXPECT_EQ(VersionTableEntry(ProviderVersionTokens, c.version), c.providerToken) << c.version;
  }
}

// Expected contents of the row FindBDSVersion returns for a BDS major version. Known says whether
// a row must exist at all; the other fields are not checked when it is false.
struct BDSCase {
  int major;
  bool known;
  const char* name;
  const char* versionStr;
  // Product version of the release, the key FindIdeVersion takes. Majors and versions do not move
  // in step: major 7 is version 14 because version 13 has no entry, and major 37 is version 30.
  int version;
  // Among the known rows, false only for majors 1 and 2.
  bool offered;
  const char* vendor;
  const char* corePackage;
  int packageVersion;
  // PackageVersion equals version in every known row, but this field differs once: major 5 has
  // version 11 and IDEPackageVersion 10.
  int idePackageVersion;
};

// clang-format off
const BDSCase kBDSVersions[] = {
    {0, false, "", "", 0, false, "", "", 0, 0},
    {1,  true, "C#Builder",                "1.0",  1,  false, "Borland",     "71",  1,  1},
    {2,  true, "Delphi",                   "8",    8,  false, "Borland",     "71",  8,  8},
    {3,  true, "Delphi",                   "2005", 9,  true,  "Borland",     "90",  9,  9},
    {4,  true, "Borland Developer Studio", "2006", 10, true,  "Borland",     "100", 10, 10},
    {5,  true, "CodeGear RAD Studio",      "2007", 11, true,  "Borland",     "100", 11, 10},
    {6,  true, "CodeGear RAD Studio",      "2009", 12, true,  "CodeGear",    "120", 12, 12},
    {7,  true, "Embarcadero RAD Studio",   "2010", 14, true,  "CodeGear",    "140", 14, 14},
    {8,  true, "Embarcadero RAD Studio",   "XE",   15, true,  "Embarcadero", "150", 15, 15},
    {9,  true, "Embarcadero RAD Studio",   "XE2",  16, true,  "Embarcadero", "160", 16, 16},
    {10, true, "Embarcadero RAD Studio",   "XE3",  17, true,  "Embarcadero", "170", 17, 17},
    {11, true, "Embarcadero RAD Studio",   "XE4",  18, true,  "Embarcadero", "180", 18, 18},
    {12, true, "Embarcadero RAD Studio",   "XE5",  19, true,  "Embarcadero", "190", 19, 19},
    {13, false, "", "", 0, false, "", "", 0, 0},  // skipped by the vendor
    {14, true, "Embarcadero RAD Studio",   "XE6",  20, true,  "Embarcadero", "200", 20, 20},
    {15, true, "Embarcadero RAD Studio",   "XE7",  21, true,  "Embarcadero", "210", 21, 21},
    {16, true, "Embarcadero RAD Studio",   "XE8",  22, true,  "Embarcadero", "220", 22, 22},
    {17, true, "Embarcadero RAD Studio",   "10",   23, true,  "Embarcadero", "230", 23, 23},
    {18, true, "Embarcadero RAD Studio",   "10.1", 24, true,  "Embarcadero", "240", 24, 24},
    {19, true, "Embarcadero RAD Studio",   "10.2", 25, true,  "Embarcadero", "250", 25, 25},
    {20, true, "Embarcadero RAD Studio",   "10.3", 26, true,  "Embarcadero", "260", 26, 26},
    {21, true, "Embarcadero RAD Studio",   "10.4", 27, true,  "Embarcadero", "270", 27, 27},
    {22, true, "Embarcadero RAD Studio",   "11",   28, true,  "Embarcadero", "280", 28, 28},
    {23, true, "Embarcadero RAD Studio",   "12",   29, true,  "Embarcadero", "290", 29, 29},
    {24, false, "", "", 0, false, "", "", 0, 0},
    {36, false, "", "", 0, false, "", "", 0, 0},
    {37, true, "Embarcadero RAD Studio",   "13",   30, true,  "Embarcadero", "370", 37, 37},
    {38, false, "", "", 0, false, "", "", 0, 0},
};
// clang-format on

TEST(IdeVersionsTest, BDSReleasesByMajorVersion) {
  for (const auto& c : kBDSVersions) {
    const TIdeVersion* row = FindBDSVersion(c.major);
    // ASSERT rather than EXPECT because the checks below dereference row, so a wrong answer stops
    // the test at the first failing major. Majors 0, 13, 24, 36 and 38 must give nullptr, which
    // tests the gap from 24 to 36 at both ends.
    ASSERT_EQ(row != nullptr, c.known) << c.major;
    if (row == nullptr) continue;
    EXPECT_EQ(row->Name, std::string(c.name)) << c.major;
    EXPECT_EQ(row->VersionStr, std::string(c.versionStr)) << c.major;
    EXPECT_EQ(row->Version, c.version) << c.major;
    EXPECT_EQ(row->Offered, c.offered) << c.major;
    EXPECT_EQ(row->Vendor, std::string(c.vendor)) << c.major;
    EXPECT_EQ(row->CoreIDEPackage, std::string(c.corePackage)) << c.major;
    EXPECT_EQ(row->PackageVersion, c.packageVersion) << c.major;
    EXPECT_EQ(row->IDEPackageVersion, c.idePackageVersion) << c.major;
    // The reverse lookup must return the same pointer, not just an equal row, so both finders must
    // hand out addresses from one shared table. Rows for unknown majors never reach this check.
    EXPECT_EQ(FindIdeVersion(c.version), row) << c.major;
  }
}

// The capabilities at the versions where they begin or end.
TEST(IdeVersionsTest, CapabilitiesByVersion) {
  // Each flag is compared with the bds predicate of the same position, and every predicate is
  // given the BDS major version, not the product version.
  struct Case {
    int major;
    // The rows sit on both sides of each threshold. documentsProjects starts at 4,
    // radStudioProjects and envOptions at 5, cppPathsKey at 6, delphiNames and platformLib at 8,
    // platformKeys at 9, cppWin64 at 11 and catalog at 19. The rows 7, 10, 18 and 37 check that
    // each flag stays on.
    bool documentsProjects, radStudioProjects, envOptions, cppPathsKey, delphiNames, platformLib, platformKeys,
        cppWin64, catalog;
  };
  // clang-format off
  const Case cases[] = {
      {3,  false, false, false, false, false, false, false, false, false},
      {4,  true,  false, false, false, false, false, false, false, false},
      {5,  true,  true,  true,  false, false, false, false, false, false},
      {6,  true,  true,  true,  true,  false, false, false, false, false},
      {7,  true,  true,  true,  true,  false, false, false, false, false},
      {8,  true,  true,  true,  true,  true,  true,  false, false, false},
      {9,  true,  true,  true,  true,  true,  true,  true,  false, false},
      {10, true,  true,  true,  true,  true,  true,  true,  false, false},
      {11, true,  true,  true,  true,  true,  true,  true,  true,  false},
      {18, true,  true,  true,  true,  true,  true,  true,  true,  false},
      {19, true,  true,  true,  true,  true,  true,  true,  true,  true},
      {37, true,  true,  true,  true,  true,  true,  true,  true,  true},
  };
  // clang-format on
  for (const auto& c : cases) {
    EXPECT_EQ(bds::HasDocumentsProjectsDir(c.major), c.documentsProjects) << c.major;
    EXPECT_EQ(bds::HasRadStudioProjectsDir(c.major), c.radStudioProjects) << c.major;
    EXPECT_EQ(bds::HasEnvOptions(c.major), c.envOptions) << c.major;
    EXPECT_EQ(bds::HasCppPathsKey(c.major), c.cppPathsKey) << c.major;
    EXPECT_EQ(bds::HasDelphiEnvOptionsNames(c.major), c.delphiNames) << c.major;
    EXPECT_EQ(bds::HasPlatformLibFolders(c.major), c.platformLib) << c.major;
    EXPECT_EQ(bds::HasPlatformKeys(c.major), c.platformKeys) << c.major;
    EXPECT_EQ(bds::HasCppWin64(c.major), c.cppWin64) << c.major;
    EXPECT_EQ(bds::HasCatalogRepository(c.major), c.catalog) << c.major;
  }
  // Unlike Case, these rows are keyed by product version, the numbering used in kProductVersions,
  // and the ideversion predicates take that number.
  struct ProductCase {
    int version;
    bool dcpByVersion, cbuilderPackages, turboLacksCompiler, extractsObj, optionalBDE;
  };
  // By these rows, dcpByVersion holds only at 5, and cbuilderPackages holds through 9 and ends at
  // 10. turboLacksCompiler begins at 10, extractsObj at 14 and optionalBDE at 21. The rows 12, 20
  // and 30 check that the values persist.
  const ProductCase products[] = {
      {5, true, true, false, false, false},   {6, false, true, false, false, false},
      {9, false, true, false, false, false},  {10, false, false, true, false, false},
      {12, false, false, true, false, false}, {14, false, false, true, true, false},
      {20, false, false, true, true, false},  {21, false, false, true, true, true},
      {30, false, false, true, true, true},
  };
  for (const auto& c : products) {
    EXPECT_EQ(ideversion::NamesDcpByVersion(c.version), c.dcpByVersion) << c.version;
    EXPECT_EQ(ideversion::HasCBuilderPackageFolders(c.version), c.cbuilderPackages) << c.version;
    EXPECT_EQ(ideversion::TurboLacksCompiler(c.version), c.turboLacksCompiler) << c.version;
    EXPECT_EQ(ideversion::ExtractsObjFromLib(c.version), c.extractsObj) << c.version;
    EXPECT_EQ(ideversion::HasOptionalBDE(c.version), c.optionalBDE) << c.version;
  }
}

}  // namespace
