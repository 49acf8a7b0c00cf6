// Captured execution with real child processes, the same on simwin and win32.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "CapExec.h"
#include "SysUtils.h"
#include "TestMachine.h"
#include "TestTools.h"
#include "platform/Environment.h"
#include "platform/FileSystem.h"
#include "platform/System.h"
#include "platform/Text.h"

namespace {

struct Captured {
  int32_t exitCode = 0;
  std::vector<std::string> lines;
};

// What the process-started handler saw; a plain procedure has no object.
struct StartedRecord {
  int calls = 0;
  uint32_t processId = 0;
  bool suspended = false;
};
StartedRecord started;

void OnStarted(platform::ProcessInformation& info) {
  ++started.calls;
  started.processId = info.dwProcessId;
  started.suspended = platform::IsSuspended(info);
}

}  // namespace

class CapExecTest : public ::testing::Test {
 protected:
  void SetUp() override { InstallProgram(TESTCHILD_PATH, child); }

  Captured Capture(const std::string& parameters, const std::string& pathValue = "") {
    Captured run;
    run.exitCode = CaptureExecute(
        "\"" + child + "\"", parameters, dir, [&](const std::string& text, bool&) { run.lines.push_back(text); },
        nullptr, false, pathValue);
    return run;
  }

  TestMachine machine;
  std::string dir = machine.Dir();
  std::string child = dir + "\\testchild.exe";
};

TEST_F(CapExecTest, LinesOfRealChildren) {
  struct Case {
    const char* parameters;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"out:a\\r\\nb\\nc", {"a", "b", "c"}},
      {"out:a\\r\\n\\rb\\n", {"a", "b"}},
      {"out:a\\n\\rb", {"a", "", "b"}},
      {"out:10%\\r20%\\r30%\\r\\n", {"10%", "20%", "30%"}},
      {"out:\\n\\nx\\n", {"", "", "x"}},
      // The CR arrives in one polling pass, its LF in a later one: one break.
      {"out:a\\r sleep:400 out:\\nb", {"a", "b"}},
      {"out:a\\r sleep:400 out:b", {"a", "b"}},
      {"out:a\\r", {"a"}},
      // Standard output and error arrive through one pipe, in writing order.
      {"out:o1\\n err:e1\\n out:o2\\n err:e2", {"o1", "e1", "o2", "e2"}},
      {"exit:0", {}},
  };
  for (const auto& c : cases) {
    const Captured run = Capture(c.parameters);
    EXPECT_EQ(run.exitCode, 0) << c.parameters;
    EXPECT_EQ(run.lines, c.lines) << c.parameters;
  }
}

// Much output, many times the pipe's size: every line, in order, none doubled.
TEST_F(CapExecTest, LargeOutputArrivesWholeAndInOrder) {
  constexpr long kLines = 300000;
  long next = 0;
  long wrong = 0;
  std::string firstWrong;
  const int32_t code =
      CaptureExecute("\"" + child + "\"", "lines:" + std::to_string(kLines), dir, [&](const std::string& text, bool&) {
        if (text != "line " + std::to_string(next) && wrong++ == 0) {
          firstWrong = std::to_string(next) + ": " + text;
        }
        ++next;
      });
  EXPECT_EQ(code, 0);
  EXPECT_EQ(next, kLines);
  EXPECT_EQ(wrong, 0) << firstWrong;
}

TEST_F(CapExecTest, ExitCodeWorkingFolderAndArguments) {
  EXPECT_EQ(Capture("out:x exit:3").exitCode, 3);
  const Captured cwd = Capture("cwd");
  ASSERT_EQ(cwd.lines.size(), 1u);
  EXPECT_TRUE(platform::SameTextAscii(cwd.lines[0], dir)) << cwd.lines[0];
  // The child splits its command line with the Windows rules.
  const Captured args = Capture("args \"a b\" c\\\"d \"\"");
  EXPECT_EQ(args.lines, (std::vector<std::string>{"[args]", "[a b]", "[c\"d]", "[]"}));
}

TEST_F(CapExecTest, ChildThatReadsItsInputSeesItsEndAtOnce) {
  const auto begin = std::chrono::steady_clock::now();
  const Captured run = Capture("stdin out:done");
  EXPECT_EQ(run.lines, (std::vector<std::string>{"stdin:0", "done"}));
  EXPECT_LT(std::chrono::steady_clock::now() - begin, std::chrono::seconds(20));
}

TEST_F(CapExecTest, UnquotedProgramPathWithBlanks) {
  ASSERT_TRUE(platform::MakeDirectory(dir + "\\Tool Folder"));
  InstallProgram(TESTCHILD_PATH, dir + "\\Tool Folder\\testchild.exe");
  std::vector<std::string> lines;
  const int32_t code = CaptureExecute(dir + "\\Tool Folder\\testchild.exe", "out:ran", dir,
                                      [&](const std::string& text, bool&) { lines.push_back(text); });
  EXPECT_EQ(code, 0);
  EXPECT_EQ(lines, std::vector<std::string>{"ran"});
}

