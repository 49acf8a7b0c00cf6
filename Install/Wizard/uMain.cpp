// The wizard form: its pages, the page sequence of each installation type,
// the IDE rows, the configuration page, and the run on the compile page.
#include "Wizard/uMain.h"

#include "CmdLineUtils.h"
#include "Compile/Compiler.h"
#include "Compile/MetaProviders.h"
#include "ExitCodes.h"
#include "IdeVersions.h"
#include "SetupLog.h"
#include "SysUtils.h"
#include "Utils.h"
#include "WebAddresses.h"
#include "Wizard/FrmDirEditBrowse.h"
#include "Wizard/LicenseText.h"
#include "Wizard/RunProgress.h"
#include "Wizard/uDCCCompilerWarning.h"
#include "Wizard/uMessageForm.h"
#include "platform/ConsoleIO.h"
#include "platform/Shell.h"
#include "platform/System.h"

namespace {

using gui::WizardButton;

// Pixel layout of the content area on the pages that are not welcome pages. kRowStep is the
// vertical distance between IDE rows: a 17-pixel box, a 2-pixel gap and a 30-pixel status label
// take 49 pixels, which leaves space before the next box.
constexpr int kContentLeft = 24;
constexpr int kContentTop = 72;
constexpr int kContentWidth = 550;
constexpr int kRowStep = 62;

// Both welcome pages show this text. For a new installation, InitInstaller passes the caption of
// lInstall through Format with the version as its only argument.
const char* const kStrongRecommendation =
    "It is strongly recommended that you exit all Delphi IDE before running this setup program.\r\n\r\n"
    "Click Cancel to quit the setup program, then close any programs you have running.  Click Next to continue the "
    "installation.\r\n\r\n"
    "WARNING: This program is protected by copyright law and international treaties. Unauthorized reproduction or "
    "distribution of this program, or any portion of it, may result in severe civil and criminal penalties, and "
    "will be prosecuted to the maximum extent possible under law.";
const char* const kProductDescription =
    "Vexorin is a visual query builder component suite for Borland Delphi and C++ Builder which gives your "
    "end-users the ability to create complex queries via the intuitive visual interface.";
// A Format template. clMetaProvidersClickCheck fills its five arguments in order: the provider
// name with " Connectivity" appended, the dependent library, the packages folder relative to the
// install folder, the run-time package name and the design-time package name. Index 1 occurs three
// times, so the library name is repeated.
const char* const kIncompatibleVersion =
    "\"%0:s\" package should be modified according to \"%1:s\" version that you have and compiled manually. You have "
    "to change the name of \"%1:s\" run-time package according to the minor version you have installed. Edit the "
    "\"%2:s\\%3:s\" package and correct the reference to \"%1:s\" run-time package in \"requires\" section. After "
    "that you'll be able to compile this package and install the \"%4:s\" design-time package in your IDE.";
// Asked on the finish page, and only after an uninstallation. A Yes opens the feedback page with
// the short version appended to its address.
const char* const kFeedbackQuestion =
    "Thank you for evaluation of Vexorin VCL Edition!\r"
    "---------------------------------------------------------------------\r"
    "Would you like to fill a SHORT feedback form on our web-site?\r"
    "We REALLY need to know your opinion to improve our software.\r\r"
    "Thank you in advance for your concernment!";
// The core-package version from which RAD Studio 2007 can take a package without sources.
const char* const kRs2007MinimumCore = "11.0.2709.7128";

// Word wrap is on only for labels taller than 16 pixels. The 14-pixel labels stay on one line, and
// the 28-, 42- and 90-pixel labels wrap.
gui::Label* AddLabel(gui::Control* parent, const std::string& caption, int left, int top, int width, int height) {
  auto* label = parent->Add<gui::Label>(caption);
  label->SetWordWrap(height > 16);
  label->SetBounds(left, top, width, height);
  return label;
}

// The wizard adds pages in call order, and that order is the page order. UpdatePages and the
// columns of kPageFlows depend on it.
gui::WizardPage* AddPage(gui::Wizard* wizard, const std::string& name, const std::string& title,
                         const std::string& subtitle) {
  auto* page = wizard->AddPage();
  page->SetName(name);
  page->SetTitle(title);
  page->SetSubtitle(subtitle);
  return page;
}

// When a page belongs to a run.
enum class Shown {
  // Never and Always do not depend on the run. The other two values are checked against
  // InstallData each time UpdatePages runs.
  Never,
  Always,
  WithSources,   // the package has sources
  WithInstalls,  // an IDE is to be installed
};

// The pages that each installation type shows, one row per type, the
// columns in the wizard's page order. A page that a run does not show is
// disabled, and the wizard passes over it.
constexpr size_t kPageCount = 12;
// One row of kPageFlows. pages[i] is the rule for the i-th page of the array in UpdatePages, so
// that array, the creation order in CreatePages and the column order must all agree.
struct PageFlow {
  TInstallType type;
  Shown pages[kPageCount];
};
// One-letter aliases, so that the table below reads as a grid.
constexpr Shown N = Shown::Never;
constexpr Shown Y = Shown::Always;
constexpr Shown S = Shown::WithSources;
constexpr Shown I = Shown::WithInstalls;
// clang-format off
constexpr PageFlow kPageFlows[] = {
    //               Welcome Update Maint. Licence Dest. Folder Mode IDEs Config Confirm Compile Finish
    {itNew,          {Y,     N,     N,     Y,      Y,    Y,     S,   Y,   I,     N,      Y,      Y}},
    {itUpdate,       {N,     Y,     N,     Y,      N,    N,     S,   Y,   I,     Y,      Y,      Y}},
    {itMainternance, {N,     N,     Y,     N,      N,    N,     S,   Y,   I,     N,      Y,      Y}},
    {itUninstall,    {N,     N,     Y,     N,      N,    N,     N,   N,   N,     Y,      Y,      Y}},
};
// clang-format on

const PageFlow& PageFlowOf(TInstallType type) {
  // Linear search over the rows. A type without a row throws instead of falling back to a default,
  // so any new TInstallType needs its own row.
  for (const PageFlow& flow : kPageFlows) {
    if (flow.type == type) return flow;
  }
  throw Exception("No page flow for installation type " + std::to_string(static_cast<int>(type)));
}

// An IDE from version 10 on in a Turbo edition, without the command-line compiler.
bool LacksTurboCompiler(TTargetOptions& options) {
  // AskForMissingCompilers uses this to find the rows whose only refusal is the missing compiler
  // of a Turbo edition. The version test alone is not enough, because a Turbo IDE that does have
  // the compiler passes.
  return ideversion::TurboLacksCompiler(options.Target().Version()) && options.IsTurbo() && !options.HaveDCCCompiler();
}

// The welcome pages: the picture on the left, Next and Cancel.
void MakeWelcome(gui::WizardPage* page) {
  // A welcome page opens a flow, so it has no Back.
  page->SetWelcome(true);
  page->SetButtonVisible(WizardButton::Back, false);
  // The picture covers the left 164 pixels, which is why the labels of both welcome pages start at
  // x = 180.
  page->Add<gui::Image>("welcome")->SetBounds(0, 0, 164, 410);
}

}  // namespace

// CreatePages must come before FormCreate, because InitInstaller writes into the controls it
// creates.
TfMain::TfMain() {
  SetCaption("Vexorin VCL Edition");
  SetClientSize(598, 456);
  SetPosition(Position::ScreenCenter);
  CreatePages();
  // The "extract for all IDEs" choice starts off; only ForceExtractIDEClick changes it, and
  // RunEngine passes it to the engine.
  FForceExtractForAllIDE = false;
  FormCreate();
}

TfMain::~TfMain() = default;

// InitInstaller dereferences InstallData, so InstallData must be set before the form is
// constructed.
void TfMain::FormCreate() { InitInstaller(); }

// ---- The pages

void TfMain::CreatePages() {
  // The wizard fills the whole 598 by 456 client area.
  Wizard = Add<gui::Wizard>();
  Wizard->SetBounds(0, 0, 598, 456);
  // Cancel closes the form straight away, without asking for confirmation.
  Wizard->OnCancelButtonClick = [this] { WizardCancelButtonClick(); };
  // The order of these four calls is the page order that kPageFlows expects: welcome pages, simple
  // pages, target pages, run pages.
  CreateWelcomePages();
  CreateSimplePages();
  CreateTargetPages();
  CreateRunPages();
}

