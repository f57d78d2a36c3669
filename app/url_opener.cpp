// Opens addresses with the desktop's default handler.
#include "app/url_opener.h"

#include <QDesktopServices>
#include <QUrl>

namespace app {

void DesktopUrlOpener::Open(const QString& address) {
  if (address.isEmpty()) {
    return;
  }
  (void)QDesktopServices::openUrl(QUrl(address));
}

}  // namespace app
