// Simulated IDE installations, on the machine of the test: on simwin a fresh
// simulated machine, on win32 the real registry and disk, so every test
// removes what it installed.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "TestMachine.h"
#include "common/IdeProfiles.h"
#include "platform/FileSystem.h"
#include "platform/Registry.h"
#include "platform/Shell.h"
#include "platform/System.h"
#include "platform/Text.h"

using namespace platform;
using ideprofiles::IdeOptions;
using ideprofiles::InstalledIde;
using ideprofiles::InstallIde;

namespace {

// Removes the IDE when the test ends, also when it fails half-way.
class Installed {
 public:
  // If InstallIde throws, the object is never built, so its destructor does not run and nothing is
  // uninstalled.
  Installed(const std::string& profile, const IdeOptions& options = {}) : ide_(InstallIde(profile, options)) {}
  // Uninstalls when the scope ends, including when an ASSERT returns early from the test.
  ~Installed() { ideprofiles::UninstallIde(ide_); }
  // Copying is deleted so that UninstallIde never runs twice for the same installation.
  Installed(const Installed&) = delete;
  Installed& operator=(const Installed&) = delete;
  const InstalledIde* operator->() const { return &ide_; }
  const InstalledIde& operator*() const { return ide_; }

 private:
  InstalledIde ide_;
};

// Gives nullopt when the key cannot be opened; otherwise gives whatever ReadString returns.
std::optional<std::string> ReadValue(RegRoot root, const std::string& key, const std::string& name) {
  RegistryKey k;
  if (!k.OpenRead(root, key)) return std::nullopt;
  return k.ReadString(name);
}

// A missing key gives an empty list, so HasName on it simply returns false.
std::vector<std::string> ValueNamesOf(RegRoot root, const std::string& key) {
  RegistryKey k;
  if (!k.OpenRead(root, key)) return {};
  return k.ValueNames();
}

bool HasName(const std::vector<std::string>& names, const std::string& name) {
  for (const auto& n : names) {
    // Names are compared ignoring ASCII case, so a value written as "Delphi.Win32" matches a
    // lookup of the same name in any casing.
    if (SameTextAscii(n, name)) return true;
  }
  return false;
}

// A missing file reads as "", so checks that search in the text fail instead of throwing.
std::string ReadText(const std::string& path) { return ReadFileBytes(path).value_or(""); }

// The inside of <PropertyGroup ...> with the given attribute text ("" for the
// first group without attributes); "" when there is none.
std::string Group(const std::string& xml, const std::string& attributes) {
  // For example, " Condition=..." builds "<PropertyGroup Condition=...>". With "", only a group
  // with no attributes matches.
  const std::string open = "<PropertyGroup" + attributes + ">";
  const size_t start = xml.find(open);
  if (start == std::string::npos) return "";
  const size_t end = xml.find("</PropertyGroup>", start);
  // If the closing tag is missing, end is npos and the huge length that follows makes substr
  // return the rest of the text.
  return xml.substr(start + open.size(), end - start - open.size());
}

std::optional<std::string> Element(const std::string& group, const std::string& name) {
  const size_t start = group.find("<" + name + ">");
  if (start == std::string::npos) return std::nullopt;
  // The 2 skips '<' and '>'. For example, "DelphiLibraryPath" (17 characters) found at 0 gives
  // from = 19.
  const size_t from = start + name.size() + 2;
  return group.substr(from, group.find("</" + name + ">", from) - from);
}

std::string Version(const std::string& path) {
  // Returns "" when FileVersionOf finds no version, so a comparison against an expected version
  // fails visibly.
  const auto v = FileVersionOf(path);
  if (!v) return "";
  return std::to_string(v->major) + "." + std::to_string(v->minor) + "." + std::to_string(v->release) + "." +
         std::to_string(v->build);
}

// The edition as the catalog names it: the first element "Core_Common_Files_<edition>-..."
// whose rest holds no "_".
std::string CatalogEdition(const std::string& hklmKey) {
  RegistryKey k;
  if (!k.OpenRead(RegRoot::LocalMachine, hklmKey + "\\CatalogRepository\\Elements")) return "";
  const std::string prefix = "Core_Common_Files_";
  for (const auto& name : k.SubKeyNames()) {
    // Only subkeys that start with the prefix are considered.
    if (name.compare(0, prefix.size(), prefix) != 0) continue;
    const std::string rest = name.substr(prefix.size());
    // The rest after the prefix must hold no '_'; its part before the first '-' is the edition. A
    // rest such as "Enterprise-" followed by anything gives "Enterprise". This is why an edition
    // containing '_' is refused in BadRequestsAreRefusedAndWriteNothing.
    if (rest.find('_') == std::string::npos) return rest.substr(0, rest.find('-'));
  }
  return "";
}

// The first IDE vendor key on the machine, "" when there is none.
// The first IDE product key found (Wine's own prefix has Borland\Database Engine,
// so the vendor keys alone say nothing).
std::string VendorKey() {
  // Each product key is checked under the machine root first and then the user root. The root
  // prefix in the result shows where a leftover was found.
  for (const char* vendor : {"Software\\Borland\\Delphi", "Software\\Borland\\C++Builder", "Software\\Borland\\BDS",
                             "Software\\CodeGear\\BDS", "Software\\Embarcadero\\BDS"}) {
    if (RegKeyExists(RegRoot::LocalMachine, vendor)) return std::string("HKLM\\") + vendor;
    if (RegKeyExists(RegRoot::CurrentUser, vendor)) return std::string("HKCU\\") + vendor;
  }
  return "";
}

// The known folders are looked up after machine is built, because members are initialised in
// declaration order.
class IdeProfilesTest : public ::testing::Test {
 protected:
  TestMachine machine;
  const std::string programFiles = KnownFolderPath(KnownFolder::ProgramFiles);
  const std::string publicDocs = KnownFolderPath(KnownFolder::CommonDocuments);
  const std::string appData = KnownFolderPath(KnownFolder::RoamingAppData);
};

}  // namespace

