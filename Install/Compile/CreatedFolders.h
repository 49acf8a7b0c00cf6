// The folders an installation creates (the installation folder and its
// parents, the demo folder and its parents, the levels of the Start-menu
// group, the 64-bit IDE's Win64 package output folder), recorded under the
// product key before they are made, so that the removal takes out each of
// them that is empty at its end and never a folder that was there before.
#pragma once

#include <string>
#include <vector>

// The product key's value that holds the record.
inline constexpr const char* kCreatedFoldersValue = "CreatedFolders";

// The folder and those of its parents that do not exist, the deepest first;
// a drive or share root is never among them.
std::vector<std::string> MissingFolders(const std::string& APath);

// The record's text: the folders separated by '|', which no Windows name holds.
std::string JoinFolders(const std::vector<std::string>& AFolders);
std::vector<std::string> SplitFolders(const std::string& AText);
