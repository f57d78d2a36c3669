// A whole library in one pass: every module's picture and scripts located with one walk of the
// archive's directory, then read by index through file handles of their own (one per thread), for
// the lint of a large library. The window keeps reading module by module through ModuleLibrary;
// the names found, the size limits and the error texts here are the same.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "archive/archive_reader.h"
#include "archive/file_source.h"
#include "library/module_library.h"

namespace library {

// A module of the catalogue and the directory slots of its files; -1 where the archive has none.
struct ModuleEntries {
  std::string Category;  // Windows-1251, as the catalogue holds it
  std::string Module;
  int32_t Picture = -1;  // <Category>\<Module>\<Module>.bmp
  int32_t Data = -1;
  int32_t Clear = -1;

  [[nodiscard]] std::string Path() const { return Category + '\\' + Module + '\\'; }
};

struct LibraryLayout {
  std::vector<ModuleEntries> Modules;  // in the order of the catalogue, which is directory order
  // "<Category>\<Module>" of folders that hold Data.ini or Cls.ini but no picture the catalogue
  // lists: the window never shows them. In directory order, each once.
  std::vector<std::string> FoldersWithoutPicture;
};

// The layout of the library open in archiver, from one walk of its directory: the catalogue as
// ModuleLibrary::BuildCatalogue builds it, and each module's files as the window's search finds
// them (the first entry of that name, case ignored by the user's locale; names with wildcards or
// a drive go through the archive's own search).
[[nodiscard]] LibraryLayout ReadLibraryLayout(archive::ArchiveReader& archiver);

// Reads module files by directory slot from the archive archiver holds open, through a file
// handle of its own: one reader per thread, the directory shared and only read. Pictures and
// scripts pass the same limits and raise the same errors as through ModuleLibrary; an encrypted
// entry, which the window reads as empty for want of a password, raises EncryptedEntry.
class ModuleFileReader {
 public:
  ModuleFileReader(const std::string& archiveName, const archive::ArchiveDirectory& directory);
  ~ModuleFileReader();
  ModuleFileReader(const ModuleFileReader&) = delete;
  ModuleFileReader& operator=(const ModuleFileReader&) = delete;

  [[nodiscard]] std::vector<uint8_t> Picture(const ModuleEntries& module);
  [[nodiscard]] std::vector<uint8_t> Script(const ModuleEntries& module, ScriptKind kind);

 private:
  std::vector<uint8_t> Extract(int32_t index, const std::string& entryName, uint64_t limit, const char* what);

  const archive::ArchiveDirectory& directory_;
  std::unique_ptr<archive::ByteSource> source_;
  archive::ArchiveReader decoder_;  // never opened: decodes entries of source_
};

class EncryptedEntry : public std::runtime_error {
 public:
  explicit EncryptedEntry(const std::string& entryName);
};

}  // namespace library