// Every profile, as discovery reads it: keys, Library per platform, the
// versioned database package, the core package's version, EnvOptions.proj,
// rsvars.bat; and all of it gone again after uninstalling.
TEST_F(IdeProfilesTest, EveryProfileLaysOutWhatDiscoveryReads) {
  // One row per profile, giving the paths and values that discovery expects to find after
  // installing it.
  struct Case {
    const char* profile;
    const char* key;     // machine and user key
    const char* folder;  // below Program Files
    const char* exe;
    const char* dcldb;  // the value name in Known Packages
    const char* core;   // the core package, "" for Delphi and C++Builder
    const char* coreVersion;
    const char* envOptions;  // below roaming AppData, "" before RAD Studio 2007
    const char* commonDir;   // below Public Documents
    const char* edition;     // where the edition is: "Version", "Edition" or "Catalog"
  };
  // The rows must be in the exact order of ProfileNames(), because the two lists are compared as
  // ordered vectors.
  const Case cases[] = {
      {"delphi6", "Software\\Borland\\Delphi\\6.0", "Borland\\Delphi6", "Bin\\delphi32.exe",
       "$(DELPHI)\\Bin\\dcldb60.bpl", "", "", "", "", "Version"},
      {"delphi7", "Software\\Borland\\Delphi\\7.0", "Borland\\Delphi7", "Bin\\delphi32.exe",
       "$(DELPHI)\\Bin\\dcldb70.bpl", "", "", "", "", "Version"},
      {"bcb5", "Software\\Borland\\C++Builder\\5.0", "Borland\\CBuilder5", "Bin\\bcb.exe", "$(BCB)\\Bin\\dcldb50.bpl",
       "", "", "", "", "Version"},
      {"bcb6", "Software\\Borland\\C++Builder\\6.0", "Borland\\CBuilder6", "Bin\\bcb.exe", "$(BCB)\\Bin\\dcldb60.bpl",
       "", "", "", "", "Version"},
      {"bds3", "Software\\Borland\\BDS\\3.0", "Borland\\BDS\\3.0", "bin\\bds.exe", "$(BDS)\\bin\\dcldb90.bpl",
       "bin\\coreide90.bpl", "9.0.1882.30496", "", "", "Edition"},
      {"bds4", "Software\\Borland\\BDS\\4.0", "Borland\\BDS\\4.0", "bin\\bds.exe", "$(BDS)\\bin\\dcldb100.bpl",
       "bin\\coreide100.bpl", "10.0.2558.35231", "", "", "Edition"},
      {"bds5", "Software\\Borland\\BDS\\5.0", "CodeGear\\RAD Studio\\5.0", "bin\\bds.exe", "$(BDS)\\bin\\dcldb100.bpl",
       "bin\\coreide100.bpl", "11.0.2709.7128", "Borland\\BDS\\5.0\\EnvOptions.proj", "RAD Studio\\5.0", "Edition"},
      {"bds6", "Software\\CodeGear\\BDS\\6.0", "CodeGear\\RAD Studio\\6.0", "bin\\bds.exe", "$(BDS)\\bin\\dcldb120.bpl",
       "bin\\coreide120.bpl", "12.0.3420.21218", "CodeGear\\BDS\\6.0\\EnvOptions.proj", "RAD Studio\\6.0", "Edition"},
      {"bds7", "Software\\CodeGear\\BDS\\7.0", "Embarcadero\\RAD Studio\\7.0", "bin\\bds.exe",
       "$(BDS)\\bin\\dcldb140.bpl", "bin\\coreide140.bpl", "14.0.3615.26342", "CodeGear\\BDS\\7.0\\EnvOptions.proj",
       "RAD Studio\\7.0", "Edition"},
      {"bds8", "Software\\Embarcadero\\BDS\\8.0", "Embarcadero\\RAD Studio\\8.0", "bin\\bds.exe",
       "$(BDS)\\bin\\dcldb150.bpl", "bin\\coreide150.bpl", "15.0.3953.35171", "Embarcadero\\BDS\\8.0\\EnvOptions.proj",
       "RAD Studio\\8.0", "Edition"},
      {"bds9", "Software\\Embarcadero\\BDS\\9.0", "Embarcadero\\RAD Studio\\9.0", "bin\\bds.exe",
       "$(BDS)\\bin\\dcldb160.bpl", "bin\\coreide160.bpl", "16.0.4504.48759", "Embarcadero\\BDS\\9.0\\EnvOptions.proj",
       "RAD Studio\\9.0", "Edition"},
      {"bds10", "Software\\Embarcadero\\BDS\\10.0", "Embarcadero\\RAD Studio\\10.0", "bin\\bds.exe",
       "$(BDS)\\bin\\dcldb170.bpl", "bin\\coreide170.bpl", "17.0.4770.56661", "Embarcadero\\BDS\\10.0\\EnvOptions.proj",
       "RAD Studio\\10.0", "Edition"},
      {"bds11", "Software\\Embarcadero\\BDS\\11.0", "Embarcadero\\RAD Studio\\11.0", "bin\\bds.exe",
       "$(BDS)\\bin\\dcldb180.bpl", "bin\\coreide180.bpl", "18.0.4905.60485", "Embarcadero\\BDS\\11.0\\EnvOptions.proj",
       "RAD Studio\\11.0", "Edition"},
      {"bds12", "Software\\Embarcadero\\BDS\\12.0", "Embarcadero\\RAD Studio\\12.0", "bin\\bds.exe",
       "$(BDS)\\bin\\dcldb190.bpl", "bin\\coreide190.bpl", "19.0.14356.6604", "Embarcadero\\BDS\\12.0\\EnvOptions.proj",
       "RAD Studio\\12.0", "Edition"},
      {"bds14", "Software\\Embarcadero\\BDS\\14.0", "Embarcadero\\Studio\\14.0", "bin\\bds.exe",
       "$(BDS)\\bin\\dcldb200.bpl", "bin\\coreide200.bpl", "20.0.15596.9843", "Embarcadero\\BDS\\14.0\\EnvOptions.proj",
       "Embarcadero\\Studio\\14.0", "Edition"},
      {"bds15", "Software\\Embarcadero\\BDS\\15.0", "Embarcadero\\Studio\\15.0", "bin\\bds.exe",
       "$(BDS)\\bin\\dcldb210.bpl", "bin\\coreide210.bpl", "21.0.17017.3725", "Embarcadero\\BDS\\15.0\\EnvOptions.proj",
       "Embarcadero\\Studio\\15.0", "Edition"},
      {"bds16", "Software\\Embarcadero\\BDS\\16.0", "Embarcadero\\Studio\\16.0", "bin\\bds.exe",
       "$(BDS)\\bin\\dcldb220.bpl", "bin\\coreide220.bpl", "22.0.19908.869", "Embarcadero\\BDS\\16.0\\EnvOptions.proj",
       "Embarcadero\\Studio\\16.0", "Edition"},
      {"bds17", "Software\\Embarcadero\\BDS\\17.0", "Embarcadero\\Studio\\17.0", "bin\\bds.exe",
       "$(BDS)\\bin\\dcldb230.bpl", "bin\\coreide230.bpl", "23.0.20618.2753", "Embarcadero\\BDS\\17.0\\EnvOptions.proj",
       "Embarcadero\\Studio\\17.0", "Edition"},
      {"bds18", "Software\\Embarcadero\\BDS\\18.0", "Embarcadero\\Studio\\18.0", "bin\\bds.exe",
       "$(BDS)\\bin\\dcldb240.bpl", "bin\\coreide240.bpl", "24.0.25048.9432", "Embarcadero\\BDS\\18.0\\EnvOptions.proj",
       "Embarcadero\\Studio\\18.0", "Edition"},
      {"bds19", "Software\\Embarcadero\\BDS\\19.0", "Embarcadero\\Studio\\19.0", "bin\\bds.exe",
       "$(BDS)\\bin\\dcldb250.bpl", "bin\\coreide250.bpl", "25.0.29899.2631", "Embarcadero\\BDS\\19.0\\EnvOptions.proj",
       "Embarcadero\\Studio\\19.0", "Catalog"},
      {"bds20", "Software\\Embarcadero\\BDS\\20.0", "Embarcadero\\Studio\\20.0", "bin\\bds.exe",
       "$(BDS)\\bin\\dcldb260.bpl", "bin\\coreide260.bpl", "26.0.36039.7899", "Embarcadero\\BDS\\20.0\\EnvOptions.proj",
       "Embarcadero\\Studio\\20.0", "Catalog"},
      {"bds21", "Software\\Embarcadero\\BDS\\21.0", "Embarcadero\\Studio\\21.0", "bin\\bds.exe",
       "$(BDS)\\bin\\dcldb270.bpl", "bin\\coreide270.bpl", "27.0.40680.4203", "Embarcadero\\BDS\\21.0\\EnvOptions.proj",
       "Embarcadero\\Studio\\21.0", "Catalog"},
      {"bds22", "Software\\Embarcadero\\BDS\\22.0", "Embarcadero\\Studio\\22.0", "bin\\bds.exe",
       "$(BDS)\\bin\\dcldb280.bpl", "bin\\coreide280.bpl", "28.0.48361.3236", "Embarcadero\\BDS\\22.0\\EnvOptions.proj",
       "Embarcadero\\Studio\\22.0", "Catalog"},
      {"bds23", "Software\\Embarcadero\\BDS\\23.0", "Embarcadero\\Studio\\23.0", "bin\\bds.exe",
       "$(BDS)\\bin\\dcldb290.bpl", "bin\\coreide290.bpl", "29.0.51961.7529", "Embarcadero\\BDS\\23.0\\EnvOptions.proj",
       "Embarcadero\\Studio\\23.0", "Catalog"},
      {"bds37", "Software\\Embarcadero\\BDS\\37.0", "Embarcadero\\Studio\\37.0", "bin\\bds.exe",
       "$(BDS)\\bin\\dcldb370.bpl", "bin\\coreide370.bpl", "37.0.60952.8797", "Embarcadero\\BDS\\37.0\\EnvOptions.proj",
       "Embarcadero\\Studio\\37.0", "Catalog"},
  };
  std::vector<std::string> names;
  for (const auto& c : cases) names.emplace_back(c.profile);
  // A new profile therefore needs a row here, in the same position as in ProfileNames().
  EXPECT_EQ(ideprofiles::ProfileNames(), names);

  // The machine must start with no product keys; otherwise the "nothing left" checks after each
  // uninstall would prove nothing.
  ASSERT_EQ(VendorKey(), "");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.profile);
    const std::string root = programFiles + "\\" + c.folder;
    const std::string key = c.key;
    {
      // The inner scope ends the Installed object, and so uninstalls the profile, before the
      // leftover checks below.
      Installed ide(c.profile);
      EXPECT_EQ(ide->hklmKey, key);
      EXPECT_EQ(ide->userKey, key);
      // RootDir is stored with a trailing backslash; App is the full executable path.
      EXPECT_EQ(ReadValue(RegRoot::LocalMachine, key, "RootDir"), root + "\\");
      EXPECT_EQ(ReadValue(RegRoot::LocalMachine, key, "App"), root + "\\" + c.exe);
      EXPECT_TRUE(FileExists(root + "\\" + c.exe));
      const std::string edition = c.edition;
      // Each row names where its edition lives: a catalog element, or the value "Version" or
      // "Edition".
      if (edition == "Catalog") {
        EXPECT_EQ(CatalogEdition(key), "Enterprise");
      } else {
        EXPECT_EQ(ReadValue(RegRoot::LocalMachine, key, edition), "Enterprise");
      }

      // The IDE's own database package, registered with its macro and present in bin.
      const std::string dcldb = c.dcldb;
      EXPECT_TRUE(HasName(ValueNamesOf(RegRoot::CurrentUser, key + "\\Known Packages"), dcldb));
      // The macro is cut off at ')'. "$(BDS)\\bin\\dcldb100.bpl" leaves "\\bin\\dcldb100.bpl",
      // which is then appended to root.
      EXPECT_TRUE(FileExists(root + dcldb.substr(dcldb.find(')') + 1)));
      EXPECT_TRUE(RegKeyExists(RegRoot::CurrentUser, key + "\\Known IDE Packages"));
      EXPECT_TRUE(RegKeyExists(RegRoot::CurrentUser, key + "\\Disabled Packages"));
      EXPECT_TRUE(RegKeyExists(RegRoot::CurrentUser, key + "\\Environment Variables"));

      // "bds9" gives substr(3) = "9", so platforms is true; "bds8" gives false. For "delphi7", the
      // rfind test fails first and && skips stoi, which would throw on "phi7".
      const bool platforms = ide->profile.rfind("bds", 0) == 0 && std::stoi(ide->profile.substr(3)) >= 9;
      // Profiles with platforms keep their Win32 library under "\\Win32"; older ones keep it
      // directly under "Library".
      const std::string library = key + "\\Library" + (platforms ? "\\Win32" : "");
      const auto search = ReadValue(RegRoot::CurrentUser, library, "Search Path");
      ASSERT_TRUE(search.has_value());
      EXPECT_TRUE(ReadValue(RegRoot::CurrentUser, library, "Package DPL Output").has_value());
      // The Win64 key exists exactly when the profile has platforms.
      EXPECT_EQ(RegKeyExists(RegRoot::CurrentUser, key + "\\Library\\Win64"), platforms);

      // An empty core string marks the profiles that have no core package.
      if (*c.core != '\0') {
        EXPECT_EQ(ide->corePackage, root + "\\" + c.core);
        EXPECT_EQ(Version(root + "\\" + c.core), c.coreVersion);
        EXPECT_TRUE(RegKeyExists(RegRoot::CurrentUser, key + "\\Personalities"));
      }
      // Profiles without EnvOptions.proj also have no rsvars.bat.
      if (*c.envOptions == '\0') {
        EXPECT_EQ(ide->envOptionsPath, "");
        EXPECT_FALSE(FileExists(root + "\\bin\\rsvars.bat"));
      } else {
        EXPECT_EQ(ide->envOptionsPath, appData + "\\" + c.envOptions);
        const std::string xml = ReadText(ide->envOptionsPath);
        // An ASSERT failure here leaves the whole test body, but ide's destructor still uninstalls
        // during the return.
        ASSERT_NE(xml.find("<Project xmlns=\"http://schemas.microsoft.com/developer/msbuild/2003\">"),
                  std::string::npos);
        if (platforms) {
          // Discovery reads the group of the target's platform; it mirrors the registry.
          const std::string win64 = Group(xml, " Condition=\"'$(Platform)'=='Win64'\"");
          // The Win64 group must hold exactly the registry's Win64 search path and package output.
          EXPECT_EQ(Element(win64, "DelphiLibraryPath"),
                    ReadValue(RegRoot::CurrentUser, key + "\\Library\\Win64", "Search Path"));
          EXPECT_EQ(Element(win64, "DelphiDLLOutputPath"),
                    ReadValue(RegRoot::CurrentUser, key + "\\Library\\Win64", "Package DPL Output"));
          // The Win32 group is compared with search, which was read from the Win32 library key.
          EXPECT_EQ(Element(Group(xml, " Condition=\"'$(Platform)'=='Win32'\""), "DelphiLibraryPath"), search);
        } else {
          const std::string first = Group(xml, "");
          // Among the profiles without platforms, only bds8's EnvOptions path starts with 'E'. The
          // bds5 to bds7 rows use the Win32-prefixed element names instead.
          const bool delphiNames = c.envOptions[0] == 'E';  // XE renamed the Win32 elements
          EXPECT_EQ(Element(first, delphiNames ? "DelphiLibraryPath" : "Win32LibraryPath"), search);
          EXPECT_EQ(Element(first, delphiNames ? "DelphiDCPOutput" : "Win32DCPOutput"),
                    ReadValue(RegRoot::CurrentUser, library, "Package DCP Output"));
        }
        const std::string rsvars = ReadText(root + "\\bin\\rsvars.bat");
        // Each line in rsvars.bat ends in CRLF, and BDS is the root without a trailing backslash.
        EXPECT_NE(rsvars.find("@SET BDS=" + root + "\r\n"), std::string::npos) << rsvars;
        EXPECT_NE(rsvars.find("@SET BDSCOMMONDIR=" + publicDocs + "\\" + c.commonDir + "\r\n"), std::string::npos)
            << rsvars;
        EXPECT_EQ(ide->commonDir, publicDocs + "\\" + c.commonDir);
      }
    }
    // Uninstalled: nothing of it is left, up to the vendor keys.
    EXPECT_EQ(VendorKey(), "");
    const std::string folder = c.folder;
    // Only the first part of the folder is checked: "Borland\\Delphi6" gives "Borland". Since each
    // profile is installed alone, its vendor folder must be gone entirely.
    EXPECT_FALSE(DirectoryExists(programFiles + "\\" + folder.substr(0, folder.find('\\'))));
    if (*c.envOptions != '\0') {
      EXPECT_FALSE(FileExists(appData + "\\" + c.envOptions));
    }
  }
}

