// lcdtool on the kernel's own parport, parport_pc and ppdev drivers, in a machine QEMU emulates:
// what the emulated port saw (QEMU's log of I/O port accesses) and what lcdtool said (the guest's
// console), phase by phase as tests/kernel/guest_init.sh ran them. run-machine has booted the
// machine already; LCDTEST_MACHINE_OUT names the folder with its logs and the scripts it played.
#include <gtest/gtest.h>

#include <stdio.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "lcdtest/lpt_control.h"
#include "lcdtest/port_writer.h"

namespace {

namespace fs = std::filesystem;

constexpr uint16_t kBase = 0x378;
constexpr uint16_t kStatus = kBase + 1;
constexpr uint16_t kControl = kBase + lcdtest::kControlOffset;
constexpr uint16_t kMarkerPort = 0xE9;  // guest_helper mark
// Bit 4 of the control register enables the port's interrupt. It drives no pin; parport_pc sets it
// at every claim of a port with an IRQ and keeps it in every later control write.
constexpr uint8_t kIrqEnable = 0x10;
// The control value a newly opened ppdev device holds for its first claim: parport_pc's start value
// 0x0C, with the interrupt enabled.
constexpr uint8_t kDeviceStart = 0x0C | kIrqEnable;

fs::path MachineOut() {
  const char* out = std::getenv("LCDTEST_MACHINE_OUT");
  return out ? fs::path(out) : fs::path();
}

std::string Hex(unsigned value, int digits) {
  char text[8];
  std::snprintf(text, sizeof text, "%0*X", digits, value);
  return text;
}

// One access in lcdtool trace's notation: "out 037A 13", "in 0379".
std::string Write(unsigned port, unsigned value) { return "out " + Hex(port, 4) + " " + Hex(value, 2); }
std::string Read(unsigned port) { return "in " + Hex(port, 4); }

// The value of a write to the control register; nothing for other accesses.
std::optional<uint8_t> ControlWritten(const std::string& access) {
  const std::string prefix = Write(kControl, 0).substr(0, 9);  // "out 037A "
  if (access.compare(0, prefix.size(), prefix) != 0) return std::nullopt;
  return static_cast<uint8_t>(std::stoul(access.substr(prefix.size()), nullptr, 16));
}

struct Phase {
  std::string name;
  std::optional<int> status;
  std::string output;
  std::vector<std::string> accesses;  // on the parallel port's registers and on unclaimed ports
  double seconds = 0;                 // from its marker to the next one
};

// The console: "@@ phase N NAME", the output, "@@ exit N STATUS".
void ReadConsole(const fs::path& file, std::map<int, Phase>& phases, std::string& whole) {
  std::ifstream in(file, std::ios::binary);
  std::string line;
  Phase* current = nullptr;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    whole += line + "\n";
    int number = 0;
    int consumed = 0;
    if (std::sscanf(line.c_str(), "@@ phase %d %n", &number, &consumed) == 1 && consumed > 0) {
      current = &phases[number];
      current->name = line.substr(static_cast<size_t>(consumed));
      continue;
    }
    int status = 0;
    if (std::sscanf(line.c_str(), "@@ exit %d %d", &number, &status) == 2) {
      phases[number].status = status;
      current = nullptr;
      continue;
    }
    if (current) current->output += line + "\n";
  }
}

// The value after "key 0x" in a trace line.
std::optional<unsigned long long> Field(const std::string& line, const char* key) {
  const size_t at = line.find(key);
  if (at == std::string::npos) return std::nullopt;
  return std::strtoull(line.c_str() + at + std::char_traits<char>::length(key), nullptr, 16);
}

