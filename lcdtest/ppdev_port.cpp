// ppdev backend: the ioctls of /dev/parportN, and a claim that gives up.
#include "lcdtest/ppdev_port.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/ioctl.h>  // before linux/ppdev.h, whose request numbers use its _IO macros
#include <time.h>
#include <unistd.h>

#include <cerrno>

#include <linux/ppdev.h>

#include "lcdtest/lpt_control.h"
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

// A real-time signal nothing else here uses; its handler is ours only while a claim waits.
int ClaimSignal() { return SIGRTMIN + 4; }

void IgnoreSignal(int) {}

timespec ToTimespec(std::chrono::nanoseconds duration) {
  return {static_cast<time_t>(duration.count() / 1000000000), static_cast<long>(duration.count() % 1000000000)};
}

// PPCLAIM, interrupted once timeout has passed. The kernel sleeps interruptibly in the claim and
// returns EINTR when a signal arrives whose handler was installed without SA_RESTART. The timer is
// aimed at this thread and repeats, so a signal that lands just before the ioctl starts to sleep
// is followed by another; an interruption before the deadline (some other signal) claims again.
int ClaimWithin(PpdevDevice& device, std::chrono::milliseconds timeout) {
  struct sigaction action {};
  action.sa_handler = IgnoreSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;  // no SA_RESTART
  struct sigaction previous {};
  if (::sigaction(ClaimSignal(), &action, &previous) != 0) return device.Ioctl(PPCLAIM, nullptr);
  sigset_t unblock;
  sigemptyset(&unblock);
  sigaddset(&unblock, ClaimSignal());
  sigset_t oldMask;
  ::pthread_sigmask(SIG_UNBLOCK, &unblock, &oldMask);

  sigevent event{};
  event.sigev_notify = SIGEV_THREAD_ID;
  event.sigev_signo = ClaimSignal();
  event._sigev_un._tid = ::gettid();  // sigev_notify_thread_id, which this C library does not name
  timer_t timer{};
  const bool timed = ::timer_create(CLOCK_MONOTONIC, &event, &timer) == 0;
  if (timed) {
    itimerspec when{};
    when.it_value = ToTimespec(timeout);
    when.it_interval = ToTimespec(std::chrono::milliseconds(20));
    ::timer_settime(timer, 0, &when, nullptr);
  }
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  int result;
  int error;
  do {
    result = device.Ioctl(PPCLAIM, nullptr);
    error = errno;
  } while (result != 0 && error == EINTR && std::chrono::steady_clock::now() < deadline);

  if (timed) ::timer_delete(timer);  // a signal already sent is taken by our handler on the way out
  ::pthread_sigmask(SIG_SETMASK, &oldMask, nullptr);
  ::sigaction(ClaimSignal(), &previous, nullptr);
  errno = error;
  return result;
}

}  // namespace

std::unique_ptr<PpdevDevice> OpenPpdevDevice(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
  if (fd < 0) return nullptr;
  return std::make_unique<FileDevice>(fd);
}

PpdevPort::PpdevPort(std::unique_ptr<PpdevDevice> device, uint16_t base, PpdevReopen reopen,
                     std::chrono::milliseconds claimTimeout)
    : device_(std::move(device)),
      base_(base),
      reopen_(std::move(reopen)),
      claimTimeout_(claimTimeout),
      control_(kIdleControl) {}

PpdevPort::~PpdevPort() {
  if (claimed_) Release();
}

void PpdevPort::Out32(uint16_t port, uint8_t value) {
  if (port == base_) {
    Write(PPWDATA, value);
  } else if (port == static_cast<uint16_t>(base_ + kControlOffset)) {
    WriteControl(value);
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
  if (!device_ && reopen_) {
    device_ = reopen_();
    claimedBefore_ = false;
  }
  if (!device_) return false;
  if (ClaimWithin(*device_, claimTimeout_) != 0) {
    if (errno == EINTR) device_.reset();  // withdraws the queued claim
    return false;
  }
  claimed_ = true;
  if (!claimedBefore_) {
    // The kernel has just written its start values (data lines driven, control 0x0C).
    claimedBefore_ = true;
    dataInput_ = false;
    WriteControl(control_);
  }
  return true;
}

void PpdevPort::Release() {
  if (!claimed_) return;
  (void)device_->Ioctl(PPRELEASE, nullptr);
  claimed_ = false;
}

// Never a moment with the data lines driven while the display may be driving them too (E high, R/W
// at read): lines turned into inputs let go before the other bits change, lines turned back into
// outputs drive only once the other bits have changed.
void PpdevPort::WriteControl(uint8_t value) {
  control_ = value;
  const bool input = (value & kControlDataInput) != 0;
  if (input) SetDataInput(true);
  Write(PPWCONTROL, value & kControlLines);
  if (!input) SetDataInput(false);
}

void PpdevPort::SetDataInput(bool input) {
  if (input == dataInput_ || !device_) return;
  int direction = input ? 1 : 0;
  if (device_->Ioctl(PPDATADIR, &direction) == 0) dataInput_ = input;
}

uint8_t PpdevPort::Read(unsigned long request) {
  unsigned char value = 0xFF;
  if (!device_ || device_->Ioctl(request, &value) != 0) return 0xFF;
  return value;
}

void PpdevPort::Write(unsigned long request, uint8_t value) {
  if (!device_) return;
  unsigned char byte = value;
  (void)device_->Ioctl(request, &byte);  // like a port driver's Out32, a write reports nothing
}

}  // namespace lcdtest
