// Reading --port from the window's command line.
#include "app/port_arguments.h"

#include "lcdtest/port_session.h"

namespace app {

// Each --port found sets the device again, so the last one wins. The first bad value stops the
// scan and returns its message.
QString TakePortOption(QStringList& arguments, WindowServices& services) {
  for (qsizetype i = 0; i < arguments.size(); ++i) {
    QString device;
    if (arguments[i] == QStringLiteral("--port")) {
      if (i + 1 >= arguments.size()) return QStringLiteral("--port needs a device such as /dev/parport0");
      device = arguments[i + 1];
      arguments.remove(i, 2);
    } else if (arguments[i].startsWith(QStringLiteral("--port="))) {
      // mid(7) drops the seven characters of "--port=", so "--port=/dev/parport1" leaves
      // "/dev/parport1".
      device = arguments[i].mid(7);
      arguments.remove(i);
    } else {
      continue;
    }
    if (lcdtest::KernelPortName(device.toStdString()).empty()) {
      return QStringLiteral("'") + device + QStringLiteral("' is no parallel port device (/dev/parportN)");
    }
    services.portOptions.device = device.toStdString();
    // The removal moved the next argument into slot i, so stepping back keeps the loop from
    // skipping it.
    --i;
  }
  return {};
}

}  // namespace app
