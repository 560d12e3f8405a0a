// morvane: the Linux desktop program. `morvane [FILE]` opens the main window, on FILE when given,
// through the same open flow as a file dropped onto the window.

#include <QtWidgets/QApplication>

#include <cstring>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>

#include "app/morvane_app.h"
#include "res/version.h"
#include "ui/program_usage.h"
#include "ui/qt/qt_platform.h"

namespace {

std::string Usage() {
  return morvane::ui::ProgramUsage(
      "  -h, --help     print this help and exit\n"
      "      --version  print the version and exit\n");
}

// Answers --help and --version on standard output; false when argv asks for neither.
bool AnswerHelpOrVersion(int argc, char* argv[]) {
  if (argc != 2) return false;
  if (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0) {
    std::cout << Usage();
    return true;
  }
  if (std::strcmp(argv[1], "--version") == 0) {
    std::cout << "morvane " << morvane::res::kVersion << '\n';
    return true;
  }
  return false;
}

}  // namespace

int main(int argc, char* argv[]) {
  // Before Qt starts, so that help and version work without a display.
  if (AnswerHelpOrVersion(argc, argv)) return 0;
  // QApplication takes its own options (-platform, ...) out of argv; what is left may ask again.
  QApplication application(argc, argv);
  if (AnswerHelpOrVersion(argc, argv)) return 0;
  if (argc > 2) {
    std::cerr << Usage();
    return 2;
  }
  morvane::ui::qt::QtPlatform platform;
  std::optional<std::filesystem::path> file;
  if (argc == 2) file = std::filesystem::path(argv[1]);
  morvane::app::CMorvaneApp(platform, file).InitInstance();
  return 0;
}
