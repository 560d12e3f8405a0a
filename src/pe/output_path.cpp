/*
 * Builds the name in the path's native string type, then joins it to the parent folder; the disk
 * is not touched.
 */
#include "pe/output_path.h"

namespace morvane::pe {

std::filesystem::path MakeOutputPath(const std::filesystem::path& filePath) {
  using String = std::filesystem::path::string_type;
  const String name = filePath.filename().native();
  const auto dot = name.find_last_of(static_cast<String::value_type>('.'));
  String newName;
  const String suffix = std::filesystem::path("_New").native();
  if (dot == String::npos) {
    newName = name + suffix;
  } else {
    // A leading dot counts too: .config becomes _New.config.
    newName = name.substr(0, dot) + suffix + name.substr(dot);
  }
  return filePath.parent_path() / std::filesystem::path(newName);
}

}  // namespace morvane::pe
