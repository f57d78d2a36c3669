// Hands a web address to the desktop's default browser; injectable so tests open nothing.
#pragma once

#include <QString>

namespace app {

class UrlOpener {
 public:
  virtual ~UrlOpener() = default;
  // The outcome is not reported: a link that does not open is not an error of this program.
  virtual void Open(const QString& address) = 0;
};

class DesktopUrlOpener : public UrlOpener {
 public:
  void Open(const QString& address) override;
};

}  // namespace app
