// The mirror beside the port: playing a 10,000-line script through the mirror into the recording
// port and the virtual display must cost at most three times playing it into the recording port
// alone (the port's own share plus the model's, which bench_display bounds at twice the port's).
// A real port spends about a microsecond on every access, far more than the recording port, so
// the window waits for the model no longer than for the port itself.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <span>
#include <string>

#include "display/mirror_port.h"
#include "display/virtual_display.h"
#include "lcdtest/port_writer.h"
#include "lcdtest/recording_port.h"
#include "lcdtest/script_player.h"

namespace {

constexpr int kCommandLines = 10000;
constexpr double kBound = 3.0;

// The sample header (pause count 0x28), a reset by instruction, then four rows of text, repeated.
std::string MakeScript() {
  std::string script = "28\n6\n7\n2\n3\n7\n7\n3\n3\n";
  int lines = 0;
  const auto add = [&](const std::string& line) {
    script += line;
    script += '\n';
    ++lines;
  };
  while (lines < kCommandLines) {
    for (const char* line : {"c0", "P4E20", "C30", "P1388", "C30", "P64", "C30", "C38", "C08", "C01", "P7D0", "C06", "C0C"}) {
      add(line);
    }
    for (const char* row : {"C80", "CC0", "C94", "CD4"}) {
      add("c0");
      add(row);
      add("d0");
      add("TRow " + std::to_string(lines % 1000) + " of the test text");
    }
  }
  return script;
}

std::span<const uint8_t> Bytes(const std::string& script) {
  return {reinterpret_cast<const uint8_t*>(script.data()), script.size()};
}

void Play(std::span<const uint8_t> script, lcdtest::PortIo& port) {
  lcdtest::PortWriter writer(port);
  writer.BaseAddress = 0x378;
  lcdtest::PlayTestScript(script, writer);
}

void BM_MirrorWithinThriceRecording(benchmark::State& state) {
  using Clock = std::chrono::steady_clock;
  const std::string script = MakeScript();
  lcdtest::RecordingPort alone;
  lcdtest::RecordingPort real;
  display::VirtualDisplay model({.geometry = {20, 4}});
  display::MirrorPort mirror(real, model);
  Clock::duration recording{};
  Clock::duration mirrored{};
  for (auto _ : state) {
    alone.ClearEvents();
    real.ClearEvents();
    model.BeginRun();
    const auto start = Clock::now();
    Play(Bytes(script), alone);
    const auto middle = Clock::now();
    Play(Bytes(script), mirror);
    const auto end = Clock::now();
    recording += middle - start;
    mirrored += end - middle;
    benchmark::DoNotOptimize(model.LastLine());
  }
  const double ratio = std::chrono::duration<double>(mirrored) / std::chrono::duration<double>(recording);
  const auto perRun = [&](Clock::duration total) {
    return std::chrono::duration<double, std::micro>(total).count() / static_cast<double>(state.iterations());
  };
  state.counters["recording_us"] = perRun(recording);
  state.counters["mirror_us"] = perRun(mirrored);
  state.counters["ratio"] = ratio;
  if (real.Events() != alone.Events()) state.SkipWithError("the port behind the mirror saw other accesses");
  if (ratio > kBound) state.SkipWithError("the mirror costs more than three times the recording port");
}

BENCHMARK(BM_MirrorWithinThriceRecording)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
