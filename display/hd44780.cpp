// The HD44780U instruction set, RAM addressing and the 4-bit transfer order.
#include "display/hd44780.h"

namespace display {

Hd44780::Hd44780() { ddram_.fill(0x20); }

uint8_t Hd44780::Ddram(uint8_t address) const {
  const int index = DdramIndex(address);
  return index < 0 ? 0x20 : ddram_[static_cast<size_t>(index)];
}

int Hd44780::DdramIndex(uint8_t address) const {
  address &= 0x7F;
  if (!twoLines_) return address < 80 ? address : -1;
  // Two lines share the same 80 bytes: the second line's 0x40-0x67 are bytes 40-79.
  const int column = address & 0x3F;
  if (column >= 40) return -1;
  return (address & 0x40 ? 40 : 0) + column;
}

bool Hd44780::AddressExists(uint8_t address) const { return DdramIndex(address) >= 0; }

int Hd44780::VisibleAddress(int line, int position) const {
  // A line has 40 characters in 2-line mode, 80 in 1-line mode, and nothing past them.
  if (position < 0) return -1;
  if (twoLines_) {
    if (line < 0 || line > 1 || position >= 40) return -1;
    return (line ? 0x40 : 0x00) + (shift_ + position) % 40;
  }
  if (line != 0 || position >= 80) return -1;
  return (shift_ + position) % 80;
}

Hd44780::Transfer Hd44780::Assemble(bool rs, uint8_t bus) {
  if (eightBit_) return {true, rs, bus};
  if (!lowNibbleNext_) {
    highNibble_ = bus & 0xF0;
    lowNibbleNext_ = true;
    return {false, rs, bus};
  }
  lowNibbleNext_ = false;
  return {true, rs, static_cast<uint8_t>(highNibble_ | (bus >> 4))};
}

Hd44780::Transfer Hd44780::Write(bool rs, uint8_t bus) {
  const Transfer transfer = Assemble(rs, bus);
  if (transfer.complete) Execute(rs, transfer.byte);
  return transfer;
}

uint8_t Hd44780::ReadOutput(bool rs, bool busy) const {
  uint8_t byte;
  if (!rs) {
    byte = static_cast<uint8_t>((busy ? 0x80 : 0x00) | (address_ & 0x7F));
  } else if (cgramSelected_) {
    byte = cgram_[address_ & 0x3F];
  } else {
    byte = Ddram(address_);
  }
  if (eightBit_) return byte;
  // DB3-DB0 are not driven on a 4-bit interface; an open bus reads high.
  return static_cast<uint8_t>((lowNibbleNext_ ? byte << 4 : byte & 0xF0) | 0x0F);
}

Hd44780::Transfer Hd44780::EndRead(bool rs) {
  Transfer transfer = Assemble(rs, 0);
  if (transfer.complete && rs) MoveAddress(increment_);
  return transfer;
}

void Hd44780::Execute(bool rs, uint8_t byte) {
  if (rs) {
    WriteData(byte);
  } else {
    Instruction(byte);
  }
}

void Hd44780::MoveAddress(bool up) {
  if (cgramSelected_) {
    address_ = static_cast<uint8_t>((address_ + (up ? 1 : -1)) & 0x3F);
    return;
  }
  if (twoLines_) {
    if (up) {
      address_ = address_ == 0x27 ? 0x40 : address_ == 0x67 ? 0x00 : static_cast<uint8_t>((address_ + 1) & 0x7F);
    } else {
      address_ = address_ == 0x40 ? 0x27 : address_ == 0x00 ? 0x67 : static_cast<uint8_t>((address_ - 1) & 0x7F);
    }
  } else {
    if (up) {
      address_ = address_ == 0x4F ? 0x00 : static_cast<uint8_t>((address_ + 1) & 0x7F);
    } else {
      address_ = address_ == 0x00 ? 0x4F : static_cast<uint8_t>((address_ - 1) & 0x7F);
    }
  }
}

void Hd44780::WriteData(uint8_t byte) {
  if (cgramSelected_) {
    // CGRAM writes never shift the display.
    cgram_[address_ & 0x3F] = byte;
    MoveAddress(increment_);
    return;
  }
  const int index = DdramIndex(address_);
  if (index >= 0) ddram_[static_cast<size_t>(index)] = byte;
  MoveAddress(increment_);
  // Entry mode S: the display moves with each write, so the cursor seems to stand still.
  if (shiftOnWrite_) shift_ = (shift_ + (increment_ ? 1 : 79)) % 80;
}

void Hd44780::Instruction(uint8_t instruction) {
  const uint8_t b = instruction;
  if (b & 0x80) {  // set DDRAM address
    address_ = b & 0x7F;
    cgramSelected_ = false;
  } else if (b & 0x40) {  // set CGRAM address
    address_ = b & 0x3F;
    cgramSelected_ = true;
  } else if (b & 0x20) {  // function set
    const bool eightBit = (b & 0x10) != 0;
    if (eightBit != eightBit_) lowNibbleNext_ = false;
    eightBit_ = eightBit;
    twoLines_ = (b & 0x08) != 0;
    fiveByTen_ = (b & 0x04) != 0;
  } else if (b & 0x10) {  // cursor or display shift
    const bool right = (b & 0x04) != 0;
    if (b & 0x08) {
      // Shifting the display right moves the characters right: the left edge shows a lower address.
      shift_ = (shift_ + (right ? 79 : 1)) % 80;
    } else {
      MoveAddress(right);
    }
  } else if (b & 0x08) {  // display on/off control
    displayOn_ = (b & 0x04) != 0;
    cursorOn_ = (b & 0x02) != 0;
    blinkOn_ = (b & 0x01) != 0;
  } else if (b & 0x04) {  // entry mode set
    increment_ = (b & 0x02) != 0;
    shiftOnWrite_ = (b & 0x01) != 0;
  } else if (b & 0x02) {  // return home: DDRAM unchanged
    address_ = 0;
    cgramSelected_ = false;
    shift_ = 0;
  } else if (b & 0x01) {  // clear display; entry mode S stays as it was
    ddram_.fill(0x20);
    address_ = 0;
    cgramSelected_ = false;
    shift_ = 0;
    increment_ = true;
  }
  // 0x00 is no instruction.
}

const char* Hd44780::InstructionName(uint8_t b) {
  if (b & 0x80) return "set DDRAM address";
  if (b & 0x40) return "set CGRAM address";
  if (b & 0x20) return "function set";
  if (b & 0x10) return "cursor or display shift";
  if (b & 0x08) return "display on/off control";
  if (b & 0x04) return "entry mode set";
  if (b & 0x02) return "return home";
  if (b & 0x01) return "clear display";
  return "no instruction";
}

}  // namespace display
