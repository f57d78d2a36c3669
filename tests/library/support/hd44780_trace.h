// Test support: decodes a recorded port trace into HD44780 bus writes for the LPT wiring of
// README.md, and a model of the controller that checks what the writes do to the display.
//
//   DB-25 pin  signal     control bit  inverted by the port  LCD
//   2-9        D0-D7      (data reg.)  no                    D0-D7 (pins 7-14)
//   1          nStrobe    C0 (0x01)    yes                   E  (pin 6)
//   14         nAutoFeed  C1 (0x02)    yes                   R/W (pin 5)
//   16         nInit      C2 (0x04)    no                    RS (pin 4)
//   17         nSelectIn  C3 (0x08)    yes                   not connected
//   C5 (0x20) set turns the data lines into inputs: the LCD would see no data.
// RS and R/W must settle before E rises, so a cycle that changes them in the write raising E is
// a fault, and so is raising E before any write has put the control lines in a known state.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "lcdtest/recording_port.h"

namespace library::test {

inline constexpr uint8_t kControlE = 0x01;      // E high when the bit is clear
inline constexpr uint8_t kControlRW = 0x02;     // R/W low (write) when the bit is set
inline constexpr uint8_t kControlRS = 0x04;     // RS high (data) when the bit is set
inline constexpr uint8_t kControlInput = 0x20;  // data lines not driven

// One write cycle as the controller sees it: latched on the falling edge of E.
struct BusWrite {
  bool data = false;  // RS: true for the data register, false for an instruction
  uint8_t byte = 0;
  int64_t readsBefore = 0;  // delay-port reads from the previous falling E (or the start) to this rising E
};

struct DecodedTrace {
  std::vector<BusWrite> writes;
  int64_t trailingReads = 0;        // delay-port reads after the last falling E
  std::vector<std::string> faults;  // bus-protocol violations, in order of occurrence
};

DecodedTrace DecodeTrace(const std::vector<lcdtest::PortEvent>& events, uint16_t base);

// An HD44780 with its DDRAM, for a module of the given size. Writes that are legal for the chip
// but wrong for a test script of this module (CGRAM, shifts, 4-bit mode, text outside the
// visible area, a write before the previous one has finished) are reported as faults.
class Hd44780 {
 public:
  Hd44780(int columns, int rows);

  // Plays the writes of one script run; the first write of a run that starts with a function
  // set is taken as a power-up (15 ms before it) and the start of the reset sequence.
  void Run(const DecodedTrace& trace, bool fromPowerUp);

  // Execution time in microseconds (= delay-port reads at ISA speed) the write needs before
  // the next one may begin.
  int64_t ExecutionTime(const BusWrite& write) const;

  std::vector<std::string> Screen() const;  // the visible rows, left to right

  std::vector<std::string> faults;
  std::vector<uint8_t> functionSets;  // every function-set instruction, in order
  bool displayOn = false;
  bool increment = true;
  bool shiftDisplay = false;
  bool entryModeSet = false;
  bool clearedBeforeText = false;
  int dataWrites = 0;

 private:
  void Apply(const BusWrite& write);
  bool Visible(uint8_t address) const;

  int columns_;
  int rows_;
  bool twoLines_ = false;
  bool cleared_ = false;
  uint8_t address_ = 0;
  std::array<uint8_t, 0x80> ddram_;
};

}  // namespace library::test