void TfMain::CreateWelcomePages() {
  wInstallPage = AddPage(Wizard, "wInstallPage", "Welcome to the Vexorin Installation Wizard",
                         "This wizard will install the Vexorin component on your computer.");
  MakeWelcome(wInstallPage);
  lInstall = AddLabel(wInstallPage, kStrongRecommendation, 180, 80, 400, 170);
  Label1 = AddLabel(wInstallPage, kProductDescription, 180, 262, 400, 56);

  // The two %s in this subtitle are filled by InitInstaller, for an update only, with the
  // installed version and then the new one.
  wUpdatePage = AddPage(Wizard, "wUpdatePage", "Welcome to the Vexorin Installation Wizard",
                        "This wizard will update the Vexorin component version %s currently installed on your "
                        "computer with newer version %s.");
  MakeWelcome(wUpdatePage);
  Label2 = AddLabel(wUpdatePage, kStrongRecommendation, 180, 80, 400, 170);
  Label11 = AddLabel(wUpdatePage, kProductDescription, 180, 262, 400, 56);

  wMainternance =
      AddPage(Wizard, "wMainternance", "Vexorin maintenance", "Select the maintanance operation to perform");
  wMainternance->SetButtonVisible(WizardButton::Back, false);
  rbMainternance = wMainternance->Add<gui::RadioButton>("Add or Remove IDE installations");
  rbMainternance->SetBounds(kContentLeft, kContentTop + 8, 400, 17);
  // Both radio buttons share one handler, which decides by reading whether rbMainternance is
  // checked.
  rbMainternance->OnClick = [this] { rbMainternanceClick(); };
  auto* lMainternance =
      AddLabel(wMainternance, "Install Vexorin to new target IDE or remove installation from specific IDE.",
               kContentLeft + 20, kContentTop + 28, 500, 14);
  // Clicking the description acts like clicking its radio button: the button gets the focus and is
  // checked.
  lMainternance->OnClick = [this] { lMainternanceLabelClick(rbMainternance); };
  rbUninstall = wMainternance->Add<gui::RadioButton>("Uninstall Vexorin");
  rbUninstall->SetBounds(kContentLeft, kContentTop + 64, 400, 17);
  rbUninstall->OnClick = [this] { rbMainternanceClick(); };
  auto* lUninstallDescription =
      AddLabel(wMainternance, "Delete Vexorin from this computer.", kContentLeft + 20, kContentTop + 84, 500, 14);
  lUninstallDescription->OnClick = [this] { lMainternanceLabelClick(rbUninstall); };
}

void TfMain::CreateSimplePages() {
  wLicensePage =
      AddPage(Wizard, "wLicensePage", "License agreement", "Please read the following license agreement carefully.");
  // Next stays disabled until the agreement box is checked. cbAgreeClick ties the two together,
  // and an unattended run checks the box itself.
  wLicensePage->SetButtonEnabled(WizardButton::Next, false);
  AddLabel(wLicensePage, "Press PAGE DOWN key to see the rest of the agreement.", kContentLeft, kContentTop, 500, 14);
  auto* licence = wLicensePage->Add<gui::Memo>();
  licence->SetText(kLicenseText);
  licence->SetBounds(kContentLeft, kContentTop + 20, kContentWidth, 260);
  cbAgree = wLicensePage->Add<gui::CheckBox>("Yes, I accept this agreement");
  cbAgree->SetBounds(kContentLeft, kContentTop + 290, 300, 17);
  cbAgree->OnClick = [this] { cbAgreeClick(); };

  wDestinationPage = AddPage(Wizard, "wDestinationPage", "Destination Folder",
                             "Select a folder where the component will be installed.");
  AddLabel(wDestinationPage, "Setup will install Vexorin in the following folder.", kContentLeft, kContentTop,
           kContentWidth, 14);
  AddLabel(wDestinationPage,
           "To install to this folder, click Next. To install to a different folder, click Browse and select another "
           "folder.",
           kContentLeft, kContentTop + 22, kContentWidth, 28);
  auto* warning = AddLabel(wDestinationPage,
                           "WARNING: This folder will be emptied before installation. Please make sure that this "
                           "folder doesn't contain any other important information",
                           kContentLeft, kContentTop + 58, kContentWidth, 28);
  warning->SetBold(true);
  // The demo folder frame comes first on the page (top + 110), above the main destination frame
  // (top + 180).
  deDemosDestination = wDestinationPage->Add<TFrameDirEditBrowse>();
  deDemosDestination->LblCaption->SetCaption("Demo projects destination folder:");
  deDemosDestination->Place(kContentLeft, kContentTop + 110, kContentWidth);
  deDestination = wDestinationPage->Add<TFrameDirEditBrowse>();
  deDestination->LblCaption->SetCaption("Destination folder:");
  deDestination->Place(kContentLeft, kContentTop + 180, kContentWidth);
  // The handler never sets Stop, so any text in the two folder fields is accepted and stored.
  wDestinationPage->OnNextButtonClick = [this](bool& Stop) { wDestinationPageNextButtonClick(Stop); };

  wFolder = AddPage(Wizard, "wFolder", "Select program folder", "Please select a Program Folder");
  AddLabel(wFolder,
           "Setup will add program icons to the Program Folder listed below. You may type a new folder name, or "
           "select one from existing folders list. Click Next to continue.",
           kContentLeft, kContentTop, kContentWidth, 28);
  auto* folderLabel = AddLabel(wFolder, "Program Folder:", kContentLeft, kContentTop + 40, 200, 14);
  eFolder = wFolder->Add<gui::Edit>();
  eFolder->SetBounds(kContentLeft, kContentTop + 56, kContentWidth, 21);
  // Each change re-evaluates Next, so an empty folder name cannot be passed.
  eFolder->OnChange = [this] { eFolderChange(); };
  folderLabel->SetFocusControl(eFolder);
  auto* listLabel = AddLabel(wFolder, "Existing folders:", kContentLeft, kContentTop + 86, 200, 14);
  lFolders = wFolder->Add<gui::ListBox>();
  lFolders->SetBounds(kContentLeft, kContentTop + 102, kContentWidth, 220);
  // Picking an existing folder copies its name into the edit field, and eFolderChange then updates
  // Next.
  lFolders->OnClick = [this] { lFoldersClick(); };
  listLabel->SetFocusControl(lFolders);
  wFolder->OnNextButtonClick = [this](bool& Stop) { wFolderNextButtonClick(Stop); };
}

