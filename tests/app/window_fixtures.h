// Test support for window tests: an opener that only records the addresses it is given, a small
// bitmap file of one colour, as a module picture, and a window started on a port the test keeps.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QString>

#include "app/main_window.h"
#include "app/url_opener.h"
#include "lcdtest/port_platform.h"
#include "tests/support/borrowed_port.h"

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

// A shown main window that finds its port through `platform` and plays to `port`, with its
// messages and links going to the test's own presenter and opener.
inline std::unique_ptr<TForm1> StartWindow(lcdtest::PortPlatform& platform, lcdtest::PortIo& port,
                                           MessagePresenter& presenter, UrlOpener& opener) {
  WindowServices services;
  services.platform = &platform;
  services.openPort = [&port](int32_t) { return std::make_unique<test_support::BorrowedPort>(port); };
  services.presenter = &presenter;
  services.opener = &opener;
  auto window = std::make_unique<TForm1>(services);
  window->show();
  return window;
}

}  // namespace app::test
