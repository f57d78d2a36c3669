// Program entry: terminal answers, case tables, the application, the main window, the event loop.
#include <cstdlib>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include <QApplication>
#include <QScreen>

#include "app/app_icon.h"
#include "app/app_title.h"
#include "app/command_line.h"
#include "app/main_window.h"
#include "archive/case_tables.h"

namespace {

// --help, --version and a missing display are answered before Qt starts: QApplication would
// abort on a missing display, and needs none for the other two.
std::optional<int> TerminalAnswer(int argc, char** argv) {
  const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  return app::AnswerOnTerminal(args, [](const char* name) { return std::getenv(name); }, std::cout, std::cerr);
}

}  // namespace

int main(int argc, char** argv) {
  if (const std::optional<int> status = TerminalAnswer(argc, argv)) return *status;
  (void)archive::BuildCaseTables();
  QApplication application(argc, argv);
  QApplication::setWindowIcon(app::ApplicationIcon());
  // Only the name: a display name would be appended to the window's caption by Qt.
  QApplication::setApplicationName(app::ApplicationTitle(argc > 0 ? argv[0] : "lcdtest"));
  app::TForm1 window;
  // Centred on the desktop at start.
  if (const QScreen* screen = window.screen()) {
    window.move(screen->availableGeometry().center() - window.rect().center());
  }
  window.show();
  return application.exec();
}