void TfMain::CreateTargetPages() {
  wCompilationMode = AddPage(Wizard, "wCompilationMode", "Select compilation mode",
                             "Choose the visual components library to compile Vexorin with.");
  AddLabel(wCompilationMode,
           "Vexorin could be compiled either with the standard VCL controls or with one of the third-party packages. "
           "\r\nYou may run the installation package later at any time to change the compilation type.",
           kContentLeft, kContentTop, kContentWidth, 42);
  // Holds the address of the member pointer, so that the loop can create each radio button and
  // store it into its field of the form.
  struct ModeButton {
    gui::RadioButton** button;
    const char* caption;
    TCompilationModeType mode;
  };
  // The array order is the vertical order of the buttons: 24 pixels apart from top + 50. Four
  // buttons leave top at kContentTop + 146, and the link texts below are placed relative to that.
  const ModeButton modes[] = {
      {&rbCompilationModeStandard, "Compile Vexorin using standard VCL Controls", cmVCL},
      {&rbCompilationModeTnt, "Compile Vexorin using TnT Unicode Controls", cmTnt},
      {&rbCompilationModeTMS, "Compile Vexorin using TMS Unicode Controls", cmTMS},
      {&rbCompilationModeDevExpress, "Compile Vexorin using DevExpress Controls", cmDevExpress},
  };
  int top = kContentTop + 50;
  for (const auto& mode : modes) {
    *mode.button = wCompilationMode->Add<gui::RadioButton>(mode.caption);
    (*mode.button)->SetBounds(kContentLeft, top, 400, 17);
    // The mode is copied into the closure. The loop variable refers to a local array that no
    // longer exists when the button is clicked.
    const TCompilationModeType value = mode.mode;
    (*mode.button)->OnClick = [value] {
      // Only InstallData changes here. The IDE rows pick up the new mode the next time the IDE
      // page is shown, through wIDEPagePage.
      if (InstallData) InstallData->SetCompilationMode(value);
    };
    top += 24;
  }
  AddLabel(wCompilationMode,
           "The TNT Unicode controls are the accepted defacto standard solution for creating Unicode enabled "
           "applications with Delphi and C++Builder. TNT Unicode Controls are free and could be downloaded from",
           kContentLeft, top + 8, kContentWidth, 42);
  lblLink1 = wCompilationMode->Add<gui::LinkLabel>(web::kTntControlsDownload);
  lblLink1->SetBounds(kContentLeft, top + 52, kContentWidth, 14);
  // Each link label opens its own caption through the shell, so the caption must be the address.
  lblLink1->OnClick = [this] { lblLinkClick(lblLink1); };
  AddLabel(wCompilationMode,
           "The commercial version that is known as TMS Unicode Component Pack, is available at the TMS Software "
           "web-site:",
           kContentLeft, top + 76, kContentWidth, 28);
  Label23 = wCompilationMode->Add<gui::LinkLabel>(web::kTmsUnicodePack);
  Label23->SetBounds(kContentLeft, top + 106, kContentWidth, 14);
  Label23->OnClick = [this] { lblLinkClick(Label23); };

  wIDEPage =
      AddPage(Wizard, "wIDEPage", "Choose IDE Targets", "Select all target IDEs where Vexorin should be installed");
  // Filled by BuildIDECheckBoxes with one box and status label per offered IDE, plus the
  // extract-all box at the end.
  scrollIDE = wIDEPage->Add<gui::ScrollBox>();
  scrollIDE->SetBounds(kContentLeft - 16, kContentTop - 8, kContentWidth + 16, 330);
  // Runs each time the page is shown, so refusals that depend on the compilation mode are
  // evaluated again.
  wIDEPage->OnPage = [this] { wIDEPagePage(); };
  wIDEPage->OnNextButtonClick = [this](bool& Stop) { wIDEPageNextButtonClick(Stop); };

  wConfigPage = AddPage(Wizard, "wConfigPage", "Configuration", "Choose installation options for selected targets.");
  auto* optionsFor = AddLabel(wConfigPage, "Options for", kContentLeft, kContentTop + 3, 70, 14);
  cTarget = wConfigPage->Add<gui::ComboBox>();
  cTarget->SetBounds(kContentLeft + 76, kContentTop, 340, 22);
  // The icons are indexed by combo position, and wConfigPageEnterPage adds them in step with the
  // items.
  cTarget->SetImages(&ImageListTargets);
  optionsFor->SetFocusControl(cTarget);
  cbIDERegistration = wConfigPage->Add<gui::CheckBox>("IDE registration");
  cbIDERegistration->SetBounds(kContentLeft + 428, kContentTop + 2, 122, 17);
  // Each option box writes straight into the IDE selected in cTarget. With nothing selected,
  // SelectedTarget returns null and the click changes nothing.
  cbIDERegistration->OnClick = [this] {
    if (auto* options = SelectedTarget()) options->SetIDERegistration(cbIDERegistration->Checked());
  };
  gbOptions = wConfigPage->Add<gui::GroupBox>("Installation options");
  gbOptions->SetBounds(kContentLeft, kContentTop + 32, kContentWidth, 300);
  cbCompileFromSource = gbOptions->Add<gui::CheckBox>("Compile Packages from sources");
  cbCompileFromSource->SetBounds(12, 20, 250, 17);
  cbCompileFromSource->OnClick = [this] {
    if (auto* options = SelectedTarget()) options->SetCompilePackages(cbCompileFromSource->Checked());
  };
  cbAddSource = gbOptions->Add<gui::CheckBox>("Add source location");
  cbAddSource->SetBounds(12, 42, 250, 17);
  cbAddSource->OnClick = [this] {
    if (auto* options = SelectedTarget()) options->SetAddSourceLocation(cbAddSource->Checked());
  };
  checkBoxExtractObjFromLib = gbOptions->Add<gui::CheckBox>("Extract OBJ files from LIB");
  checkBoxExtractObjFromLib->SetBounds(12, 64, 250, 17);
  checkBoxExtractObjFromLib->OnClick = [this] {
    if (auto* options = SelectedTarget()) options->SetExtractObjFromLib(checkBoxExtractObjFromLib->Checked());
  };
  AddLabel(gbOptions, "Select additional connectivity packages to compile:", 12, 92, 400, 14);
  clMetaProviders = gbOptions->Add<gui::CheckListBox>();
  clMetaProviders->SetBounds(12, 110, kContentWidth - 24, 180);
  clMetaProviders->OnClickCheck = [this] { clMetaProvidersClickCheck(); };
  // The list is rebuilt on every entry, because the IDE page may have changed which IDEs are to be
  // installed.
  wConfigPage->OnEnterPage = [this](gui::WizardPage*) { wConfigPageEnterPage(); };
}

void TfMain::CreateRunPages() {
  // Empty for now: on entry, wUninstallPage gives this page either the update texts or the
  // uninstall texts. It is the Confirm column of kPageFlows.
  wUninstall = AddPage(Wizard, "wUninstall", "", "");
  lUninstall = AddLabel(wUninstall, "", kContentLeft, kContentTop, kContentWidth, 28);
  auto* installGroup = wUninstall->Add<gui::GroupBox>(" Vexorin installation folder ");
  installGroup->SetBounds(kContentLeft, kContentTop + 36, kContentWidth, 48);
  lInstallDir = AddLabel(installGroup, "", 12, 20, kContentWidth - 24, 14);
  lInstallDir->SetBold(true);
  auto* demosGroup = wUninstall->Add<gui::GroupBox>(" Vexorin demo projects installation folder ");
  demosGroup->SetBounds(kContentLeft, kContentTop + 92, kContentWidth, 48);
  lDemosDir = AddLabel(demosGroup, "", 12, 20, kContentWidth - 24, 14);
  lDemosDir->SetBold(true);
  lUWarning = AddLabel(wUninstall, "", kContentLeft, kContentTop + 152, kContentWidth, 42);
  lUWarning->SetBold(true);
  wUninstall->OnEnterPage = [this](gui::WizardPage*) { wUninstallPage(); };

  wCompile = AddPage(Wizard, "wCompile", "Compiling and Installing Packages",
                     "Vexorin packages will be compiled and installed now for selected Delphi and C++Builder "
                     "versions.");
  // Back and Next are off because the page starts the run as soon as it is shown. wCompilePage
  // enables Next only when the run is over.
  wCompile->SetButtonVisible(WizardButton::Back, false);
  wCompile->SetButtonEnabled(WizardButton::Back, false);
  wCompile->SetButtonEnabled(WizardButton::Next, false);
  AddLabel(wCompile, "Installation progress:", kContentLeft, kContentTop, 200, 14);
  mOutput = wCompile->Add<gui::RichEdit>();
  mOutput->SetBounds(kContentLeft, kContentTop + 18, kContentWidth, 230);
  // The range equals kRunProgressMaximum, the scale on which RunProgressPosition reports.
  pbRunProgress = wCompile->Add<gui::ProgressBar>(kRunProgressMaximum);
  pbRunProgress->SetBounds(kContentLeft, kContentTop + 254, kContentWidth, 16);
  // Shows either the latest log message or the "Building" lines of the progress callback. It is 42
  // pixels tall to hold those three lines.
  lblCompilerProgress = AddLabel(wCompile, "", kContentLeft, kContentTop + 276, kContentWidth, 42);
  lblCompilerProgress->SetWordWrap(true);
  wCompile->OnPage = [this] { wCompilePage(); };

  wFinish = AddPage(Wizard, "wFinish", "Installation completed", "Vexorin Setup is now complete");
  wFinish->SetButtonVisible(WizardButton::Next, false);
  wFinish->SetButtonVisible(WizardButton::Cancel, false);
  wFinish->SetButtonVisible(WizardButton::Finish, true);
  // Both icons sit at the same spot, and wFinishEnterPage shows exactly one of them according to
  // FWasErrors.
  imageInformation = wFinish->Add<gui::Image>("information");
  imageInformation->SetBounds(kContentLeft, kContentTop, 32, 32);
  imageExclamation = wFinish->Add<gui::Image>("exclamation");
  imageExclamation->SetBounds(kContentLeft, kContentTop, 32, 32);
  // Placed on the same spot as lbWasError; wFinishEnterPage shows only one of the two.
  lFinishResult = AddLabel(wFinish, "", kContentLeft + 44, kContentTop + 8, 500, 28);
  lbWasError = AddLabel(wFinish, "An error occurred during the installation of the component.", kContentLeft + 44,
                        kContentTop + 8, 500, 14);
  lbWasError->SetBold(true);
  lbWasError->SetFontColor(gui::kRed);
  Label17 = AddLabel(wFinish, "Setup Log was saved at", kContentLeft + 44, kContentTop + 40, 500, 14);
  lSetupLogPath = AddLabel(wFinish, "", kContentLeft + 44, kContentTop + 56, 500, 14);
  lbErrorDescription =
      AddLabel(wFinish, "You can review it for errors or send it to Orlenta Software for investigation.",
               kContentLeft + 44, kContentTop + 76, 500, 28);
  btnOpenLogFile = wFinish->Add<gui::Button>("Open the log file");
  btnOpenLogFile->SetBounds(kContentLeft + 44, kContentTop + 108, 160, 25);
  btnOpenLogFile->OnClick = [this] { btnOpenLogFileClick(); };
  btnOpenLogFolder = wFinish->Add<gui::Button>("Open the containing folder");
  btnOpenLogFolder->SetBounds(kContentLeft + 212, kContentTop + 108, 160, 25);
  btnOpenLogFolder->OnClick = [this] { btnOpenLogFolderClick(); };
  btnSumbitAssist = wFinish->Add<gui::Button>("Submit a request for assistance");
  btnSumbitAssist->SetBounds(kContentLeft + 44, kContentTop + 140, 200, 25);
  btnSumbitAssist->OnClick = [this] { btnSumbitAssistClick(); };
  cbVisitWeb = wFinish->Add<gui::CheckBox>("Open the Vexorin Knowledge Book");
  cbVisitWeb->SetBounds(kContentLeft + 44, kContentTop + 180, 300, 17);
  // Set quietly, so that cbVisitWebClick does not run at construction and InstallData's VisitWeb
  // value is left as it is.
  cbVisitWeb->SetStateQuietly(gui::CheckState::Checked);
  cbVisitWeb->OnClick = [this] { cbVisitWebClick(); };
  lblOpenSiteDescription = AddLabel(wFinish,
                                    "There you will find: \r\n- Quick Start Guide\r\n- Answers to the frequently asked "
                                    "questions\r\n- Basics of working with the component\r\n- Troubleshooting\r\n- "
                                    "Tips and tricks",
                                    kContentLeft + 62, kContentTop + 202, 480, 90);
  wFinish->OnEnterPage = [this](gui::WizardPage*) { wFinishEnterPage(); };
  // Finish opens the Knowledge Book only when the box is visible, enabled and checked, then closes
  // the form.
  wFinish->OnFinishButtonClick = [this](bool& Stop) { wFinishFinishButtonClick(Stop); };
}