TEST_F(IdeProfilesTest, EditionsAndPersonalities) {
  {
    // Turbo Explorer: no command-line compiler, but the database packages.
    IdeOptions turbo;
    turbo.edition = "Turbo Explorer";
    turbo.commandLineCompiler = false;
    Installed ide("bds4", turbo);
    // bds4 keeps its edition in the "Edition" value.
    EXPECT_EQ(ReadValue(RegRoot::LocalMachine, ide->hklmKey, "Edition"), "Turbo Explorer");
    // rootDir ends in a backslash, so file names are appended to it directly.
    EXPECT_FALSE(FileExists(ide->rootDir + "bin\\dcc32.exe"));
    // With commandLineCompiler off, no tools are listed.
    EXPECT_TRUE(ide->tools.empty());
    EXPECT_TRUE(FileExists(ide->rootDir + "bin\\dcldb100.bpl"));
  }
  {
    // Personal: no database packages at all, so discovery calls it personal.
    IdeOptions personal;
    personal.edition = "Personal";
    Installed ide("bds23", personal);
    // bds23 keeps its edition in the catalog, so it is read back from there.
    EXPECT_EQ(CatalogEdition(ide->hklmKey), "Personal");
    EXPECT_FALSE(FileExists(ide->rootDir + "bin\\dcldb290.bpl"));
    const auto known = ValueNamesOf(RegRoot::CurrentUser, ide->userKey + "\\Known Packages");
    EXPECT_FALSE(HasName(known, "$(BDS)\\bin\\dcldb290.bpl"));
    // The standard package stays registered; only the database package is left out.
    EXPECT_TRUE(HasName(known, "$(BDS)\\bin\\dclstd290.bpl"));
    EXPECT_TRUE(FileExists(ide->rootDir + "bin\\dcc32.exe"));
  }
  {
    // RAD Studio 2007 as shipped, and as "CodeGear Delphi for Win32".
    Installed full("bds5");
    // The default bds5 install has all three personalities.
    const auto personalities = ValueNamesOf(RegRoot::CurrentUser, full->userKey + "\\Personalities");
    EXPECT_TRUE(HasName(personalities, "Delphi.Win32"));
    EXPECT_TRUE(HasName(personalities, "BCB"));
    EXPECT_TRUE(HasName(personalities, "Delphi.NET"));
    EXPECT_TRUE(RegKeyExists(RegRoot::CurrentUser, full->userKey + "\\CppPaths"));
    EXPECT_TRUE(Element(Group(ReadText(full->envOptionsPath), ""), "CBuilderIncludePath").has_value());
    EXPECT_TRUE(FileExists(full->rootDir + "bin\\tlib.exe"));
  }
  {
    IdeOptions delphi;
    // The personality is given in lower case but is stored as "Delphi.Win32", as the next check
    // shows.
    delphi.personalities = {"delphi.win32"};
    Installed ide("bds5", delphi);
    // An exact list, so no other personality was written.
    EXPECT_EQ(ValueNamesOf(RegRoot::CurrentUser, ide->userKey + "\\Personalities"),
              std::vector<std::string>{"Delphi.Win32"});
    EXPECT_FALSE(RegKeyExists(RegRoot::CurrentUser, ide->userKey + "\\CppPaths"));
    EXPECT_FALSE(Element(Group(ReadText(ide->envOptionsPath), ""), "CBuilderIncludePath").has_value());
    EXPECT_FALSE(FileExists(ide->rootDir + "bin\\tlib.exe"));
  }
  {
    // C++Builder alone, with its per-platform C++ paths.
    IdeOptions bcb;
    bcb.personalities = {"BCB"};
    Installed ide("bds22", bcb);
    EXPECT_EQ(ValueNamesOf(RegRoot::CurrentUser, ide->userKey + "\\Personalities"), std::vector<std::string>{"BCB"});
    for (const char* platformName : {"Win32", "Win64"}) {
      const std::string cpp = ide->userKey + "\\C++\\Paths\\" + platformName;
      EXPECT_TRUE(ReadValue(RegRoot::CurrentUser, cpp, "IncludePath").has_value()) << platformName;
      EXPECT_TRUE(ReadValue(RegRoot::CurrentUser, cpp, "LibraryPath").has_value()) << platformName;
    }
    const auto idePackages = ValueNamesOf(RegRoot::CurrentUser, ide->userKey + "\\Known IDE Packages");
    // The number 280 in the package name matches the bds22 row in the first test.
    EXPECT_TRUE(HasName(idePackages, "$(BDS)\\bin\\bcbide280.bpl"));
    EXPECT_FALSE(HasName(idePackages, "$(BDS)\\bin\\delphicoreide280.bpl"));
    const std::string xml = ReadText(ide->envOptionsPath);
    EXPECT_TRUE(Element(Group(xml, " Condition=\"'$(Platform)'=='Win64'\""), "CBuilderIncludePath").has_value());
  }
}

