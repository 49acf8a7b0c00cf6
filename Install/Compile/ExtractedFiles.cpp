/*
 * Turns the archiver's technical listing into entries for the demo folder, writes them to a list
 * file and reads them back, and decides which files in an output folder count as the build's
 * products. ParseArchiveListing and ParseExtractedList keep an entry only when IsPlainRelativePath
 * accepts its path, so neither list can name anything outside the folder. SuiteModuleNames and
 * IsBuildProduct work as a pair: the first collects lower-case base names from the listed sources,
 * and the second matches a file against them. Case is ignored only for ASCII letters.
 */
#include "Compile/ExtractedFiles.h"

#include <sstream>

#include "Utils.h"
#include "platform/Text.h"

namespace {

const char* const kPathField = "Path = ";
const char* const kAttributesField = "Attributes = ";
const char* const kTypeField = "Type = ";

// The products of a build, by extension: libraries and import files of
// packages, headers, object files, compiled units, the forms and resources
// copied beside them, the make files of old C++Builder builds.
const char* const kBuildProductExtensions[] = {".bpl", ".dcp", ".bpi", ".lib", ".hpp", ".obj",
                                               ".dcu", ".dfm", ".xfm", ".res", ".dcr", ".mak"};

// rfind from position 0 can only match at the very start of the text.
bool StartsWith(const std::string& text, const char* start) { return text.rfind(start, 0) == 0; }

std::string Backslashes(std::string path) {
  for (char& c : path) {
    if (c == '/') c = '\\';
  }
  return path;
}

std::string LowerAscii(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

}  // namespace

bool IsPlainRelativePath(const std::string& path) {
  if (path.empty() || path.front() == '\\' || path.back() == '\\') return false;
  if (path.find_first_of(":*?\"<>|/") != std::string::npos) return false;
  for (const char c : path) {
    if (static_cast<unsigned char>(c) < 0x20) return false;
  }
  std::istringstream parts(path);
  std::string part;
  // Splitting on backslashes rejects an empty part left by a doubled backslash, and any "." or
  // ".." part, so a path such as a\..\b fails.
  while (std::getline(parts, part, '\\')) {
    if (part.empty() || part == "." || part == "..") return false;
  }
  return true;
}

std::vector<TExtractedEntry> ParseArchiveListing(const std::vector<std::string>& lines) {
  std::vector<TExtractedEntry> entries;
  TExtractedEntry entry;
  bool archiveBlock = false;
  auto finish = [&] {
    if (!archiveBlock && IsPlainRelativePath(entry.path)) entries.push_back(entry);
    entry = {};
    archiveBlock = false;
  };
  for (const std::string& raw : lines) {
    std::string line = raw;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (StartsWith(line, kPathField)) {
      // A Path line closes the previous block. A block with no path and no Type line yet is not
      // kept, and its path is overwritten.
      if (!entry.path.empty() || archiveBlock) finish();
      entry.path = Backslashes(line.substr(std::char_traits<char>::length(kPathField)));
    } else if (StartsWith(line, kAttributesField)) {
      // The first character after the field name decides: a value starting with D marks a folder,
      // and an empty value does not.
      entry.folder = line.size() > std::char_traits<char>::length(kAttributesField) &&
                     line[std::char_traits<char>::length(kAttributesField)] == 'D';
    } else if (StartsWith(line, kTypeField)) {
      archiveBlock = true;
    }
  }
  // The last block has no Path line after it, so it is closed here.
  finish();
  return entries;
}

std::string FormatExtractedList(const std::vector<TExtractedEntry>& entries) {
  std::string text;
  for (const TExtractedEntry& entry : entries) {
    text += entry.path;
    if (entry.folder) text += '\\';
    text += "\r\n";
  }
  return text;
}

std::vector<TExtractedEntry> ParseExtractedList(const std::string& text) {
  std::vector<TExtractedEntry> entries;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    TExtractedEntry entry;
    // A trailing backslash marks a folder and is stripped, which undoes what FormatExtractedList
    // wrote.
    entry.folder = !line.empty() && line.back() == '\\';
    entry.path = entry.folder ? line.substr(0, line.size() - 1) : line;
    if (IsPlainRelativePath(entry.path)) entries.push_back(entry);
  }
  return entries;
}

std::set<std::string> SuiteModuleNames(const std::vector<TExtractedEntry>& entries) {
  std::set<std::string> names;
  for (const TExtractedEntry& entry : entries) {
    if (entry.folder) continue;
    const std::string name = ExtractFileName(entry.path);
    const std::string ext = LowerAscii(ExtractFileExt(name));
    if (ext == ".pas" || ext == ".dpk" || ext == ".bpk" || ext == ".dfm" || ext == ".xfm" || ext == ".res" ||
        ext == ".dcr")
      names.insert(LowerAscii(ChangeFileExt(name, "")));
  }
  return names;
}

bool IsBuildProduct(const std::string& fileName, const std::set<std::string>& moduleNames) {
  const std::string lower = LowerAscii(fileName);
  // The compiler's configuration, written beside the package sources; a
  // build removes it, unless it cannot.
  if (lower == "dcc32.cfg" || lower == "dcc64.cfg") return true;
  const std::string ext = LowerAscii(ExtractFileExt(fileName));
  bool product = false;
  for (const char* known : kBuildProductExtensions) product = product || ext == known;
  // For example, with the module names {"grid"}, "Grid.DCU" is a product, while "other.dcu"
  // (unknown name) and "grid.pas" (not a product extension) are not.
  return product && moduleNames.count(LowerAscii(ChangeFileExt(fileName, ""))) != 0;
}
