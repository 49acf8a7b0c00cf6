// A package without its version file: the error is raised, and nothing is
// shown (the start-up shows the error's message, once).
#include <gtest/gtest.h>

#include "Compile/InstallData.h"
#include "SysUtils.h"
#include "TestMachine.h"
#include "platform/Environment.h"
#include "platform/gui/headless/Headless.h"

TEST(InstallDataSimwinTest, MissingVersionFileIsRaisedNotShown) {
  TestMachine machine;
  ASSERT_TRUE(platform::SetCurrentDir(machine.Dir()));
  std::vector<std::string> shown;
  gui::headless::SetOutput([&shown](const std::string& line) { shown.push_back(line); });
  const std::string text = "File not exists:\"version\". Invalid installer package.";
  try {
    TInstallData data;
    ADD_FAILURE() << "no error";
  } catch (const Exception& e) {
    EXPECT_EQ(e.what(), text);
  }
  gui::headless::SetOutput(nullptr);
  EXPECT_EQ(shown, std::vector<std::string>{});
  CmdOptions.reset();
}
