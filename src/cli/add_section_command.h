#pragma once
// `morvane-cli add-section FILE [--name N] [--size HEX] [--fill HEX] [--characteristics HEX] [--aligned]`

#include <ostream>
#include <string>

#include "tools/add_section_values.h"

namespace morvane::cli {

// The texts as typed; the defaults are those the add-section dialog starts with. The numbers are
// wholly hexadecimal, as the command's options check them (hex_option.h): the size and
// characteristics up to 32 bits, the fill byte up to 8.
struct AddSectionOptions {
  std::string file;
  std::string name = tools::kDefaultSectionName;
  std::string size = tools::kDefaultSectionSize;
  std::string fill = tools::kDefaultFillByte;
  std::string characteristics = tools::kDefaultCharacteristics;
  bool aligned = false;  // placed as the Windows loader requires, not as the window places it
};

// Takes the numbers' values and appends the section, writing FILE's NAME_New.EXT.
// Success: the output path on `out`. Failure: the load message, or the image writer's reasons
// and "新增节失败", on `err`, and kExitFailure. FILE itself is never written.
int RunAddSection(const AddSectionOptions& options, std::ostream& out, std::ostream& err);

}  // namespace morvane::cli
