// Program entry: case tables, the application, the main window, the event loop.
#include <cstdio>
#include <cstdlib>

#include <QApplication>
#include <QScreen>

#include "app/app_title.h"
#include "app/main_window.h"
#include "app/port_arguments.h"
#include "archive/case_tables.h"

int main(int argc, char** argv) {
  (void)archive::BuildCaseTables();
  QApplication application(argc, argv);
  // Only the name: a display name would be appended to the window's caption by Qt.
  QApplication::setApplicationName(app::ApplicationTitle(argc > 0 ? argv[0] : "lcdtest"));
  app::WindowServices services;
  QStringList arguments = QCoreApplication::arguments();
  if (const QString error = app::TakePortOption(arguments, services); !error.isEmpty()) {
    std::fprintf(stderr, "lcdtest: %s\n", qPrintable(error));
    return 2;
  }
  app::TForm1 window(services);
  // Centred on the desktop at start.
  if (const QScreen* screen = window.screen()) {
    window.move(screen->availableGeometry().center() - window.rect().center());
  }
  window.show();
  return application.exec();
}
