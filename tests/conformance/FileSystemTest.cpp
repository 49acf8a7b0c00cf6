// Files and folders through the platform layer, the same on simwin and win32.
#include <gtest/gtest.h>

#include <algorithm>

#include "TestMachine.h"
#include "platform/Environment.h"
#include "platform/FileSystem.h"

using namespace platform;

namespace {

// Returns what a mask matches as a sorted list of names, with each folder marked by a trailing
// backslash. Tests can then compare against one fixed order, whatever order the platform lists
// entries in. A find that fails gives an empty list, not an error.
std::vector<std::string> SortedNames(const std::string& pattern) {
  std::vector<DirEntry> entries;
  std::vector<std::string> names;
  if (FindEntries(pattern, entries)) {
    // The backslash suffix lets one list of strings tell the folder "sub.dpk" apart from a file of
    // that name.
    for (const auto& e : entries) names.push_back(e.name + (e.isDirectory ? "\\" : ""));
  }
  // The sort is byte-wise. For the root listing it puts "..\\" before ".\\", because '.' sorts
  // below '\\', and both come before "Packages\\".
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace

// Each test gets a fresh TestMachine. Members are initialised in declaration order, so machine
// exists before dir calls machine.Dir().
class FileSystemTest : public ::testing::Test {
 protected:
  TestMachine machine;
  std::string dir = machine.Dir();
};

// Each name is created once and then looked up in a different casing each time.
TEST_F(FileSystemTest, PathsIgnoreLetterCase) {
  ASSERT_TRUE(MakeDirectory(dir + "\\Packages"));
  // This succeeds only because "PACKAGES" resolves to the "Packages" folder made just before; a
  // missing parent makes MakeDirectory fail.
  ASSERT_TRUE(MakeDirectory(dir + "\\PACKAGES\\Delphi7"));
  WriteFile(dir + "\\packages\\delphi7\\Core.DPK", "package Core;");
  EXPECT_TRUE(FileExists(dir + "\\Packages\\Delphi7\\core.dpk"));
  EXPECT_TRUE(DirectoryExists(dir + "\\pAcKaGeS"));
  // The existence checks also test the kind of entry: a folder is not a file, and a file is not a
  // folder.
  EXPECT_FALSE(FileExists(dir + "\\Packages"));
  EXPECT_FALSE(DirectoryExists(dir + "\\Packages\\Delphi7\\Core.dpk"));
  EXPECT_EQ(ReadFileBytes(dir + "\\PACKAGES\\DELPHI7\\CORE.DPK"), "package Core;");
  // New names keep the case they were given.
  EXPECT_EQ(SortedNames(dir + "\\*"), (std::vector<std::string>{"..\\", ".\\", "Packages\\"}));
  // The lower-case mask still matches, and the listing gives back the name in the case it was
  // written with.
  EXPECT_EQ(SortedNames(dir + "\\packages\\delphi7\\*.dpk"), std::vector<std::string>{"Core.DPK"});
}

TEST_F(FileSystemTest, FindEntriesMatchesMasksAndReportsSizes) {
  WriteFile(dir + "\\a.dpk", "12345");
  WriteFile(dir + "\\b.DPK", "");
  WriteFile(dir + "\\c.pas", "x");
  WriteFile(dir + "\\noext", "x");
  ASSERT_TRUE(MakeDirectory(dir + "\\sub.dpk"));
  // The mask matches "b.DPK" regardless of case, and it also matches the folder "sub.dpk". The
  // files "c.pas" and "noext" are left out.
  EXPECT_EQ(SortedNames(dir + "\\*.dpk"), (std::vector<std::string>{"a.dpk", "b.DPK", "sub.dpk\\"}));
  // "?" stands for exactly one character, so only "c.pas" fits.
  EXPECT_EQ(SortedNames(dir + "\\?.pas"), std::vector<std::string>{"c.pas"});
  // The 7 entries are four files, "sub.dpk", "." and "..". "*.*" also matches "noext", which has
  // no dot.
  EXPECT_EQ(SortedNames(dir + "\\*.*").size(), 7u);
  std::vector<DirEntry> entries;
  // A name without wildcards finds the single entry whatever its case.
  ASSERT_TRUE(FindEntries(dir + "\\A.DPK", entries));
  ASSERT_EQ(entries.size(), 1u);
  // 5 is the byte length of "12345".
  EXPECT_EQ(entries[0].size, 5u);
  EXPECT_FALSE(entries[0].isDirectory);
  // Both a mask that matches nothing and a missing folder make FindEntries return false.
  EXPECT_FALSE(FindEntries(dir + "\\*.bpl", entries));
  EXPECT_FALSE(FindEntries(dir + "\\missing\\*", entries));
}

TEST_F(FileSystemTest, CopyMoveAndDeleteFollowWindowsRules) {
  WriteFile(dir + "\\src.txt", "data");
  // When the third argument is true, the copy is refused if the target exists. The first copy goes
  // through because "copy.txt" does not exist yet.
  EXPECT_TRUE(CopyFileTo(dir + "\\SRC.TXT", dir + "\\copy.txt", true));
  EXPECT_EQ(ReadFileBytes(dir + "\\copy.txt"), "data");
  WriteFile(dir + "\\src.txt", "newer");
  EXPECT_FALSE(CopyFileTo(dir + "\\src.txt", dir + "\\copy.txt", true));
  EXPECT_EQ(LastErrorCode(), 80u);  // the file exists
  // With false, the existing target is replaced by the newer content.
  EXPECT_TRUE(CopyFileTo(dir + "\\src.txt", dir + "\\copy.txt", false));
  EXPECT_EQ(ReadFileBytes(dir + "\\copy.txt"), "newer");
  // A missing source fails and leaves no target behind.
  EXPECT_FALSE(CopyFileTo(dir + "\\none.txt", dir + "\\x.txt", false));
  EXPECT_FALSE(FileExists(dir + "\\x.txt"));

  EXPECT_FALSE(RenamePath(dir + "\\src.txt", dir + "\\copy.txt"));  // never replaces
  EXPECT_TRUE(RenamePath(dir + "\\src.txt", dir + "\\moved.txt"));
  EXPECT_FALSE(FileExists(dir + "\\src.txt"));
  ASSERT_TRUE(MakeDirectory(dir + "\\Folder"));
  // The move goes into a folder named in a different case, and it works across folders.
  EXPECT_TRUE(RenamePath(dir + "\\moved.txt", dir + "\\folder\\moved.txt"));
  // Renaming a folder takes its contents with it, as the next check shows.
  EXPECT_TRUE(RenamePath(dir + "\\Folder", dir + "\\Renamed"));
  EXPECT_TRUE(FileExists(dir + "\\renamed\\moved.txt"));

  // Removal is refused while "moved.txt" is still inside.
  EXPECT_FALSE(RemoveEmptyDirectory(dir + "\\Renamed"));
  EXPECT_EQ(LastErrorCode(), 145u);  // the directory is not empty
  // RemoveFile will not remove a folder.
  EXPECT_FALSE(RemoveFile(dir + "\\Renamed"));
  EXPECT_TRUE(RemoveFile(dir + "\\renamed\\MOVED.txt"));
  // Removing the same file a second time fails.
  EXPECT_FALSE(RemoveFile(dir + "\\renamed\\moved.txt"));
  EXPECT_EQ(LastErrorCode(), 2u);
  EXPECT_TRUE(RemoveEmptyDirectory(dir + "\\Renamed"));
  EXPECT_FALSE(DirectoryExists(dir + "\\Renamed"));
}

TEST_F(FileSystemTest, CreatingAFolderNeedsItsParentAndFailsWhenItExists) {
  // The parent "a" does not exist yet, so the nested folder cannot be made.
  EXPECT_FALSE(MakeDirectory(dir + "\\a\\b"));
  EXPECT_EQ(LastErrorCode(), 3u);  // the path is not found
  EXPECT_TRUE(MakeDirectory(dir + "\\a"));
  // "A" names the folder just made, so it counts as existing.
  EXPECT_FALSE(MakeDirectory(dir + "\\A"));
  EXPECT_EQ(LastErrorCode(), 183u);  // it already exists
}

TEST_F(FileSystemTest, WritingReplacesAFileWhole) {
  // The 5000-byte content is replaced by 5 bytes with nothing left over. The file keeps its first
  // name "f.cfg", although the second write said "F.cfg".
  WriteFile(dir + "\\f.cfg", std::string(5000, 'x'));
  WriteFile(dir + "\\F.cfg", "short");
  EXPECT_EQ(ReadFileBytes(dir + "\\f.cfg"), "short");
  // The "f*" mask would show any second file left next to the target.
  EXPECT_EQ(SortedNames(dir + "\\f*"), std::vector<std::string>{"f.cfg"});  // no temporary file left
  // WriteFileBytes reports a missing folder by returning false.
  EXPECT_FALSE(WriteFileBytes(dir + "\\missing\\f.cfg", "x"));
}

// The stand-in compilers write their outputs as the real ones do: in place,
// no temporary name a removal would not know.
TEST_F(FileSystemTest, WritingInPlaceTruncatesTheFileUnderItsOwnName) {
  EXPECT_TRUE(WriteFileInPlace(dir + "\\p.dcu", std::string(5000, 'x')));
  // The second, shorter write truncates the file, and the stored name stays "p.dcu".
  EXPECT_TRUE(WriteFileInPlace(dir + "\\P.dcu", "short"));
  EXPECT_EQ(ReadFileBytes(dir + "\\p.dcu"), "short");
  EXPECT_EQ(SortedNames(dir + "\\p*"), std::vector<std::string>{"p.dcu"});
  EXPECT_FALSE(WriteFileInPlace(dir + "\\missing\\p.dcu", "x"));
  EXPECT_EQ(LastErrorCode(), 3u);  // the path is not found
}

TEST_F(FileSystemTest, ReadsTextFilesByTheirByteOrderMark) {
  struct Case {
    const char* name;
    std::string bytes;
    TextEncoding encoding;
  };
  // All four cases hold the same text in different encodings. The two UTF-16 strings have embedded
  // NUL bytes, so the length of 10 must be given; without it the literal would end at the first
  // "\0".
  const Case cases[] = {
      {"utf8-bom",
       "\xEF\xBB\xBF"
       "caf\xC3\xA9",
       TextEncoding::Utf8},
      {"utf16le",
       std::string("\xFF\xFE"
                   "c\0a\0f\0\xE9\0",
                   10),
       TextEncoding::Utf16LE},
      {"utf16be", std::string("\xFE\xFF\0c\0a\0f\0\xE9", 10), TextEncoding::Utf16BE},
      {"ansi", "caf\xE9", TextEncoding::Ansi},  // code page 1252
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WriteFile(dir + "\\" + c.name + ".txt", c.bytes);
    // The variable starts as Ansi, so the UTF-8 and UTF-16 cases show that the reader really set
    // it.
    TextEncoding encoding = TextEncoding::Ansi;
    // Every case decodes to the same UTF-8 text.
    EXPECT_EQ(ReadTextFile(dir + "\\" + c.name + ".txt", &encoding), "caf\xC3\xA9");
    EXPECT_EQ(encoding, c.encoding);
    // The writer gives the same bytes back: one codec both ways.
    EXPECT_EQ(EncodeTextBytes("caf\xC3\xA9", c.encoding), c.bytes);
  }
  // An odd last byte of UTF-16 is a broken character, not dropped silently.
  TextEncoding encoding = TextEncoding::Ansi;
  // The five bytes are the order mark, one whole unit for 'a', and one lone byte. The lone byte
  // comes out as the three bytes after 'a' in the expected value.
  EXPECT_EQ(DecodeTextBytes(std::string("\xFF\xFE"
                                        "a\0b",
                                        5),
                            encoding),
            "a\xEF\xBF\xBD");
  // A missing file gives nullopt, not an empty string.
  EXPECT_EQ(ReadTextFile(dir + "\\none.txt"), std::nullopt);
  // The expected output ends in '?' where the input's last character has no single-byte form.
  EXPECT_EQ(Utf8ToAnsi("caf\xC3\xA9 \xE2\x82\xAC \xE4\xB8\xAD"), "caf\xE9 \x80 ?");
}

TEST_F(FileSystemTest, ShortNamesNameTheSameFile) {
  ASSERT_TRUE(MakeDirectory(dir + "\\Program Files Long"));
  WriteFile(dir + "\\Program Files Long\\library file.pas", "x");
  // The long path is given in a different case than it was created in.
  const std::string shortPath = ShortPathOf(dir + "\\program files long\\LIBRARY FILE.pas");
  ASSERT_FALSE(shortPath.empty());
  EXPECT_TRUE(FileExists(shortPath)) << shortPath;
  // The short form has no spaces, and its last part is at most 12 characters.
  EXPECT_EQ(shortPath.find(' '), std::string::npos) << shortPath;
  const std::string name = shortPath.substr(shortPath.rfind('\\') + 1);
  EXPECT_LE(name.size(), 12u) << name;
  // A path that does not exist has no short form, so the result is "".
  EXPECT_EQ(ShortPathOf(dir + "\\nothing here"), "");
}

TEST_F(FileSystemTest, NamesInAFolderMatchInAnyCaseAndByTheirShortForm) {
  WriteFile(dir + "\\Mixed Case Name.text", "x");
  const std::string shortPath = ShortPathOf(dir + "\\Mixed Case Name.text");
  ASSERT_FALSE(shortPath.empty());
  const std::string shortName = shortPath.substr(shortPath.rfind('\\') + 1);
  struct Case {
    std::string name;
    bool exists;
  };
  const Case cases[] = {
      {"Mixed Case Name.text", true}, {"MIXED CASE NAME.TEXT", true}, {"mixed case name.text", true}, {shortName, true},
      {"Mixed Case Name.tex", false},
  };
  for (const Case& c : cases) EXPECT_EQ(FileExists(dir + "\\" + c.name), c.exists) << c.name;
  EXPECT_EQ(ReadFileBytes(dir + "\\" + shortName), "x");
}

TEST_F(FileSystemTest, RelativePathsFollowTheCurrentFolder) {
  // The current folder belongs to the whole process, so it is saved here and set back at the end
  // to leave later tests unaffected.
  const std::string saved = GetCurrentDir();
  ASSERT_TRUE(MakeDirectory(dir + "\\Package"));
  WriteFile(dir + "\\Package\\version", "5.12");
  ASSERT_TRUE(SetCurrentDir(dir + "\\PACKAGE"));
  EXPECT_TRUE(FileExists("version"));
  EXPECT_TRUE(FileExists(".\\VERSION"));
  // ".." climbs from "Package" back up to dir.
  EXPECT_TRUE(DirectoryExists("..\\Package"));
  EXPECT_FALSE(SetCurrentDir(dir + "\\nowhere"));
  EXPECT_TRUE(SetCurrentDir(saved));
}

TEST_F(FileSystemTest, SystemAndTempFolders) {
  EXPECT_TRUE(DirectoryExists(SystemDirectory())) << SystemDirectory();
  const std::string temp = TempDirectory();
  ASSERT_FALSE(temp.empty());
  // The temp folder path is expected to end in a backslash, unlike the system folder path.
  EXPECT_EQ(temp.back(), '\\');
  EXPECT_TRUE(DirectoryExists(temp)) << temp;
}
