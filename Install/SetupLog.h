// The build log of a run: its line format and the file setup.log.
#pragma once

#include <string>
#include <vector>

#include "SysUtils.h"
#include "uLogger.h"

// "[yyyy-mm-dd hh:nn:ss.zzz, Severity]message" in local time, each ':' being
// the time separator of the user's locale.
std::string FormatLogLine(TDateTime ATimeStamp, TLogSeverity ASeverity, const std::string& AMessage);

// Writes the lines as "setup.log" in the installation folder, creating the
// folder with its parents when missing and replacing an earlier file whole:
// the machine's ANSI code page, CR LF after every line, characters the code
// page lacks replaced. Returns the file's full path. Raises EOSError naming the
// folder or file and the system's reason when it cannot; the lines are not
// touched.
std::string WriteSetupLog(const std::string& AInstallDir, const std::vector<std::string>& ABuildLog);

// The file name of an uninstallation's log, which goes to the temporary folder:
// the installation folder is gone by the end of the run.
inline constexpr const char* kUninstallLogName = "VexorinUninstall.log";

// Writes the lines as the uninstallation's log into the temporary folder, in
// the format and with the errors of WriteSetupLog. Returns the file's full path.
std::string WriteUninstallLog(const std::vector<std::string>& ABuildLog);

// Writes the lines to a file of the user's choosing (--log=), a full path, in
// the format and with the errors of WriteSetupLog. Returns the file's path.
std::string WriteLogCopy(const std::string& APath, const std::vector<std::string>& ABuildLog);
