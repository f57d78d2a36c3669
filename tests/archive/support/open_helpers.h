// Test support: opening crafted bytes through the reader.
#pragma once

#include <memory>

#include "archive/archive_reader.h"
#include "archive/byte_source.h"
#include "zip_builder.h"

namespace archive::test {

// Opens bytes as the reader's archive; Directory() is valid afterwards (also after a failure).
inline void OpenBytes(ArchiveReader& reader, const Bytes& bytes) {
  reader.OpenSource(std::make_unique<MemorySource>(bytes));
}

}  // namespace archive::test
