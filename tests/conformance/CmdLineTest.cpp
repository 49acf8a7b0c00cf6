// Parsing of the command line.
#include "CmdLineUtils.h"

#include <gtest/gtest.h>

namespace {

// Every test builds its options with HelpAction::RecordOnly, so a help argument is only read back
// through Help() while the rest of the arguments are still parsed.
TCmdOptions Parse(const std::vector<std::string>& args) {
  return TCmdOptions(args, TCmdOptions::HelpAction::RecordOnly);
}

}  // namespace

// A boolean option matches only the whole argument, in any case, and the last mention wins: a
// trailing "-" switches it off again. So "--ignore-bcb" then "--ignore-bcb-" gives false, while
// the reverse order gives true. "--ignore-bcb=1" and the shorter "--ignore-bc" match nothing.
TEST(CmdLineTest, BooleanOptionsMatchTheWholeArgumentInAnyCase) {
  struct Case {
    std::vector<std::string> args;
    bool ignoreBCB;
  };
  const Case cases[] = {
      {{"--IGNORE-BCB"}, true},
      {{"--ignore-bcb", "--ignore-bcb-"}, false},
      {{"--ignore-bcb-", "--ignore-bcb"}, true},
      {{"--ignore-bcb=1"}, false},
      {{"--ignore-bc"}, false},
      {{}, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TCmdOptions(c.args, TCmdOptions::HelpAction::RecordOnly).IgnoreBCB(), c.ignoreBCB)
        << ::testing::PrintToString(c.args);
  }
}

// IgnoreBCB stays false because only "--ignore-bcb" sets it. The log path keeps its blank
// unchanged.
TEST(CmdLineTest, EveryOptionSetsItsOwnField) {
  TCmdOptions o(
      {"--ignore-ide", "--ignore-delphi", "--keep-files", "--autoupdate", "--autoinstall", "--build", "--autoclose",
       "--autouninstall", "-rDelphi=D", "-rBCB=B", "-rBDS=S", "--lang=de", "--log=C:\\Logs\\Vexorin Setup.log"},
      TCmdOptions::HelpAction::RecordOnly);
  EXPECT_TRUE(o.IgnoreIDE());
  EXPECT_FALSE(o.IgnoreBCB());
  EXPECT_TRUE(o.IgnoreDelphi());
  EXPECT_TRUE(o.KeepFiles());
  EXPECT_TRUE(o.AutoUpdate());
  EXPECT_TRUE(o.AutoInstall());
  EXPECT_TRUE(o.RebuildPackages());
  EXPECT_TRUE(o.AutoCloseAfterSuccess());
  EXPECT_TRUE(o.AutoUninstall());
  EXPECT_FALSE(o.Help());
  EXPECT_EQ(o.RegistryKeyDelphi(), "D");
  EXPECT_EQ(o.RegistryKeyBCB(), "B");
  EXPECT_EQ(o.RegistryKeyBDS(), "S");
  EXPECT_EQ(o.Lang(), "de");
  EXPECT_EQ(o.LogFile(), "C:\\Logs\\Vexorin Setup.log");

  // With no arguments, every flag is false and every string option is empty.
  const TCmdOptions none({}, TCmdOptions::HelpAction::RecordOnly);
  EXPECT_FALSE(none.IgnoreIDE() || none.KeepFiles() || none.AutoUpdate() || none.AutoUninstall() || none.Help());
  EXPECT_EQ(none.LogFile(), "");
  EXPECT_EQ(none.RegistryKeyBDS(), "");
}

// A string option matches a case-insensitive prefix and keeps everything after the first "="
// verbatim, including further "=" and blanks. A later mention replaces an earlier one, even with
// an empty value. The bare name without "=" also yields "".
TEST(CmdLineTest, StringOptionsMatchAPrefixAndKeepTheValue) {
  EXPECT_EQ(Parse({"-RBDS=Win32Only"}).RegistryKeyBDS(), "Win32Only");
  EXPECT_EQ(Parse({"-rBDS=Win32Only", "-rBDS="}).RegistryKeyBDS(), "");
  EXPECT_EQ(Parse({"-rbds=a=b c"}).RegistryKeyBDS(), "a=b c");
  EXPECT_EQ(Parse({"--lang"}).Lang(), "");
  EXPECT_EQ(Parse({"--LANG=Fr"}).Lang(), "Fr");
  EXPECT_EQ(Parse({"-rDelphi"}).RegistryKeyDelphi(), "");
  EXPECT_EQ(Parse({"--LOG=..\\Logs\\Setup.LOG"}).LogFile(), "..\\Logs\\Setup.LOG");
  EXPECT_EQ(Parse({"--log"}).LogFile(), "");
}

// Help can sit anywhere among the arguments without stopping the parsing of the others. It must
// match exactly, so "--help-" and "/?x" are not help.
TEST(CmdLineTest, HelpIsRecognisedAnywhere) {
  for (const char* help : {"--help", "/?", "-h", "-H", "--HELP"}) {
    const TCmdOptions o({"--ignore-bcb", help, "-rBDS=X"}, TCmdOptions::HelpAction::RecordOnly);
    EXPECT_TRUE(o.Help()) << help;
    EXPECT_TRUE(o.IgnoreBCB()) << help;
    EXPECT_EQ(o.RegistryKeyBDS(), "X") << help;
  }
  EXPECT_FALSE(Parse({"--help-"}).Help());
  EXPECT_FALSE(Parse({"/?x"}).Help());
}

// Unknown words, empty strings and file paths are skipped without touching the known options.
TEST(CmdLineTest, UnknownArgumentsAreIgnored) {
  const TCmdOptions o({"--unknown", "", "C:\\some file.txt", "--ignore-ide"}, TCmdOptions::HelpAction::RecordOnly);
  EXPECT_TRUE(o.IgnoreIDE());
}

// Jobs() is 0 when no value is given or the value is rejected. A rejected value sets JobsError,
// which quotes the raw text. Example: "--jobs=1025" is just past the range 1 to 1024. Overflow,
// signs, trailing letters and a leading blank are all rejected.
TEST(CmdLineTest, JobsTakeAWholeNumberFromOne) {
  struct Case {
    std::vector<std::string> args;
    int jobs;
    const char* error;
  } cases[] = {
      {{}, 0, ""},
      {{"--jobs="}, 0, ""},
      {{"--jobs=1"}, 1, ""},
      {{"--JOBS=12"}, 12, ""},
      {{"--jobs=3", "--jobs=1024"}, 1024, ""},
      {{"--jobs=0"}, 0, "--jobs= needs a whole number from 1 to 1024, not \"0\""},
      {{"--jobs=1025"}, 0, "--jobs= needs a whole number from 1 to 1024, not \"1025\""},
      {{"--jobs=99999999999"}, 0, "--jobs= needs a whole number from 1 to 1024, not \"99999999999\""},
      {{"--jobs=-2"}, 0, "--jobs= needs a whole number from 1 to 1024, not \"-2\""},
      {{"--jobs=2x"}, 0, "--jobs= needs a whole number from 1 to 1024, not \"2x\""},
      {{"--jobs= 2"}, 0, "--jobs= needs a whole number from 1 to 1024, not \" 2\""},
  };
  for (const Case& c : cases) {
    const TCmdOptions options = Parse(c.args);
    EXPECT_EQ(options.Jobs(), c.jobs) << (c.args.empty() ? "" : c.args.back());
    EXPECT_EQ(options.JobsError(), c.error) << (c.args.empty() ? "" : c.args.back());
  }
}
