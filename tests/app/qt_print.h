// Readable GoogleTest output for Qt values.
#pragma once

#include <ostream>

#include <QColor>
#include <QRect>
#include <QString>

// Used by GoogleTest to print these Qt values in failure messages; without them it would show raw
// object bytes.
inline void PrintTo(const QString& text, std::ostream* os) {
  *os << '"' << text.toStdString() << '"';
}
// Printed as #rrggbb, so alpha is not shown.
inline void PrintTo(const QColor& color, std::ostream* os) {
  *os << color.name().toStdString();
}
// Printed as position, then width x height.
inline void PrintTo(const QRect& r, std::ostream* os) {
  *os << "(" << r.x() << "," << r.y() << " " << r.width() << "x" << r.height() << ")";
}