TEST_F(IdeProfilesTest, KeysFoldersAndVersionsFromOptions) {
  {
    // The IDE started with -rWin32Only keeps its user settings under that name.
    IdeOptions options;
    // userKeyName replaces "BDS" only in the user key; the machine key stays under BDS, as the
    // next checks show.
    options.userKeyName = "Win32Only";
    options.forceEnvOptionsUpdate = true;
    options.updatePack = 3;
    Installed ide("bds23", options);
    EXPECT_EQ(ide->userKey, "Software\\Embarcadero\\Win32Only\\23.0");
    EXPECT_TRUE(RegKeyExists(RegRoot::LocalMachine, "Software\\Embarcadero\\BDS\\23.0"));
    EXPECT_FALSE(RegKeyExists(RegRoot::CurrentUser, "Software\\Embarcadero\\BDS\\23.0"));
    EXPECT_TRUE(ReadValue(RegRoot::CurrentUser, ide->userKey + "\\Library\\Win64", "Search Path").has_value());
    // "1" comes from forceEnvOptionsUpdate; the default is "0", as checked in the next block.
    EXPECT_EQ(ReadValue(RegRoot::CurrentUser, ide->userKey + "\\Globals", "ForceEnvOptionsUpdate"), "1");
    EXPECT_EQ(ReadValue(RegRoot::LocalMachine, ide->hklmKey, "UpdatePackInstalled"), "3");
  }
  {
    IdeOptions options;
    // rootDir is given with a trailing backslash. RootDir keeps a single one, and App does not
    // double it.
    options.rootDir = machine.Dir() + "\\IDE\\Studio\\";
    // The given version replaces the profile's default both in the core package file and in
    // ProductVersion.
    options.coreVersion = "11.0.2709.7127";
    Installed ide("bds5", options);
    const std::string root = machine.Dir() + "\\IDE\\Studio";
    EXPECT_EQ(ReadValue(RegRoot::LocalMachine, ide->hklmKey, "RootDir"), root + "\\");
    EXPECT_EQ(ReadValue(RegRoot::LocalMachine, ide->hklmKey, "App"), root + "\\bin\\bds.exe");
    EXPECT_EQ(Version(root + "\\bin\\coreide100.bpl"), "11.0.2709.7127");
    EXPECT_EQ(ReadValue(RegRoot::LocalMachine, ide->hklmKey, "ProductVersion"), "11.0.2709.7127");
    EXPECT_EQ(ReadValue(RegRoot::CurrentUser, ide->userKey + "\\Globals", "ForceEnvOptionsUpdate"), "0");
    EXPECT_NE(ReadText(root + "\\bin\\rsvars.bat").find("@SET BDS=" + root + "\r\n"), std::string::npos);
    // A different rootDir does not move EnvOptions.proj out of roaming AppData.
    EXPECT_EQ(ide->envOptionsPath, appData + "\\Borland\\BDS\\5.0\\EnvOptions.proj");
  }
  {
    // Delphi 6 with two updates and three RTL patches.
    IdeOptions options;
    // updatePack 2 writes "Update #1" and "Update #2" but not "#3". rtlPatch 3 writes "Pascal RTL
    // Patch" (the first has no number) plus "#2" and "#3".
    options.updatePack = 2;
    options.rtlPatch = 3;
    Installed ide("delphi6", options);
    const auto names = ValueNamesOf(RegRoot::LocalMachine, ide->hklmKey);
    for (const char* name :
         {"Update #1", "Update #2", "Pascal RTL Patch", "Pascal RTL Patch #2", "Pascal RTL Patch #3"}) {
      EXPECT_TRUE(HasName(names, name)) << name;
    }
    EXPECT_FALSE(HasName(names, "Update #3"));
    // This profile gets no UpdatePackInstalled value, unlike bds23 above.
    EXPECT_FALSE(HasName(names, "UpdatePackInstalled"));
    EXPECT_EQ(ReadValue(RegRoot::CurrentUser, ide->userKey + "\\Debugging", "Debug DCUs Path"),
              "$(DELPHI)\\Lib\\Debug");
  }
}

