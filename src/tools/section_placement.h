#pragma once
// Where the add-section command puts the new section, and how the window says which it used.

#include <string>

#include "pe/add_section_failure.h"

namespace morvane::tools {

enum class SectionPlacement {
  Unaligned,  // pe::AddSection: right after the last section's raw data, nothing rounded
  Aligned,    // pe::AddAlignedSection: as the Windows loader requires (add-section --aligned)
};

// What the window tells the user once the appender returns: "新增节成功" or "新增节失败" as they
// always were for the unaligned placement; the aligned placement is named after them.
std::string AddSectionMessage(pe::AddSectionFailure failure, SectionPlacement placement);

}  // namespace morvane::tools
