/*
 * Matches the setup program's arguments against a table of option items, each bound by reference
 * to one field of TCmdOptions. The constructor builds the table, offers every argument to the
 * items in order, handles a help request, then drops the table and checks the --jobs= text.
 * HelpText builds a throwaway instance with no arguments and registers the table again, because
 * the constructor has already cleared it.
 */
#include "CmdLineUtils.h"

#include <cstdlib>

#include "ExitCodes.h"
#include "Utils.h"
#include "platform/Dialogs.h"
#include "platform/Environment.h"
#include "platform/Text.h"

std::unique_ptr<TCmdOptions> CmdOptions;

// A separator item never claims an argument.
bool TItem::IsItem(const std::string& /*ParStr*/) { return false; }

bool TBoolItem::IsItem(const std::string& ParStr) {
  if (platform::SameTextAscii(ParStr, FName)) {
    FValue = true;
    return true;
  }
  // A trailing minus turns the switch off. For example, "--keep-files-" sets FKeepFiles to false.
  if (platform::SameTextAscii(ParStr, FName + "-")) {
    FValue = false;
    return true;
  }
  return false;
}

bool TStringItem::IsItem(const std::string& ParStr) {
  if (!StrStartsWith(ParStr, FName, true)) return false;
  // The value is whatever follows the name, and it may be empty: "--log=run.txt" stores "run.txt",
  // and "--log=" stores "".
  FValue = ParStr.substr(FName.size());
  return true;
}

TCmdOptions::TCmdOptions(const std::vector<std::string>& args, HelpAction helpAction) {
  RegisterOptions();
  for (const std::string& arg : args) {
    // The first item that matches wins. An argument that no item matches is dropped without any
    // message.
    for (const auto& item : FItemList) {
      if (item->IsItem(arg)) break;
    }
  }
  if (FHelp && helpAction == HelpAction::ShowAndExit) {
    platform::AttachConsole();
    PrintHelp();
    std::exit(kExitHelp);
  }
  // The items hold references into this object. Dropping them here keeps them from outliving the
  // parse.
  FItemList.clear();
  ParseJobs();
}

void TCmdOptions::ParseJobs() {
  // When --jobs= is absent, FJobs stays 0.
  if (FJobsText.empty()) return;
  // A whole number from 1 up, in decimal digits only.
  constexpr int kMaxJobs = 1024;
  int value = 0;
  // Allowing at most four digits keeps the value from overflowing before the range check. "0012"
  // gives 12, while "2000" fails with a JobsError.
  bool valid = FJobsText.size() <= 4;
  for (const char c : FJobsText) {
    if (c < '0' || c > '9') valid = false;
    // After the first non-digit, accumulation stops, so the bad character only marks the text
    // invalid.
    if (valid) value = value * 10 + (c - '0');
  }
  if (!valid || value < 1 || value > kMaxJobs) {
    FJobsError = "--jobs= needs a whole number from 1 to " + std::to_string(kMaxJobs) + ", not \"" + FJobsText + "\"";
    return;
  }
  FJobs = value;
}

void TCmdOptions::AddBoolOption(const std::string& name, const std::string& help, bool& field) {
  FItemList.push_back(std::make_unique<TBoolItem>(name, help, field));
}

void TCmdOptions::AddSeparator() { FItemList.push_back(std::make_unique<TItem>("", "")); }

void TCmdOptions::AddStringOption(const std::string& name, const std::string& help, std::string& field) {
  FItemList.push_back(std::make_unique<TStringItem>(name, help, field));
}

void TCmdOptions::RegisterOptions() {
  AddBoolOption("--ignore-ide", "Start installer even if Delphi/BCB is running.", FIgnoreIDE);
  AddBoolOption("--ignore-bcb", "Do not display and compile BCB versions.", FIgnoreBCB);
  AddBoolOption("--ignore-delphi", "Do not display and compile Delphi versions.", FIgnoreDelphi);
  AddSeparator();
  AddBoolOption("--keep-files", "Do not call \"clean\".", FKeepFiles);
  AddBoolOption("--autoupdate", "Updates all IDEs where Vexorin is installed.", FAutoUpdate);
  AddBoolOption("--autoinstall", "Installs Vexorin for all installed IDEs.", FAutoInstall);
  AddBoolOption("--build", "Rebuilds the packages by default", FRebuildPackages);
  AddBoolOption("--autoclose", "Automatically close the installer after a successfull installation",
                FAutoCloseAfterSuccess);
  AddBoolOption("--autouninstall", "Uninstalls Vexorin from all IDEs and removes its files.", FAutoUninstall);
  AddStringOption("--log=", "Also writes the log of the run to the file X.", FLogFile);
  AddSeparator();
  AddStringOption("-rDelphi=", "Sets the Registry path for the Delphi IDEs.", FRegistryKeyDelphi);
  AddStringOption("-rBCB=", "Sets the Registry path for the BCB IDEs.", FRegistryKeyBCB);
  AddStringOption("-rBDS=", "Sets the Registry path for the BDS IDEs. (-rBDS=Win32Only)", FRegistryKeyBDS);
  AddStringOption("--lang=", "Sets the Installer's language to X.", FLang);
  AddBoolOption("--help", "Show this screen.", FHelp);
  AddBoolOption("/?", "", FHelp);
  AddBoolOption("-h", "", FHelp);
  AddStringOption("--jobs=", "Builds the packages for up to X IDEs at once (1: one after the other).", FJobsText);
}

std::string TCmdOptions::FormatHelp() const {
  static const std::string kEol = "\r\n";
  std::string out = kEol;
  for (const auto& item : FItemList) {
    // A separator adds an empty line. Its help is empty, so the next check skips it. Entries such
    // as "/?" and "-h" have no help text and are never listed.
    if (item->Name().empty()) out += kEol;
    if (item->Help().empty()) continue;
    std::string name = item->Name();
    if (dynamic_cast<const TStringItem*>(item.get()) != nullptr) name += "X";
    // Names are padded to 20 columns, and longer names are not cut. String options show an X for
    // their value, as in "--log=X".
    if (name.size() < 20) name.resize(20, ' ');
    out += name + "  " + item->Help() + kEol;
  }
  out += kEol;
  return out;
}

std::string TCmdOptions::HelpText() {
  TCmdOptions options({}, HelpAction::RecordOnly);
  // This second registration is needed because the constructor cleared the table. With no
  // arguments, the help flag stays false, so nothing exits.
  options.RegisterOptions();
  return options.FormatHelp();
}

void TCmdOptions::PrintHelp() {
  platform::ConsoleWrite(FormatHelp());
  platform::ConsoleReadLine();
}

// If the program's own arguments ask for help, this call prints the help screen and ends the
// process.
void InitCmdLineUtils() { CmdOptions = std::make_unique<TCmdOptions>(platform::CommandLineArguments()); }

void FinalizeCmdLineUtils() { CmdOptions.reset(); }
