// The product version and the installation data.
#include "Compile/InstallData.h"

#include <gtest/gtest.h>

#include "IdeFixture.h"
#include "SysUtils.h"
#include "platform/Environment.h"
#include "platform/FileSystem.h"
#include "platform/Shell.h"

using platform::RegRoot;

// TVersion splits the text into a dotted number and an edition, and normalises both parts;
// VersionShort, Edition and Version expose the results.
TEST(VersionTest, ParsesNumbersAndEdition) {
  struct Case {
    const char* text;
    const char *shortVersion, *edition, *full;
  };
  // "Professional With Sources" gains the word Edition, and matching ignores case. An unknown word
  // between the edition and With Sources is dropped. "Enterprise" and a missing edition both give
  // Standard Edition. "5..12.3" drops the empty part, and "5.12" gives ".." with Standard Edition.
  // Spaces, tabs and line breaks around the text are trimmed.
  const Case cases[] = {
      {"5.12.3.811 Professional With Sources", "5.12.3.811", "Professional Edition With Sources",
       "5.12.3.811 Professional Edition With Sources"},
      {"5.12.3 Trial", "5.12.3", "Trial Edition", "5.12.3 Trial Edition"},
      {"5..12.3", "5.12.3", "Standard Edition", "5.12.3 Standard Edition"},
      {"5.12.3.811 professional with sources", "5.12.3.811", "Professional Edition With Sources", nullptr},
      {"5.12.3.811 Trial something With Sources", "5.12.3.811", "Trial Edition With Sources", nullptr},
      {"5.12.3.811 Free", "5.12.3.811", "Free Edition", nullptr},
      {"5.12 Professional", "..", "Standard Edition", ".. Standard Edition"},
      {"  \r\n5.1.2.3\tEnterprise \r\n", "5.1.2.3", "Standard Edition", nullptr},
  };
  for (const auto& c : cases) {
    const TVersion v(c.text);
    EXPECT_EQ(v.VersionShort(), c.shortVersion) << c.text;
    EXPECT_EQ(v.Edition(), c.edition) << c.text;
    // A null full marks the rows where Version() is not checked.
    if (c.full != nullptr) {
      EXPECT_EQ(v.Version(), c.full) << c.text;
    }
  }
  // EditionText keeps the text after the number as it was written, without the case and wording
  // changes that Edition applies.
  EXPECT_EQ(TVersion("5.12.3.811 professional with sources").EditionText(), "professional with sources");
  // Empty and whitespace-only input must throw. The message quotes the input untrimmed, so "  \r\n
  // " appears in it with its whitespace.
  for (const char* bad : {"", "  \r\n "}) {
    try {
      TVersion v(bad);
      ADD_FAILURE() << "no error for '" << bad << "'";
    } catch (const Exception& e) {
      EXPECT_EQ(std::string(e.what()), std::string("Bad version string: \"") + bad + "\"");
    }
  }
}

// Each test gets a fresh IdeFixture and a Package folder inside it. That folder holds the version
// file and is the current directory while each TInstallData is built.
class InstallDataTest : public ::testing::Test {
 protected:
  InstallDataTest() {
    package = ide.Dir() + "\\Package";
    EXPECT_TRUE(platform::MakeDirectory(package));
    saved = platform::GetCurrentDir();
    platform::SetCurrentDir(package);
    WriteFile(package + "\\version", "5.12.3.811 Professional With Sources");
  }
  // Puts back the saved directory and resets the global CmdOptions, so that neither carries over
  // into later tests.
  ~InstallDataTest() override {
    platform::SetCurrentDir(saved);
    CmdOptions.reset();
  }
  // Writes the three values the installed state is read from under the product key. DemoDir is
  // always D:\Demos, which SavedSettingsRoundTrip later expects to read back.
  void SaveInstalled(const std::string& version, const std::string& installDir) {
    ide.SetString(RegRoot::LocalMachine, kProductRegistryKey, "InstallDir", installDir);
    ide.SetString(RegRoot::LocalMachine, kProductRegistryKey, "DemoDir", "D:\\Demos");
    ide.SetString(RegRoot::LocalMachine, kProductRegistryKey, "InstalledVersion", version);
  }

  IdeFixture ide;
  std::string package;
  std::string saved;
};

TEST_F(InstallDataTest, NewInstallationGetsDefaultFolders) {
  // An empty file named withsrcs is enough to make WithSources true.
  WriteFile(package + "\\withsrcs", "");
  ASSERT_TRUE(platform::MakeDirectory(package + "\\marlin"));  // a folder is no marker
  TInstallData data;
  EXPECT_EQ(data.InstallType(), itNew);
  EXPECT_FALSE(data.Installed());
  // With no saved product key, the defaults are fixed names under known folders, and PackagesDir
  // is derived from DemoDir.
  EXPECT_EQ(data.InstallDir(), platform::KnownFolderPath(platform::KnownFolder::ProgramFiles) + "\\Orlentix\\Vexorin");
  EXPECT_EQ(data.DemoDir(), platform::KnownFolderPath(platform::KnownFolder::CommonDocuments) + "\\Orlentix");
  EXPECT_EQ(data.PackagesDir(), data.DemoDir() + "\\Packages");
  EXPECT_EQ(data.StartFolderSelected(), "Orlentix\\Vexorin VCL Edition");
  EXPECT_EQ(data.StartFolderSelectedFull(),
            platform::KnownFolderPath(platform::KnownFolder::StartMenuPrograms) + "\\Orlentix\\Vexorin VCL Edition");
  EXPECT_TRUE(data.WithSources());
  EXPECT_FALSE(data.IncludeMarlin());
  EXPECT_TRUE(data.VisitWeb());
  EXPECT_EQ(data.Version().Version(), "5.12.3.811 Professional Edition With Sources");
}

