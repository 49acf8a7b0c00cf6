/*
 * Sets up a simulated machine for engine tests and cleans up after it. The constructor derives the
 * demo, install and tools folders from the package folder, places five tool programs in the tools
 * folder and writes two small demo units. `Install` adds an IDE profile that uses those tools
 * unless told otherwise. `Load` makes a fresh `TInstallData` aimed at the demo and install
 * folders, and `Options` and `WritePackage` depend on it. `Log`, `LogSince` and `Between` read the
 * compiler logger's messages. The destructor removes what the engine copied into places later
 * tests share, for each target of the last loaded data.
 */
#include "EngineMachine.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "Compile/InstallData.h"
#include "Compile/TargetOptions.h"
#include "TestMachine.h"
#include "TestTools.h"
#include "Utils.h"
#include "platform/FileSystem.h"
#include "platform/Text.h"

EngineMachine::EngineMachine(const std::string& version) : package_(version) {
  demoDir = package_.Dir() + "\\Demo";
  installDir = package_.Dir() + "\\Install";
  toolsDir = package_.Dir() + "\\StandIn";
  // The tools folder has to exist before the five programs are placed in it.
  EXPECT_TRUE(SafeForceDirectories(toolsDir));
  InstallProgram(DCC32_PATH, toolsDir + "\\dcc32.exe");
  InstallProgram(DCC64_PATH, toolsDir + "\\dcc64.exe");
  InstallProgram(BPR2MAK_PATH, toolsDir + "\\bpr2mak.exe");
  InstallProgram(MAKE_PATH, toolsDir + "\\make.exe");
  InstallProgram(TLIB_PATH, toolsDir + "\\tlib.exe");
  // Each unit is an empty Pascal unit in Demo\Sources, where the `contains` paths that
  // `WritePackage` writes ("..\..\Sources\<unit>.pas") lead.
  for (const char* unit : {"vxCore", "vxQuery"}) {
    package_.Fixture().WriteText(demoDir + "\\Sources\\" + unit + ".pas",
                                 std::string("unit ") + unit + ";\r\ninterface\r\nimplementation\r\nend.\r\n");
  }
}

EngineMachine::~EngineMachine() {
  // The packages the engine copied into the system folder and the headers it
  // copied into the IDEs' header folders (which the profiles make empty), if any.
  if (InstallData) {
    const TTargetOptionsList& list = InstallData->TargetOptions();
    for (int i = 0; i < list.Count(); ++i) {
      std::vector<FoundFile> headers;
      FindFiles(list.Items(i)->HppDir(), "*.hpp", false, {}, headers);
      for (const FoundFile& header : headers) platform::RemoveFile(header.path);
      // A Win64 target's copies in its IDE's Win64 package output folder,
      // which the IDEs of later tests share under Wine.
      if (list.Items(i)->Target().Platform() == ctpWin64) {
        // An empty folder name means there is nothing to search.
        const std::string folder = TCompiler::RuntimeCopyDir(*list.Items(i));
        std::vector<FoundFile> copies;
        if (!folder.empty()) FindFiles(folder, "*.bpl", false, {}, copies);
        for (const FoundFile& copy : copies) {
          // The prefix test ignores case, so "vxCore.bpl" becomes "VXCORE.BPL" and is removed,
          // while other packages in the shared folder stay.
          if (platform::AsciiUpperCase(ExtractFileName(copy.path)).starts_with("VX")) platform::RemoveFile(copy.path);
        }
      }
      for (const char* base : {"vxVexorin", "vxEmpty"}) {
        // The package name comes from the target, and its extension is switched to ".bpl" before
        // the system folder is checked.
        const std::string name = ChangeFileExt(TCompiler::GetPackageName(list.Items(i)->Target(), base), ".bpl");
        const std::string copy = IncludeTrailingPathDelimiter(platform::SystemDirectory()) + name;
        if (platform::FileExists(copy)) platform::RemoveFile(copy);
      }
    }
  }
  // The reset comes only after the loop, because the loop reads the targets from this data.
  InstallData.reset();
}

const ideprofiles::InstalledIde& EngineMachine::Install(const std::string& profile, ideprofiles::IdeOptions options) {
  // The default is applied only when the caller left `toolsDir` empty.
  if (options.toolsDir.empty()) options.toolsDir = toolsDir;
  return package_.Install(profile, options);
}

TInstallData& EngineMachine::Load() {
  // Each call replaces the previous data, so a reference from an earlier call no longer refers to
  // a live object, and the destructor cleans only the targets of this load.
  InstallData = std::make_unique<TInstallData>();
  InstallData->SetDemoDir(demoDir);
  InstallData->SetInstallDir(installDir);
  return *InstallData;
}

