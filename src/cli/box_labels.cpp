/*
 * Finds the text that labels an edit box by position alone, since a template does not link the
 * two.
 */
#include "cli/box_labels.h"

#include <cstdlib>

#include "res/resources.h"

namespace morvane::cli {

namespace {

// With y 10 and cy 9 the result is 29, standing for 14.5. Both sides of each comparison are
// doubled, so their order is unchanged.
int CentreY(const res::ControlTemplate& control) {
  return 2 * control.y + control.cy;
}  // doubled: no halves

}  // namespace

std::string BoxLabel(int dialogId, int boxId) {
  const res::DialogTemplate* dialog = res::FindDialogTemplate(dialogId);
  if (dialog == nullptr) return std::to_string(boxId);
  const res::ControlTemplate* box = nullptr;
  // The kind is tested as well as the id, so another control with the same id is passed over.
  for (const res::ControlTemplate& control : dialog->controls)
    if (control.id == boxId && control.kind == res::ControlClass::Edit) box = &control;
  if (box == nullptr) return std::to_string(boxId);
  const res::ControlTemplate* best = nullptr;
  for (const res::ControlTemplate& control : dialog->controls) {
    // Only the left edges are compared: a static that starts left of the box counts even if it
    // reaches into it.
    if (control.kind != res::ControlClass::Static || control.x >= box->x) continue;
    if (best == nullptr) {
      best = &control;
      continue;
    }
    const int distance = std::abs(CentreY(control) - CentreY(*box));
    const int bestDistance = std::abs(CentreY(*best) - CentreY(*box));
    // On a tie the label nearer to the box (further right) wins.
    if (distance < bestDistance || (distance == bestDistance && control.x > best->x)) best = &control;
  }
  return best != nullptr ? best->text : std::to_string(boxId);
}

}  // namespace morvane::cli
