// The window's one port option: "--port DEVICE" chooses the port where there is more than one.
#pragma once

#include <QString>
#include <QStringList>

#include "app/main_window.h"

namespace app {

// Takes "--port DEVICE" or "--port=DEVICE" out of arguments and sets the port's device in services;
// without it the first port is looked for, as always. Returns the text of a usage error (a missing
// value, or a device that is no /dev/parportN), empty when the arguments are fine.
[[nodiscard]] QString TakePortOption(QStringList& arguments, WindowServices& services);

}  // namespace app
