// Test support: a port that forwards every call to one the test keeps, for handing a test's
// recording or fake port to code that takes ownership of its port.
#pragma once

#include <cstdint>
#include <string_view>

#include "lcdtest/port_io.h"

namespace test_support {

class BorrowedPort : public lcdtest::PortIo {
 public:
  explicit BorrowedPort(lcdtest::PortIo& port) : port_(port) {}
  void Out32(uint16_t port, uint8_t value) override { port_.Out32(port, value); }
  uint8_t Inp32(uint16_t port) override { return port_.Inp32(port); }
  bool Claim() override { return port_.Claim(); }
  void Release() override { port_.Release(); }
  void BeginLine(int line) override { port_.BeginLine(line); }
  // A model of the bus counts a pause at once; passed on whole so the kept port sees it that way.
  void DelayReads(uint16_t port, int64_t count) override { port_.DelayReads(port, count); }
  std::string_view Name() const override { return port_.Name(); }

 private:
  lcdtest::PortIo& port_;
};

}  // namespace test_support
