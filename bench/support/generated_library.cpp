// The module-library generator: pictures and scripts of made-up modules, packed by ZipWriter.
#include "bench/support/generated_library.h"

#include <cstdio>
#include <stdexcept>
#include <string>
#include <string_view>

#include "bench/support/le_bytes.h"
#include "bench/support/zip_writer.h"
#include "data/tools/module_sources.h"

namespace bench {
namespace {

// A category holds 100 consecutive modules: module index 250 falls in category 2.
constexpr int kModulesPerCategory = 100;

// Categories cycle through these eight words with a counter: category 8 takes the first word again
// with the suffix 002.
const char* const kCategoryWords[] = {"Символьные", "Графические", "Сегментные", "Двухстрочные",
                                      "Четырёхстрочные", "Промышленные", "Светодиодные", "Разные"};

std::vector<uint8_t> Bitmap(int seed) {
  // A 16 x 8 picture at three bytes per pixel: rows of 48 bytes need no padding to four bytes, so
  // the file is 54 + 384 = 438 bytes.
  constexpr int kWidth = 16, kHeight = 8, kRow = kWidth * 3;
  std::vector<uint8_t> bmp;
  bmp.push_back('B');
  bmp.push_back('M');
  Put32(bmp, 54 + kRow * kHeight);
  Put32(bmp, 0);
  Put32(bmp, 54);
  Put32(bmp, 40);
  Put32(bmp, kWidth);
  Put32(bmp, kHeight);
  Put16(bmp, 1);
  Put16(bmp, 24);
  // No compression, then the pixel data size, the resolution in pixels per metre and two zero
  // palette counts.
  Put32(bmp, 0);
  Put32(bmp, kRow * kHeight);
  Put32(bmp, 2835);
  Put32(bmp, 2835);
  Put32(bmp, 0);
  Put32(bmp, 0);
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      // The seed moves the lit diagonals, so neighbouring modules get different pictures.
      const bool lit = ((x + y + seed) % 5) == 0;
      bmp.push_back(lit ? 0x20 : 0xC0);
      bmp.push_back(lit ? 0x20 : 0xE0);
      bmp.push_back(lit ? 0x20 : 0x40);
    }
  return bmp;
}

// Scripts as a sound library holds them, for the wiring and timing of README.md: the header of
// delay count and control pairs, the power-up wait, the reset by instruction, the wait after a
// clear, then the module's text on both rows; Cls.ini clears and waits.
std::vector<uint8_t> Script(int module, bool clear) {
  std::string text = "28\r\n6\r\n7\r\n2\r\n3\r\n7\r\n7\r\n3\r\n3\r\nc0\r\n";
  if (clear) {
    text += "C01\r\nP960\r\n";
  } else {
    char line[64];
    // Five digits with zeros: module 7 shows as TModule 00007.
    std::snprintf(line, sizeof line, "TModule %05d\r\n", module);
    text += "P4E20\r\nC30\r\nP1388\r\nC30\r\nP64\r\nC30\r\nC38,08,01\r\nP960\r\nC06,0C,80\r\nd0\r\n";
    text += line;
    text += "c0\r\nCC0\r\nd0\r\nTLCD test\r\n";
  }
  return {text.begin(), text.end()};
}

}  // namespace

std::vector<uint8_t> MakeModuleLibraryZip(int modules) {
  ZipWriter zip;
  constexpr int kWords = sizeof kCategoryWords / sizeof kCategoryWords[0];
  for (int m = 0; m < modules; ++m) {
    const int category = m / kModulesPerCategory;
    char number[16];
    std::snprintf(number, sizeof number, " %03d", category / kWords + 1);
    const std::string categoryName = datagen::Utf8ToCp866(std::string(kCategoryWords[category % kWords]) + number);
    // The buffer is reused for the module's number; Bitmap gets the zero-based index while names
    // and scripts use m + 1, so the first module is 00001.
    std::snprintf(number, sizeof number, "%05d", m + 1);
    const std::string moduleName = datagen::Utf8ToCp866(std::string("Индикатор-") + number);
    // Each module is a folder of three entries under its category's folder.
    const std::string folder = categoryName + "/" + moduleName + "/";
    zip.Add(folder + moduleName + ".bmp", Bitmap(m));
    zip.Add(folder + "Data.ini", Script(m + 1, false));
    zip.Add(folder + "Cls.ini", Script(m + 1, true));
  }
  return zip.Finish();
}

void WriteModuleLibraryZip(const std::string& path, int modules) {
  const std::vector<uint8_t> bytes = MakeModuleLibraryZip(modules);
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) throw std::runtime_error("cannot create " + path);
  const size_t written = std::fwrite(bytes.data(), 1, bytes.size(), f);
  // The file is closed before either failure is reported, so a short write does not leave it open.
  const bool closed = std::fclose(f) == 0;
  if (written != bytes.size() || !closed) throw std::runtime_error("cannot write " + path);
}

}  // namespace bench
