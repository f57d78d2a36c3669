// The PNG of `lcdtool show --png`: encoded in memory by libpng's simplified writer, then written
// so that a failed write never costs the user a file.
#include "cli/glass_png.h"

#include <fcntl.h>
#include <png.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <vector>

#include "cli/terminal.h"

namespace cli {
namespace {

std::vector<uint8_t> EncodePng(const display::GlassImage& image) {
  std::vector<uint8_t> rgb;
  rgb.reserve(image.pixels.size() * 3);
  for (uint32_t pixel : image.pixels) {
    rgb.push_back(static_cast<uint8_t>(pixel >> 16));
    rgb.push_back(static_cast<uint8_t>(pixel >> 8));
    rgb.push_back(static_cast<uint8_t>(pixel));
  }
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  png.width = static_cast<png_uint_32>(image.width);
  png.height = static_cast<png_uint_32>(image.height);
  png.format = PNG_FORMAT_RGB;
  png_alloc_size_t size = 0;
  if (png_image_write_get_memory_size(png, size, 0, rgb.data(), 0, nullptr) == 0) {
    const std::string reason = png.message;
    png_image_free(&png);
    throw CommandError("cannot encode the picture: " + reason);
  }
  std::vector<uint8_t> encoded(size);
  if (png_image_write_to_memory(&png, encoded.data(), &size, 0, rgb.data(), 0, nullptr) == 0) {
    const std::string reason = png.message;
    png_image_free(&png);
    throw CommandError("cannot encode the picture: " + reason);
  }
  encoded.resize(size);
  return encoded;
}

// Writes all of bytes to fd; the error number of the failure, 0 on success.
int WriteAll(int fd, const std::vector<uint8_t>& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    if (n == 0) return EIO;
    done += static_cast<size_t>(n);
  }
  return 0;
}

[[noreturn]] void CannotWrite(const std::string& pathUtf8, const std::string& reason) {
  throw CommandError("cannot write '" + pathUtf8 + "': " + reason);
}

// A device, FIFO or socket is written as it is: it cannot be replaced, and must not be removed.
void WriteInPlace(const std::string& path, const std::vector<uint8_t>& bytes, const std::string& shown) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) CannotWrite(shown, std::strerror(errno));
  int error = WriteAll(fd, bytes);
  if (::close(fd) != 0 && error == 0 && errno != EINTR) error = errno;
  if (error != 0) CannotWrite(shown, std::strerror(error));
}

// A file is written beside its place under a name of our own and renamed over it once complete:
// a full disk or a failed write leaves the old picture as it was, and only our own file is ever
// removed.
void WriteByRename(const std::string& path, const std::vector<uint8_t>& bytes, const struct stat* old,
                   const std::string& shown) {
  const std::filesystem::path target(path);
  std::string temporary = (target.parent_path() / ("." + target.filename().string() + ".XXXXXX")).string();
  const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
  if (fd < 0) CannotWrite(shown, std::strerror(errno));
  int error = WriteAll(fd, bytes);
  // The new file gets the old one's permissions, or those a new file would get.
  mode_t mode = 0;
  if (old != nullptr) {
    mode = old->st_mode & 07777;
  } else {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    mode = 0666 & ~mask;
  }
  if (error == 0 && ::fchmod(fd, mode) != 0) error = errno;
  if (error == 0 && ::fsync(fd) != 0) error = errno;
  if (::close(fd) != 0 && error == 0 && errno != EINTR) error = errno;
  if (error == 0 && ::rename(temporary.c_str(), path.c_str()) != 0) error = errno;
  if (error != 0) {
    ::unlink(temporary.c_str());
    CannotWrite(shown, std::strerror(error));
  }
}

}  // namespace

void WriteGlassPng(const display::GlassImage& image, const std::string& pathUtf8) {
  const std::vector<uint8_t> bytes = EncodePng(image);
  struct stat st {};
  struct stat link {};
  const bool isLink = ::lstat(pathUtf8.c_str(), &link) == 0 && S_ISLNK(link.st_mode);
  if (::stat(pathUtf8.c_str(), &st) != 0) {
    if (errno != ENOENT) CannotWrite(pathUtf8, std::strerror(errno));
    if (isLink) CannotWrite(pathUtf8, "it is a link to nothing");
    WriteByRename(pathUtf8, bytes, nullptr, pathUtf8);
  } else if (S_ISDIR(st.st_mode)) {
    CannotWrite(pathUtf8, "it is a folder");
  } else if (S_ISREG(st.st_mode)) {
    // Through a link the file it names is replaced, and the link stays.
    std::string path = pathUtf8;
    if (isLink) {
      std::error_code ec;
      path = std::filesystem::canonical(pathUtf8, ec).string();
      if (ec) CannotWrite(pathUtf8, ec.message());
    }
    WriteByRename(path, bytes, &st, pathUtf8);
  } else {
    // Also what /dev/fd/N names: the kernel resolves such a link to an open pipe, not to a path.
    WriteInPlace(pathUtf8, bytes, pathUtf8);
  }
}

}  // namespace cli
