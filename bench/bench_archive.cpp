// Archive reader benchmarks: opening and walking a large module library, and extracting a big entry.
#include <benchmark/benchmark.h>
#include <zlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <span>
#include <memory>
#include <string>
#include <vector>

#include "archive/archive_reader.h"
#include "archive/case_tables.h"
#include "bench/support/generated_library.h"
#include "bench/support/zip_writer.h"

namespace {

// One generated library file per size, written once and removed at exit.
class LibraryFiles {
 public:
  ~LibraryFiles() {
    for (const auto& [modules, path] : paths_) std::remove(path.c_str());
  }
  const std::string& For(int modules) {
    auto it = paths_.find(modules);
    if (it == paths_.end()) {
      const std::string path = "/tmp/bench_archive_" + std::to_string(getpid()) + "_" + std::to_string(modules) + ".zip";
      bench::WriteModuleLibraryZip(path, modules);
      it = paths_.emplace(modules, path).first;
    }
    return it->second;
  }

 private:
  std::map<int, std::string> paths_;
};

LibraryFiles& Files() {
  static LibraryFiles files;
  return files;
}

// Start-up's catalogue pass: open data.zip, walk "*.bmp" with attributes 16, close.
void BM_OpenAndWalkPictures(benchmark::State& state) {
  archive::BuildCaseTables();
  const int modules = static_cast<int>(state.range(0));
  const std::string& path = Files().For(modules);
  int64_t entries = 0;
  for (auto _ : state) {
    archive::ArchiveReader reader;
    reader.FileName = path;
    reader.Open(archive::kOpenExisting);
    archive::ArchiveItem item;
    int found = 0;
    for (bool more = reader.FindFirstEntry("*.bmp", item, 16); more; more = reader.FindNextEntry(item)) ++found;
    if (found != modules) state.SkipWithError("wrong picture count");
    entries = reader.Directory()->Count();
    reader.Close();
  }
  state.counters["entries"] = static_cast<double>(entries);
  state.SetItemsProcessed(state.iterations() * entries);
}
BENCHMARK(BM_OpenAndWalkPictures)->Arg(1000)->Arg(3000)->Arg(10000)->Arg(30000)->Unit(benchmark::kMillisecond);

// One module click in the window: open data.zip, find the last module's picture by its name,
// extract it, close. The name is looked up through the whole directory.
void BM_ClickLastModule(benchmark::State& state) {
  archive::BuildCaseTables();
  const std::string& path = Files().For(static_cast<int>(state.range(0)));
  std::string picture;
  {
    archive::ArchiveReader reader;
    reader.FileName = path;
    reader.Open(archive::kOpenExisting);
    const auto& entries = reader.Directory()->Entries;
    picture.assign(entries[entries.size() - 3].StoredName);  // <module>.bmp, Data.ini, Cls.ini
    std::replace(picture.begin(), picture.end(), '/', '\\');
  }
  for (auto _ : state) {
    archive::ArchiveReader reader;
    reader.FileName = path;
    reader.Open(archive::kOpenExisting);
    archive::MemorySink sink;
    reader.ExtractByName(picture, sink);
    if (sink.Data().size() < 54) state.SkipWithError("no picture");
    reader.Close();
  }
}
BENCHMARK(BM_ClickLastModule)->Arg(1000)->Arg(30000)->Unit(benchmark::kMillisecond);

// The yardstick for the two above: a minimal directory reader that reads the central directory
// with one read and compares every name's ending, nothing else (no recovery, conversion or model).
void BM_MinimalDirectoryWalk(benchmark::State& state) {
  const int modules = static_cast<int>(state.range(0));
  const std::string& path = Files().For(modules);
  for (auto _ : state) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    std::fseek(f, 0, SEEK_END);
    const long size = std::ftell(f);
    std::vector<uint8_t> tail(static_cast<size_t>(std::min<long>(size, 65557)));
    std::fseek(f, size - static_cast<long>(tail.size()), SEEK_SET);
    if (std::fread(tail.data(), 1, tail.size(), f) != tail.size()) state.SkipWithError("read");
    size_t end = tail.size() - 22;
    while (end > 0 && !(tail[end] == 0x50 && tail[end + 1] == 0x4B && tail[end + 2] == 5 && tail[end + 3] == 6)) --end;
    const auto le = [](const uint8_t* p, int n) {
      uint64_t v = 0;
      for (int i = n; i-- > 0;) v = (v << 8) | p[i];
      return v;
    };
    uint64_t directorySize = le(&tail[end + 12], 4);
    long directoryEnd = size - static_cast<long>(tail.size()) + static_cast<long>(end);
    if (end >= 20 && le(&tail[end - 20], 4) == 0x07064b50) {
      directoryEnd -= 20 + 56;
      directorySize = le(&tail[end - 20 - 56 + 40], 8);
    }
    std::vector<uint8_t> directory(directorySize);
    std::fseek(f, directoryEnd - static_cast<long>(directorySize), SEEK_SET);
    if (std::fread(directory.data(), 1, directory.size(), f) != directory.size()) state.SkipWithError("read");
    std::fclose(f);
    int found = 0;
    for (size_t at = 0; at + 46 <= directory.size();) {
      const size_t nameLength = le(&directory[at + 28], 2);
      const uint8_t* name = &directory[at + 46];
      found += nameLength >= 4 && std::memcmp(name + nameLength - 4, ".bmp", 4) == 0;
      at += 46 + nameLength + le(&directory[at + 30], 2) + le(&directory[at + 32], 2);
    }
    if (found != modules) state.SkipWithError("wrong picture count");
  }
}
BENCHMARK(BM_MinimalDirectoryWalk)->Arg(1000)->Arg(30000)->Unit(benchmark::kMillisecond);

