// Reading the central directory of an archive into an ArchiveDirectory.
#pragma once

#include <cstdint>
#include <optional>

#include "archive/byte_source.h"
#include "archive/directory.h"

namespace archive {

// Backward scan of the last 65600 bytes for the end record nearest to the end of the file whose
// comment length reaches exactly to the end. Fills EndRecord and GlobalComment (cleared first).
[[nodiscard]] std::optional<int64_t> LocateEndRecord(ByteSource& source, ArchiveDirectory& directory);

// Reads the whole directory, falling back to the local headers when the central directory is
// unusable. Raises ArchiveError native 35 or 40 (no owner), or StreamReadError for a Zip64
// locator pointing past the file.
void ReadDirectory(ByteSource& source, ArchiveDirectory& directory, bool oemFileNames);

}  // namespace archive
