// Tahoma from Wine's fonts when installed, else DejaVu Sans; fitting captions into fixed places.
#include "app/window_fonts.h"

#include <algorithm>

#include <QFile>
#include <QFontDatabase>
#include <QFontMetrics>

namespace app {

QString LoadWindowFontFamily() {
  static const QString family = [] {
    // Only the regular face: Wine's tahomabd.ttf carries regular-weight outlines under a Bold
    // name, so captions set in it come out thin. Without it the bold captions are emboldened
    // from the regular outlines and look bold.
    const QString file = QStringLiteral("/usr/share/wine/fonts/tahoma.ttf");
    if (QFile::exists(file)) {
      const QStringList families = QFontDatabase::applicationFontFamilies(QFontDatabase::addApplicationFont(file));
      if (!families.isEmpty()) return families.first();
    }
    return QStringLiteral("DejaVu Sans");
  }();
  return family;
}

QFont WindowFont(int pixelHeight, bool bold) {
  QFont font(LoadWindowFontFamily());
  font.setPixelSize(pixelHeight);
  font.setBold(bold);
  return font;
}

int TextWidth(const QFont& font, const QString& text) {
  return QFontMetrics(font).horizontalAdvance(text);
}

QFont FitFont(const QFont& font, const QStringList& texts, int width, int minimumPixelSize) {
  const auto fits = [&](const QFont& candidate) {
    return std::all_of(texts.begin(), texts.end(),
                       [&](const QString& text) { return TextWidth(candidate, text) <= width; });
  };
  if (fits(font) || font.pixelSize() <= 0) return font;
  QFont candidate = font;
  for (int size = font.pixelSize() - 1; size >= minimumPixelSize; --size) {
    candidate.setPixelSize(size);
    if (fits(candidate)) return candidate;
  }
  return candidate;
}

}  // namespace app
