// The window icon: built into the program at every size the package installs.
#include "app/app_icon.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPixmap>

namespace app {
namespace {

TEST(ApplicationIcon, HoldsADrawnPictureAtEverySizeTheDesktopAsksFor) {
  const QIcon icon = ApplicationIcon();
  for (const int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
    SCOPED_TRACE(size);
    const QImage image = icon.pixmap(QSize(size, size)).toImage();
    ASSERT_EQ(image.size(), QSize(size, size));
    // The board's green fills the centre; a missing file would give a null or empty picture.
    const QColor centre = image.pixelColor(size / 2, size / 2 + size / 4);
    EXPECT_EQ(centre.alpha(), 255);
    EXPECT_GT(centre.green(), centre.red());
  }
}

}  // namespace
}  // namespace app
