// What the extraction of the suite's archive wrote into the demo folder: read
// from the archiver's technical listing ("7z l -slt -ba"), kept as a text file
// beside the maintenance copy, and read back by the removal, which takes out
// exactly these files (and what the build made of them) and then the folders
// left empty. A file the user put there is in no list and stays.
#pragma once

#include <set>
#include <string>
#include <vector>

// The list's place below the installation folder.
inline constexpr const char* kExtractedListName = "Uninstall\\extracted.lst";

// One entry, relative to the demo folder, with backslashes.
struct TExtractedEntry {
  std::string path;
  bool folder = false;
  bool operator==(const TExtractedEntry& other) const { return path == other.path && folder == other.folder; }
};

// The entries of the archiver's technical listing: one block of "Name = value"
// lines per entry, its "Path" and "Attributes" (a folder's begin with "D"). A
// block with a "Type" line describes the archive itself and is left out, and
// so is a path that is not a plain relative path (see IsPlainRelativePath).
std::vector<TExtractedEntry> ParseArchiveListing(const std::vector<std::string>& lines);

// The list file's text: one entry a line, a folder with a trailing backslash.
std::string FormatExtractedList(const std::vector<TExtractedEntry>& entries);
// Reads the list file's text back; lines that are not plain relative paths
// are left out, so a damaged list never names anything outside the folder.
std::vector<TExtractedEntry> ParseExtractedList(const std::string& text);

// A relative Windows path of names only: no drive, no leading backslash, no
// empty, "." or ".." part, none of the characters Windows refuses in names
// (a '?' is what a name the code page could not carry became).
bool IsPlainRelativePath(const std::string& path);

// The names the build gives its products: the base names of the listed unit
// (.pas), package (.dpk, .bpk), form and resource files (which the
// compilation mode and the build copy into the sources and the output
// folders), in lower case.
std::set<std::string> SuiteModuleNames(const std::vector<TExtractedEntry>& entries);
// A file the build makes from the suite's files in an output folder: a
// package library, import file, header, object file, compiled unit, copied
// form or resource, or make file named after one of the suite's modules,
// and the compiler's configuration file.
bool IsBuildProduct(const std::string& fileName, const std::set<std::string>& moduleNames);
