// A zlib inflate stream that is ended on every way out, exceptions included.
#pragma once

#include <zlib.h>

namespace archive {

class InflateStream {
 public:
  InflateStream() = default;
  InflateStream(const InflateStream&) = delete;
  InflateStream& operator=(const InflateStream&) = delete;
  ~InflateStream() {
    if (initialised_) inflateEnd(&z_);
  }

  // inflateInit: window bits 15, so a zlib header is expected in front of the deflate data. A
  // stream used before is reset instead: the same fresh state, its memory kept.
  [[nodiscard]] bool Init() {
    if (initialised_) return inflateReset(&z_) == Z_OK;
    initialised_ = inflateInit(&z_) == Z_OK;
    return initialised_;
  }
  z_stream& z() { return z_; }

 private:
  z_stream z_{};
  bool initialised_ = false;
};

}  // namespace archive
