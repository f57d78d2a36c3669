// Test support for window tests: an opener that only records the addresses it is given, and
// a small bitmap file of one colour, as a module picture.
#pragma once

#include <string>
#include <vector>

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QString>

#include "app/url_opener.h"

namespace app::test {

class RecordingOpener : public UrlOpener {
 public:
  void Open(const QString& address) override { opened.push_back(address); }
  std::vector<QString> opened;
};

inline std::string Bitmap(QColor color) {
  QImage image(4, 3, QImage::Format_RGB32);
  image.fill(color);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "BMP");
  return bytes.toStdString();
}

}  // namespace app::test
