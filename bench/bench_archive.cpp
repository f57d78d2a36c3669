// Archive reader benchmarks: opening and walking a large module library, and extracting a big entry.
#include <benchmark/benchmark.h>
#include <zlib.h>
#include <unistd.h>

#include <cstdio>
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
    reader.Open(0);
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
