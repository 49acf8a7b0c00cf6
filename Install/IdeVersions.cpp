/*
 * Holds the fixed table of known IDE versions and answers lookups over it. A compile-time check
 * requires the rows to be in strictly ascending product-version order and within
 * kLastProductVersion, so a row added out of place or with a repeated number stops the build.
 * IdeVersions hands out the whole table as a span. FindIdeVersion and FindBDSVersion scan it from
 * the first row and return a pointer into the static array, which stays valid for the whole run,
 * or nullptr when no row matches.
 */
#include "IdeVersions.h"

#include <array>

namespace {

// Columns: product version, BDS major, name, version text, offered, vendor;
// IDE folder, C++Builder folder, token, data-access token; core package,
// package version, IDE package version.
// clang-format off
constexpr std::array<TIdeVersion, 29> kIdeVersions = {{
    {1,  1,  "C#Builder",                "1.0",  false, "Borland",     "Delphi1",       "",          "1",      "1",             "71",  1,  1},
    {2,  0,  "",                         "",     false, "",            "Delphi2",       "",          "2",      "2",             "",    2,  2},
    {3,  0,  "",                         "",     false, "",            "Delphi3",       "",          "3",      "3",             "",    3,  3},
    {4,  0,  "",                         "",     false, "",            "Delphi4",       "",          "4",      "4",             "",    4,  4},
    {5,  0,  "",                         "",     false, "",            "Delphi5",       "CBuilder5", "5",      "5",             "",    5,  5},
    {6,  0,  "",                         "",     false, "",            "Delphi6",       "CBuilder6", "6",      "6",             "",    6,  6},
    {7,  0,  "",                         "",     false, "",            "Delphi7",       "",          "7",      "7",             "",    7,  7},
    {8,  2,  "Delphi",                   "8",    false, "Borland",     "Delphi8",       "",          "8",      "8",             "71",  8,  8},
    {9,  3,  "Delphi",                   "2005", true,  "Borland",     "Delphi2005",    "",          "2005",   "2005",          "90",  9,  9},
    {10, 4,  "Borland Developer Studio", "2006", true,  "Borland",     "Delphi2006",    "",          "2006",   "2006",          "100", 10, 10},
    {11, 5,  "CodeGear RAD Studio",      "2007", true,  "Borland",     "Delphi2007",    "",          "2007",   "2007",          "100", 11, 10},
    {12, 6,  "CodeGear RAD Studio",      "2009", true,  "CodeGear",    "Delphi2009",    "",          "2009",   "2009",          "120", 12, 12},
    {14, 7,  "Embarcadero RAD Studio",   "2010", true,  "CodeGear",    "Delphi2010",    "",          "2010",   "2010",          "140", 14, 14},
    {15, 8,  "Embarcadero RAD Studio",   "XE",   true,  "Embarcadero", "Delphi2011",    "",          "2011",   "2011",          "150", 15, 15},
    {16, 9,  "Embarcadero RAD Studio",   "XE2",  true,  "Embarcadero", "Delphi2012",    "",          "2012",   "2012",          "160", 16, 16},
    {17, 10, "Embarcadero RAD Studio",   "XE3",  true,  "Embarcadero", "Delphi2013",    "",          "2013",   "2013",          "170", 17, 17},
    {18, 11, "Embarcadero RAD Studio",   "XE4",  true,  "Embarcadero", "Delphi2014",    "",          "2014",   "2014",          "180", 18, 18},
    {19, 12, "Embarcadero RAD Studio",   "XE5",  true,  "Embarcadero", "DelphiXE5",     "",          "XE5",    "XE5",           "190", 19, 19},
    {20, 14, "Embarcadero RAD Studio",   "XE6",  true,  "Embarcadero", "DelphiXE6",     "",          "XE6",    "XE6",           "200", 20, 20},
    {21, 15, "Embarcadero RAD Studio",   "XE7",  true,  "Embarcadero", "DelphiXe7",     "",          "XE7",    "XE7",           "210", 21, 21},
    {22, 16, "Embarcadero RAD Studio",   "XE8",  true,  "Embarcadero", "DelphiXE8",     "",          "XE8",    "XE8",           "220", 22, 22},
    {23, 17, "Embarcadero RAD Studio",   "10",   true,  "Embarcadero", "RadStudio10",   "",          "RS10",   "rsdelphi%P10s", "230", 23, 23},
    {24, 18, "Embarcadero RAD Studio",   "10.1", true,  "Embarcadero", "RadStudio10_1", "",          "RS10_1", "rsdelphi%P10b", "240", 24, 24},
    {25, 19, "Embarcadero RAD Studio",   "10.2", true,  "Embarcadero", "RadStudio10_2", "",          "RS10_2", "rsdelphi%P10t", "250", 25, 25},
    {26, 20, "Embarcadero RAD Studio",   "10.3", true,  "Embarcadero", "RadStudio10_3", "",          "RS10_3", "rsdelphi%P10r", "260", 26, 26},
    {27, 21, "Embarcadero RAD Studio",   "10.4", true,  "Embarcadero", "RadStudio10_4", "",          "RS10_4", "rsdelphi%P104", "270", 27, 27},
    {28, 22, "Embarcadero RAD Studio",   "11",   true,  "Embarcadero", "RadStudio11",   "",          "RS11",   "rsdelphi%P11",  "280", 28, 28},
    {29, 23, "Embarcadero RAD Studio",   "12",   true,  "Embarcadero", "RadStudio12",   "",          "RS12",   "rsdelphi%P12",  "290", 29, 29},
    {30, 37, "Embarcadero RAD Studio",   "13",   true,  "Embarcadero", "RadStudio13",   "",          "RS13",   "rsdelphi%P13",  "370", 37, 37},
}};
// clang-format on

// The rows are in product-version order, each number once and within range.
constexpr bool RowsInOrder() {
  // Starting at 0 makes the first row need a Version of at least 1. Because the comparison is
  // `<=`, a repeated number fails as well as a falling one: 12 then 14 passes (the gap for 13 is
  // allowed), but 14 then 14 fails.
  int last = 0;
  for (const TIdeVersion& row : kIdeVersions) {
    // The upper bound means a new row numbered 31 fails the check until kLastProductVersion is
    // raised; the last row, 30, passes with the limit at 30.
    if (row.Version <= last || row.Version > kLastProductVersion) return false;
    last = row.Version;
  }
  return true;
}
// The check runs during compilation, so a bad table breaks the build instead of failing at run
// time.
static_assert(RowsInOrder(), "IDE versions out of order or beyond kLastProductVersion");

}  // namespace

// The span refers to the static array itself, 29 rows, so callers see the rows without a copy.
std::span<const TIdeVersion> IdeVersions() { return kIdeVersions; }

// The product versions are unique, so at most one row can match. A version with no row, such as
// 13, which the table skips between 12 and 14, gives nullptr.
const TIdeVersion* FindIdeVersion(int Version) {
  for (const TIdeVersion& row : kIdeVersions) {
    if (row.Version == Version) return &row;
  }
  return nullptr;
}

// Non-BDS rows carry BDSMajor 0, so without this guard a request for 0 would return the Delphi 2
// row. Negative numbers are turned away here too.
const TIdeVersion* FindBDSVersion(int BDSMajor) {
  if (BDSMajor <= 0) return nullptr;
  // Nothing enforces unique majors, so the first row in table order wins. For example, 37 finds
  // product version 30, and 24 finds nothing.
  for (const TIdeVersion& row : kIdeVersions) {
    if (row.BDSMajor == BDSMajor) return &row;
  }
  return nullptr;
}