// RAD Studio's 64-bit IDE: its executable and package lists, and the 64-bit
// designide.dcp unless it is to be missing.
TEST_F(IdeProfilesTest, The64BitIde) {
  // Each loop pass destroys its Installed before the next pass installs bds37 again. This matters
  // because installing an IDE that is already present is refused.
  for (const bool designIde : {true, false}) {
    SCOPED_TRACE(designIde);
    IdeOptions options;
    options.ide64 = true;
    options.ide64DesignIde = designIde;
    Installed ide("bds37", options);
    EXPECT_TRUE(platform::FileExists(ide->rootDir + "bin64\\bds.exe"));
    EXPECT_EQ(platform::FileExists(ide->rootDir + "lib\\win64\\release\\designide.dcp"), designIde);
    // The Win32 designide.dcp is present whether or not the 64-bit one is requested.
    EXPECT_TRUE(platform::FileExists(ide->rootDir + "lib\\win32\\release\\designide.dcp"));
    EXPECT_EQ(ReadValue(RegRoot::CurrentUser, ide->userKey + "\\Known Packages x64", "$(BDS)\\bin64\\dcldb370.bpl"),
              "Embarcadero Database Components");
    EXPECT_EQ(ReadValue(RegRoot::CurrentUser, ide->userKey + "\\Disabled Packages x64", "$(BDS)\\bin64\\dclsmp370.bpl"),
              "Embarcadero Sample Components");
  }
  // Without ide64, bds23 gets no 64-bit executable, library or package list.
  Installed plain("bds23", {});
  EXPECT_FALSE(platform::FileExists(plain->rootDir + "bin64\\bds.exe"));
  EXPECT_FALSE(platform::FileExists(plain->rootDir + "lib\\win64\\release\\designide.dcp"));
  EXPECT_FALSE(RegKeyExists(RegRoot::CurrentUser, plain->userKey + "\\Known Packages x64"));
}

