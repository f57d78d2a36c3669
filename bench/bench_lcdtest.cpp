// The script player against a loop making the same port calls with values parsed in advance.
//
// Both run a generated 10,000-line script (text, byte lists, pauses and comments mixed) on a port
// that does nothing; the player should cost at most 1.5x the loop. The arguments are the script's
// shape (see MakeScript) and its pause count for strobed writes: -1 (no pause at all, so the
// parsing shows the most), 0 and 2.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "lcdtest/port_writer.h"
#include "lcdtest/script_number.h"
#include "lcdtest/script_player.h"

namespace {

class SilentPort : public lcdtest::PortIo {
 public:
  void Out32(uint16_t, uint8_t) override {}
  uint8_t Inp32(uint16_t) override { return 0; }
  std::string_view Name() const override { return "silent"; }
};

// Adds up the accesses, to check that both sides of the comparison do the same work.
class CountingPort : public lcdtest::PortIo {
 public:
  uint64_t sum = 0;
  uint64_t count = 0;
  void Out32(uint16_t port, uint8_t value) override { sum += port * 256u + value, ++count; }
  uint8_t Inp32(uint16_t port) override { return static_cast<uint8_t>(sum += port, ++count); }
  std::string_view Name() const override { return "counting"; }
};

constexpr int kCommandLines = 10000;

enum Shape { kModuleLike = 0, kShuffled = 1 };

// Lines of a test script for a 4 x 20 display, in the shape of a real Data.ini: an initialisation
// list, then for each row a cursor address, a text of 8 to 20 characters and a pause, with a comment
// line now and then. kShuffled draws every line's kind at random instead: a stress case for the
// player, whose branches cannot learn the order, while the pre-parsed loop does not care.
std::string MakeScript(Shape shape, int32_t delayCount) {
  char header[16];
  std::snprintf(header, sizeof header, "%X", static_cast<uint32_t>(delayCount));
  std::string script = std::string(header) + "\r\n0B\r\n0A\r\n09\r\n08\r\n0F\r\n0E\r\n0D\r\n0C\r\n";
  std::mt19937 random(1234);
  const auto text = [&](char letter) {
    std::string line(1, letter);
    const int length = 8 + static_cast<int>(random() % 13);
    for (int i = 0; i < length; ++i) line += static_cast<char>(' ' + random() % 95);
    return line;
  };
  const auto byteList = [&](char letter, bool comment) {
    std::string line(1, letter);
    const int items = 1 + static_cast<int>(random() % 6);
    for (int i = 0; i < items; ++i) {
      char item[8];
      std::snprintf(item, sizeof item, "%s%02x", i ? "," : "", static_cast<unsigned>(random() % 256));
      line += item;
    }
    if (comment) line += " set the cursor";
    return line;
  };
  const auto pause = [&] {
    std::string line = "P";
    line += std::to_string(random() % 3);
    line += " wait a little";
    return line;
  };
  const char* letters = "DCdc";
  const uint8_t rowAddress[] = {0x80, 0xC0, 0x94, 0xD4};

  int lines = 0;
  const auto add = [&](const std::string& line) {
    script += line;
    script += "\r\n";
    ++lines;
  };
  while (lines < kCommandLines) {
    if (shape == kShuffled) {
      switch (random() % 8) {
        case 0: case 1: case 2: add(text(random() % 2 ? 'T' : 't')); break;
        case 3: add(pause()); break;
        case 4: add("; a comment line"); break;
        default: add(byteList(letters[random() % 4], random() % 2)); break;
      }
      continue;
    }
    add("; initialise: 8 bits, 2 lines, display on, clear, entry mode");
    add("C38,38,38,0C,01,06 init");
    add("P2");
    for (const uint8_t address : rowAddress) {
      char line[8];
      std::snprintf(line, sizeof line, "C%02X", address);
      add(line);
      add(text('T'));
      add(pause());
    }
    add(byteList('D', true));
  }
  return script;
}

// The calls the script makes, parsed in advance (by a straightforward reading of the same lines).
struct Call {
  bool pause;
  int32_t value;
  uint8_t before;
  uint8_t after;
};

std::vector<Call> Preparse(const std::string& script, int32_t delayCount) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < script.size()) {
    const size_t end = script.find("\r\n", start);
    lines.push_back(script.substr(start, end - start));
    start = end + 2;
  }
  int32_t header[9];
  for (int i = 0; i < 9; ++i) header[i] = lcdtest::ParseScriptNumber(lines[i]);
  const auto pairFor = [&](char letter) {
    const int pair = letter == 'D' || letter == 'T' ? 0 : letter == 'C' ? 1 : letter == 'd' || letter == 't' ? 2 : 3;
    return lcdtest::ControlPair{static_cast<uint8_t>(header[1 + 2 * pair]), static_cast<uint8_t>(header[2 + 2 * pair])};
  };
  std::vector<Call> calls;
  for (size_t i = 9; i < lines.size(); ++i) {
    std::string line = lines[i];
    if (line.empty()) continue;
    if (line[0] == 'T' || line[0] == 't') {
      const lcdtest::ControlPair pair = pairFor(line[0]);
      for (size_t c = 1; c < line.size(); ++c) calls.push_back({false, static_cast<uint8_t>(line[c]), pair.Before, pair.After});
      continue;
    }
    line = line.substr(0, line.find(' '));
    if (line[0] == 'P') {
      calls.push_back({true, lcdtest::ParseScriptNumber(line.substr(1)), 0, 0});
    } else if (line[0] == 'D' || line[0] == 'C' || line[0] == 'd' || line[0] == 'c') {
      const lcdtest::ControlPair pair = pairFor(line[0]);
      size_t from = 1;
      while (from <= line.size()) {
        size_t comma = line.find(',', from);
        if (comma == std::string::npos) comma = line.size();
        if (comma > from) calls.push_back({false, lcdtest::ParseScriptNumber(line.substr(from, comma - from)), pair.Before, pair.After});
        from = comma + 1;
      }
    }
  }
  (void)delayCount;
  return calls;
}

