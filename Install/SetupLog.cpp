/*
 * Formats log entries as text lines and writes a run's collected lines to a file. The three public
 * writers differ only in the folder and the file name they pass to WriteLogFile. WriteLogFile
 * first creates the folder and its missing parents, then joins the lines with CR LF, converts the
 * text from UTF-8 to the ANSI code page and writes the whole file. When the folder cannot be made
 * or the file cannot be written, it raises EOSError with the system's reason and the error code.
 */
#include "SetupLog.h"

#include <cstdio>

#include "AnsiPaths.h"
#include "Utils.h"
#include "platform/FileSystem.h"
#include "platform/Locale.h"
#include "platform/System.h"

namespace {

// The system's text for an error, without the line break it ends with.
std::string ErrorReason(uint32_t code) {
  std::string text = platform::SystemErrorText(code);
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) text.pop_back();
  // When the system has no text for the code, the fallback "error code N" keeps the message from
  // ending in an empty reason.
  return text.empty() ? std::string("error code ").append(std::to_string(code)) : text;
}

// Creates a folder with its missing parents; false with the error code of the
// level that could not be made.
bool CreateFolder(const std::string& dir, uint32_t& code) {
  // The trailing delimiter is dropped first so that ExtractFileDir yields the parent folder rather
  // than the same path.
  const std::string path = ExcludeTrailingPathDelimiter(dir);
  if (platform::DirectoryExists(path)) return true;
  const std::string parent = ExtractFileDir(path);
  // Parents are made first, top down. The recursion stops at an empty parent or at one equal to
  // the path itself, as at a drive root.
  if (!parent.empty() && parent != path && !CreateFolder(parent, code)) return false;
  if (platform::MakeDirectory(path)) return true;
  // The code is kept before the existence check. If another process created the folder in the
  // meantime, the check still reports success.
  code = platform::LastErrorCode();
  return platform::DirectoryExists(path);
}

}  // namespace

std::string FormatLogLine(TDateTime ATimeStamp, TLogSeverity ASeverity, const std::string& AMessage) {
  const platform::LocalDateTime t = platform::ToLocalDateTime(ATimeStamp);
  const std::string sep = platform::TimeSeparator();
  // snprintf truncates rather than overruns if the locale's time separator is long. For example,
  // hour 9 and minute 5 with ':' give "09:05".
  char stamp[96];
  std::snprintf(stamp, sizeof stamp, "%04u-%02u-%02u %02u%s%02u%s%02u.%03u", unsigned{t.year}, unsigned{t.month},
                unsigned{t.day}, unsigned{t.hour}, sep.c_str(), unsigned{t.minute}, sep.c_str(), unsigned{t.second},
                unsigned{t.millisecond});
  std::string line;
  line.reserve(40 + AMessage.size());
  line.append("[").append(stamp).append(", ").append(LogSeverityNames[ASeverity]).append("]").append(AMessage);
  return line;
}

namespace {

std::string WriteLogFile(const std::string& AFolder, const std::string& AFileName,
                         const std::vector<std::string>& ABuildLog) {
  uint32_t code = 0;
  if (!CreateFolder(AFolder, code)) {
    throw EOSError(std::string("Cannot create the folder \"")
                       .append(AFolder)
                       .append("\" for the setup log: ")
                       .append(ErrorReason(code)),
                   code);
  }
  const std::string path = IncludeTrailingPathDelimiter(AFolder) + AFileName;
  std::string text;
  // Every line, the last included, ends in CR LF; an empty log gives an empty file.
  for (const auto& line : ABuildLog) text.append(line).append("\r\n");
  // In the ANSI code page; a character it lacks is written as its code point
  // (a folder C:\Users\<U+738B><U+4F1F>), not as a question mark.
  if (!platform::WriteFileBytes(path, Utf8ToAnsiReadable(text))) {
    code = platform::LastErrorCode();
    throw EOSError(std::string("Cannot write the setup log \"").append(path).append("\": ").append(ErrorReason(code)),
                   code);
  }
  return path;
}

}  // namespace

std::string WriteSetupLog(const std::string& AInstallDir, const std::vector<std::string>& ABuildLog) {
  return WriteLogFile(AInstallDir, "setup.log", ABuildLog);
}

std::string WriteUninstallLog(const std::vector<std::string>& ABuildLog) {
  return WriteLogFile(platform::TempDirectory(), kUninstallLogName, ABuildLog);
}

std::string WriteLogCopy(const std::string& APath, const std::vector<std::string>& ABuildLog) {
  return WriteLogFile(ExtractFileDir(APath), ExtractFileName(APath), ABuildLog);
}
