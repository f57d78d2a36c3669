// ppdev backend: the ioctls of /dev/parportN.
#include "lcdtest/ppdev_port.h"

#include <fcntl.h>
#include <sys/ioctl.h>  // before linux/ppdev.h, whose request numbers use its _IO macros
#include <unistd.h>

#include <linux/ppdev.h>

#include "lcdtest/port_writer.h"

namespace lcdtest {
namespace {

class FileDevice : public PpdevDevice {
 public:
  explicit FileDevice(int fd) : fd_(fd) {}
  ~FileDevice() override { ::close(fd_); }
  int Ioctl(unsigned long request, void* argument) override { return ::ioctl(fd_, request, argument); }

 private:
  int fd_;
};

}  // namespace

std::unique_ptr<PpdevDevice> OpenPpdevDevice(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
  if (fd < 0) return nullptr;
  return std::make_unique<FileDevice>(fd);
}

PpdevPort::PpdevPort(std::unique_ptr<PpdevDevice> device, uint16_t base)
    : device_(std::move(device)), base_(base) {}

PpdevPort::~PpdevPort() {
  if (claimed_) Release();
}

void PpdevPort::Out32(uint16_t port, uint8_t value) {
  if (port == base_) {
    Write(PPWDATA, value);
  } else if (port == static_cast<uint16_t>(base_ + kControlOffset)) {
    Write(PPWCONTROL, value);
  }
}

uint8_t PpdevPort::Inp32(uint16_t port) {
  if (port == base_) return Read(PPRDATA);
  if (port == static_cast<uint16_t>(base_ + 1)) return Read(PPRSTATUS);
  if (port == static_cast<uint16_t>(base_ + kControlOffset)) return Read(PPRCONTROL);
  if (port == kDelayPort) return Read(PPRSTATUS);
  return 0xFF;
}

bool PpdevPort::Claim() {
  if (claimed_) return true;
  claimed_ = device_->Ioctl(PPCLAIM, nullptr) == 0;
  return claimed_;
}

void PpdevPort::Release() {
  if (!claimed_) return;
  (void)device_->Ioctl(PPRELEASE, nullptr);
  claimed_ = false;
}

uint8_t PpdevPort::Read(unsigned long request) {
  unsigned char value = 0xFF;
  if (device_->Ioctl(request, &value) != 0) return 0xFF;
  return value;
}

void PpdevPort::Write(unsigned long request, uint8_t value) {
  unsigned char byte = value;
  (void)device_->Ioctl(request, &byte);  // like a port driver's Out32, a write reports nothing
}

}  // namespace lcdtest
