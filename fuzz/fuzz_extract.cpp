// Fuzz target: open arbitrary bytes as an archive and extract every entry into memory.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <stdexcept>

#include "archive/archive_error.h"
#include "archive/archive_reader.h"
#include "archive/runtime_errors.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  archive::ArchiveReader reader;
  // A password request is answered once with a guess, then cancelled, so both paths run.
  int asked = 0;
  reader.OnPassword = [&asked](const std::string&, std::string& password) {
    password = "guess";
    return asked++ == 0;
  };
  try {
    reader.OpenSource(std::make_unique<archive::MemorySource>(data, size));
  } catch (const archive::ArchiveError&) {
    return 0;
  } catch (const archive::StreamReadError&) {
    return 0;
  }
  const int32_t count = reader.Directory()->Count();
  for (int32_t i = 0; i < count && i < 256; ++i) {
    archive::MemorySink sink;
    asked = 0;
    try {
      reader.ExtractByIndex(i, sink);
    } catch (const archive::ArchiveError&) {
    } catch (const archive::StreamReadError&) {
    }
  }
  archive::ArchiveItem item;
  for (bool more = reader.FindFirstEntry("*.bmp", item, 16); more; more = reader.FindNextEntry(item)) {
  }
  return 0;
}
