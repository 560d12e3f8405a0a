#pragma once
// The application: runs the main window modally; the program ends when it closes.

#include <filesystem>
#include <optional>

#include "ui/dialog.h"

namespace morvane::app {

class CMorvaneApp {
 public:
  // startFile: a file named on the command line, opened as if it had been dropped onto the main
  // window once that window shows.
  explicit CMorvaneApp(ui::Platform& platform, std::optional<std::filesystem::path> startFile = std::nullopt);
  // Runs the main dialog; returns false so that no message loop of the application's own follows.
  bool InitInstance();

 private:
  ui::Platform& platform_;
  std::optional<std::filesystem::path> startFile_;
};

}  // namespace morvane::app
