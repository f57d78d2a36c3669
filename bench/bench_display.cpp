// The virtual display against the recording port: modelling a 10,000-line script must cost at most
// twice what playing it into the recording port alone costs.
//
// The script is shaped like the sample library's Data.ini for a 20x4 module (reset by
// instruction, then cursor addresses, texts of 8 to 20 characters and pauses, repeated), with the
// sample header's pause count 0x28 (41 reads in each half of every strobed write), or no pause in
// strobed writes (-1), or no pause at all, P lines left out too (-2: the bus decoding alone, the
// model's worst case: the recording port does next to nothing per access while the model decodes
// every edge and finds the controller busy at each byte). BM_ModelWithinTwiceRecording measures
// both sides in the same iterations and fails when the model's share passes the bound, on every
// one of the three shapes.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <random>
#include <span>
#include <string>

#include "bench/support/thread_seconds.h"
#include "display/virtual_display.h"
#include "lcdtest/port_writer.h"
#include "lcdtest/recording_port.h"
#include "lcdtest/script_player.h"

namespace {

constexpr int kCommandLines = 10000;
constexpr double kBound = 2.0;

std::string MakeScript(int32_t shape) {
  const bool pauseLines = shape != -2;
  char header[16];
  std::snprintf(header, sizeof header, "%X\n", static_cast<uint32_t>(pauseLines ? shape : -1));
  std::string script = std::string(header) + "6\n7\n2\n3\n7\n7\n3\n3\n";
  std::mt19937 random(1234);
  int lines = 0;
  const auto add = [&](const std::string& line) {
    script += line;
    script += '\n';
    ++lines;
  };
  const char* rows[] = {"C80", "CC0", "C94", "CD4"};
  while (lines < kCommandLines) {
    add("; initialise: reset by instruction, 8 bits, 2 lines, display off, clear, entry mode, on");
    for (const char* line : {"c0", "P4E20", "C30", "P1388", "C30", "P64", "C30", "C38", "C08", "C01", "P7D0", "C06", "C0C"}) {
      add(line[0] == 'P' && !pauseLines ? "; no pause" : line);
    }
    for (const char* row : rows) {
      add("c0 instructions");
      add(row);
      add("d0 text");
      std::string text = "T";
      const int length = 8 + static_cast<int>(random() % 13);
      for (int i = 0; i < length; ++i) text += static_cast<char>(' ' + random() % 95);
      add(text);
      add((pauseLines ? "P" : "; P") + std::to_string(random() % 100) + " a pause");
    }
  }
  return script;
}

std::span<const uint8_t> Bytes(const std::string& script) {
  return {reinterpret_cast<const uint8_t*>(script.data()), script.size()};
}

void PlayRecorded(std::span<const uint8_t> script, lcdtest::RecordingPort& port) {
  port.ClearEvents();
  lcdtest::PortWriter writer(port);
  writer.BaseAddress = 0x378;
  lcdtest::PlayTestScript(script, writer);
}

void PlayModelled(std::span<const uint8_t> script, display::VirtualDisplay& model) {
  model.BeginRun();
  lcdtest::PortWriter writer(model);
  writer.BaseAddress = 0x378;
  lcdtest::PlayTestScript(script, writer);
}

void BM_RecordingPort(benchmark::State& state) {
  const std::string script = MakeScript(static_cast<int32_t>(state.range(0)));
  lcdtest::RecordingPort port;
  for (auto _ : state) {
    PlayRecorded(Bytes(script), port);
    benchmark::DoNotOptimize(port.Events().data());
  }
  state.counters["events"] = static_cast<double>(port.Events().size());
}

void BM_Model(benchmark::State& state) {
  const std::string script = MakeScript(static_cast<int32_t>(state.range(0)));
  display::VirtualDisplay model({.geometry = {20, 4}});
  for (auto _ : state) {
    PlayModelled(Bytes(script), model);
    benchmark::DoNotOptimize(model.LastLine());
  }
  int nominal = 0;
  for (const display::Warning& warning : model.Warnings()) nominal += warning.strictOnly ? 0 : 1;
  state.counters["warnings"] = static_cast<double>(model.Warnings().size());
  state.counters["nominal"] = nominal;
}

using bench_support::ThreadSeconds;

void BM_ModelWithinTwiceRecording(benchmark::State& state) {
  const std::string script = MakeScript(static_cast<int32_t>(state.range(0)));
  lcdtest::RecordingPort port;
  display::VirtualDisplay model({.geometry = {20, 4}});
  double recording = 0;
  double modelling = 0;
  for (auto _ : state) {
    const double start = ThreadSeconds();
    PlayRecorded(Bytes(script), port);
    const double middle = ThreadSeconds();
    PlayModelled(Bytes(script), model);
    const double end = ThreadSeconds();
    recording += middle - start;
    modelling += end - middle;
  }
  const double runs = static_cast<double>(state.iterations());
  state.counters["recording_us"] = recording / runs * 1e6;
  state.counters["model_us"] = modelling / runs * 1e6;
  state.counters["ratio"] = modelling / recording;
  if (modelling > kBound * recording) state.SkipWithError("modelling costs more than twice the recording port");
}

BENCHMARK(BM_RecordingPort)->Arg(0x28)->Arg(-1)->Arg(-2)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Model)->Arg(0x28)->Arg(-1)->Arg(-2)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ModelWithinTwiceRecording)->Arg(0x28)->Arg(-1)->Arg(-2)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
