// The two port primitives the engine needs, standing in for a port driver's Out32/Inp32.
#pragma once

#include <cstdint>
#include <string_view>

namespace lcdtest {

class PortIo {
 public:
  virtual ~PortIo() = default;

  // Writes the low 8 bits of value to the I/O port; reports nothing.
  virtual void Out32(uint16_t port, uint8_t value) = 0;
  // One read of the I/O port.
  virtual uint8_t Inp32(uint16_t port) = 0;

  // Exclusive use of the port for one probe or one script run. Backends that have
  // no notion of ownership do nothing. Claim returns false when the port is busy.
  [[nodiscard]] virtual bool Claim() { return true; }
  virtual void Release() {}

  // The script player says which script line (1-based) the accesses that follow belong to.
  // Called once per executed command line, so the per-access path stays untouched.
  virtual void BeginLine(int /*line*/) {}

  // `count` reads of the port, their values discarded: a pause. Every backend that touches a
  // port or records accesses makes each read; a model of the bus may count them at once instead.
  virtual void DelayReads(uint16_t port, int64_t count) {
    for (int64_t i = 0; i < count; ++i) (void)Inp32(port);
  }

  // Short name of the backend ("recording", "ppdev", "raw", "none").
  virtual std::string_view Name() const = 0;
};

}  // namespace lcdtest