// ---- The pages of each run

void TfMain::UpdatePages() {
  // The array must list the pages in the same order as the columns of kPageFlows. The
  // static_assert checks only their number, not their order.
  const TInstallData& data = *InstallData;
  gui::WizardPage* const pages[] = {wInstallPage,     wUpdatePage, wMainternance,    wLicensePage,
                                    wDestinationPage, wFolder,     wCompilationMode, wIDEPage,
                                    wConfigPage,      wUninstall,  wCompile,         wFinish};
  static_assert(sizeof(pages) / sizeof(pages[0]) == kPageCount);
  // Throws for an install type without a row in kPageFlows.
  const PageFlow& flow = PageFlowOf(data.InstallType());
  for (size_t i = 0; i < std::size(pages); ++i) {
    bool enabled = false;
    switch (flow.pages[i]) {
      case Shown::Never:
        break;
      case Shown::Always:
        enabled = true;
        break;
      // For example, a new installation of a package without sources passes over the compilation
      // mode page.
      case Shown::WithSources:
        enabled = data.WithSources();
        break;
      case Shown::WithInstalls:
        // The configuration page appears only while at least one IDE counts as an install. A
        // maintenance run that only removes IDEs passes straight from the IDE page to the compile
        // page.
        enabled = data.TargetOptions().InstallCount() > 0;
        break;
    }
    // The wizard passes over disabled pages when moving with Next.
    pages[i]->SetPageEnabled(enabled);
  }
}

// ---- Setting up

void TfMain::InitInstaller() {
  TInstallData& data = *InstallData;
  // For a new installation, the label's caption is passed through Format with the version.
  if (data.InstallType() == itNew) lInstall->SetCaption(Format(lInstall->Caption(), {data.Version().Version()}));
  if (data.InstallType() == itUpdate) {
    // InstalledVersion can be null. Then an empty string is passed in place of the installed
    // version.
    wUpdatePage->SetSubtitle(Format(
        wUpdatePage->Subtitle(),
        {data.InstalledVersion() != nullptr ? data.InstalledVersion()->Version() : "", data.Version().Version()}));
  }
  deDestination->EditDirectory->SetText(data.InstallDir());
  deDemosDestination->EditDirectory->SetText(data.DemoDir());
  // The rows must be built before UpdateIDEPageButtons, because building them sets each IDE's
  // action, and HaveChanges and InstallCount read those actions.
  BuildIDECheckBoxes();
  // The IDE page's Next and the pages of the run, as the IDEs' actions stand.
  UpdateIDEPageButtons();
  eFolder->SetText(data.StartFolderSelected());
  lFolders->SetItems(data.StartProgramFoldersList());
  // Called directly, so that the state of Next matches the folder text set just above.
  eFolderChange();
  // cmVCL and any mode not listed select the standard button.
  switch (data.CompilationMode()) {
    case cmTnt:
      rbCompilationModeTnt->SetChecked(true);
      break;
    case cmTMS:
      rbCompilationModeTMS->SetChecked(true);
      break;
    case cmDevExpress:
      rbCompilationModeDevExpress->SetChecked(true);
      break;
    default:
      rbCompilationModeStandard->SetChecked(true);
      break;
  }
  // Maintenance opens with "Add or Remove IDE installations" chosen, the
  // choice that changes nothing by itself; the pages then follow it.
  if (data.InstallType() == itMainternance) rbMainternance->SetChecked(true);
  // Starts the wizard only after every control and page state has been set from InstallData.
  Wizard->Start();
}

// ---- Welcome, maintenance, licence, destination, program folder

void TfMain::WizardCancelButtonClick() { Close(); }

void TfMain::cbAgreeClick() { wLicensePage->SetButtonEnabled(WizardButton::Next, cbAgree->Checked()); }

void TfMain::rbMainternanceClick() {
  // When rbMainternance is not checked, rbUninstall is, so the type becomes itUninstall. That row
  // of kPageFlows drops the mode, IDE and configuration pages and shows the Confirm page.
  TInstallData& data = *InstallData;
  const bool maintenance = rbMainternance->Checked();
  data.SetInstallType(maintenance ? itMainternance : itUninstall);
  // The Knowledge Book choice belongs only to maintenance, not to uninstallation.
  cbVisitWeb->SetVisible(maintenance);
  lblOpenSiteDescription->SetVisible(maintenance);
  // Quietly, so that fVisitWeb keeps its value when the uninstallation clears the box.
  cbVisitWeb->SetStateQuietly(maintenance && data.VisitWeb() ? gui::CheckState::Checked : gui::CheckState::Unchecked);
  // The install type has changed, so the enabled pages follow the new row of kPageFlows.
  UpdatePages();
}

void TfMain::lMainternanceLabelClick(gui::RadioButton* radio) {
  SetActiveControl(radio);
  radio->SetChecked(true);
}

// Stop is never set: both folder texts are stored as they are, including empty ones.
void TfMain::wDestinationPageNextButtonClick(bool& /*Stop*/) {
  InstallData->SetInstallDir(deDestination->EditDirectory->Text());
  InstallData->SetDemoDir(deDemosDestination->EditDirectory->Text());
}

void TfMain::eFolderChange() { wFolder->SetButtonEnabled(WizardButton::Next, !eFolder->Text().empty()); }

void TfMain::lFoldersClick() {
  // ItemIndex is -1 when no line is selected; the edit field is then left unchanged.
  if (lFolders->ItemIndex() >= 0) eFolder->SetText(lFolders->Items()[static_cast<size_t>(lFolders->ItemIndex())]);
}

void TfMain::wFolderNextButtonClick(bool& /*Stop*/) { InstallData->SetStartFolderSelected(eFolder->Text()); }