// Dereferences the loaded data, so `Load` must come first.
TTargetOptions& EngineMachine::Options(const std::string& name) { return OptionsOf(*InstallData, name); }

void EngineMachine::WritePackage(TTargetOptions& options, const std::string& baseName,
                                 const std::vector<std::string>& units) {
  const std::string file = TCompiler::GetPackageName(options.Target(), baseName);
  const std::string path = options.PackagesDir() + "\\" + file;
  // Drops the last four characters, the dot and extension, so "vxVexorinD7.dpk" gives
  // "vxVexorinD7".
  const std::string name = file.substr(0, file.size() - 4);
  // The object output folder is created whether a Delphi package or a C++Builder project is
  // written.
  EXPECT_TRUE(SafeForceDirectories(options.ObjOutDir()));
  if (ExtractFileExt(file) == ".dpk") {
    std::string text = "package " + name + ";\r\n\r\n{$R *.res}\r\n{$DESCRIPTION 'Vexorin Components'}\r\n\r\n";
    text += "requires\r\n  rtl,\r\n  vcl;\r\n\r\n";
    // With no units the `contains` clause is left out. With {"vxCore", "vxQuery"} it lists "vxCore
    // in '..\..\Sources\vxCore.pas'," and then the second unit, ending with ";".
    if (!units.empty()) {
      text += "contains";
      for (size_t i = 0; i < units.size(); ++i) {
        text += i == 0 ? "\r\n  " : ",\r\n  ";
        text += units[i];
        text += " in '..\\..\\Sources\\";
        text += units[i];
        text += ".pas'";
      }
      text += ";\r\n\r\n";
    }
    text += "end.\r\n";
    package_.Fixture().WriteText(path, text);
    return;
  }
  // C++Builder: the project names the outputs relative to the packages folder.
  const std::string out = "..\\..\\" + ExtractFileName(options.BPLDir());
  std::string objFiles;
  // The object files are separated by spaces, each one "<out>\obj\<unit>.obj".
  for (const auto& unit : units) {
    if (!objFiles.empty()) objFiles += ' ';
    objFiles += out;
    objFiles += "\\obj\\";
    objFiles += unit;
    objFiles += ".obj";
  }
  std::string text = "<?xml version='1.0' encoding='utf-8' ?>\r\n<PROJECT>\r\n  <MACROS>\r\n";
  text += "    <VERSION value=\"BCB.06.00\"/>\r\n";
  text += "    <PROJECT value=\"";
  text += out;
  text += "\\";
  text += name;
  text += ".bpl\"/>\r\n    <OBJFILES value=\"";
  text += objFiles;
  text += "\"/>\r\n    <PACKAGES value=\"\"/>\r\n    <PATHCPP value=\".;..\\..\\Sources\"/>\r\n";
  text += "    <BPILIBDIR value=\"";
  text += out;
  text += "\"/>\r\n  </MACROS>\r\n</PROJECT>\r\n";
  package_.Fixture().WriteText(path, text);
  // The project also needs the bpr2mak template at the path the options name, so a minimal one is
  // written there.
  package_.Fixture().WriteText(
      options.GetBpr2MakTemplate(),
      "# package template\r\nLIBPATH = $(BCB)\\Lib;$(LIBPATH)\r\n.cpp.obj:\r\n\t$(BCC32) -c $<\r\n");
}

std::vector<std::string> EngineMachine::Log() const {
  std::vector<std::string> lines;
  // Only the message texts are kept, in the logger's order.
  for (const auto& message : compiler.Logger().Messages()) lines.push_back(message.Message);
  return lines;
}

std::vector<std::string> EngineMachine::LogSince(size_t first) const {
  auto lines = Log();
  // A `first` beyond the end is clamped, so the result is empty rather than out of range.
  lines.erase(lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(std::min(first, lines.size())));
  return lines;
}

// Returns the lines after the first line equal to `from`, up to but excluding the next line equal
// to `to`. Without `from` the result is empty. If no `to` follows, the lines run to the end. A
// repeated `from` inside the range is kept as an ordinary line.
std::vector<std::string> EngineMachine::Between(const std::vector<std::string>& lines, const std::string& from,
                                                const std::string& to) {
  std::vector<std::string> between;
  bool inside = false;
  for (const auto& line : lines) {
    if (inside && line == to) break;
    if (inside) between.push_back(line);
    if (line == from) inside = true;
  }
  return between;
}
