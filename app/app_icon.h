// The program's icon for its windows, from PNGs built into the program (this Qt reads no SVG).
#pragma once

#include <QIcon>

namespace app {

// Every size the package installs, so the window manager picks a sharp one.
QIcon ApplicationIcon();

}  // namespace app