TEST_F(IdeProfilesTest, ToolsComeFromTheToolsFolderOrArePlaceholders) {
  const std::string tools = machine.Dir() + "\\tools";
  ASSERT_TRUE(MakeDirectory(tools));
  WriteFile(tools + "\\dcc32.exe", "stand-in dcc32");
  // A file named without ".exe" is still copied to "make.exe" in Bin.
  WriteFile(tools + "\\make", "stand-in make");  // a native build's name, without ".exe"
  IdeOptions options;
  options.toolsDir = tools;
  Installed ide("bcb6", options);
  const std::string bin = ide->rootDir + "Bin\\";
  // The list has the profile's four tools, in this order, under its "Bin" folder.
  EXPECT_EQ(ide->tools,
            (std::vector<std::string>{bin + "dcc32.exe", bin + "bpr2mak.exe", bin + "make.exe", bin + "tlib.exe"}));
  EXPECT_EQ(ReadText(bin + "dcc32.exe"), "stand-in dcc32");
  EXPECT_EQ(ReadText(bin + "make.exe"), "stand-in make");
  // A tool the folder lacks is there all the same, as a placeholder with the IDE's version.
  EXPECT_EQ(Version(bin + "bpr2mak.exe"), "6.0.10.166");
  // dcc64.exe is not one of bcb6's tools, so it is not written at all.
  EXPECT_FALSE(FileExists(bin + "dcc64.exe"));
}

