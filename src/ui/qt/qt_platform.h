#pragma once
// The Qt front end: each modal dialog is a QDialog run with exec(), message boxes are
// QMessageBoxes, popup menus QMenus, the file dialog a QFileDialog, and the debugger output goes
// to standard error.

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ui/dialog.h"
#include "ui/qt/qt_window.h"
#include "ui/window_stack.h"

namespace morvane::ui::qt {

class QtPlatform : public Platform {
 public:
  // Needs a QApplication. The title defaults to the executable's name without its extension.
  explicit QtPlatform(std::string applicationTitle = {});
  ~QtPlatform() override;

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
  QtDialogWindow& Show(Dialog& dialog);
  // Destroys a window opened with Show.
  void Destroy(Dialog& dialog);
  // The open window of a dialog; null when it has none.
  QtDialogWindow* WindowOf(const Dialog& dialog) const;

 private:
  std::unique_ptr<QtDialogWindow> Create(Dialog& dialog);
  void Initialise(QtDialogWindow& window);
  bool AnyTopmost() const;
  void ActivateInnermost();

  std::string title_;
  WindowStack<QtDialogWindow> windows_;
};

}  // namespace morvane::ui::qt
