// ArchiveDirectory: checked access to the entries by index, and the storage of their variable parts.
#include "archive/directory.h"

#include "archive/archive_error.h"

namespace archive {

// The copy's StoredName and Extras still point into the directory's storage, so they stay valid
// only until ClearEntries.
DirectoryEntry ArchiveDirectory::Entry(int32_t index) const {
  if (index < 0 || index >= Count()) throw ArchiveError(kNativeEntryCopyIndex);
  return Entries[static_cast<size_t>(index)];
}

void ArchiveDirectory::ClearEntries() noexcept {
  // Entries go first so that no entry is left pointing into the names or kept bytes released
  // below.
  Entries.clear();
  Entries.shrink_to_fit();
  Names.Clear();
  kept_.Clear();
}

std::vector<ExtraField> DirectoryEntry::ExtraFields() const {
  std::vector<ExtraField> fields;
  // Each sub-record's bytes are copied out, so the result outlives ClearEntries; a sub-record
  // declaring 10 bytes with 6 left gets DataSize 6.
  ForEachExtraField(ExtraBytes(), [&fields](uint16_t id, std::span<const uint8_t> data) {
    fields.push_back(ExtraField{id, static_cast<uint16_t>(data.size()), {data.begin(), data.end()}});
  });
  return fields;
}

DirectoryEntry& ArchiveDirectory::EntryRef(int32_t index) {
  if (index < 0 || index >= Count()) throw ArchiveError(kNativeEntryRefIndex);
  return Entries[static_cast<size_t>(index)];
}

}  // namespace archive
