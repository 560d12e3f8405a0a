#pragma once
// The Win32 front end: each modal dialog runs in the system's modal dialog loop
// (DialogBoxIndirectParamW over its template), message boxes are MessageBoxW, popup menus
// TrackPopupMenu, and the debugger output goes to OutputDebugStringW.

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "ui/win32/app_icon.h"
#include "ui/win32/win32_api.h"
#include "ui/win32/win32_window.h"

namespace morvane::ui::win32 {

class Win32Platform : public Platform {
 public:
  // Registers the common controls. The title defaults to the executable's name without its extension.
  explicit Win32Platform(std::string applicationTitle = {});
  ~Win32Platform() override;

  // Platform
  int RunModal(Dialog& dialog) override;
  void EndModal(Dialog& dialog, int result) override;
  int MessageBoxUtf8(const Dialog* owner, const std::string& text, const std::string& caption, unsigned flags) override;
  int TrackPopupMenu(int menuId, Point screen, const Dialog& owner) override;
  void OutputDebugStringUtf8(std::string_view text) override;
  std::string ApplicationTitle() const override { return title_; }

  // Files dropped onto the first window that accepts files once it is initialised, through a
  // real WM_DROPFILES: `morvane.exe FILE`.
  void DropOnStart(std::vector<std::filesystem::path> files) { startFiles_ = std::move(files); }

  // Opens a dialog's window without a modal loop, so that a test can act on it step by step.
  Win32DialogWindow& Show(Dialog& dialog);
  // Destroys a window opened with Show.
  void Destroy(Dialog& dialog);
  // The open window of a dialog; null when it has none.
  Win32DialogWindow* WindowOf(const Dialog& dialog) const;
  // The open windows, innermost last.
  const std::vector<Win32DialogWindow*>& OpenWindows() const { return open_; }
  // Gives a message for a window opened with Show to its dialog manager (Tab, Enter, Esc).
  bool TranslateDialogMessage(MSG& message) const;

  const AppIcons& icons() const { return icons_; }

  // Called by a window during WM_INITDIALOG, before and after the dialog's OnInitDialog.
  void Opened(Win32DialogWindow& window);
  void Initialised(Win32DialogWindow& window);

 private:
  HWND Innermost() const;
  bool AnyTopmost() const;
  void Close(Win32DialogWindow& window);

  std::string title_;
  HINSTANCE instance_;
  AppIcons icons_;
  std::vector<Win32DialogWindow*> open_;  // innermost last
  std::vector<std::unique_ptr<Win32DialogWindow>> shown_;
  std::vector<std::filesystem::path> startFiles_;
};

}  // namespace morvane::ui::win32
