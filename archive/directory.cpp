// ArchiveDirectory: checked access to the entries by index.
#include "archive/directory.h"

#include "archive/archive_error.h"

namespace archive {

DirectoryEntry ArchiveDirectory::Entry(int32_t index) const {
  if (index < 0 || index >= Count()) throw ArchiveError(2, nullptr);
  return Entries[static_cast<size_t>(index)];
}

DirectoryEntry& ArchiveDirectory::EntryRef(int32_t index) {
  if (index < 0 || index >= Count()) throw ArchiveError(3, nullptr);
  return Entries[static_cast<size_t>(index)];
}

}  // namespace archive
