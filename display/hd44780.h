// One HD44780U controller's registers and RAM as its data sheet defines them, without time: the
// virtual display feeds it the bus transfers it latches and keeps the clock itself.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace display {

class Hd44780 {
 public:
  // The state the internal reset leaves at power-up: display cleared and off, cursor and blink off,
  // 8-bit interface, 1 line, 5x8 dots, increment without display shift, DDRAM address 0.
  Hd44780();

  // A byte (or, on a 4-bit interface, the second nibble of one) that the controller has taken in.
  struct Transfer {
    bool complete = false;  // false: the first nibble of a 4-bit transfer
    bool rs = false;
    uint8_t byte = 0;
  };

  // A write cycle, DB7-DB0 as latched when E falls. On a 4-bit interface only DB7-DB4 count:
  // the high nibble first, then the low one, and the byte takes effect with the second.
  Transfer Write(bool rs, uint8_t bus);
  // What the controller drives on DB7-DB0 during a read cycle: busy flag and address counter
  // (RS low) or the RAM byte at the address counter (RS high); one nibble on DB7-DB4 at a time on
  // a 4-bit interface.
  [[nodiscard]] uint8_t ReadOutput(bool rs, bool busy) const;
  // The end (E falling) of a read cycle: a complete data read moves the address counter.
  Transfer EndRead(bool rs);

  // Instruction names as the data sheet has them ("clear display"), for messages.
  [[nodiscard]] static const char* InstructionName(uint8_t instruction);

  // The DDRAM address exists in the current line mode (1 line: 0x00-0x4F; 2 lines: 0x00-0x27
  // and 0x40-0x67).
  [[nodiscard]] bool AddressExists(uint8_t address) const;
  // The DDRAM address shown at position `position` (0: the left edge) of display line `line` (0
  // or 1) with the display shift applied, or -1 where the mode drives nothing (the second line in
  // 1-line mode, a position past the line's 40 characters in 2-line mode or 80 in 1-line mode).
  [[nodiscard]] int VisibleAddress(int line, int position) const;

  [[nodiscard]] bool TwoLines() const { return twoLines_; }
  [[nodiscard]] bool FiveByTen() const { return fiveByTen_; }
  [[nodiscard]] bool DisplayOn() const { return displayOn_; }
  [[nodiscard]] bool CursorOn() const { return cursorOn_; }
  [[nodiscard]] bool BlinkOn() const { return blinkOn_; }
  [[nodiscard]] bool AddressInCgram() const { return cgramSelected_; }
  [[nodiscard]] uint8_t AddressCounter() const { return address_; }
  [[nodiscard]] const std::array<uint8_t, 64>& Cgram() const { return cgram_; }
  // DDRAM by address; 0x20 for an address that does not exist in the current mode.
  [[nodiscard]] uint8_t Ddram(uint8_t address) const;

 private:
  void Execute(bool rs, uint8_t byte);
  void Instruction(uint8_t instruction);
  void WriteData(uint8_t byte);
  void MoveAddress(bool up);
  // Index into the 80 bytes of DDRAM, or -1 for an address the mode does not have.
  [[nodiscard]] int DdramIndex(uint8_t address) const;
  Transfer Assemble(bool rs, uint8_t bus);

  std::array<uint8_t, 80> ddram_;
  std::array<uint8_t, 64> cgram_{};
  uint8_t address_ = 0;          // the address counter, 7 bits
  bool cgramSelected_ = false;   // the address counter points into CGRAM
  int shift_ = 0;                // display shift: the DDRAM offset at the left edge, 0-79
  bool increment_ = true;
  bool shiftOnWrite_ = false;
  bool displayOn_ = false;
  bool cursorOn_ = false;
  bool blinkOn_ = false;
  bool eightBit_ = true;
  bool twoLines_ = false;
  bool fiveByTen_ = false;
  bool lowNibbleNext_ = false;   // 4-bit interface: the next transfer is a low nibble
  uint8_t highNibble_ = 0;
};

}  // namespace display
