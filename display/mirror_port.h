// A port that hands every access to the real port and, in the same order, to a second one (the
// virtual display), so the model runs with the script instead of after it.
#pragma once

#include <cstdint>
#include <string_view>

#include "lcdtest/port_io.h"

namespace display {

class MirrorPort : public lcdtest::PortIo {
 public:
  // Neither port is owned; both must outlive the mirror.
  MirrorPort(lcdtest::PortIo& real, lcdtest::PortIo& mirror) : real_(real), mirror_(mirror) {}

  void Out32(uint16_t port, uint8_t value) override;
  // The real port's answer; the mirror's read only costs it its bus time.
  uint8_t Inp32(uint16_t port) override;
  // Ownership is the real port's business alone: the mirror is told nothing of it.
  bool Claim() override { return real_.Claim(); }
  void Release() override { real_.Release(); }
  void BeginLine(int line) override;
  // The real port makes its pause read by read as alone; the mirror may count it at once.
  void DelayReads(uint16_t port, int64_t count) override;
  std::string_view Name() const override { return real_.Name(); }

 private:
  lcdtest::PortIo& real_;
  lcdtest::PortIo& mirror_;
};

}  // namespace display
