// Loads the start picture from the program's resources.
#include "app/start_picture.h"

namespace app {

QImage StartPicture() {
  return QImage(QStringLiteral(":/lcdtest/start_picture.bmp"), "BMP");
}

}  // namespace app
