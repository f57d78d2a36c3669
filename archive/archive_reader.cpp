// ArchiveReader's lifecycle: construction, Open, Close, EnsureOpen and OpenSource.
#include "archive/archive_reader.h"
#include "archive/inflate_stream.h"

#include <sys/stat.h>

#include <cerrno>
#include <new>

#include "archive/archive_error.h"
#include "archive/codepage.h"
#include "archive/directory_reader.h"
#include "archive/file_source.h"

namespace archive {
namespace {

// The text after the last "\", ":" or "/": the name without its folders.
std::string FileNamePart(const std::string& path) {
  const size_t cut = path.find_last_of("\\:/");
  return cut == std::string::npos ? path : path.substr(cut + 1);
}

// Only a name that leads nowhere is "not found". A folder, pipe or device of that name goes on
// to the file source, which opens it without blocking and says what it is; a path the system
// refuses for another reason (access, loops) goes there too, for the system's own error text.
bool Missing(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) != 0 && (errno == ENOENT || errno == ENOTDIR);
}

}  // namespace

ArchiveReader::ArchiveReader(std::string name) : Name(std::move(name)) {}

ArchiveReader::~ArchiveReader() { Close(); }

void ArchiveReader::Open(uint16_t mode) {
  if (!InMemory && FileNamePart(FileName).empty()) throw ArchiveError(kNativeBlankFileName, Name);
  // No drive letters here, so no floppy or removable drive to wait for a disk in.
  if (mode != kOpenCreate && Spanning != SpanningMode::smSpanning && Missing(FileName))
    throw ArchiveError(kNativeFileNotFound, {Utf8ToCp1251(FileName)}, Name);
  if (mode != kOpenCreate && InMemory) throw ArchiveError(kNativeInMemoryCreateOnly, Name);

  Close();
  openMode_ = mode;
  // This reader never writes: creating an archive (in a file or in memory) is refused.
  if (mode == kOpenCreate || InMemory) throw ArchiveError(kNativeReadOnly, Name);
  Spanning = SpanningMode::smNone;
  ReadDirectoryFrom(FileSource::OpenLocked(FileName));
}

void ArchiveReader::OpenSource(std::unique_ptr<ByteSource> source) {
  if (!source) throw ArchiveError(kNativeNoSource, Name);
  Close();
  openMode_ = kOpenExisting;
  Spanning = SpanningMode::smNone;
  ReadDirectoryFrom(std::move(source));
}

void ArchiveReader::ReadDirectoryFrom(std::unique_ptr<ByteSource> source) {
  stream_ = std::move(source);
  directory_ = std::make_unique<ArchiveDirectory>();
  try {
    ReadDirectory(*stream_, *directory_, Options.OEMFileNames);
  } catch (const std::bad_alloc&) {
    // What was read so far may be most of the memory there is: release it before the error is
    // shown, so that showing it (and whatever the user does next) has room. The file stays open
    // as after any failed open.
    directory_.reset();
    directory_ = std::make_unique<ArchiveDirectory>();
    throw;
  }
  isOpen_ = true;
}

void ArchiveReader::Close() noexcept {
  isOpen_ = false;
  stream_.reset();
  directory_.reset();
}

void ArchiveReader::EnsureOpen() const {
  if (!isOpen_) throw ArchiveError(kNativeNotOpen, Name);
}

}  // namespace archive