TEST_F(IdeProfilesTest, BadRequestsAreRefusedAndWriteNothing) {
  struct Case {
    const char* profile;
    std::function<void(IdeOptions&)> set;
    const char* message;
  };
  // Each row pairs a profile and an option change with text that the error message must contain.
  // The key form "BDS\\13.0" is refused because 13.0 is not a known profile, while "BDS\\23.0" is
  // accepted in SideBySideInstallationsStayApart.
  const Case cases[] = {
      {"bds13", [](IdeOptions&) {}, "unknown IDE profile \"bds13\""},
      {"bds24", [](IdeOptions&) {}, "unknown IDE profile"},
      {"delphi5", [](IdeOptions&) {}, "unknown IDE profile"},
      {"BDS\\13.0", [](IdeOptions&) {}, "unknown IDE profile"},
      {"bds3", [](IdeOptions& o) { o.personalities = {"BCB"}; }, "bds3 has no personality \"BCB\""},
      {"delphi7", [](IdeOptions& o) { o.personalities = {"Delphi.Win32"}; }, "delphi7 has no personalities"},
      {"bds5", [](IdeOptions& o) { o.coreVersion = "11.0.2709"; }, "core version"},
      {"bds5", [](IdeOptions& o) { o.coreVersion = "11.0.2709.70000"; }, "core version"},
      {"bds5", [](IdeOptions& o) { o.rootDir = "IDE\\Studio"; }, "full path below a drive"},
      {"bds5", [](IdeOptions& o) { o.userKeyName = "A\\B"; }, "user key name"},
      {"bds19", [](IdeOptions& o) { o.edition = "Pro_Plus"; }, "cannot hold"},
      {"delphi7", [](IdeOptions& o) { o.updatePack = 11; }, "0 to 10"},
      {"bds23", [](IdeOptions& o) { o.rtlPatch = 1; }, "bds23 has no RTL patches"},
      {"bds22", [](IdeOptions& o) { o.ide64 = true; }, "bds22 has no 64-bit IDE"},
  };
  for (const auto& c : cases) {
    IdeOptions options;
    c.set(options);
    try {
      // If an install unexpectedly succeeds, it is removed at once, so later rows and the
      // VendorKey check start clean.
      ideprofiles::UninstallIde(InstallIde(c.profile, options));
      ADD_FAILURE() << c.profile << ": no error, expected " << c.message;
    } catch (const std::runtime_error& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << c.profile << ": " << e.what();
    }
    // A refused request must have written no product key at all.
    EXPECT_EQ(VendorKey(), "") << c.profile;
  }
}

