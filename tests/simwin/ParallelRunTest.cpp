// IDEs built side by side (--jobs=N) leave the machine as IDEs built one
// after the other (--jobs=1): the same registry, the same files, and the
// same setup.log but for the times.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <regex>

#include "ExitCodes.h"
#include "ProgramRun.h"

namespace {

using namespace programrun;
namespace fs = std::filesystem;

class ParallelRunTest : public ProgramRunTest {
 protected:
  // A copy of the machine as it is now, for the other run.
  std::string CopyMachine(const std::string& name) {
    const std::string copy = root + "/" + name;
    fs::copy(machine, copy, fs::copy_options::recursive | fs::copy_options::copy_symlinks);
    return copy;
  }
  // Slow tools, so that builds of several IDEs overlap: the tools take the
  // delay from the machine's environment, which the program passes on.
  void SlowTools() {
    const std::string ini = machine + "/machine.ini";
    std::string text = ReadHost(ini);
    const std::string section = "[environment]\n";
    const size_t at = text.find(section);
    ASSERT_NE(at, std::string::npos);
    text.insert(at + section.size(), "VEXORIN_STANDIN_DELAY_MS=30\n");
    WriteHost(ini, text);
  }
  CommandResult RunOn(const std::string& on, const std::string& arguments) {
    return RunCommand("SIMWIN_ROOT=" + on + " '" + on + kPackage + "/setup.exe' " + arguments);
  }
};

// Every file of drive C: by its path, with its bytes; setup.log without its
// times and with the machine's host folder as "<machine>".
std::map<std::string, std::string> Files(const std::string& on) {
  std::map<std::string, std::string> files;
  const fs::path drive = fs::path(on) / "drive_c";
  for (const auto& entry : fs::recursive_directory_iterator(drive)) {
    const std::string name = fs::relative(entry.path(), drive).string();
    if (entry.is_symlink() || entry.is_directory()) {
      files[name] = entry.is_directory() ? "<folder>" : "<link>";
      continue;
    }
    std::string bytes = ReadHost(entry.path().string());
    if (entry.path().filename() == "setup.log") {
      static const std::regex time(R"(^\[\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3}, )", std::regex::multiline);
      bytes = std::regex_replace(bytes, time, "[time, ");
      // The archiver's front end names the machine's folder on the host.
      for (size_t at = bytes.find(on); at != std::string::npos; at = bytes.find(on, at))
        bytes.replace(at, on.size(), "<machine>");
    }
    files[name] = bytes;
  }
  return files;
}

// The names that differ between two sets of files.
std::vector<std::string> Differences(const std::map<std::string, std::string>& a,
                                     const std::map<std::string, std::string>& b) {
  std::vector<std::string> names;
  for (const auto& [name, bytes] : a) {
    const auto other = b.find(name);
    if (other == b.end() || other->second != bytes) names.push_back(name);
  }
  for (const auto& [name, bytes] : b) {
    if (a.count(name) == 0) names.push_back(name);
  }
  return names;
}

}  // namespace

TEST_F(ParallelRunTest, SideBySideLeavesTheMachineAsOneAfterTheOther) {
  struct Case {
    const char* what;
    const char* ides;
    bool failingDelphi7;  // its compiler fails: its error line, the others go on
  } cases[] = {
      {"a new installation into five IDEs, seven targets", "delphi7 bcb6 bds5 bds9 bds23", false},
      {"an IDE whose build fails", "delphi7 bds5 bds23", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(root);
    fs::create_directories(root);
    MakeMachine(c.ides);
    SlowTools();
    if (c.failingDelphi7) {
      fs::copy_file("/bin/false", machine + "/drive_c/Program Files (x86)/Borland/Delphi7/Bin/dcc32.exe",
                    fs::copy_options::overwrite_existing);
    }
    const std::string serial = CopyMachine("serial");
    const std::string parallel = CopyMachine("parallel");
    const int expected = c.failingDelphi7 ? kExitCompletedWithErrors : kExitSuccess;
    const auto one = RunOn(serial, "--autoinstall --autoclose --jobs=1");
    ASSERT_EQ(one.exitCode, expected) << one.output;
    const auto three = RunOn(parallel, "--autoinstall --autoclose --jobs=3");
    ASSERT_EQ(three.exitCode, expected) << three.output;

    const std::string log = ReadHost(parallel + kInstallDir + "/setup.log");
    EXPECT_TRUE(Has(log, "]Installation completed\r\n"));
    if (c.failingDelphi7) {
      EXPECT_TRUE(Has(log, ", Error]Error compiling package: vxVexorinD7.dpk\r\n"));
    }
    EXPECT_EQ(RunCommand(kSimwin + " export " + serial).output, RunCommand(kSimwin + " export " + parallel).output);
    EXPECT_EQ(Differences(Files(serial), Files(parallel)), std::vector<std::string>{});
  }
}