TEST_F(CapExecTest, ProgramSearchAndEnvironment) {
  // A name without folder or extension is looked up in this process's PATH,
  // ".exe" added; the child gets this process's environment.
  const auto path = platform::GetEnv("PATH");
  ASSERT_TRUE(platform::SetEnv("PATH", dir));
  ASSERT_TRUE(platform::SetEnv("VEXORIN_CAPEXEC", "seen"));
  std::vector<std::string> lines;
  const int32_t code = CaptureExecute("testchild", "env:VEXORIN_CAPEXEC", dir,
                                      [&](const std::string& text, bool&) { lines.push_back(text); });
  platform::UnsetEnv("VEXORIN_CAPEXEC");
  if (path) {
    platform::SetEnv("PATH", *path);
  } else {
    platform::UnsetEnv("PATH");
  }
  EXPECT_EQ(code, 0);
  EXPECT_EQ(lines, std::vector<std::string>{"VEXORIN_CAPEXEC=seen"});
}

TEST_F(CapExecTest, MissingWorkingFolderFailsTheStart) {
  try {
    CaptureExecute("\"" + child + "\"", "", dir + "\\missing", [](const std::string&, bool&) {});
    FAIL() << "no exception";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), "CreateProcess fails: error code 267 Message: " + platform::SystemErrorText(267));
  }
}

TEST_F(CapExecTest, MissingProgramRaisesTheSystemError) {
  try {
    CaptureExecute("\"" + dir + "\\missing.exe\"", "", dir, [](const std::string&, bool&) {});
    FAIL() << "no exception";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), "CreateProcess fails: error code 2 Message: " + platform::SystemErrorText(2));
  }
}

TEST_F(CapExecTest, NoLineHandlerStartsNothing) {
  const std::string marker = dir + "\\ran.txt";
  EXPECT_EQ(CaptureExecute("\"" + child + "\"", "touch:" + marker, dir, nullptr), -2);
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_FALSE(platform::FileExists(marker));
}

TEST_F(CapExecTest, PathOverrideReachesTheChildAndIsUndone) {
  const auto before = platform::GetEnv("PATH");
  const Captured run = Capture("env:PATH", "C:\\Only\\This");
  EXPECT_EQ(run.lines, std::vector<std::string>{"PATH=C:\\Only\\This"});
  EXPECT_EQ(platform::GetEnv("PATH"), before);

  // Also when the child cannot be started.
  EXPECT_THROW(
      CaptureExecute(
          "\"" + dir + "\\missing.exe\"", "", dir, [](const std::string&, bool&) {}, nullptr, false, "C:\\Other"),
      Exception);
  EXPECT_EQ(platform::GetEnv("PATH"), before);

  // Without an override the child sees this process's PATH.
  const Captured inherited = Capture("env:PATH");
  EXPECT_EQ(inherited.lines, std::vector<std::string>{"PATH=" + before.value_or("(unset)")});
}

// Termination completes after the call that asks for it: the exit code is
// read only once the child has ended (never 259, still active). Several
// rounds, as the window is short. With Ctrl-C on abort, a child that does not
// end of it within the grace time (here one that ignores it) is terminated
// all the same; whether the Ctrl-C reaches a child depends on the console
// they share, and simwin's process test shows its delivery.
TEST_F(CapExecTest, AbortEndsTheChildWithExitCodeOne) {
  for (const bool ctrlC : {false, false, false, false, false, false, false, false, true}) {
    int lines = 0;
    const auto begin = std::chrono::steady_clock::now();
    const int32_t code = CaptureExecute(
        "\"" + child + "\"", ctrlC ? "ignore-ctrl-c forever" : "forever", dir,
        [&](const std::string& text, bool& abort) {
          EXPECT_EQ(text, "tick");
          if (++lines == 3) abort = true;
        },
        nullptr, ctrlC);
    EXPECT_EQ(code, 1) << "Ctrl-C " << ctrlC;
    EXPECT_GE(lines, 3);
    EXPECT_LT(std::chrono::steady_clock::now() - begin, std::chrono::seconds(20));
  }
}

TEST_F(CapExecTest, StartedHandlerRunsOnceWhileTheChildWaits) {
  started = StartedRecord{};
  const std::string marker = dir + "\\started.txt";
  std::vector<std::string> lines;
  const int32_t code = CaptureExecute(
      "\"" + child + "\"", "touch:" + marker + " out:after", dir,
      [&](const std::string& text, bool&) { lines.push_back(text); }, nullptr, false, "", OnStarted);
  EXPECT_EQ(code, 0);
  EXPECT_EQ(started.calls, 1);
  EXPECT_NE(started.processId, 0u);
  EXPECT_TRUE(started.suspended);
  EXPECT_TRUE(platform::FileExists(marker));
  EXPECT_EQ(lines, std::vector<std::string>{"after"});
}

TEST_F(CapExecTest, IdleHandlerRunsOncePerPass) {
  int idle = 0;
  void* sender = &idle;
  std::vector<std::string> lines;
  const int32_t code = CaptureExecute(
      "\"" + child + "\"", "out:one\\n sleep:500 out:two\\n", dir,
      [&](const std::string& text, bool&) { lines.push_back(text); },
      [&](void* s) {
        ++idle;
        sender = s;
      });
  EXPECT_EQ(code, 0);
  EXPECT_EQ(lines, (std::vector<std::string>{"one", "two"}));
  EXPECT_GE(idle, 2);
  EXPECT_EQ(sender, nullptr);
}

TEST_F(CapExecTest, HandlerThatRaisesLeavesNoChildBehind) {
  const std::string marker = dir + "\\late.txt";
  EXPECT_THROW(CaptureExecute("\"" + child + "\"", "out:first\\n sleep:1500 touch:" + marker, dir,
                              [](const std::string&, bool&) { throw Exception("handler failed"); }),
               Exception);
  std::this_thread::sleep_for(std::chrono::milliseconds(2500));
  EXPECT_FALSE(platform::FileExists(marker));
}
