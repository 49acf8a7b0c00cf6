/*
 * Builds each version table once, during static initialization, by copying one string column of
 * IdeVersions() into an array indexed by product version; indexes with no row keep the fill value.
 * VersionTableEntry returns "" for any version outside 1 to the array's last index.
 */
#include "Compile/VersionTables.h"

namespace {

// One column of the IDE version table, by product version.
TVersionTable Column(const char* TIdeVersion::*field) {
  TVersionTable table;
  table.fill("");
  for (const TIdeVersion& row : IdeVersions()) table[static_cast<size_t>(row.Version)] = row.*field;
  return table;
}

}  // namespace

const TVersionTable IDEFolderNames = Column(&TIdeVersion::IDEFolder);
const TVersionTable CBuilderFolderNames = Column(&TIdeVersion::CBuilderFolder);
const TVersionTable VersionTokens = Column(&TIdeVersion::Token);
const TVersionTable ProviderVersionTokens = Column(&TIdeVersion::ProviderToken);

std::string VersionTableEntry(const TVersionTable& table, int Version) {
  if (Version < 1 || Version >= static_cast<int>(table.size())) return {};
  return table[static_cast<size_t>(Version)];
}
