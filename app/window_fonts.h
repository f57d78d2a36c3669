// The window's fonts: Tahoma where the system has it, else DejaVu Sans, in pixel sizes so the
// layout does not grow with the desktop's font scaling.
#pragma once

#include <QFont>
#include <QString>
#include <QStringList>

namespace app {

// Registers Tahoma from Wine's font folder when present (it lies outside fontconfig's path).
// Returns the family to use. Safe to call more than once.
QString LoadWindowFontFamily();

// pixelHeight 11 is 8 point at 96 pixels per inch, 13 is 10 point.
[[nodiscard]] QFont WindowFont(int pixelHeight, bool bold = false);

[[nodiscard]] int TextWidth(const QFont& font, const QString& text);

// The font itself when every text fits in width pixels; otherwise the same font at the largest
// pixel size down to minimumPixelSize at which they all fit (the smallest tried when none does).
// A font set in points is returned as it is.
[[nodiscard]] QFont FitFont(const QFont& font, const QStringList& texts, int width, int minimumPixelSize = 7);

}  // namespace app
