/*
 * Words the result of adding a section, appending a note for aligned placement on success and
 * failure alike.
 */
#include "tools/section_placement.h"

namespace morvane::tools {

std::string AddSectionMessage(pe::AddSectionFailure failure, SectionPlacement placement) {
  std::string text(pe::AddSectionOutcomeText(failure));
  if (placement == SectionPlacement::Aligned) text += "(对齐放置)";
  return text;
}

}  // namespace morvane::tools