TEST_F(IdeProfilesTest, SideBySideInstallationsStayApart) {
  // The optional lets older be uninstalled through reset() while newer is still alive.
  std::optional<Installed> older;
  older.emplace("bds22");
  {
    // The key form "BDS\\23.0" resolves to the bds23 profile.
    Installed newer("BDS\\23.0");
    EXPECT_EQ(newer->profile, "bds23");
    // The same IDE again is refused, and what is there stays whole.
    EXPECT_THROW(InstallIde("bds22", {}), std::runtime_error);
    EXPECT_THROW(InstallIde("bds/22.0", {}), std::runtime_error);
    // The refused attempts must not have touched older's files or its App value.
    EXPECT_TRUE(FileExists((*older)->executable));
    EXPECT_TRUE(FileExists((*older)->corePackage));
    EXPECT_EQ(ReadValue(RegRoot::LocalMachine, (*older)->hklmKey, "App"), (*older)->executable);

    // Removing one leaves the other alone.
    older.reset();
    EXPECT_FALSE(RegKeyExists(RegRoot::LocalMachine, "Software\\Embarcadero\\BDS\\22.0"));
    EXPECT_FALSE(RegKeyExists(RegRoot::CurrentUser, "Software\\Embarcadero\\BDS\\22.0"));
    // newer's files and user keys are still in place after bds22 is removed.
    EXPECT_TRUE(FileExists(newer->executable));
    EXPECT_TRUE(FileExists(newer->envOptionsPath));
    EXPECT_TRUE(ReadValue(RegRoot::CurrentUser, newer->userKey + "\\Library\\Win32", "Search Path").has_value());
  }
  // The vendor's shared keys and folders go with the last IDE.
  EXPECT_EQ(VendorKey(), "");
  // Program Files, Public Documents and roaming AppData must each be free of the vendor folder.
  for (const auto& base : {programFiles, publicDocs, appData}) {
    EXPECT_FALSE(DirectoryExists(base + "\\Embarcadero")) << base;
  }
}