void TfMain::wUninstallPage() {
  // Every type except itUpdate gets the uninstall texts. In practice only update and uninstall
  // runs show this page, according to kPageFlows.
  const bool update = InstallData->InstallType() == itUpdate;
  lInstallDir->SetCaption(InstallData->InstallDir());
  lDemosDir->SetCaption(InstallData->DemoDir());
  if (update) {
    lUninstall->SetCaption("You have selected to update the Vexorin component in the folder listed below.");
    lUWarning->SetCaption(
        "WARNING: This folder will be emptied before update. Please make sure that this folder doesn't contain any "
        "other important information before pressing the Next button.");
    wUninstall->SetTitle("Begin update");
    wUninstall->SetSubtitle(
        "Vexorin is about to be updated. Please check the information below and press the Next button when ready.");
  } else {
    lUninstall->SetCaption("You have selected to uninstall the Vexorin component completely from your computer.");
    lUWarning->SetCaption(
        "WARNING: This folder will be completely removed from your hard disk. Please make sure that this folder "
        "doesn't contain any other important information before pressing the Next button.");
    wUninstall->SetTitle("Begin uninstall");
    wUninstall->SetSubtitle(
        "Vexorin is about to be uninstalled. Please check the information below and press the Next button when "
        "ready.");
  }
}

// ---- Compilation mode and IDE targets

void TfMain::lblLinkClick(gui::Control* Sender) {
  // Only link labels open anything, and what they open is their caption.
  if (Sender != nullptr && Sender->GetKind() == gui::Kind::LinkLabel) platform::ShellOpen(Sender->Caption());
}

void TfMain::BuildIDECheckBoxes() {
  TInstallData& data = *InstallData;
  TTargetOptionsList& targets = data.TargetOptions();
  int y = 10;
  // Walks the list from last to first, so the last IDE is at the top and FIdeRows holds the rows
  // in reverse list order. AskForMissingCompilers therefore walks FIdeRows backwards.
  for (int i = targets.Count() - 1; i >= 0; --i) {
    TTargetOptions& options = *targets.Items(i);
    const TCompileTarget& target = options.Target();
    // Versions above 5 are offered, and version 5 only for Delphi. An IDE that is not offered gets
    // atDoNothing and no row.
    const bool offered = target.Version() > 5 || (target.Version() == 5 && target.IsDelphi());
    if (!offered) {
      options.SetAction(atDoNothing);
      continue;
    }
    auto* box = scrollIDE->Add<gui::CheckBox>(target.DisplayName());
    box->SetBounds(30, y, scrollIDE->Bounds().width - 50, 17);
    // IDECheckBoxClick reads this pointer back as a TTargetOptions, so the options must live as
    // long as the box.
    box->SetData(&options);
    // The starting action for each type. A new install checks every box and sets atInstall. An
    // update checks and installs only where the suite already is. Maintenance and uninstall gray
    // the box of an installed IDE and leave its action as it is.
    switch (data.InstallType()) {
      case itNew:
        options.SetAction(atInstall);
        box->SetStateQuietly(gui::CheckState::Checked);
        break;
      case itUpdate:
        options.SetAction(options.Installed() ? atInstall : atDoNothing);
        box->SetStateQuietly(options.Installed() ? gui::CheckState::Checked : gui::CheckState::Unchecked);
        break;
      case itMainternance:
      case itUninstall:
        if (options.Installed()) {
          box->SetAllowGrayed(true);
          box->SetStateQuietly(gui::CheckState::Grayed);
        }
        break;
    }
    box->OnClick = [this, box] { IDECheckBoxClick(box); };
    y += kRowStep;
    auto* status = scrollIDE->Add<gui::Label>();
    // The status label starts 2 pixels below the box, indented 20 pixels. UpdateTargetStatus
    // writes the action or the refusal into it.
    status->SetBounds(box->Bounds().left + 20, box->Bounds().top + box->Bounds().height + 2,
                      scrollIDE->Bounds().width - 70, 30);
    status->SetWordWrap(true);
    status->SetData(box);
    // toInstall starts as the box's checked state. UpdateTargetStatus sets it again, except on a
    // refused row, where it keeps whatever it held.
    FIdeRows.push_back({&options, box, status, box->Checked()});
    UpdateTargetStatus(FIdeRows.back());
  }
  // The extract-all box is not kept in FIdeRows, so status updates and the unattended loop never
  // touch it.
  auto* extractAll = scrollIDE->Add<gui::CheckBox>("Extract packages for all supported IDE");
  extractAll->SetBounds(30, y, scrollIDE->Bounds().width - 50, 17);
  extractAll->OnClick = [this, extractAll] { ForceExtractIDEClick(extractAll); };
  // The scroll range is one row step beyond the last row, so the extract-all box can be scrolled
  // into view.
  scrollIDE->SetScrollRange(y + kRowStep);
}

void TfMain::UpdateTargetStatus(IdeRow& Row) {
  TTargetOptions& Options = *Row.options;
  gui::CheckBox& CheckBox = *Row.box;
  gui::Label& StatusLabel = *Row.status;
  const TInstallData& data = Options.InstallData();
  const TCompileTarget& target = Options.Target();
  // Each check runs only if the earlier ones pass, so the first failing reason is the one shown:
  // load error, then registry settings, compiler, compilation mode, and finally the RAD Studio
  // 2007 core version.
  std::string refusal;
  if (!Options.LoadError().empty()) {
    // The IDE's configuration could not be read: the reason, as the error said it.
    refusal = Options.LoadError();
  } else if (!Options.IsSupportDB()) {
    refusal =
        "Cannot find valid IDE settings in the registry. Please start IDE at least once after installation to fill "
        "IDE registry section.\r Vexorin can not be installed.";
  } else if (!Options.HaveDCCCompiler()) {
    // A Turbo IDE gets a download hint with its link. Any other IDE without the compiler is told
    // to reinstall.
    refusal = Options.IsTurbo()
                  ? "The \"Turbo\" IDE edition has no command-line Delphi compiler (dcc32.exe).\rPlease download it "
                    "from CodeGear site: " +
                        Options.HaveDCCCompilerLink() + " and run the installer again."
                  : "This IDE version has no dcc32.exe compiler.\rPlease reinstall your IDE in order to fix this "
                    "problem.";
  } else if (!Options.IsSupportCompilationMode()) {
    // Any mode other than cmTnt and cmTMS gets the DevExpress text.
    switch (data.CompilationMode()) {
      case cmTnt:
        refusal =
            "You chose to compile Vexorin with TnT Unicode controls,\rbut this IDE have no Tnt Unicode controls "
            "installed.";
        break;
      case cmTMS:
        refusal =
            "You chose to compile Vexorin with TMS Unicode controls,\rbut this IDE have no TMS Unicode controls "
            "installed.";
        break;
      default:
        refusal =
            "You chose to compile Vexorin with DevExpress controls,\rbut this IDE doesn't have all required packages "
            "installed (ExpressTreeList).";
        break;
    }
  } else if (target.IsBDS() && target.IDEVersion() == bds::kRadStudio2007 && !data.WithSources() &&
             Options.GetCoreIDEVersion() < kRs2007MinimumCore) {
    refusal =
        "You have to update your D2007 IDE version before installing Vexorin.\rPlease install Service Pack 1 for "
        "Delphi2007 and run the installer again.";
  }

  if (!refusal.empty()) {
    // A refused IDE does nothing: its box shows the state that means so
    // (grayed for an IDE with the suite in maintenance, else unchecked), set
    // quietly, since the click handler would take the suite out of an IDE
    // that has it. Only a user's click on a row that is not refused does that.
    CheckBox.SetStateQuietly(CheckBox.AllowGrayed() ? gui::CheckState::Grayed : gui::CheckState::Unchecked);
    CheckBox.SetEnabled(false);
    Options.SetAction(atDoNothing);
    StatusLabel.SetCaption(refusal);
    StatusLabel.SetFontColor(gui::kRed);
    return;
  }

  // A row that was refused earlier and no longer is gets its box back.
  CheckBox.SetEnabled(true);
  const bool checked = CheckBox.State() == gui::CheckState::Checked;
  // Only a checked box counts as an install. For example, a grayed box in maintenance leaves
  // toInstall false.
  Row.toInstall = checked;
  std::string word;
  // Example: in an update, the unchecked box of an installed IDE reads "Uninstall". In
  // maintenance, an installed IDE's box that is grayed reads "Do nothing", checked reads
  // "Reinstall" and unchecked reads "Uninstall".
  switch (data.InstallType()) {
    case itNew:
      word = checked ? "Install" : "Don't install";
      break;
    case itUpdate:
      if (Options.Installed()) {
        word = checked ? "Update" : "Uninstall";
      } else {
        word = checked ? "Install" : "Do nothing";
      }
      break;
    case itMainternance:
    case itUninstall:
      if (CheckBox.AllowGrayed()) {
        word = CheckBox.State() == gui::CheckState::Grayed ? "Do nothing" : checked ? "Reinstall" : "Uninstall";
      } else {
        word = checked ? "Install" : "Do nothing";
      }
      break;
  }
  std::string text = "Action: " + word;
  // The DevExpress version note is added only for an IDE that will actually be installed in that
  // mode.
  if (Options.Action() == atInstall && data.CompilationMode() == cmDevExpress && Options.IsOldDevExpressDetected()) {
    text +=
        "\rThe installer supports compilation of Vexorin with DevExpress controls library v.18.2 and higher.\r"
        "Please contact support if you have an earlier version.";
  }
  StatusLabel.SetCaption(text);
  StatusLabel.SetFontColor(gui::kDefaultColor);
}

