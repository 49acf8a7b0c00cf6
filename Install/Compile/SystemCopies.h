// The record of the run-time packages the engine copied into the Windows
// system folder (for a Win32 IDE) or into the Win64 package output folder
// (for RAD Studio's 64-bit IDE). A copy is recorded before it is made, so that a removal finds
// every copy: also the copy made for an IDE whose installation then failed,
// which no record of that IDE names, and a copy in a system folder that is not
// on the PATH. The record is a key of its own beside the product key: it
// outlives the product key while a copy stays that a removal could not take
// out, and the product key's sub-keys stay the IDEs' records.
#pragma once

#include <optional>
#include <string>
#include <vector>

// Below HKEY_LOCAL_MACHINE: one value per copy, its full path as the name and
// the display name of the IDE it was made for as the data.
inline constexpr const char* kSystemCopiesRegistryKey = "Software\\Orlenta Software\\Vexorin System Copies";

struct TSystemCopy {
  std::string Path;
  std::string IDE;
};

// Records a copy about to be made. Raises Exception, naming the key and the
// copy, when the record cannot be written: the copy is then not to be made.
void RecordSystemCopy(const std::string& APath, const std::string& AIDE);
// Whether the copy at this path is recorded (the path compared without regard to case).
bool IsSystemCopyRecorded(const std::string& APath);
// The display name of the IDE the copy at this path was recorded for; none
// when it is not recorded.
std::optional<std::string> SystemCopyIDE(const std::string& APath);
// Every recorded copy, in the registry's order; none when the key is missing.
std::vector<TSystemCopy> RecordedSystemCopies();
// Takes the record of one copy away, and the key with its last value. False
// when the record stays.
bool ForgetSystemCopy(const std::string& APath);
