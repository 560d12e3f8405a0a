#pragma once
// The windows a front end has open, innermost last: those of running modal loops, and those a
// test opened without a loop, which the stack owns until they are destroyed. And how a window
// that a front end created from its template is opened: initialised, then focused.

#include <algorithm>
#include <cstddef>
#include <memory>
#include <vector>

#include "res/resources.h"
#include "ui/dialog.h"

namespace morvane::ui {

// Window is a front end's DialogWindow with a `Dialog& dialog() const`.
template <class Window>
class WindowStack {
 public:
  // A window whose dialog is about to be initialised: it becomes the innermost.
  void Open(Window& window) { open_.push_back(&window); }
  // Opens a window that has its controls, then runs its dialog's OnInitDialog; returns what that
  // returned (true: the front end gives the focus to the first tab stop, FocusFirstTabStop).
  bool OpenAndInitialise(Window& window) {
    Open(window);
    return window.dialog().InitDialog(&window);
  }
  // A window that is about to be destroyed leaves the stack, and its dialog lets go of it. A kept
  // window is handed back, to be destroyed when the caller lets it go.
  std::unique_ptr<Window> Close(Window& window) {
    window.dialog().DetachWindow();
    open_.erase(std::remove(open_.begin(), open_.end(), &window), open_.end());
    std::unique_ptr<Window> owned;
    const auto it =
        std::find_if(kept_.begin(), kept_.end(), [&](const auto& w) { return w.get() == &window; });
    if (it != kept_.end()) {
      owned = std::move(*it);
      kept_.erase(it);
    }
    return owned;
  }
  // Holds a window opened without a modal loop until Close.
  Window& Keep(std::unique_ptr<Window> window) {
    kept_.push_back(std::move(window));
    return *kept_.back();
  }
  // The open window of a dialog; null when it has none.
  Window* Find(const Dialog& dialog) const {
    for (Window* window : open_)
      if (&window->dialog() == &dialog) return window;
    return nullptr;
  }
  // The innermost open window; null when none is open.
  Window* Innermost() const { return open_.empty() ? nullptr : open_.back(); }
  const std::vector<Window*>& open() const { return open_; }
  // The windows opened without a modal loop, oldest first.
  const std::vector<std::unique_ptr<Window>>& kept() const { return kept_; }

 private:
  std::vector<Window*> open_;
  std::vector<std::unique_ptr<Window>> kept_;
};

// Gives the focus to the first control with a tab stop, in template order, that takes it:
// takeFocus(index, control) answers whether it did, index counting the template's controls.
template <class TakeFocus>
void FocusFirstTabStop(const res::DialogTemplate& dialogTemplate, TakeFocus&& takeFocus) {
  for (std::size_t index = 0; index < dialogTemplate.controls.size(); ++index) {
    const res::ControlTemplate& control = dialogTemplate.controls[index];
    if ((control.style & res::WS::TABSTOP) && takeFocus(index, control)) return;
  }
}

}  // namespace morvane::ui