void TfMain::UpdateAllTargetStatus() {
  // Runs every row through the refusal checks and labels again, in FIdeRows order.
  for (IdeRow& row : FIdeRows) UpdateTargetStatus(row);
}

void TfMain::UpdateIDEPageButtons() {
  const TTargetOptionsList& targets = InstallData->TargetOptions();
  // A new install can always go on. The other types need at least one action that HaveChanges
  // reports.
  wIDEPage->SetButtonEnabled(WizardButton::Next, targets.HaveChanges() || InstallData->InstallType() == itNew);
  // Page flow is recomputed here because the configuration page depends on InstallCount.
  UpdatePages();
}

void TfMain::IDECheckBoxClick(gui::CheckBox* Sender) {
  // Data was set to the row's TTargetOptions in BuildIDECheckBoxes.
  auto& options = *static_cast<TTargetOptions*>(Sender->Data());
  switch (Sender->State()) {
    case gui::CheckState::Unchecked:
      // Unchecking an installed IDE removes the suite from it. Unchecking one without the suite
      // does nothing.
      options.SetAction(options.Installed() ? atUninstall : atDoNothing);
      break;
    case gui::CheckState::Checked:
      options.SetAction(atInstall);
      break;
    case gui::CheckState::Grayed:
      options.SetAction(atDoNothing);
      break;
  }
  // Every row is refreshed after the action change, and then Next and the page flow.
  UpdateAllTargetStatus();
  UpdateIDEPageButtons();
}

// Read once the run starts, when RunEngine passes it to the engine.
void TfMain::ForceExtractIDEClick(gui::CheckBox* Sender) { FForceExtractForAllIDE = Sender->Checked(); }

void TfMain::wIDEPagePage() {
  // A refusal that came or went with the compilation mode changes actions.
  UpdateAllTargetStatus();
  UpdateIDEPageButtons();
}

bool TfMain::AskForMissingCompilers() {
  // Set when a dialog ends with anything other than Retry or Ignore. The remaining IDEs are still
  // asked before returning.
  bool exitChosen = false;
  // In list order, as the IDEs were discovered.
  for (auto row = FIdeRows.rbegin(); row != FIdeRows.rend(); ++row) {
    TTargetOptions& options = *row->options;
    // Only an IDE that was to be installed and is refused for this reason alone.
    if (!row->toInstall || !options.LoadError().empty() || !options.IsSupportDB() || !LacksTurboCompiler(options))
      continue;
    // An unattended run never shows the dialog. It records the skipped IDE as a note, and the row
    // stays refused.
    if (FUnattended) {
      Note(options.Target().DisplayName() +
           " has no command-line compiler: the unattended run goes on without this IDE.");
      continue;
    }
    // Retry shows the dialog again until the compiler is found; only then does the loop end.
    for (;;) {
      TfDCCCompilerWarning dialog;
      dialog.lblWarning->SetCaption(Format(dialog.lblWarning->Caption(), {options.Target().DisplayName()}));
      const gui::ModalResult result = dialog.ShowModal();
      if (result == gui::ModalResult::Retry) {
        if (!options.HaveDCCCompiler()) continue;
        // The compiler is there now: the row is no longer refused and is chosen again.
        UpdateTargetStatus(*row);
        // SetState instead of SetStateQuietly, so that the click handler sets atInstall and
        // refreshes every row.
        row->box->SetState(gui::CheckState::Checked);
        break;
      }
      // Ignore leaves the row refused and the run going on.
      if (result != gui::ModalResult::Ignore) exitChosen = true;
      break;
    }
  }
  return exitChosen;
}

void TfMain::wIDEPageNextButtonClick(bool& Stop) {
  TTargetOptionsList& targets = InstallData->TargetOptions();
  if (AskForMissingCompilers()) {
    // The window closes; the wizard does not go on to another page.
    Stop = true;
    Close();
    return;
  }
  // --ignore-ide lets a running IDE through, as Shift, Ctrl and Alt held down do.
  if (Stop || CmdOptions->IgnoreIDE()) return;
  for (int i = 0; i < targets.Count(); ++i) {
    TTargetOptions& options = *targets.Items(i);
    // Only IDEs that have some action and are running are considered.
    if (options.Action() == atDoNothing || !options.IDERunning()) continue;
    // Holding Shift, Ctrl and Alt together lets this IDE through, even though it is running.
    if (gui::KeyDown(gui::Key::Shift) && gui::KeyDown(gui::Key::Ctrl) && gui::KeyDown(gui::Key::Alt)) continue;
    // In an interactive run the loop goes on, so each running IDE gets its own message before the
    // page stays.
    Stop = true;
    if (FUnattended) {
      // Nothing has been written yet: the run ends here.
      platform::WriteStdOut(options.Target().DisplayName() +
                            " IDE is running. Please close it before continue.\nNothing was changed.\n");
      FExitCode = kExitRefused;
      Close();
      return;
    }
    gui::MessageBox(options.Target().DisplayName() + " IDE is running. Please close it before continue.",
                    gui::Application::Instance().Title(), gui::MsgButtons::Ok, gui::MsgIcon::Warning);
  }
}

// ---- Configuration

TTargetOptions* TfMain::SelectedTarget() const {
  // The item's object is the TTargetOptions pointer stored by wConfigPageEnterPage. Null means
  // nothing is selected.
  const int index = cTarget->ItemIndex();
  if (index < 0) return nullptr;
  return static_cast<TTargetOptions*>(cTarget->Items()[static_cast<size_t>(index)].object);
}

void TfMain::wConfigPageEnterPage() {
  // The handler is detached while the list is rebuilt, so that cTargetChange does not run on a
  // half-filled list. It is attached again and called once at the end.
  cTarget->OnChange = nullptr;
  cTarget->Clear();
  ImageListTargets.Clear();
  TTargetOptionsList& targets = InstallData->TargetOptions();
  // Reverse order, as on the IDE page. Only IDEs whose action is atInstall are listed.
  for (int i = targets.Count() - 1; i >= 0; --i) {
    TTargetOptions& options = *targets.Items(i);
    if (options.Action() != atInstall) continue;
    const int index = static_cast<int>(cTarget->Items().size());
    cTarget->AddItem(options.Target().DisplayName(), &options);
    // The icon index equals the item's position in the combo, which is what SetImages expects.
    ImageListTargets.AddExecutableIcon(index, options.Target().Executable());
  }
  cTarget->SetItemIndex(cTarget->Items().empty() ? -1 : 0);
  cTarget->OnChange = [this] { cTargetChange(); };
  cTargetChange();
}

void TfMain::cTargetChange() {
  TTargetOptions* options = SelectedTarget();
  if (options == nullptr) {
    // With no IDE to install, the whole options group is disabled.
    gbOptions->SetEnabled(false);
    return;
  }
  gbOptions->SetEnabled(true);
  const bool withSources = InstallData->WithSources();
  // Compiling from sources needs both the sources in the package and the IDE's command-line
  // compiler.
  cbCompileFromSource->SetEnabled(withSources && options->HaveDCCCompiler());
  cbCompileFromSource->SetChecked(options->CompilePackages());
  cbIDERegistration->SetEnabled(options->IsSupportDesigner());
  // An IDE without designer support shows registration unchecked, whatever value its options held.
  cbIDERegistration->SetChecked(options->IsSupportDesigner() && options->IDERegistration());
  // Whether extracting OBJ files is available depends only on the IDE version.
  checkBoxExtractObjFromLib->SetEnabled(ideversion::ExtractsObjFromLib(options->Target().Version()));
  checkBoxExtractObjFromLib->SetChecked(options->ExtractObjFromLib());
  cbAddSource->SetEnabled(withSources);
  cbAddSource->SetChecked(options->AddSourceLocation() && withSources);
  // The shown states are the IDE's options from now on, also where a box
  // kept its state and so ran no click handler.
  options->SetCompilePackages(cbCompileFromSource->Checked());
  options->SetIDERegistration(cbIDERegistration->Checked());
  options->SetExtractObjFromLib(checkBoxExtractObjFromLib->Checked());
  options->SetAddSourceLocation(cbAddSource->Checked());

  // The lines are rebuilt for the selected IDE. Line i is provider i, which the enable and check
  // calls rely on.
  clMetaProviders->Clear();
  TMetadataProvidersList& providers = InstallData->MetaProviders();
  for (int i = 0; i < providers.Count(); ++i) {
    TMetadataProvider& provider = *providers.Items(i);
    clMetaProviders->AddLine(provider.LongDescription(), &provider);
    clMetaProviders->SetLineEnabled(i, options->CanInstallMetaProvider(provider));
    clMetaProviders->SetLineChecked(i, options->IsMetaProviderSheduledForInstall(provider));
  }
}

