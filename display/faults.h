// Faults between the parallel port and the controller, and on the glass: what a module shows when
// a line is broken or crossed, when the controller was not in the state a script expects, or when
// the contrast voltage is wrong. A script is played once sound and once under each fault, through
// the same virtual display; faults whose glasses look alike are grouped, so that a glass seen on
// the bench points at the faults that can cause it.
//
// What the model assumes about inputs that nothing drives: the HD44780U's electrical
// characteristics give a pull-up MOS current (-Ip) for DB0-DB7, RS and R/W and none for E. So an
// open data line, RS or R/W reads high. An open E (or E2) has no defined level; a low one latches
// nothing, and a high one has no falling edge and latches nothing either, so both show the same.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "display/display_frame.h"
#include "display/virtual_display.h"

namespace display {

enum class FaultKind : uint8_t {
  // Wiring between port and module.
  kDataOpen,        // data line `line` open (reads high through the pull-up)
  kDataGrounded,    // data line `line` shorted to ground
  kDataSwapped,     // data lines `line` and `line` + 1 swapped
  kNibblesSwapped,  // D0-D3 on DB4-DB7 and D4-D7 on DB0-DB3 (a ribbon turned round)
  kFourBitWiring,   // a module wired for 4 bits: DB4-DB7 connected, DB0-DB3 open
  kRsOpen,          // RS not connected (reads high through the pull-up)
  kRsLow,           // RS stuck low
  kRsHigh,          // RS stuck high
  kRsESwapped,      // the port's E line drives RS and its RS line drives E
  kRwRead,          // R/W stuck high: every cycle is a read
  kE2Open,          // the second controller's E not connected (two-controller modules)
  // The controller's state when the script starts.
  kStartEightBit,    // left on by a previous program: 8-bit interface, 2 lines, display on
  kStartFourBit,     // the same on a 4-bit interface, between transfers
  kStartMidNibble,   // 4-bit interface, between the two nibbles of a transfer
  kStartInReset,     // the script began at power-up, while the internal reset runs
  // The glass.
  kContrastHigh,  // every dot the controller scans is dark
  kContrastLow,   // nothing is visible
};

struct Fault {
  FaultKind kind = FaultKind::kDataOpen;
  int line = 0;  // the data line (0-7) of kDataOpen, kDataGrounded and kDataSwapped; 0 otherwise
  friend bool operator==(const Fault&, const Fault&) = default;
};

// Every fault that applies to modules wired as `wiring`, wiring first, then start states, then
// the glass. kE2Open only with a second controller.
[[nodiscard]] std::vector<Fault> AllFaults(const Wiring& wiring);

// The start states, in the order of AllFaults.
[[nodiscard]] std::vector<Fault> StartStates();
[[nodiscard]] bool IsStartState(Fault fault);

// A short name for the command line: "d3-open", "d3-ground", "d3-d4-swapped", "nibbles-swapped",
// "4bit-wiring", "rs-open", "rs-low", "rs-high", "rs-e-swapped", "rw-read", "e2-open",
// "start-8bit", "start-4bit", "start-mid-nibble", "start-in-reset", "contrast-high", "contrast-low".
[[nodiscard]] std::string FaultName(Fault fault);
[[nodiscard]] std::optional<Fault> ParseFaultName(std::string_view name);

// What the glass looks like: the controllers' frame and how the contrast shows it.
struct FaultGlass {
  DisplayFrame frame;
  // Contrast too high: per cell, row-major, 1 where every dot is dark (the cells the controllers
  // scan); empty otherwise.
  std::vector<uint8_t> darkCells;
  bool faded = false;  // contrast too low: nothing visible
};

// The frame to draw: dark cells as cells whose every dot is on, a faded glass as a display that is
// off. Two glasses look alike exactly when their SameLook keys are equal.
[[nodiscard]] DisplayFrame VisibleFrame(const FaultGlass& glass);
[[nodiscard]] DisplayFrame SameLook(const FaultGlass& glass);

// Plays the scripts one after another on one module (the second continuing where the first left
// the controller, as pressing both buttons does) under `fault`, or sound without one. The sound
// module has been powered up long before and is in the state its internal reset left. A script
// error stops that script where it stood; its message (Windows-1251) goes to `error` if given.
[[nodiscard]] FaultGlass PlayWithFault(std::span<const std::span<const uint8_t>> scripts, const ModelOptions& options,
                                       std::optional<Fault> fault, std::string* error = nullptr);

struct FaultGroup {
  FaultGlass glass;
  std::vector<Fault> faults;
  bool sound = false;  // looks like the sound module: the script cannot tell these faults apart from none
};

struct Diagnosis {
  // The sound glass first (with the faults that look like it), then the other glasses in the order
  // of their first fault.
  std::vector<FaultGroup> groups;
  std::string scriptError;  // the sound run's script error, Windows-1251; empty when it ran to its end
};

[[nodiscard]] Diagnosis Diagnose(std::span<const std::span<const uint8_t>> scripts, const ModelOptions& options,
                                 std::span<const Fault> faults);

// The port side of a wiring fault: a port that passes every access to the model, changed as the
// fault changes the signals on their way. Start-state and glass faults change nothing here.
class FaultyPort : public lcdtest::PortIo {
 public:
  // `model` must be built with ModelWiring(options.wiring, fault).
  FaultyPort(lcdtest::PortIo& model, const ModelOptions& options, Fault fault);

  void Out32(uint16_t port, uint8_t value) override;
  uint8_t Inp32(uint16_t port) override;
  void BeginLine(int line) override { model_.BeginLine(line); }
  void DelayReads(uint16_t port, int64_t count) override;
  std::string_view Name() const override { return model_.Name(); }

  // The wiring the model needs for the fault: the module's, except that R/W tied to ground gets a
  // free control bit when the fault holds it high.
  [[nodiscard]] static Wiring ModelWiring(const Wiring& wiring, Fault fault);

 private:
  [[nodiscard]] uint8_t Data(uint8_t value) const;
  [[nodiscard]] uint8_t Control(uint8_t value) const;

  lcdtest::PortIo& model_;
  Wiring wiring_;
  Wiring modelWiring_;
  uint16_t dataPort_;
  uint16_t controlPort_;
  Fault fault_;
};

}  // namespace display
