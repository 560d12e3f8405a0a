// morvane: the Linux desktop program. `morvane [FILE]` opens the main window, on FILE when given,
// through the same open flow as a file dropped onto the window.

#include <QtWidgets/QApplication>

#include <cstring>
#include <filesystem>
#include <iostream>
#include <system_error>

#include "app/morvane_app.h"
#include "ui/qt/qt_platform.h"

int main(int argc, char* argv[]) {
  // QApplication takes its own options (-platform, ...) out of argv.
  QApplication application(argc, argv);
  if (argc > 2 || (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0))) {
    std::cerr << "usage: morvane [FILE]\n"
                 "Opens the main window; with FILE, opens FILE as if it had been dropped onto it.\n";
    return argc == 2 ? 0 : 2;
  }
  morvane::ui::qt::QtPlatform platform;
  if (argc == 2) {
    // A dropped file comes with its full path; so does a file named on the command line.
    std::error_code error;
    std::filesystem::path file = std::filesystem::absolute(argv[1], error);
    platform.DropOnStart({error ? std::filesystem::path(argv[1]) : file});
  }
  morvane::app::CMorvaneApp(platform).InitInstance();
  return 0;
}
