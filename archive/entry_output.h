// The decoded bytes of one entry on their way to the caller's stream: CRC, count and size limit.
#pragma once

#include <cstdint>
#include <span>

#include "archive/byte_sink.h"
#include "archive/crc32.h"

namespace archive {

class EntryOutput {
 public:
  // declaredSize: the entry's uncompressed size from the central directory. An entry that
  // produces more than it declares is damaged or hostile; decoding stops there, so memory and
  // output stay bounded by the claim.
  EntryOutput(ByteSink& sink, uint64_t declaredSize) : sink_(sink), declared_(declaredSize) {}

  // Writes bytes to the sink, at most up to the declared size. False when they would pass the
  // declared size (the part below it is written) or when the sink accepts fewer bytes.
  [[nodiscard]] bool Emit(std::span<const uint8_t> bytes) {
    const uint64_t room = declared_ - produced_;
    const bool fits = bytes.size() <= room;
    if (!fits) bytes = bytes.first(static_cast<size_t>(room));
    if (bytes.empty()) return fits;
    crc_.Update(bytes);
    const size_t written = sink_.Write(bytes);
    produced_ += written;
    return fits && written == bytes.size();
  }

  [[nodiscard]] uint64_t Produced() const { return produced_; }
  [[nodiscard]] uint64_t Room() const { return declared_ - produced_; }
  [[nodiscard]] uint32_t Crc() const { return crc_.Value(); }

 private:
  ByteSink& sink_;
  uint64_t declared_;
  uint64_t produced_ = 0;
  Crc32 crc_;
};

}  // namespace archive
