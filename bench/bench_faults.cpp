// Every fault for one sample module's Data.ini (display::Diagnose over AllFaults: the sound run,
// each fault's run and the grouping) must take at most 50 ms; BM_AllFaultsWithinBound fails when
// it does not and states the ratio to one plain show of the same script (a fresh model, the
// script, the frame).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <span>
#include <string>
#include <vector>

#include "bench/support/thread_seconds.h"
#include "display/faults.h"
#include "display/virtual_display.h"
#include "lcdtest/port_writer.h"
#include "lcdtest/script_player.h"

namespace {

// Compared with the mean thread time of one diagnosis per iteration, not with the ratio: 200
// iterations spending 8 s in total diagnosing give 40 ms, within the bound.
constexpr double kBoundSeconds = 0.050;

std::vector<uint8_t> SampleScript() {
  // Reads the whole file as bytes; when it cannot be opened the stream yields nothing and the
  // vector is empty, which only BM_AllFaultsWithinBound checks.
  std::ifstream in(LCDTEST_SAMPLE_SOURCES_DIR "/modules/20x4-yellow-green/Data.ini", std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

const display::ModelOptions kOptions{.geometry = {20, 4}};

display::DisplayFrame Show(std::span<const uint8_t> script) {
  // A fresh model on every call, so each timed show includes building it; the writer's base
  // address comes from the same options the model is built with.
  display::VirtualDisplay model(kOptions);
  lcdtest::PortWriter writer(model);
  writer.BaseAddress = kOptions.base;
  lcdtest::PlayTestScript(script, writer);
  return model.Frame();
}

display::Diagnosis AllFaults(std::span<const uint8_t> script) {
  // Diagnose takes a list of scripts; here it holds the sample alone, and the faults tried are
  // those AllFaults gives for the options' wiring.
  const std::span<const uint8_t> scripts[] = {script};
  return display::Diagnose(scripts, kOptions, display::AllFaults(kOptions.wiring));
}

using bench_support::ThreadSeconds;

void BM_Show(benchmark::State& state) {
  const std::vector<uint8_t> script = SampleScript();
  for (auto _ : state) benchmark::DoNotOptimize(Show(script));
}

void BM_AllFaults(benchmark::State& state) {
  const std::vector<uint8_t> script = SampleScript();
  for (auto _ : state) benchmark::DoNotOptimize(AllFaults(script));
  // Counted once after the loop, outside the timed part.
  state.counters["faults"] = static_cast<double>(display::AllFaults(kOptions.wiring).size());
}

void BM_AllFaultsWithinBound(benchmark::State& state) {
  const std::vector<uint8_t> script = SampleScript();
  if (script.empty()) {
    state.SkipWithError("the sample script cannot be read");
    return;
  }
  double showing = 0;
  double diagnosing = 0;
  for (auto _ : state) {
    // Show and diagnosis alternate in each iteration and are timed by the thread's own clock, so
    // both see the same load.
    const double start = ThreadSeconds();
    benchmark::DoNotOptimize(Show(script));
    const double middle = ThreadSeconds();
    benchmark::DoNotOptimize(AllFaults(script));
    const double end = ThreadSeconds();
    showing += middle - start;
    diagnosing += end - middle;
  }
  const double runs = static_cast<double>(state.iterations());
  state.counters["show_us"] = showing / runs * 1e6;
  state.counters["faults_us"] = diagnosing / runs * 1e6;
  state.counters["ratio"] = diagnosing / showing;
  if (diagnosing / runs > kBoundSeconds) state.SkipWithError("the faults of one Data.ini take more than 50 ms");
}

}  // namespace

BENCHMARK(BM_Show)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AllFaults)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AllFaultsWithinBound)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