TEST_F(InstallDataTest, InstallationTypeFollowsTheSavedVersion) {
  struct Case {
    const char *saved, *installDir;
    TInstallType type;
  };
  // By these rows, maintenance needs the saved version to equal the package's normalised version
  // in full and a non-empty install folder. A different edition, or a newer saved number, gives an
  // update. An empty folder or an empty version gives a new installation.
  const Case cases[] = {
      {"5.12.3.811 Professional Edition With Sources", "C:\\Vexorin", itMainternance},
      {"5.12.3.811 Trial Edition", "C:\\Vexorin", itUpdate},
      {"5.13.0 Professional Edition With Sources", "C:\\Vexorin", itUpdate},  // older package over newer
      {"5.12.3.811 Professional Edition With Sources", "", itNew},
      {"", "C:\\Vexorin", itNew},  // no version recorded: loading stops
  };
  for (const auto& c : cases) {
    SaveInstalled(c.saved, c.installDir);
    TInstallData data;
    EXPECT_EQ(data.InstallType(), c.type) << c.saved << " in '" << c.installDir << "'";
  }
  // A missing version keeps the saved folder as the proposal.
  TInstallData data;
  // The registry still holds the last row, an empty version with C:\Vexorin. So the saved folder
  // is proposed while InstalledVersion stays null.
  EXPECT_EQ(data.InstallDir(), "C:\\Vexorin");
  EXPECT_EQ(data.InstalledVersion(), nullptr);
}

TEST_F(InstallDataTest, SavedSettingsRoundTrip) {
  WriteFile(package + "\\withsrcs", "");
  SaveInstalled("5.12.3.811 Professional Edition With Sources", "C:\\Vexorin");
  {
    TInstallData data;
    data.SetVisitWeb(false);
    data.SetCompilationMode(cmTMS);
    data.SetInstalled(true);
    // With Installed true, saving writes StartFolder, Visit Web as DWORD 0 and cmTMS as DWORD 2,
    // as the reads below check.
    data.SaveToRegistry();
  }
  platform::RegistryKey key;
  ASSERT_TRUE(key.OpenRead(RegRoot::LocalMachine, kProductRegistryKey));
  EXPECT_EQ(key.ReadString("StartFolder"), "Orlentix\\Vexorin VCL Edition");
  EXPECT_EQ(key.ReadDWord("Visit Web"), 0u);
  EXPECT_EQ(key.ReadDWord("CompilationMode"), 2u);
  {
    // A second instance reads the saved values back, and DemoDir comes from SaveInstalled.
    TInstallData data;
    EXPECT_FALSE(data.VisitWeb());
    EXPECT_EQ(data.CompilationMode(), cmTMS);
    EXPECT_EQ(data.DemoDir(), "D:\\Demos");
    data.SetInstalled(false);
    data.SaveToRegistry();
  }
  // Saving with Installed false deletes the product key itself, not just the values written above.
  EXPECT_FALSE(platform::RegKeyExists(RegRoot::LocalMachine, kProductRegistryKey));
  // The vendor's key goes with it when nothing else is in it ...
  EXPECT_FALSE(platform::RegKeyExists(RegRoot::LocalMachine, kVendorRegistryKey));
  // ... and stays with another product of the vendor in it.
  SaveInstalled("5.12.3.811 Professional Edition With Sources", "C:\\Vexorin");
  // A sibling key under the vendor key is what keeps the vendor key alive after the product key is
  // removed.
  ide.SetString(RegRoot::LocalMachine, std::string(kVendorRegistryKey) + "\\Other Product", "InstallDir", "C:\\Other");
  {
    TInstallData data;
    data.SetInstalled(false);
    data.SaveToRegistry();
  }
  EXPECT_FALSE(platform::RegKeyExists(RegRoot::LocalMachine, kProductRegistryKey));
  EXPECT_TRUE(platform::RegKeyExists(RegRoot::LocalMachine, std::string(kVendorRegistryKey) + "\\Other Product"));
  // Without sources the saved mode does not count.
  SaveInstalled("5.12.3.811 Professional Edition With Sources", "C:\\Vexorin");
  ide.SetDWord(RegRoot::LocalMachine, kProductRegistryKey, "CompilationMode", 2);
  // Without the withsrcs marker, the saved CompilationMode of 2 is ignored and the mode falls back
  // to cmVCL.
  ASSERT_TRUE(platform::RemoveFile(package + "\\withsrcs"));
  TInstallData data;
  EXPECT_EQ(data.CompilationMode(), cmVCL);
}

TEST_F(InstallDataTest, VersionFileIsReadAsText) {
  // Blank lines before the text and line breaks after it are trimmed before parsing, so only the
  // edition is normalised.
  WriteFile(package + "\\version", "\r\n5.12.3 Trial\r\n\r\n");
  {
    TInstallData data;
    EXPECT_EQ(data.Version().Version(), "5.12.3 Trial Edition");
  }
  WriteFile(package + "\\version", " \r\n");
  // A whitespace-only file makes the TInstallData constructor itself throw. Only the message
  // prefix is checked, since rfind at position 0 returns 0 just when the message starts with it.
  try {
    TInstallData data;
    ADD_FAILURE() << "no error";
  } catch (const Exception& e) {
    EXPECT_EQ(std::string(e.what()).rfind("Bad version string: ", 0), 0u) << e.what();
  }
}