void TfMain::clMetaProvidersClickCheck() {
  TTargetOptions* options = SelectedTarget();
  const int index = clMetaProviders->ItemIndex();
  // Ignores a click when no IDE or no line is selected.
  if (options == nullptr || index < 0) return;
  const auto& line = clMetaProviders->Lines()[static_cast<size_t>(index)];
  auto& provider = *static_cast<TMetadataProvider*>(line.object);
  TCompileTarget& target = options->Target();
  if (line.checked) {
    // A provider whose dependent library has the wrong version is unchecked again and explained.
    // Its schedule is left unchanged.
    if (provider.IsDependLibHaveRightVersion(target)) {
      options->SetMetaProviderSheduledForInstall(provider);
    } else {
      clMetaProviders->SetLineChecked(index, false);
      // Relative to the install folder, without a trailing delimiter. For example, install folder
      // C:\X and packages C:\X\Packages\D7 give "Packages\D7".
      const std::string packagesDir = ExcludeTrailingPathDelimiter(
          ExtractRelativePath(IncludeTrailingPathDelimiter(InstallData->InstallDir()), options->PackagesDir()));
      ShowMessageForm("Incompatible package version",
                      Format(kIncompatibleVersion,
                             {provider.ShortDescription() + " Connectivity", provider.DependLibShortDescription(),
                              packagesDir, TCompiler::GetPackageName(target, provider.GetRuntimePackageName(target)),
                              TCompiler::GetPackageName(target, provider.GetDesignPackageName(target))}));
    }
  } else {
    // Clearing a line schedules the provider for removal from this IDE.
    options->SetMetaProviderSheduledForRemove(provider);
  }
  clMetaProviders->Repaint();
}

// ---- Compile and finish

void TfMain::wCompilePage() {
  // OnPage may fire again later, but the run happens only once.
  if (FCompiled) return;
  // InstallData is saved to the registry before the engine starts.
  InstallData->SaveToRegistry();
  FBuildLog.clear();
  pbRunProgress->SetPosition(0);
  pbRunProgress->SetState(gui::ProgressBar::State::Normal);
  pbRunProgress->SetInTaskbar(true);
  RunEngine();
  // The bar is set to full when the run returns, whatever phases it reported.
  pbRunProgress->SetPosition(kRunProgressMaximum);
  SaveSetupLog();
  wCompile->SetButtonEnabled(WizardButton::Cancel, false);
  // Only now can the page be left; Cancel stays disabled.
  wCompile->SetButtonEnabled(WizardButton::Next, true);
  FCompiled = true;
}

void TfMain::RunEngine() {
  TCompiler engine;
  engine.Logger().SetOnLogMessage(
      [this](TLogBase* ASender, TDateTime ATimeStamp, TLogSeverity ASeverity, const std::string& AMessage) {
        LoggerLogMessage(ASender, ATimeStamp, ASeverity, AMessage);
      });
  // The engine runs on the GUI thread, so idle calls pump messages to keep the window drawn and
  // responsive.
  engine.SetOnIdle([] { gui::Application::Instance().ProcessMessages(); });
  engine.SetShowStartMenuGroup(!FUnattended);
  // By default as many IDEs build at once as the program has processors.
  engine.SetJobs(CmdOptions->Jobs() > 0 ? CmdOptions->Jobs() : static_cast<int>(platform::ProcessorCount()));
  engine.SetOnProgress([this](const TEngineProgress& AProgress) {
    // A value of -1 means the phase has no share for this install type, and the bar keeps its
    // position.
    const int position = RunProgressPosition(InstallData->InstallType(), AProgress);
    if (position >= 0) pbRunProgress->SetPosition(position);
    // While IDEs build side by side, the label under the pane says which
    // builds which package; each IDE's lines come into the pane as it is done.
    // The label shows three lines: with more IDEs building, the last says how
    // many more there are.
    constexpr size_t kBuildingLines = 3;
    const std::vector<std::string>& builds = AProgress.Building;
    if (builds.empty()) return;
    std::string building = "Building: " + builds[0];
    for (size_t i = 1; i < builds.size(); ++i) {
      // Example: with 5 IDEs building, the label shows builds[0] and builds[1], then, at i = 2,
      // "and 3 more IDEs". With exactly 3, all three are listed.
      if (i + 1 == kBuildingLines && builds.size() > kBuildingLines) {
        building += "\r\n  and " + std::to_string(builds.size() - i) + " more IDEs";
        break;
      }
      building += "\r\n  " + builds[i];
    }
    // The caption is set only when it changes, which saves redraws on frequent progress calls.
    if (building != lblCompilerProgress->Caption()) lblCompilerProgress->SetCaption(building);
  });
  // Notes gathered before the run, such as skipped IDEs in an unattended run, go into the engine's
  // log and from there into the setup log.
  for (const auto& note : FNotes) engine.Logger().Info(note);
  // An error that leaves the engine ends the run; it is logged like every
  // other error so that the log of the run is kept and the finish page
  // reports it.
  try {
    // An error that leaves the engine is caught here, so the pages after the run still appear.
    engine.Run(FForceExtractForAllIDE);
  } catch (const std::exception& e) {
    engine.Logger().Error(std::string("The installation stopped: ") + e.what());
  }
}

void TfMain::SaveSetupLog() {
  // Both are cleared first, so that the finish page reflects only this save.
  FLogWritten = false;
  FLogPath.clear();
  try {
    // An uninstallation has taken the installation folder away: its log goes
    // to the temporary folder.
    FLogPath = InstallData->InstallType() == itUninstall ? WriteUninstallLog(FBuildLog)
                                                         : WriteSetupLog(InstallData->InstallDir(), FBuildLog);
    lSetupLogPath->SetCaption(FLogPath);
    FLogWritten = true;
  } catch (const Exception& e) {
    // The run itself is done: the failure is shown as an error of the run.
    Label17->SetVisible(false);
    lSetupLogPath->SetVisible(false);
    mOutput->BeginUpdate();
    mOutput->AppendParagraph("The setup log could not be saved: " + e.Message(), gui::kRed);
    mOutput->EndUpdate();
    // A failed save marks the run as failed, so the finish page and the unattended exit code
    // report an error.
    FWasErrors = true;
    pbRunProgress->SetState(gui::ProgressBar::State::Error);
  }
  // The --log copy is tried whether or not the setup log was saved.
  SaveLogCopy();
}

void TfMain::SaveLogCopy() {
  FLogCopyFailed = false;
  const std::string& path = CmdOptions->LogFile();
  // Without --log there is no copy, and FLogCopyFailed stays false.
  if (path.empty()) return;
  try {
    WriteLogCopy(path, FBuildLog);
  } catch (const Exception& e) {
    // The run and its result stay as they are; an unattended run says so by its exit code.
    FLogCopyFailed = true;
    const std::string line = "The log could not be written to the file of --log=: " + e.Message();
    mOutput->BeginUpdate();
    mOutput->AppendParagraph(line, gui::kRed);
    mOutput->EndUpdate();
    if (FUnattended) platform::WriteStdOut(line + "\n");
  }
}

void TfMain::LoggerLogMessage(TLogBase* /*ASender*/, TDateTime ATimeStamp, TLogSeverity ASeverity,
                              const std::string& AMessage) {
  // Every message, debug included, is kept for the setup log and the --log copy. The pane shows
  // everything except debug.
  FBuildLog.push_back(FormatLogLine(ATimeStamp, ASeverity, AMessage));
  lblCompilerProgress->SetCaption(AMessage);
  if (ASeverity != lsDebug) {
    mOutput->BeginUpdate();
    gui::Color color = gui::kDefaultColor;
    // Error severity and above turns the line red, marks the run as failed and sets the bar to its
    // error state.
    if (ASeverity >= lsError) {
      color = gui::kRed;
      FWasErrors = true;
      pbRunProgress->SetState(gui::ProgressBar::State::Error);
    }
    mOutput->AppendParagraph(AMessage, color);
    mOutput->EndUpdate();
  }
  // Pumped after each message, so that the pane and label repaint while the engine keeps working.
  gui::Application::Instance().ProcessMessages();
}