void BM_PlayTestScript(benchmark::State& state) {
  const auto delayCount = static_cast<int32_t>(state.range(1));
  const std::string script = MakeScript(static_cast<Shape>(state.range(0)), delayCount);
  const std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(script.data()), script.size());
  SilentPort io;
  lcdtest::PortWriter writer(io);
  writer.BaseAddress = 0x378;
  for (auto _ : state) lcdtest::PlayTestScript(bytes, writer);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * script.size()));
  state.counters["lines"] = benchmark::Counter(static_cast<double>(state.iterations()) * (kCommandLines + 9),
                                               benchmark::Counter::kIsRate);
}

void RunCalls(const std::vector<Call>& calls, int32_t delayCount, lcdtest::PortWriter& writer) {
  for (const Call& call : calls) {
    if (call.pause) {
      writer.PortDelay(call.value);
    } else {
      writer.StrobeWrite(call.value, call.before, call.after, delayCount);
    }
  }
}

void BM_PreparsedCalls(benchmark::State& state) {
  const auto delayCount = static_cast<int32_t>(state.range(1));
  const std::string script = MakeScript(static_cast<Shape>(state.range(0)), delayCount);
  const std::vector<Call> calls = Preparse(script, delayCount);

  CountingPort played;
  CountingPort looped;
  lcdtest::PortWriter playedWriter(played);
  lcdtest::PortWriter loopedWriter(looped);
  playedWriter.BaseAddress = loopedWriter.BaseAddress = 0x378;
  lcdtest::PlayTestScript({reinterpret_cast<const uint8_t*>(script.data()), script.size()}, playedWriter);
  RunCalls(calls, delayCount, loopedWriter);
  if (played.sum != looped.sum || played.count != looped.count) {
    state.SkipWithError("the loop does not make the player's accesses");
    return;
  }

  SilentPort io;
  lcdtest::PortWriter writer(io);
  writer.BaseAddress = 0x378;
  for (auto _ : state) {
    RunCalls(calls, delayCount, writer);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * script.size()));
  state.counters["lines"] = benchmark::Counter(static_cast<double>(state.iterations()) * (kCommandLines + 9),
                                               benchmark::Counter::kIsRate);
}

// Arguments: the script's shape (0 module-like, 1 shuffled) and its pause count.
BENCHMARK(BM_PlayTestScript)->ArgsProduct({{kModuleLike, kShuffled}, {-1, 0, 2}})->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PreparsedCalls)->ArgsProduct({{kModuleLike, kShuffled}, {-1, 0, 2}})->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
