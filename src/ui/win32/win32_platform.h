#pragma once
// The Win32 front end: each modal dialog runs in the system's modal dialog loop
// (DialogBoxIndirectParamW over its template), message boxes are MessageBoxW, popup menus
// TrackPopupMenu, the file dialog GetOpenFileNameW, and the debugger output goes to
// OutputDebugStringW.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "ui/win32/app_icon.h"
#include "ui/win32/win32_api.h"
#include "ui/win32/win32_window.h"
#include "ui/window_stack.h"

namespace morvane::ui::win32 {

class Win32Platform : public Platform {
 public:
  // Registers the common controls. The title defaults to the executable's name without its extension.
  explicit Win32Platform(std::string applicationTitle = {});
  ~Win32Platform() override;

  // Platform
  int RunModal(Dialog& dialog) override;
  void EndModal(Dialog& dialog, int result) override;
  int MessageBoxUtf8(const Dialog* owner, const std::string& text, const std::string& caption,
                     unsigned flags) override;
  int TrackPopupMenu(const std::vector<int>& menuIds, Point screen, const Dialog& owner) override;
  std::optional<std::filesystem::path> ChooseFileToOpen(const Dialog& owner) override;
  void PostDropFiles(Dialog& dialog, std::vector<std::filesystem::path> files) override;
  void OutputDebugStringUtf8(std::string_view text) override;
  std::string ApplicationTitle() const override { return title_; }
  void SetClipboardText(const std::string& text) override;

  // Opens a dialog's window without a modal loop, so that a test can act on it step by step.
  Win32DialogWindow& Show(Dialog& dialog);
  // Destroys a window opened with Show.
  void Destroy(Dialog& dialog);
  // The open window of a dialog; null when it has none.
  Win32DialogWindow* WindowOf(const Dialog& dialog) const;
  // The open windows, innermost last.
  const std::vector<Win32DialogWindow*>& OpenWindows() const { return windows_.open(); }
  // Gives a message for a window opened with Show to its dialog manager (Tab, Enter, Esc).
  bool TranslateDialogMessage(MSG& message) const;

  const AppIcons& icons() const { return icons_; }

  // Called by a window during WM_INITDIALOG once its controls are bound: opens it and runs the
  // dialog's OnInitDialog. True: the dialog manager focuses the first tab stop.
  bool OpenAndInitialise(Win32DialogWindow& window);

 private:
  HWND Innermost() const;
  bool AnyTopmost() const;

  std::string title_;
  HINSTANCE instance_;
  AppIcons icons_;
  WindowStack<Win32DialogWindow> windows_;
};

}  // namespace morvane::ui::win32
