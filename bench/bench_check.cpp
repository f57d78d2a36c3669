// Whole-process lint of a library: `lcdtool check` on generated libraries of 3,000 and 30,000
// modules, and `unzip -tq` of the same files, which inflates and checks every entry as check must,
// as the yardstick. Reported per run: wall time (the benchmark's time), the process's CPU time and
// its peak resident memory.
//
// Goals: check of the 30,000-module library in no more time than unzip -tq of it (BM_CheckOverUnzip),
// time growing linearly from 3,000 to 30,000 modules, peak memory under 64 MiB.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "bench/support/generated_library.h"

namespace {

// One generated library per size for the whole program, in a folder of its own removed at exit.
class Libraries {
 public:
  Libraries() {
    std::string pattern = (std::filesystem::temp_directory_path() / "bench_check.XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    folder_ = pattern;
  }
  ~Libraries() {
    std::error_code ec;
    std::filesystem::remove_all(folder_, ec);
  }
  Libraries(const Libraries&) = delete;
  Libraries& operator=(const Libraries&) = delete;

  const std::string& File(int modules) {
    auto [it, added] = files_.try_emplace(modules);
    if (added) {
      it->second = (folder_ / ("library-" + std::to_string(modules) + ".zip")).string();
      bench::WriteModuleLibraryZip(it->second, modules);
    }
    return it->second;
  }

 private:
  std::filesystem::path folder_;
  std::map<int, std::string> files_;
};

const std::string& LibraryFile(int modules) {
  static Libraries libraries;
  return libraries.File(modules);
}

struct ProcessUse {
  int status = -1;
  double wallSeconds = 0;
  double cpuSeconds = 0;
  double peakMiB = 0;
};

// Runs argv with standard output and error on /dev/null; its status, CPU time and peak memory.
ProcessUse Run(const std::vector<std::string>& argv) {
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = ::fork();
  if (pid == 0) {
    const int null = ::open("/dev/null", O_WRONLY);
    ::dup2(null, STDOUT_FILENO);
    ::dup2(null, STDERR_FILENO);
    std::vector<char*> args;
    for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    ::execvp(args[0], args.data());
    ::_exit(127);
  }
  int raw = 0;
  struct rusage use {};
  ::wait4(pid, &raw, 0, &use);
  ProcessUse result;
  result.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  result.cpuSeconds = static_cast<double>(use.ru_utime.tv_sec + use.ru_stime.tv_sec) +
                      static_cast<double>(use.ru_utime.tv_usec + use.ru_stime.tv_usec) / 1e6;
  result.peakMiB = static_cast<double>(use.ru_maxrss) / 1024.0;  // ru_maxrss is in KiB
  return result;
}

void Measure(benchmark::State& state, const std::vector<std::string>& argv) {
  double cpu = 0;
  double peak = 0;
  for (auto _ : state) {
    const ProcessUse use = Run(argv);
    if (use.status != 0) {
      state.SkipWithError(("'" + argv[0] + "' ended with status " + std::to_string(use.status)).c_str());
      return;
    }
    cpu += use.cpuSeconds;
    peak = std::max(peak, use.peakMiB);
  }
  state.counters["cpu_s"] = benchmark::Counter(cpu, benchmark::Counter::kAvgIterations);
  state.counters["peak_MiB"] = peak;
  state.counters["modules_per_s"] =
      benchmark::Counter(static_cast<double>(state.range(0)), benchmark::Counter::kIsIterationInvariantRate);
  state.SetComplexityN(state.range(0));
}

// The generated library is a sound one: a problem found in it is a fault of check or of the
// generator, and the figures would not be check's usual work.
void BM_LcdtoolCheck(benchmark::State& state) {
  Measure(state, {LCDTOOL_PATH, "check", LibraryFile(static_cast<int>(state.range(0)))});
}
BENCHMARK(BM_LcdtoolCheck)->Arg(3000)->Arg(30000)->Unit(benchmark::kMillisecond)->UseRealTime()->Complexity(
    benchmark::oN);

void BM_LcdtoolCheckOneThread(benchmark::State& state) {
  Measure(state, {LCDTOOL_PATH, "check", "--jobs", "1", LibraryFile(static_cast<int>(state.range(0)))});
}
BENCHMARK(BM_LcdtoolCheckOneThread)->Arg(30000)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_UnzipTest(benchmark::State& state) {
  if (std::system("command -v unzip >/dev/null 2>&1") != 0) {
    state.SkipWithError("unzip is not installed");
    return;
  }
  Measure(state, {"unzip", "-tq", LibraryFile(static_cast<int>(state.range(0)))});
}
BENCHMARK(BM_UnzipTest)->Arg(3000)->Arg(30000)->Unit(benchmark::kMillisecond)->UseRealTime();

// The goal as one figure: unzip -tq and check (threads as by default) of the same file, one after
// the other in each iteration so that both see the same load; check_over_unzip is the ratio of
// their wall times (at most 1). The benchmark's time is check's.
void BM_CheckOverUnzip(benchmark::State& state) {
  if (std::system("command -v unzip >/dev/null 2>&1") != 0) {
    state.SkipWithError("unzip is not installed");
    return;
  }
  const std::string& file = LibraryFile(static_cast<int>(state.range(0)));
  std::vector<double> ratios;
  for (auto _ : state) {
    const ProcessUse unzip = Run({"unzip", "-tq", file});
    const ProcessUse check = Run({LCDTOOL_PATH, "check", file});
    if (unzip.status != 0 || check.status != 0) {
      state.SkipWithError("unzip -tq or check found a problem in the generated library");
      return;
    }
    state.SetIterationTime(check.wallSeconds);
    ratios.push_back(check.wallSeconds / unzip.wallSeconds);
  }
  // The median: one iteration that the machine's other work slowed does not move it.
  std::nth_element(ratios.begin(), ratios.begin() + static_cast<std::ptrdiff_t>(ratios.size() / 2), ratios.end());
  state.counters["check_over_unzip"] = ratios[ratios.size() / 2];
}
BENCHMARK(BM_CheckOverUnzip)->Arg(30000)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(9);

}  // namespace

BENCHMARK_MAIN();
