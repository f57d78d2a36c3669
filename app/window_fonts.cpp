// Tahoma from Wine's fonts when installed, else DejaVu Sans.
#include "app/window_fonts.h"

#include <QFile>
#include <QFontDatabase>

namespace app {

QString LoadWindowFontFamily() {
  static const QString family = [] {
    const char* files[] = {"/usr/share/wine/fonts/tahoma.ttf", "/usr/share/wine/fonts/tahomabd.ttf"};
    QString found;
    for (const char* file : files) {
      if (!QFile::exists(QString::fromLatin1(file))) continue;
      const int id = QFontDatabase::addApplicationFont(QString::fromLatin1(file));
      const QStringList families = QFontDatabase::applicationFontFamilies(id);
      if (found.isEmpty() && !families.isEmpty()) found = families.first();
    }
    return found.isEmpty() ? QStringLiteral("DejaVu Sans") : found;
  }();
  return family;
}

QFont WindowFont(int pixelHeight, bool bold) {
  QFont font(LoadWindowFontFamily());
  font.setPixelSize(pixelHeight);
  font.setBold(bold);
  return font;
}

}  // namespace app