void TfMain::wFinishEnterPage() {
  // The run is over and its result on the page: the taskbar button shows no progress any more.
  pbRunProgress->SetInTaskbar(false);
  const bool uninstall = InstallData->InstallType() == itUninstall;
  std::string result;
  if (uninstall) {
    // Asked each time the finish page of an uninstallation is entered.
    if (gui::MessageBox(kFeedbackQuestion, gui::Application::Instance().Title(), gui::MsgButtons::YesNo,
                        gui::MsgIcon::Question) == gui::MsgResult::Yes) {
      platform::ShellOpen(web::kUninstallFeedback + InstallData->Version().VersionShort());
    }
    result = FWasErrors ? "Vexorin uninstall completed with errors. See Setup Log for additional information."
                        : "Vexorin component is now completely uninstalled from your computer";
    // After uninstalling there is nothing to open, so the Knowledge Book box is hidden;
    // wFinishFinishButtonClick checks Showing.
    cbVisitWeb->SetVisible(false);
  } else {
    result = FWasErrors ? "Vexorin Setup completed with errors. See Setup Log for additional information."
                        : "Vexorin component is installed successfully";
  }
  // Which icon and which labels appear depends only on FWasErrors and FLogWritten.
  imageInformation->SetVisible(!FWasErrors);
  imageExclamation->SetVisible(FWasErrors);
  lFinishResult->SetCaption(result);
  lFinishResult->SetVisible(!FWasErrors);
  lbWasError->SetVisible(FWasErrors);
  Label17->SetVisible(FLogWritten);
  lSetupLogPath->SetVisible(FLogWritten);
  lbErrorDescription->SetVisible(FWasErrors);
  // Without a log of this run there is nothing for the two log buttons to open.
  btnOpenLogFile->SetVisible(FWasErrors && FLogWritten);
  btnOpenLogFolder->SetVisible(FWasErrors && FLogWritten);
  btnSumbitAssist->SetVisible(FWasErrors);
  lblOpenSiteDescription->SetVisible(!uninstall);
}

// Opens the path that SaveSetupLog wrote. The button is visible only when that save succeeded.
void TfMain::btnOpenLogFileClick() { platform::ShellOpen(FLogPath); }

// Quoted: Explorer takes a comma in its parameter for the end of the folder
// ("C:\Dev, Tools" would open "C:\Dev").
void TfMain::btnOpenLogFolderClick() {
  std::string folder = ExtractFileDir(FLogPath);
  folder.insert(folder.begin(), '"');
  folder.push_back('"');
  platform::ShellOpen("explorer.exe", folder);
}

void TfMain::btnSumbitAssistClick() { platform::ShellOpen(web::kSupportRequest); }

void TfMain::cbVisitWebClick() { InstallData->SetVisitWeb(cbVisitWeb->Checked()); }

void TfMain::wFinishFinishButtonClick(bool& /*Stop*/) {
  // A hidden or disabled box never opens the page, even if it is still checked.
  if (cbVisitWeb->Showing() && cbVisitWeb->EnabledInTree() && cbVisitWeb->Checked())
    platform::ShellOpen(web::kKnowledgeBook);
  Close();
}

// ---- Unattended runs

void TfMain::Note(const std::string& text) {
  // Kept for RunEngine to copy into the engine log, and written to standard output at once. A note
  // added after the run has started does not reach that log.
  FNotes.push_back(text);
  platform::WriteStdOut(text + "\n");
}

bool TfMain::RefuseRunningIDEs() {
  // --ignore-ide skips this check, as it does on the IDE page.
  if (CmdOptions->IgnoreIDE()) return false;
  const TTargetOptionsList& targets = InstallData->TargetOptions();
  for (int i = 0; i < targets.Count(); ++i) {
    const TTargetOptions& options = *targets.Items(i);
    // Only IDEs that have the suite count, because only they are touched by an uninstallation.
    if (!options.Installed() || !options.IDERunning()) continue;
    // Nothing has been written yet: the run ends here.
    platform::WriteStdOut(options.Target().DisplayName() +
                          " IDE is running. Please close it before continue.\nNothing was changed.\n");
    FExitCode = kExitRefused;
    Close();
    return true;
  }
  return false;
}

void TfMain::RunUnattended() {
  FUnattended = true;
  // Exactly one option names the run. Uninstallation wins over --autoinstall and --autoupdate.
  const bool uninstall = CmdOptions->AutoUninstall();
  // --autoupdate touches only the IDEs that have the suite, also beside --autoinstall.
  const bool installEverywhere = !uninstall && CmdOptions->AutoInstall() && !CmdOptions->AutoUpdate();
  // For example, --autoinstall together with --autoupdate makes installEverywhere false, so the
  // run is called "--autoupdate".
  const char* option = uninstall ? "--autouninstall" : installEverywhere ? "--autoinstall" : "--autoupdate";
  gui::Application& application = gui::Application::Instance();
  // Presses Next page by page until the finish page is reached, the application terminates, or a
  // page cannot be left.
  for (gui::WizardPage* page = Wizard->ActivePage(); page != wFinish && !application.Terminated();
       page = Wizard->ActivePage()) {
    // SetChecked on the chosen radio button sets the install type and the page flow through
    // rbMainternanceClick.
    if (page == wMainternance) (uninstall ? rbUninstall : rbMainternance)->SetChecked(true);
    // The uninstallation takes the suite out of every IDE that has it: one
    // that is running refuses the run before anything changes.
    if (page == wUninstall && uninstall && RefuseRunningIDEs()) return;
    if (page == wLicensePage) {
      cbAgree->SetChecked(true);
      Note(std::string("The licence agreement is accepted by ") + option + ".");
    }
    if (page == wIDEPage && installEverywhere) {
      // Every IDE is to be installed; a refused one stays as it is, doing nothing.
      for (IdeRow& row : FIdeRows) row.toInstall = true;
      for (IdeRow& row : FIdeRows) {
        // Only enabled boxes are checked, so a refused IDE keeps atDoNothing. Each SetState runs
        // IDECheckBoxClick, which updates the actions and the page flow.
        if (row.box->Enabled()) row.box->SetState(gui::CheckState::Checked);
      }
    }
    // A hidden or disabled Next, such as an IDE page with no changes, stops the loop at this page.
    if (!page->ButtonVisible(WizardButton::Next) || !page->ButtonEnabled(WizardButton::Next)) break;
    Wizard->ClickButton(WizardButton::Next);
    // If the wizard stayed on the same page, a Next handler has set Stop.
    if (Wizard->ActivePage() == page) break;
  }
  // A handler that ended the run (a running IDE) has set the exit code.
  if (application.Terminated()) return;
  // The run took place but the loop stopped before the finish page, so the result counts as
  // completed with errors.
  if (Wizard->ActivePage() != wFinish && FCompiled) {
    // The run went through but its page cannot be left: not a success.
    FExitCode = kExitCompletedWithErrors;
    Close();
    return;
  }
  if (Wizard->ActivePage() != wFinish) {
    // A page before the run that cannot be passed: nothing has been written
    // yet, and nobody would ever press its buttons. The run ends here.
    gui::WizardPage* page = Wizard->ActivePage();
    // An IDE page that cannot be left means no IDE produced a change.
    if (page == wIDEPage)
      platform::WriteStdOut(std::string("Nothing to do: no IDE can be chosen (") + option + ").\n");
    else
      platform::WriteStdOut("Nothing to do: the unattended run cannot go past the page \"" + page->Title() + "\".\n");
    platform::WriteStdOut("Nothing was changed.\n");
    FExitCode = kExitNothingToDo;
    Close();
    return;
  }
  // A failed --log copy alone is enough for a non-success exit code, even after a clean run.
  FExitCode = FWasErrors || FLogCopyFailed ? kExitCompletedWithErrors : kExitSuccess;
  if (FLogWritten) platform::WriteStdOut("setup.log: " + lSetupLogPath->Caption() + "\n");
  // The --log path is printed only when the copy was written.
  if (!CmdOptions->LogFile().empty() && !FLogCopyFailed)
    platform::WriteStdOut("--log: " + CmdOptions->LogFile() + "\n");
  // --autoclose ends the run whatever its result (the exit code tells it);
  // without it the finish page stays for whoever looks.
  if (CmdOptions->AutoCloseAfterSuccess()) Close();
}
