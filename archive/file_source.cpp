// FileSource: POSIX read-only file access with a shared flock and a read-ahead buffer.
#include "archive/file_source.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include "archive/codepage.h"
#include "archive/runtime_errors.h"

namespace archive {
namespace {

// reason is UTF-8 (a system error text or our own); the message, like every text of this layer,
// is Windows-1251, so that the path reaches the user as it was written.
[[noreturn]] void RaiseOpenError(const std::string& path, const std::string& reason) {
  std::error_code ec;
  std::string full = std::filesystem::absolute(path, ec).lexically_normal().string();
  if (ec) full = path;
  throw FileOpenError("Cannot open file \"" + Utf8ToCp1251(full) + "\". " + Utf8ToCp1251(reason));
}

// What a file that is no regular file is, for the user who named it as the archive.
std::string KindOfNonRegularFile(mode_t mode) {
  if (S_ISDIR(mode)) return "It is a folder, not an archive file";
  if (S_ISFIFO(mode)) return "It is a pipe (FIFO), not an archive file";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "It is a device, not an archive file";
  if (S_ISSOCK(mode)) return "It is a socket, not an archive file";
  return "It is not a regular file";
}

// File systems without flock (some network shares, FUSE) answer with one of these; the archive
// is then read without the lock rather than not at all.
bool LockingUnsupported(int error) { return error == EOPNOTSUPP || error == ENOLCK || error == EINVAL; }

}  // namespace

std::unique_ptr<FileSource> FileSource::OpenLocked(const std::string& path, LockCall lock) {
  // Without O_NONBLOCK a FIFO swapped in for the archive would block the open until a writer
  // came; the type is checked on the opened descriptor, so no swap after a check gets past.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) RaiseOpenError(path, std::strerror(errno));
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    const int error = errno;
    ::close(fd);
    RaiseOpenError(path, std::strerror(error));
  }
  if (!S_ISREG(st.st_mode)) {
    ::close(fd);
    RaiseOpenError(path, KindOfNonRegularFile(st.st_mode));
  }
  if (lock(fd, LOCK_SH | LOCK_NB) != 0) {
    const int error = errno;
    if (!LockingUnsupported(error)) {
      ::close(fd);
      RaiseOpenError(path, error == EWOULDBLOCK ? "It is in use by another program" : std::strerror(error));
    }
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
