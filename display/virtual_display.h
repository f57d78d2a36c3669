// The virtual display: a port that feeds every access through the LPT wiring into one or two
// HD44780 models on a virtual clock, checks the bus timing against the data sheet, and keeps the
// history of bus cycles so that the glass after any script line can be rebuilt.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "display/display_frame.h"
#include "display/geometry.h"
#include "display/lpt_wiring.h"
#include "display/warning.h"
#include "lcdtest/port_io.h"

namespace display {

struct ModelOptions {
  Geometry geometry;
  Wiring wiring = DefaultWiring();
  uint16_t base = 0x378;        // the data register; control is base + 2
  int64_t busTimeNs = 1000;     // what every port access costs on the virtual clock
  // The clock starts at power-up: the controller is in its internal reset for the first 10 ms and
  // the first write must wait 15 ms. False: a controller that has been powered for long (a script
  // such as Cls.ini played on its own), still in the state the internal reset left.
  bool fromPowerUp = true;
};

class VirtualDisplay : public lcdtest::PortIo {
 public:
  explicit VirtualDisplay(ModelOptions options = {});
  ~VirtualDisplay() override;

  // PortIo: writes drive the bus through the wiring; reads cost bus time (a read of the data
  // register while the display drives it is reported as bus contention).
  void Out32(uint16_t port, uint8_t value) override;
  uint8_t Inp32(uint16_t port) override;
  void BeginLine(int line) override;
  // Pauses cost bus time without being made one by one, so any pause takes constant time.
  void DelayReads(uint16_t port, int64_t count) override;
  std::string_view Name() const override { return "model"; }

  // The glass as new, with other options: what the constructor makes, without allocating again.
  void Reset(ModelOptions options);

  // A new script run on the same glass: the controller keeps its state, the time since the last
  // run counts as long enough for anything, and the history of the new run starts here. Not
  // needed before the first run (called then, it also lets the power-up waits pass).
  void BeginRun();

  [[nodiscard]] DisplayFrame Frame() const;
  // Warnings of the current run, in order (as data: the front-ends word them).
  [[nodiscard]] const std::vector<Warning>& Warnings() const;

  // History of the current run: the highest script line that made a bus cycle or a pause, and the
  // glass as it was after a line (0: as the run found it). The history keeps one 8-byte entry
  // per falling edge of E and nothing for pauses or other reads, so it grows with the script's
  // strobed writes and never with pause counts; the warnings of a run are capped (the first 200
  // of each level and a count of the rest, see WarningLog).
  [[nodiscard]] int LastLine() const;
  [[nodiscard]] DisplayFrame FrameAfterLine(int line) const;

  [[nodiscard]] const ModelOptions& Options() const;

  // Per visible cell, 1 where a controller's line mode scans it (see ScannedCells).
  [[nodiscard]] std::vector<uint8_t> ScannedCells() const;

 private:
  struct State;
  void Start(const ModelOptions& options);
  std::unique_ptr<State> state_;
};

}  // namespace display
