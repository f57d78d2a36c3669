// The program's icon, one PNG per size rendered from app/lcdtest.svg.
#include "app/app_icon.h"

#include <QString>

namespace app {

QIcon ApplicationIcon() {
  QIcon icon;
  for (const int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
    icon.addFile(QStringLiteral(":/lcdtest/icons/lcdtest-%1.png").arg(size), QSize(size, size));
  }
  return icon;
}

}  // namespace app