// QEMU's log with timestamps: "PID@SECONDS:memory_region_ops_write cpu 0 mr 0x.. addr 0x37a value
// 0x13 size 1 name 'parallel'". Accesses of the emulated devices other than the parallel port (the
// timer, the console's serial port) are the guest kernel's and are left out; accesses to ports no
// device decodes are kept, since lcdtool's pause reads go there through /dev/port.
void ReadTrace(const fs::path& file, std::map<int, Phase>& phases) {
  std::ifstream in(file, std::ios::binary);
  std::string line;
  Phase* current = nullptr;
  double started = 0;
  while (std::getline(in, line)) {
    const size_t op = line.find("memory_region_ops_");
    if (op == std::string::npos) continue;
    const bool parallel = line.find("name 'parallel'") != std::string::npos;
    const bool unclaimed = line.find("name 'io'") != std::string::npos;
    if (!parallel && !unclaimed) continue;
    const bool write = line.compare(op, 23, "memory_region_ops_write") == 0;
    const auto addr = Field(line, " addr 0x");
    const auto value = Field(line, " value 0x");
    if (!addr || !value) continue;
    if (write && unclaimed && *addr == kMarkerPort) {
      const size_t at = line.find('@');
      const double now = at < op ? std::strtod(line.c_str() + at + 1, nullptr) : 0;
      if (current) current->seconds = now - started;
      current = &phases[static_cast<int>(*value)];
      started = now;
      continue;
    }
    if (current) current->accesses.push_back(write ? Write(*addr, *value & 0xFF) : Read(*addr));
  }
}

struct Machine {
  std::map<int, Phase> phases;
  std::string console;

  const Phase* Find(const std::string& name) const {
    for (const auto& [number, phase] : phases) {
      if (phase.name == name) return &phase;
    }
    return nullptr;
  }
};

const Machine& TheMachine() {
  static const Machine machine = [] {
    Machine m;
    ReadConsole(MachineOut() / "console.log", m.phases, m.console);
    ReadTrace(MachineOut() / "trace.log", m.phases);
    return m;
  }();
  return machine;
}

// The scripts the guest played: the sample library's and ours (tests/kernel/*.ini).
std::vector<std::string> Scripts() {
  std::vector<std::string> names;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(MachineOut() / "scripts", error)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// lcdtool trace of a script on this machine, one access a line.
std::vector<std::string> Trace(const std::string& script) {
  const std::string command = "'" LCDTOOL_PATH "' trace '" + (MachineOut() / "scripts" / script).string() + "'";
  std::vector<std::string> lines;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) return lines;
  std::string line;
  for (int c; (c = std::fgetc(pipe)) != EOF;) {
    if (c != '\n') {
      line.push_back(static_cast<char>(c));
      continue;
    }
    lines.push_back(line);
    line.clear();
  }
  EXPECT_EQ(::pclose(pipe), 0) << command;
  return lines;
}

// The control register as parport_pc keeps it for one open ppdev device. Each claim restores the
// device's saved value and then enables the interrupt, two writes; a release writes nothing. A
// control value from lcdtool changes bits 0-3 in one write and keeps bit 4; a change of bit 5 (the
// data direction) is a write of its own, before the other bits when the lines become inputs and
// after them when they become outputs again.
class KernelPort {
 public:
  void Claim() {
    accesses_.push_back(Write(kControl, saved_));
    saved_ |= kIrqEnable;
    accesses_.push_back(Write(kControl, saved_));
  }
  void Control(uint8_t value) {
    const uint8_t input = value & lcdtest::kControlDataInput;
    const bool turns = input != (saved_ & lcdtest::kControlDataInput);
    if (turns && input) SetBits(lcdtest::kControlDataInput, input);
    SetBits(lcdtest::kControlLines, value);
    if (turns && !input) SetBits(lcdtest::kControlDataInput, input);
  }
  void Add(std::string access) { accesses_.push_back(std::move(access)); }
  std::vector<std::string>& Accesses() { return accesses_; }

 private:
  void SetBits(uint8_t mask, uint8_t value) {
    saved_ = static_cast<uint8_t>((saved_ & ~mask) | (value & mask));
    accesses_.push_back(Write(kControl, saved_));
  }

