// The wizard: the program's main window with its twelve pages, leading
// through a new installation, an update, maintenance or an uninstallation,
// and running the engine on its compile page.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Compile/InstallData.h"
#include "Compile/TargetOptions.h"
#include "platform/gui/Widgets.h"
#include "uLogger.h"

class TFrameDirEditBrowse;

class TfMain : public gui::Form {
 public:
  TfMain();
  ~TfMain() override;

  void FormCreate();
  void InitInstaller();

  // Welcome, maintenance, licence, destination and program folder.
  void WizardCancelButtonClick();
  void cbAgreeClick();
  void rbMainternanceClick();
  void lMainternanceLabelClick(gui::RadioButton* radio);
  void wDestinationPageNextButtonClick(bool& Stop);
  void eFolderChange();
  void lFoldersClick();
  void wFolderNextButtonClick(bool& Stop);
  void wUninstallPage();

  // Compilation mode, IDE targets and configuration.
  void lblLinkClick(gui::Control* Sender);
  void IDECheckBoxClick(gui::CheckBox* Sender);
  void ForceExtractIDEClick(gui::CheckBox* Sender);
  void wIDEPagePage();
  void wIDEPageNextButtonClick(bool& Stop);
  void wConfigPageEnterPage();
  void cTargetChange();
  void clMetaProvidersClickCheck();

  // Compile and finish.
  void wCompilePage();
  void LoggerLogMessage(TLogBase* ASender, TDateTime ATimeStamp, TLogSeverity ASeverity, const std::string& AMessage);
  void wFinishEnterPage();
  void btnOpenLogFileClick();
  void btnOpenLogFolderClick();
  void btnSumbitAssistClick();
  void cbVisitWebClick();
  void wFinishFinishButtonClick(bool& Stop);

  // Goes through the pages without a person, as a user who presses Next on
  // every page would (--autoinstall, --autoupdate): the licence accepted, the
  // folders and modes as offered; with --autoinstall every IDE that can take
  // the suite gets it. --autouninstall chooses "Uninstall Vexorin" on the
  // maintenance page. Every question gets its safe answer and a line saying so.
  void RunUnattended();
  // kExitSuccess, or what an unattended run ended with.
  int ExitCode() const { return FExitCode; }

  const std::vector<std::string>& BuildLog() const { return FBuildLog; }
  bool wasErrors() const { return FWasErrors; }
  bool Compiled() const { return FCompiled; }
  bool forceExtractForAllIDE() const { return FForceExtractForAllIDE; }

  gui::Wizard* Wizard;
  gui::WizardPage* wInstallPage;
  gui::WizardPage* wUpdatePage;
  gui::WizardPage* wMainternance;
  gui::WizardPage* wLicensePage;
  gui::WizardPage* wDestinationPage;
  gui::WizardPage* wFolder;
  gui::WizardPage* wCompilationMode;
  gui::WizardPage* wIDEPage;
  gui::WizardPage* wConfigPage;
  gui::WizardPage* wUninstall;
  gui::WizardPage* wCompile;
  gui::WizardPage* wFinish;

  gui::Label* lInstall;
  gui::Label* Label1;
  gui::Label* Label2;
  gui::Label* Label11;
  gui::RadioButton* rbMainternance;
  gui::RadioButton* rbUninstall;
  gui::CheckBox* cbAgree;
  TFrameDirEditBrowse* deDemosDestination;
  TFrameDirEditBrowse* deDestination;
  gui::Edit* eFolder;
  gui::ListBox* lFolders;
  gui::RadioButton* rbCompilationModeStandard;
  gui::RadioButton* rbCompilationModeTnt;
  gui::RadioButton* rbCompilationModeTMS;
  gui::RadioButton* rbCompilationModeDevExpress;
  gui::LinkLabel* lblLink1;
  gui::LinkLabel* Label23;
  gui::ScrollBox* scrollIDE;
  gui::ComboBox* cTarget;
  gui::ImageList ImageListTargets;
  gui::CheckBox* cbIDERegistration;
  gui::GroupBox* gbOptions;
  gui::CheckBox* cbCompileFromSource;
  gui::CheckBox* cbAddSource;
  gui::CheckBox* checkBoxExtractObjFromLib;
  gui::CheckListBox* clMetaProviders;
  gui::Label* lUninstall;
  gui::Label* lUWarning;
  gui::Label* lInstallDir;
  gui::Label* lDemosDir;
  gui::RichEdit* mOutput;
  gui::ProgressBar* pbRunProgress;
  gui::Label* lblCompilerProgress;
  gui::Image* imageInformation;
  gui::Image* imageExclamation;
  gui::Label* lFinishResult;
  gui::Label* lbWasError;
  gui::Label* Label17;
  gui::Label* lSetupLogPath;
  gui::Label* lbErrorDescription;
  gui::Button* btnOpenLogFile;
  gui::Button* btnOpenLogFolder;
  gui::Button* btnSumbitAssist;
  gui::CheckBox* cbVisitWeb;
  gui::Label* lblOpenSiteDescription;

 private:
  void CreatePages();
  void CreateWelcomePages();
  void CreateSimplePages();
  void CreateTargetPages();
  void CreateRunPages();
  // One row of the IDE page: the IDE's options, its check box and its status label.
  struct IdeRow {
    TTargetOptions* options;
    gui::CheckBox* box;
    gui::Label* status;
    // The run is to install the IDE: its box was checked when the row was
    // last accepted (or at set-up). A refusal keeps it, so the compiler
    // dialog asks for an IDE that was to be installed and now cannot be.
    bool toInstall;
  };

  // Enables the pages that the installation type shows, as the IDEs' actions stand.
  void UpdatePages();
  void BuildIDECheckBoxes();
  void UpdateTargetStatus(IdeRow& Row);
  void UpdateAllTargetStatus();
  void UpdateIDEPageButtons();
  // Asks about each IDE that was to be installed and is refused for lack of
  // the command-line compiler; true when the user chose Exit.
  bool AskForMissingCompilers();
  TTargetOptions* SelectedTarget() const;
  // The engine's run of the installation type; an error that leaves it is
  // logged as the run's last line.
  void RunEngine();
  // The log written after a run; a failure is logged and shown.
  void SaveSetupLog();
  // The copy of the log that --log= asks for; a failure is a red line in the
  // pane (and on standard output in an unattended run) and nothing else.
  void SaveLogCopy();

  std::vector<IdeRow> FIdeRows;
  std::vector<std::string> FBuildLog;
  bool FWasErrors = false;
  bool FCompiled = false;
  bool FForceExtractForAllIDE = false;
  // Whether the log of this run was written, and where: setup.log in the
  // installation folder, an uninstallation's in the temporary folder.
  bool FLogWritten = false;
  std::string FLogPath;
  bool FLogCopyFailed = false;
  // An uninstallation without --ignore-ide while an IDE that has the suite
  // runs: says so, ends the run with kExitRefused and returns true.
  bool RefuseRunningIDEs();
  // A line for standard output and for the log of the run, which starts later.
  void Note(const std::string& text);
  bool FUnattended = false;
  int FExitCode = 0;
  std::vector<std::string> FNotes;
};
