// Program entry: terminal answers, the port option, case tables, the application, the main
// window, the event loop.
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include <QApplication>

#include "app/app_icon.h"
#include "app/app_title.h"
#include "app/command_line.h"
#include "app/main_window.h"
#include "app/port_arguments.h"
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
  // A wrong --port is a usage error, told before any window or message box appears.
  app::WindowServices services;
  QStringList arguments;
  for (int i = 1; i < argc; ++i) arguments.append(QString::fromLocal8Bit(argv[i]));
  if (const QString error = app::TakePortOption(arguments, services); !error.isEmpty()) {
    std::fprintf(stderr, "lcdtest: %s\nTry 'lcdtest --help'.\n", qPrintable(error));
    return 2;
  }
  (void)archive::BuildCaseTables();
  QApplication application(argc, argv);
  QApplication::setWindowIcon(app::ApplicationIcon());
  // Only the name: a display name would be appended to the window's caption by Qt.
  QApplication::setApplicationName(app::ApplicationTitle(argc > 0 ? argv[0] : "lcdtest"));
  // The window centres itself on the desktop before its start-up messages.
  app::TForm1 window(services);
  window.show();
  return application.exec();
}