  uint8_t saved_ = kDeviceStart;
  std::vector<std::string> accesses_;
};

std::vector<std::string> Probe() { return {Write(kBase, lcdtest::kProbeValue), Read(kBase)}; }

// A new lcdtool process starting on the port through ppdev: the start-up claim (after which lcdtool
// sets the idle control value at once), then the probe's claim and the probe.
KernelPort StartedThroughPpdev() {
  KernelPort port;
  port.Claim();
  port.Control(lcdtest::kIdleControl);
  port.Claim();
  for (const std::string& access : Probe()) port.Add(access);
  return port;
}

// lcdtool play through ppdev: the start, then the script's claim and the script, whose pause reads
// become status reads.
std::vector<std::string> ThroughPpdev(const std::vector<std::string>& trace) {
  KernelPort port = StartedThroughPpdev();
  port.Claim();
  for (const std::string& access : trace) {
    if (const std::optional<uint8_t> control = ControlWritten(access)) {
      port.Control(*control);
    } else if (access == Read(lcdtest::kDelayPort)) {
      port.Add(Read(kStatus));
    } else {
      port.Add(access);
    }
  }
  return port.Accesses();
}

// lcdtool play through /dev/port: the probe, then the script exactly as traced.
std::vector<std::string> ThroughDevPort(const std::vector<std::string>& trace) {
  std::vector<std::string> accesses = Probe();
  accesses.insert(accesses.end(), trace.begin(), trace.end());
  return accesses;
}

// Equal sequences, or where they part, with a little of what came before.
::testing::AssertionResult SameAccesses(const std::vector<std::string>& seen, const std::vector<std::string>& expected) {
  const auto [s, e] = std::mismatch(seen.begin(), seen.end(), expected.begin(), expected.end());
  if (s == seen.end() && e == expected.end()) return ::testing::AssertionSuccess();
  const size_t at = static_cast<size_t>(s - seen.begin());
  std::ostringstream text;
  text << "the port saw " << seen.size() << " accesses, expected " << expected.size() << "; they part at access "
       << at << ":\n";
  for (size_t i = at >= 3 ? at - 3 : 0; i < at; ++i) text << "    " << seen[i] << "\n";
  text << "  seen:     " << (s != seen.end() ? *s : "(nothing)") << "\n";
  text << "  expected: " << (e != expected.end() ? *e : "(nothing)") << "\n";
  return ::testing::AssertionFailure() << text.str();
}

class KernelMachine : public ::testing::Test {
 protected:
  void SetUp() override {
    if (MachineOut().empty()) GTEST_SKIP() << "LCDTEST_MACHINE_OUT is not set: run through tests/kernel/kernel-test";
    ASSERT_NE(TheMachine().console.find("@@ done"), std::string::npos)
        << "the machine did not run to its end:\n" << TheMachine().console;
  }

  static const Phase& Ran(const std::string& name) {
    static const Phase missing{};
    const Phase* phase = TheMachine().Find(name);
    EXPECT_NE(phase, nullptr) << "no phase '" << name << "' on the console";
    return phase ? *phase : missing;
  }
};

TEST_F(KernelMachine, PortIsFoundThroughProcfsAndProbedThroughPpdev) {
  const Phase& phase = Ran("port");
  EXPECT_EQ(phase.status, 0) << phase.output;
  EXPECT_EQ(phase.output, "address: 378h\nbackend: ppdev (/dev/parport0)\nprobe: passed\n");
  EXPECT_TRUE(SameAccesses(phase.accesses, StartedThroughPpdev().Accesses()));
}

