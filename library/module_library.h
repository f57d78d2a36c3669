// The module catalogue built from data.zip, and the loading of a module's picture and scripts.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "archive/archive_reader.h"

namespace library {

inline constexpr const char* kArchiveName = "data.zip";
inline constexpr uint32_t kCategoryColor = 0xF0CAA6;  // clSkyBlue as a Windows colour value

// The largest picture file loaded: 256 MiB is what the image loader agrees to decode at most,
// and it keeps the size within the loader's int.
inline constexpr uint64_t kMaxPictureBytes = uint64_t{256} << 20;
// The largest script loaded: real scripts are a few kilobytes, a megabyte is far beyond any.
inline constexpr uint64_t kMaxScriptBytes = uint64_t{1} << 20;

// Captions are Windows-1251, as the archive reader delivers them.
struct ModuleButton {
  std::string Caption;
};

struct ModuleCategory {
  std::string Caption;
  uint32_t Color = kCategoryColor;
  std::vector<ModuleButton> Buttons;
};

// Ordered categories, each with ordered module buttons.
using ModuleCatalogue = std::vector<ModuleCategory>;

enum class ScriptKind : int { OnScript = 0, ClearScript = 1 };

// The file name of a module's script of that kind.
inline const char* ScriptFileName(ScriptKind kind) { return kind == ScriptKind::OnScript ? "Data.ini" : "Cls.ini"; }

class ModuleLibrary {
 public:
  explicit ModuleLibrary(archive::ArchiveReader& archiver) : archiver_(archiver) {}

  // Opens the archive (data.zip unless told otherwise), walks "*.bmp" and appends consecutive
  // entries of one category and module folder to catalogue as one category and one button.
  // Pictures outside the <Category>\<Module>\ layout are left out. Sets FirstModulePath from
  // the first picture listed. Errors propagate (catalogue keeps what was added).
  void BuildCatalogue(ModuleCatalogue& catalogue, const std::string& archiveName = kArchiveName);
  // The walk of BuildCatalogue over the archive the reader holds open, which stays open.
  void AppendCatalogue(ModuleCatalogue& catalogue);

  // Sets ModulePath to "<category>\<module>\", then extracts and checks the module's picture.
  // Returns the bitmap file's bytes; empty means an empty picture. A picture above
  // kMaxPictureBytes raises EntryTooLarge.
  std::vector<uint8_t> SelectModule(const std::string& category, const std::string& module);

  // Sets ModulePath to "<category>\<module>\" without touching the archive.
  void SetModulePath(const std::string& category, const std::string& module);

  // The current module's Data.ini or Cls.ini, byte for byte. A script above kMaxScriptBytes
  // raises EntryTooLarge.
  std::vector<uint8_t> LoadTestScript(ScriptKind kind);

  // The About action's picture: FirstModulePath + the first button of the first category + ".bmp".
  // An empty catalogue raises "List index out of bounds (0)".
  std::vector<uint8_t> FirstModulePicture(const ModuleCatalogue& catalogue);

  const std::string& ModulePath() const { return modulePath_; }
  const std::string& FirstModulePath() const { return firstModulePath_; }

  // Where pictures and scripts are read from: data.zip in the current directory, which the window
  // never changes; lcdtool check reads another library through the same limits and checks.
  void SetArchiveName(std::string archiveName) { archiveName_ = std::move(archiveName); }

 private:
  // Open, extract one picture into memory, check it, close.
  std::vector<uint8_t> ExtractPicture(const std::string& entryName);
  // Open, extract one entry of at most limit bytes into memory; the caller closes. what names
  // the kind of entry in the error.
  std::vector<uint8_t> ExtractLimited(const std::string& entryName, uint64_t limit, const char* what);

  archive::ArchiveReader& archiver_;
  std::string archiveName_ = kArchiveName;
  std::string modulePath_;
  std::string firstModulePath_;
};

// Checks picture bytes before decoding: fewer than 14 raise "Stream read error", a first pair
// other than "BM" raises "Bitmap image is not valid"; zero bytes pass (an empty picture).
void CheckBitmap(const std::vector<uint8_t>& bytes);

// Raised for a picture or script larger than the library loads: its declared size is checked
// before extraction, and extraction stops at the limit whatever the archive declared.
class EntryTooLarge : public std::runtime_error {
 public:
  EntryTooLarge(const std::string& what, const std::string& entryName, uint64_t limit);
};

// Raised for a picture that cannot be shown.
class InvalidBitmap : public std::runtime_error {
 public:
  InvalidBitmap() : std::runtime_error("Bitmap image is not valid") {}
};

}  // namespace library
