// The window's --port option.
#include "app/port_arguments.h"

#include <gtest/gtest.h>

#include "tests/app/qt_print.h"

namespace app {
namespace {

// The option and its value are removed from the list. A missing value leaves the list untouched,
// while a rejected device is still removed but sets no device.
TEST(TakePortOption, SetsTheDeviceAndLeavesTheOtherArguments) {
  const struct {
    const char* name;
    QStringList arguments;
    QStringList left;
    std::string device;
    QString error;
  } cases[] = {
      {"no option: the first port, as always", {"lcdtest", "-x"}, {"lcdtest", "-x"}, "", ""},
      {"a separate value", {"lcdtest", "--port", "/dev/parport1", "-x"}, {"lcdtest", "-x"}, "/dev/parport1", ""},
      {"an attached value", {"lcdtest", "--port=/dev/parport2"}, {"lcdtest"}, "/dev/parport2", ""},
      {"the last one wins", {"lcdtest", "--port", "/dev/parport1", "--port=/dev/parport3"}, {"lcdtest"},
       "/dev/parport3", ""},
      {"a missing value", {"lcdtest", "--port"}, {"lcdtest", "--port"}, "",
       "--port needs a device such as /dev/parport0"},
      {"no parallel port device", {"lcdtest", "--port", "/dev/ttyS0"}, {"lcdtest"}, "",
       "'/dev/ttyS0' is no parallel port device (/dev/parportN)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Copied because TakePortOption edits the list in place.
    QStringList arguments = c.arguments;
    WindowServices services;
    // An empty returned string means the option was accepted or was absent.
    EXPECT_EQ(TakePortOption(arguments, services), c.error);
    EXPECT_EQ(services.portOptions.device, c.device);
    EXPECT_EQ(arguments, c.left);
  }
}

}  // namespace
}  // namespace app
