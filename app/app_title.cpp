// The application's title and the text rules of its message boxes.
#include "app/app_title.h"

namespace app {

QString ApplicationTitle(std::string_view programPath) {
  const size_t slash = programPath.find_last_of('/');
  std::string_view name = slash == std::string_view::npos ? programPath : programPath.substr(slash + 1);
  name = name.substr(0, name.find('.'));
  const QString title = QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
  return title.left(1) + title.mid(1).toLower();
}

std::string WithFullStop(std::string message) {
  if (!message.empty() && static_cast<unsigned char>(message.back()) > static_cast<unsigned char>('.')) {
    message += '.';
  }
  return message;
}

}  // namespace app