TEST_F(KernelMachine, EveryScriptReachesThePortAsTracedThroughPpdevAndThroughDevPort) {
  const std::vector<std::string> scripts = Scripts();
  ASSERT_FALSE(scripts.empty()) << "no scripts in " << MachineOut() / "scripts";
  for (const std::string& script : scripts) {
    SCOPED_TRACE(script);
    const std::vector<std::string> trace = Trace(script);
    ASSERT_FALSE(trace.empty());
    const Phase& ppdev = Ran("ppdev " + script);
    EXPECT_EQ(ppdev.status, 0) << ppdev.output;
    EXPECT_TRUE(SameAccesses(ppdev.accesses, ThroughPpdev(trace))) << "through ppdev";
    const Phase& raw = Ran("raw " + script);
    EXPECT_EQ(raw.status, 0) << raw.output;
    EXPECT_TRUE(SameAccesses(raw.accesses, ThroughDevPort(trace))) << "through /dev/port";
  }
}

// E high (C0 clear) with R/W at read (C1 clear) lets the display drive the data lines: the port may
// drive them too (C5 clear) only where the script asks for exactly that, never on the way between two
// of its values.
TEST_F(KernelMachine, TurningTheDataLinesAroundThroughPpdevNeverDrivesThemWhileTheDisplayMay) {
  const std::vector<std::string> trace = Trace("turnaround.ini");
  const Phase& phase = Ran("ppdev turnaround.ini");
  size_t inputs = 0;
  for (const std::string& access : phase.accesses) {
    const std::optional<uint8_t> value = ControlWritten(access);
    if (!value) continue;
    if (*value & lcdtest::kControlDataInput) ++inputs;
    // Before the first turn the kernel's own claim values hold E high with R/W at read.
    if (inputs > 0) {
      EXPECT_NE(*value & 0x23, 0) << access;
    }
  }
  EXPECT_GT(inputs, 0u) << "the script never turned the data lines into inputs";
  EXPECT_TRUE(SameAccesses(phase.accesses, ThroughPpdev(trace)));
}

TEST_F(KernelMachine, APortHeldByAnotherProcessIsGivenUpAfterASecondWithoutTouchingIt) {
  const Phase& busy = Ran("busy");
  EXPECT_EQ(busy.status, 1);
  EXPECT_EQ(busy.output,
            "lcdtool: the parallel port at 378h is held by another program (a printer job, an LCD daemon); waited 1 s "
            "for it: close that program and try again\n");
  EXPECT_TRUE(SameAccesses(busy.accesses, {})) << "neither through ppdev nor through /dev/port";
  // The phase also holds the start of a process under emulation, well below half a second.
  EXPECT_GE(busy.seconds, 1.0);
  EXPECT_LT(busy.seconds, 3.0);

  const Phase& after = Ran("after busy");
  EXPECT_EQ(after.status, 0) << after.output;
  EXPECT_TRUE(SameAccesses(after.accesses, ThroughPpdev(Trace("Cls.ini"))));
}

TEST_F(KernelMachine, UsersWithoutAccessGetTheirAdviceAndLeaveThePortAlone) {
  const struct {
    const char* phase;
    const char* output;
  } cases[] = {
      {"user not in lp",
       "lcdtool: no access to the parallel port at 378h: alice is not in the group 'lp' that may use /dev/parport0: "
       "run 'sudo usermod -aG lp alice', then log in again\n"},
      {"user not logged in again",
       "lcdtool: no access to the parallel port at 378h: bob is in the group 'lp' of /dev/parport0, but this login "
       "session is not yet: log out and in again\n"},
      {"no ppdev user",
       "lcdtool: no access to the parallel port at 378h: /dev/parport0 does not exist: load the ppdev module with "
       "'sudo modprobe ppdev' (add ppdev to /etc/modules to have it at every start)\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.phase);
    const Phase& phase = Ran(c.phase);
    EXPECT_EQ(phase.status, 1);
    EXPECT_EQ(phase.output, c.output);
    EXPECT_TRUE(SameAccesses(phase.accesses, {}));
  }

  const Phase& member = Ran("user in lp");
  EXPECT_EQ(member.status, 0) << member.output;
  EXPECT_TRUE(SameAccesses(member.accesses, ThroughPpdev(Trace("Cls.ini"))));
}

}  // namespace
