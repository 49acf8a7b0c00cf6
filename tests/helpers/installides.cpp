// Installs simulated IDEs from their profiles into the machine it runs on
// (under Wine: the Wine prefix), with the stand-in command-line tools of a
// folder, for whole runs of the Windows setup program.
//
//   installides TOOLS_FOLDER PROFILE[+ide64|+ide64-without-designide]...
//
// "+ide64" gives RAD Studio 12 or 13 its 64-bit IDE; "+ide64-without-designide"
// the 64-bit IDE without its 64-bit designide.dcp.
#include <cstdio>
#include <stdexcept>
#include <string>

#include "common/IdeProfiles.h"

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: installides TOOLS_FOLDER PROFILE[+ide64|+ide64-without-designide]...\n");
    return 2;
  }
  ideprofiles::IdeOptions options;
  options.toolsDir = argv[1];
  for (int i = 2; i < argc; ++i) {
    std::string profile = argv[i];
    ideprofiles::IdeOptions ideOptions = options;
    const size_t plus = profile.find('+');
    if (plus != std::string::npos) {
      const std::string variant = profile.substr(plus + 1);
      profile.erase(plus);
      if (variant != "ide64" && variant != "ide64-without-designide") {
        std::fprintf(stderr, "installides: %s: unknown variant \"%s\"\n", argv[i], variant.c_str());
        return 2;
      }
      ideOptions.ide64 = true;
      ideOptions.ide64DesignIde = variant == "ide64";
    }
    try {
      const auto ide = ideprofiles::InstallIde(profile, ideOptions);
      std::printf("%s %s\n", argv[i], ide.rootDir.c_str());
    } catch (const std::exception& e) {
      std::fprintf(stderr, "installides: %s: %s\n", argv[i], e.what());
      return 1;
    }
  }
  return 0;
}
