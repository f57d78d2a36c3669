// Recovery while reading the directory: foreign data in front of the archive, and entries
// rebuilt from the local headers when the central directory cannot be used.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "archive/byte_source.h"
#include "archive/directory.h"

namespace archive {

// Finds 4-byte signatures by reading the source block by block; consecutive blocks overlap by the
// signature's length so that one lying across a block boundary is found. Keeps the current block,
// so a run of searches moving forward reads every byte about once.
class SignatureScanner {
 public:
  SignatureScanner(ByteSource& source, uint32_t signature, size_t blockSize);
  // First position at or after from where the signature starts; nullopt when there is none.
  // The source's position is left as it was.
  [[nodiscard]] std::optional<int64_t> Next(int64_t from);

 private:
  bool Load(int64_t start);

  ByteSource& source_;
  std::array<uint8_t, 4> signature_;
  size_t blockSize_;
  std::vector<uint8_t> block_;
  int64_t blockStart_ = -1;
};

// Sets PrefixLength: the position of entry 0's local header, or endPosition (where the end
// record, or the Zip64 end record, was found) when the archive declares no entries.
void FindPrefix(ByteSource& source, ArchiveDirectory& directory, int64_t endPosition);
// Raises the local header offsets by PrefixLength when the first entry with data lies in front of it.
void CorrectOffsets(ArchiveDirectory& directory);
// Replaces the entries by ones rebuilt from the local headers in file order. Raises ArchiveError
// native 35 (no owner) when the file holds no local header.
void RebuildFromLocalHeaders(ByteSource& source, ArchiveDirectory& directory, bool oemFileNames);

}  // namespace archive
