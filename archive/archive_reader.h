// The archive component: settings, Open/Close, entry search and extraction over one ZIP file.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "archive/archive_item.h"
#include "archive/byte_sink.h"
#include "archive/byte_source.h"
#include "archive/directory.h"

namespace archive {

// Modes of Open: an existing archive, for reading (the only one served here), or a new one.
enum OpenModes : uint16_t { kOpenExisting = 0, kOpenCreate = 0xFFFF };

enum class SpanningMode { smNone, smSpanning, smSplitting };
enum class Zip64Mode { zmDisabled, zmAuto, zmAlways };
enum class StorePathMode { spNoPath = 0, spRelativePath = 1, spFullPath = 2, spFullPathWithDrive = 3 };

struct ReaderOptions {
  bool OEMFileNames = true;
  bool Recurse = true;
  StorePathMode StorePath = StorePathMode::spRelativePath;
};

// Asks for the password of an encrypted entry (its stored name is given). Returns false when
// the user cancels, which skips the entry with nothing written and no error.
using PasswordRequest = std::function<bool(const std::string& storedName, std::string& password)>;

class ArchiveReader {
 public:
  explicit ArchiveReader(std::string name = "Archiver");
  ~ArchiveReader();
  ArchiveReader(const ArchiveReader&) = delete;
  ArchiveReader& operator=(const ArchiveReader&) = delete;

  // Settings. Texts are Windows-1251, as everywhere in the archive layer; FileName is a path as
  // the system takes it (UTF-8), converted only where a message shows it.
  std::string Name;  // heads every ArchiveError raised with this reader as owner
  std::string FileName;
  bool InMemory = false;
  SpanningMode Spanning = SpanningMode::smNone;
  Zip64Mode Zip64 = Zip64Mode::zmDisabled;
  ReaderOptions Options;
  bool ExtractCorruptedFiles = false;
  std::string Password;
  PasswordRequest OnPassword;  // none installed: encrypted entries with a wrong password are skipped

  // Lifecycle.
  void Open(uint16_t mode);
  void Close() noexcept;
  void EnsureOpen() const;  // ArchiveError native 13 unless open
  bool IsOpen() const { return isOpen_; }
  uint16_t OpenMode() const { return openMode_; }
  // Reads the directory from a source instead of FileName: for tests and fuzzing only.
  void OpenSource(std::unique_ptr<ByteSource> source);

  ArchiveDirectory* Directory() { return directory_.get(); }
  const ArchiveDirectory* Directory() const { return directory_.get(); }
  ByteSource* ArchiveStream() { return stream_.get(); }

  // Entry search, in directory order. Only valid while open.
  [[nodiscard]] bool FindFirstEntry(const std::string& mask, ArchiveItem& item, int32_t searchAttr);
  [[nodiscard]] bool FindNextEntry(ArchiveItem& item);

  // Extraction into a caller-owned stream, at its current position.
  void ExtractByName(const std::string& entryName, ByteSink& stream);
  void ExtractByIndex(int32_t index, ByteSink& stream);
  // The entry ExtractByName takes for entryName (its search, folders not recursed), for a caller
  // that looks at the entry before extracting it by index; raises the same not-found error.
  [[nodiscard]] ArchiveItem FindEntryToExtract(const std::string& entryName);
  // Decodes the entry whose local header starts at source's position; true when written and verified.
  [[nodiscard]] bool DecodeEntry(const DirectoryEntry& entry, ByteSource& source, ByteSink& stream);

 private:
  // --- lifecycle and directory reading (archive_reader.cpp, directory_reader.cpp, recovery.cpp)
  // Takes the source as ArchiveStream and reads its directory; what a failure leaves stays
  // (half-open) until the next Open or Close.
  void ReadDirectoryFrom(std::unique_ptr<ByteSource> source);

  // --- search and extraction (search.cpp, extract.cpp, decoders)
  [[nodiscard]] bool Scan(ArchiveItem& item);
  // Reads and tests the 12-byte header of a traditionally encrypted entry, asking for the
  // password until it fits; false when the header is short or the request was cancelled.
  // Asks OnPassword for the entry's password and keeps the answer in Password; false when no
  // request is installed or the user cancelled.
  [[nodiscard]] bool RequestPassword(const DirectoryEntry& entry);
  [[nodiscard]] bool ReadEncryptionHeader(const DirectoryEntry& entry, uint16_t localFlags, uint16_t localTime,
                                          uint32_t localCrc, ByteSource& source, class PkwareKeys& keys);

  std::unique_ptr<ByteSource> stream_;
  std::unique_ptr<ArchiveDirectory> directory_;
  // Kept from entry to entry: a new one would allocate its state and window for every entry.
  std::unique_ptr<class InflateStream> inflater_;
  bool isOpen_ = false;
  uint16_t openMode_ = 0;
  int32_t pendingUpdates_ = 0;  // never begun here, but extraction tests it
  bool progressEnabled_ = true;
  bool cancel_ = false;
  bool skipFile_ = false;
};

}  // namespace archive
