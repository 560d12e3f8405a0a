#pragma once
// What every directory viewer has: a dialog bound to its template, and the input the main window
// stores in it for the loaded image (directory offset, layout, block).

#include "pe/loaded_image.h"
#include "ui/dialog.h"

namespace morvane::viewers {

class ViewerDialog : public ui::Dialog {
 public:
  using Dialog::Dialog;
  void SetInput(const pe::DirectoryInput& newInput) { input = newInput; }
  pe::DirectoryInput input;
};

}  // namespace morvane::viewers
