#include "cli/viewer_opens.h"

namespace morvane::cli {

namespace {

constexpr std::uint32_t kResourceEntry = 2;
constexpr std::uint32_t kRelocationEntry = 5;
constexpr std::uint32_t kTlsEntry = 9;

}  // namespace

bool ViewerOpens(const pe::LoadedImage& image, View viewer) {
  switch (viewer) {
    case View::Exports:
      return image.exportDirectory != 0;
    case View::Imports:
      return true;
    case View::Resources:
      return image.dataDirectoryField(kResourceEntry, false) != 0;
    case View::Relocations:
      return image.dataDirectoryField(kRelocationEntry, true) != 0;
    case View::Tls:
      return image.dataDirectoryField(kTlsEntry, false) != 0;
    default:
      return false;
  }
}

}  // namespace morvane::cli
