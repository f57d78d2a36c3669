// FileSource: POSIX read-only file access with an exclusive flock and a read-ahead buffer.
#include "archive/file_source.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include "archive/runtime_errors.h"

namespace archive {
namespace {

[[noreturn]] void RaiseOpenError(const std::string& path, int error) {
  std::error_code ec;
  std::string full = std::filesystem::absolute(path, ec).lexically_normal().string();
  if (ec) full = path;
  throw FileOpenError("Cannot open file \"" + full + "\". " + std::strerror(error));
}

}  // namespace

std::unique_ptr<FileSource> FileSource::OpenLocked(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) RaiseOpenError(path, errno);
  struct stat st {};
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0 || ::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
    const int error = S_ISDIR(st.st_mode) ? EISDIR : errno;
    ::close(fd);
    RaiseOpenError(path, error);
  }
  return std::unique_ptr<FileSource>(new FileSource(fd, static_cast<int64_t>(st.st_size)));
}

FileSource::~FileSource() {
  ::close(fd_);  // releases the lock as well
}

size_t FileSource::ReadAt(int64_t position, uint8_t* dst, size_t count) {
  size_t done = 0;
  while (done < count) {
    const ssize_t n = ::pread(fd_, dst + done, count - done, static_cast<off_t>(position) + static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  return done;
}

size_t FileSource::Read(std::span<uint8_t> dst) {
  if (position_ >= size_ || dst.empty()) return 0;
  const size_t wanted = static_cast<size_t>(std::min<int64_t>(size_ - position_, static_cast<int64_t>(dst.size())));
  size_t got = 0;
  if (wanted >= kBufferSize) {
    got = ReadAt(position_, dst.data(), wanted);
  } else {
    const int64_t bufferEnd = bufferStart_ + static_cast<int64_t>(buffer_.size());
    if (position_ < bufferStart_ || position_ + static_cast<int64_t>(wanted) > bufferEnd) {
      buffer_.resize(kBufferSize);
      bufferStart_ = position_;
      buffer_.resize(ReadAt(position_, buffer_.data(), kBufferSize));
    }
    const int64_t available = bufferStart_ + static_cast<int64_t>(buffer_.size()) - position_;
    got = static_cast<size_t>(std::min<int64_t>(available, static_cast<int64_t>(wanted)));
    std::memcpy(dst.data(), buffer_.data() + (position_ - bufferStart_), got);
  }
  position_ += static_cast<int64_t>(got);
  return got;
}

}  // namespace archive
