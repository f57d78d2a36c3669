// The module-library generator: a minimal ZIP writer (local headers, central directory, end record).
#include "bench/support/generated_library.h"
#include "bench/support/le_bytes.h"

#include <zlib.h>

#include <cstdio>
#include <stdexcept>
#include <string>
#include <string_view>

namespace bench {
namespace {

constexpr int kModulesPerCategory = 100;

const char* const kCategoryWords[] = {"Символьные", "Графические", "Сегментные", "Двухстрочные",
                                      "Четырёхстрочные", "Промышленные", "Светодиодные", "Разные"};

// UTF-8 Cyrillic and ASCII to CP866, the OEM code page zip tools store Russian names in.
std::string ToCp866(std::string_view utf8) {
  std::string out;
  for (size_t i = 0; i < utf8.size(); ++i) {
    const auto c = static_cast<unsigned char>(utf8[i]);
    if (c < 0x80) {
      out += static_cast<char>(c);
      continue;
    }
    const unsigned code = ((c & 0x1F) << 6) | (static_cast<unsigned char>(utf8[++i]) & 0x3F);
    unsigned oem = '?';
    if (code >= 0x410 && code <= 0x42F) oem = 0x80 + (code - 0x410);          // А-Я
    else if (code >= 0x430 && code <= 0x43F) oem = 0xA0 + (code - 0x430);     // а-п
    else if (code >= 0x440 && code <= 0x44F) oem = 0xE0 + (code - 0x440);     // р-я
    else if (code == 0x401) oem = 0xF0;                                       // Ё
    else if (code == 0x451) oem = 0xF1;                                       // ё
    out += static_cast<char>(oem);
  }
  return out;
}

std::vector<uint8_t> Bitmap(int seed) {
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
  Put32(bmp, 0);
  Put32(bmp, kRow * kHeight);
  Put32(bmp, 2835);
  Put32(bmp, 2835);
  Put32(bmp, 0);
  Put32(bmp, 0);
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      const bool lit = ((x + y + seed) % 5) == 0;
      bmp.push_back(lit ? 0x20 : 0xC0);
      bmp.push_back(lit ? 0x20 : 0xE0);
      bmp.push_back(lit ? 0x20 : 0x40);
    }
  return bmp;
}

std::vector<uint8_t> Script(int module, bool clear) {
  std::string text = "20\r\n0B\r\n0A\r\n03\r\n02\r\n0B\r\n0A\r\n03\r\n02\r\n";
  text += "C38,0C,06,01\r\n";
  if (!clear) {
    char line[64];
    std::snprintf(line, sizeof line, "TModule %05d\r\nC0C0\r\nTLCD test\r\n", module);
    text += line;
  }
  return {text.begin(), text.end()};
}

class ZipWriter {
 public:
  ZipWriter() {
    if (deflateInit2(&z_, 6, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
      throw std::runtime_error("deflateInit2 failed");
  }
  ~ZipWriter() { deflateEnd(&z_); }
  ZipWriter(const ZipWriter&) = delete;
  ZipWriter& operator=(const ZipWriter&) = delete;

  void Add(const std::string& name, const std::vector<uint8_t>& content) {
    deflateReset(&z_);
    std::vector<uint8_t> packed(deflateBound(&z_, static_cast<uLong>(content.size())) + 16);
    z_.next_in = const_cast<Bytef*>(content.data());
    z_.avail_in = static_cast<uInt>(content.size());
    z_.next_out = packed.data();
    z_.avail_out = static_cast<uInt>(packed.size());
    if (deflate(&z_, Z_FINISH) != Z_STREAM_END) throw std::runtime_error("deflate failed");
    packed.resize(z_.total_out);
    const auto crc = static_cast<uint32_t>(crc32(0, content.data(), static_cast<uInt>(content.size())));
    const auto offset = static_cast<uint32_t>(out_.size());

    Header(out_, 0x04034b50, name, crc, packed.size(), content.size(), false, 0);
    out_.insert(out_.end(), packed.begin(), packed.end());
    Header(central_, 0x02014b50, name, crc, packed.size(), content.size(), true, offset);
    ++count_;
  }

  std::vector<uint8_t> Finish() {
    const auto directoryOffset = static_cast<uint32_t>(out_.size());
    out_.insert(out_.end(), central_.begin(), central_.end());
    if (count_ > 0xFFFF) {
      // More entries than the end record can count: Zip64 end record and locator in front of it.
      const auto zip64End = static_cast<uint32_t>(out_.size());
      Put32(out_, 0x06064b50);
      Put64(out_, 44);
      Put16(out_, 45);
      Put16(out_, 45);
      Put32(out_, 0);
      Put32(out_, 0);
      Put64(out_, count_);
      Put64(out_, count_);
      Put64(out_, central_.size());
      Put64(out_, directoryOffset);
      Put32(out_, 0x07064b50);
      Put32(out_, 0);
      Put64(out_, zip64End);
      Put32(out_, 1);
    }
    Put32(out_, 0x06054b50);
    Put16(out_, 0);
    Put16(out_, 0);
    Put16(out_, count_ > 0xFFFF ? 0xFFFF : count_);
    Put16(out_, count_ > 0xFFFF ? 0xFFFF : count_);
    Put32(out_, static_cast<uint32_t>(central_.size()));
    Put32(out_, directoryOffset);
    Put16(out_, 0);
    return std::move(out_);
  }

 private:
  static void Header(std::vector<uint8_t>& out, uint32_t signature, const std::string& name, uint32_t crc,
                     size_t packed, size_t size, bool central, uint32_t offset) {
    Put32(out, signature);
    if (central) Put16(out, 20);  // version made by: MS-DOS
    Put16(out, 20);
    Put16(out, 0);
    Put16(out, 8);
    Put16(out, 0x6000);  // 12:00
    Put16(out, 0x5921);  // 2024-09-01
    Put32(out, crc);
    Put32(out, static_cast<uint32_t>(packed));
    Put32(out, static_cast<uint32_t>(size));
    Put16(out, static_cast<uint32_t>(name.size()));
    Put16(out, 0);
    if (central) {
      Put16(out, 0);
      Put16(out, 0);
      Put16(out, 0);
      Put32(out, 0x20);
      Put32(out, offset);
    }
    out.insert(out.end(), name.begin(), name.end());
  }

  z_stream z_{};
  std::vector<uint8_t> out_;
  std::vector<uint8_t> central_;
  uint32_t count_ = 0;
};

}  // namespace

std::vector<uint8_t> MakeModuleLibraryZip(int modules) {
  ZipWriter zip;
  constexpr int kWords = sizeof kCategoryWords / sizeof kCategoryWords[0];
  for (int m = 0; m < modules; ++m) {
    const int category = m / kModulesPerCategory;
    char number[16];
    std::snprintf(number, sizeof number, " %03d", category / kWords + 1);
    const std::string categoryName = ToCp866(std::string(kCategoryWords[category % kWords]) + number);
    std::snprintf(number, sizeof number, "%05d", m + 1);
    const std::string moduleName = ToCp866(std::string("Индикатор-") + number);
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
  const bool closed = std::fclose(f) == 0;
  if (written != bytes.size() || !closed) throw std::runtime_error("cannot write " + path);
}

}  // namespace bench
