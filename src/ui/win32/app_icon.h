#pragma once
// The application icon as a Windows icon: the executable's icon resource when it has one, else
// drawn from the icon's pixels in src/res.

#include "ui/win32/win32_api.h"

namespace morvane::ui::win32 {

class AppIcons {
 public:
  AppIcons();
  ~AppIcons();
  AppIcons(const AppIcons&) = delete;
  AppIcons& operator=(const AppIcons&) = delete;

  // The icon of an icon resource id at the system's large (SM_CXICON) or small (SM_CXSMICON)
  // size; null for an id that is not the application icon.
  HICON Get(int iconId, bool big) const;

 private:
  HICON big_ = nullptr;
  HICON small_ = nullptr;
};

}  // namespace morvane::ui::win32