// 64 MiB of text-like bytes that deflate about 3:1, like pictures and scripts do.
std::vector<uint8_t> BigContent() {
  std::vector<uint8_t> out(64u << 20);
  uint32_t x = 12345;
  for (size_t i = 0; i < out.size(); ++i) {
    x = x * 1103515245u + 12345u;
    out[i] = static_cast<uint8_t>((x >> 28) < 5 ? 'a' + ((x >> 16) & 15) : " \r\nLCD0123"[(x >> 20) % 10]);
  }
  return out;
}

struct BigEntry {
  std::vector<uint8_t> content;
  std::vector<uint8_t> packed;  // the entry's raw deflate data, for the plain loop
  std::vector<uint8_t> zip;
};

const BigEntry& Big() {
  static const BigEntry big = [] {
    BigEntry b;
    b.content = BigContent();
    bench::ZipWriter zip;
    b.packed = zip.Deflate(b.content);
    zip.AddDeflated("big.bin", b.packed, static_cast<uint32_t>(crc32_z(0, b.content.data(), b.content.size())),
                    b.content.size());
    b.zip = zip.Finish();
    return b;
  }();
  return big;
}

// The reference: zlib inflate in 1 MiB pieces plus crc32, nothing else.
void BM_PlainInflateAndCrc(benchmark::State& state) {
  const BigEntry& big = Big();
  std::vector<uint8_t> buffer(1u << 20);
  for (auto _ : state) {
    z_stream z{};
    inflateInit2(&z, -15);
    z.next_in = const_cast<Bytef*>(big.packed.data());
    z.avail_in = static_cast<uInt>(big.packed.size());
    uLong crc = 0;
    size_t total = 0;
    int result = Z_OK;
    while (result == Z_OK) {
      z.next_out = buffer.data();
      z.avail_out = static_cast<uInt>(buffer.size());
      result = inflate(&z, Z_NO_FLUSH);
      const size_t got = buffer.size() - z.avail_out;
      crc = crc32_z(crc, buffer.data(), got);
      total += got;
    }
    inflateEnd(&z);
    if (total != big.content.size()) state.SkipWithError("plain inflate size");
    benchmark::DoNotOptimize(crc);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(big.content.size()));
}
BENCHMARK(BM_PlainInflateAndCrc)->Unit(benchmark::kMillisecond);

// ExtractByName of the 64 MiB deflated entry into a memory stream (rewound, not reallocated).
void BM_ExtractBigEntry(benchmark::State& state) {
  const BigEntry& big = Big();
  archive::ArchiveReader reader;
  reader.OpenSource(std::make_unique<archive::MemorySource>(big.zip));
  archive::MemorySink sink;
  reader.ExtractByName("big.bin", sink);  // the stream's memory is the caller's, not extraction's
  for (auto _ : state) {
    sink.Seek(0);
    reader.ExtractByName("big.bin", sink);
  }
  if (sink.Data().size() != big.content.size()) state.SkipWithError("extracted size");
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(big.content.size()));
}
BENCHMARK(BM_ExtractBigEntry)->Unit(benchmark::kMillisecond);

// The same into a stream that only counts, as the plain loop keeps nothing either: the cost of
// the reader itself (chunking, the zlib header's adler-32, the size and CRC checks).
class CountingSink final : public archive::ByteSink {
 public:
  size_t Write(std::span<const uint8_t> bytes) override {
    count_ += bytes.size();
    return bytes.size();
  }
  size_t Count() const { return count_; }

 private:
  size_t count_ = 0;
};

void BM_ExtractBigEntryCounting(benchmark::State& state) {
  const BigEntry& big = Big();
  archive::ArchiveReader reader;
  reader.OpenSource(std::make_unique<archive::MemorySource>(big.zip));
  CountingSink sink;
  for (auto _ : state) reader.ExtractByName("big.bin", sink);
  if (sink.Count() != state.iterations() * big.content.size()) state.SkipWithError("extracted size");
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(big.content.size()));
}
BENCHMARK(BM_ExtractBigEntryCounting)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
