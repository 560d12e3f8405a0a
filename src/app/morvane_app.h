#pragma once
// The application: runs the main window modally; the program ends when it closes.

#include "ui/dialog.h"

namespace morvane::app {

class CMorvaneApp {
 public:
  explicit CMorvaneApp(ui::Platform& platform) : platform_(platform) {}
  // Runs the main dialog; returns false so that no message loop of the application's own follows.
  bool InitInstance();

 private:
  ui::Platform& platform_;
};

}  // namespace morvane::app
