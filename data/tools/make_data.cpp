// Build-time generator of the sample module library: renders the pictures and writes data.zip.
// usage: make_data DATA_DIR OUTPUT_ZIP
// Entries go in catalogue order, each module's three entries together, names in CP866 (the
// archive's OEM code page), deflated, with one fixed date so that every build gives the same bytes.
#include <minizip/zip.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "data/tools/module_picture.h"
#include "data/tools/module_sources.h"

namespace {

namespace fs = std::filesystem;

std::vector<uint8_t> ReadFile(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw std::runtime_error(file.string() + ": cannot open");
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class ZipWriter {
 public:
  explicit ZipWriter(const fs::path& file) : zip_(zipOpen(file.c_str(), APPEND_STATUS_CREATE)) {
    if (zip_ == nullptr) throw std::runtime_error(file.string() + ": cannot create");
  }
  ~ZipWriter() {
    if (zip_ != nullptr) zipClose(zip_, nullptr);
  }
  ZipWriter(const ZipWriter&) = delete;
  ZipWriter& operator=(const ZipWriter&) = delete;

  void Add(const std::string& storedName, const std::vector<uint8_t>& content) {
    zip_fileinfo info{};
    info.tmz_date = tm_zip{0, 0, 12, 1, 0, 2026};  // 2026-01-01 12:00:00
    info.external_fa = 0x20;                       // DOS "archive": neither hidden nor system
    if (zipOpenNewFileInZip(zip_, storedName.c_str(), &info, nullptr, 0, nullptr, 0, nullptr,
                            Z_DEFLATED, Z_BEST_COMPRESSION) != ZIP_OK ||
        zipWriteInFileInZip(zip_, content.data(), static_cast<unsigned>(content.size())) != ZIP_OK ||
        zipCloseFileInZip(zip_) != ZIP_OK) {
      throw std::runtime_error("cannot write entry " + storedName);
    }
  }

  void Finish() {
    const int rc = zipClose(zip_, nullptr);
    zip_ = nullptr;
    if (rc != ZIP_OK) throw std::runtime_error("cannot finish the archive");
  }

 private:
  zipFile zip_;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fputs("usage: make_data DATA_DIR OUTPUT_ZIP\n", stderr);
    return 2;
  }
  const fs::path dataDir = argv[1];
  const fs::path output = argv[2];
  const fs::path partial = output.string() + ".part";
  try {
    const datagen::Font font = datagen::ReadFont(dataDir / "font5x8.txt");
    const std::vector<datagen::CategorySource> categories = datagen::ReadLibrarySources(dataDir);
    {
      ZipWriter zip(partial);
      for (const datagen::CategorySource& category : categories) {
        for (const datagen::ModuleSource& module : category.Modules) {
          const std::string folder = datagen::Utf8ToCp866(category.Name) + "/" +
                                     datagen::Utf8ToCp866(module.Name) + "/";
          zip.Add(folder + datagen::Utf8ToCp866(module.Name) + ".bmp",
                  datagen::RenderModulePicture(module, font));
          zip.Add(folder + "Data.ini", ReadFile(module.DataScript));
          zip.Add(folder + "Cls.ini", ReadFile(module.ClearScript));
        }
      }
      zip.Finish();
    }
    fs::rename(partial, output);  // a failed run leaves no half-written data.zip behind
  } catch (const std::exception& e) {
    std::fprintf(stderr, "make_data: %s\n", e.what());
    std::error_code ignored;
    fs::remove(partial, ignored);
    return 1;
  }
  return 0;
}
