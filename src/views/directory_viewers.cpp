/*
 * Decides in two steps what a data-directory row opens: the row's name selects a viewer, then the
 * loaded image's fields decide whether it may open. Both the rows and this lookup take their names
 * from DataDirectoryName, so they cannot drift apart.
 */
#include "views/directory_viewers.h"

#include "views/header_tables.h"

namespace morvane::views {

using pe::DataDirectoryIndex;

std::optional<DirectoryViewer> ViewerOfRow(std::string_view rowName) {
  if (rowName == DataDirectoryName(DataDirectoryIndex::Import)) return DirectoryViewer::Import;
  if (rowName == DataDirectoryName(DataDirectoryIndex::Export)) return DirectoryViewer::Export;
  if (rowName == DataDirectoryName(DataDirectoryIndex::BaseRelocation)) return DirectoryViewer::Relocation;
  if (rowName == DataDirectoryName(DataDirectoryIndex::Tls)) return DirectoryViewer::Tls;
  if (rowName == DataDirectoryName(DataDirectoryIndex::Resource)) return DirectoryViewer::Resource;
  return std::nullopt;
}

bool ViewerOpens(const pe::LoadedImage& image, DirectoryViewer viewer) {
  switch (viewer) {
    case DirectoryViewer::Import:
      return true;
    case DirectoryViewer::Export:
      return image.exportDirectory() != 0;
    case DirectoryViewer::Relocation:
      // True reads the entry's Size and false its VirtualAddress: relocations of {0, 0x10} open,
      // {0x2000, 0} do not.
      return image.dataDirectoryField(DataDirectoryIndex::BaseRelocation, true) != 0;
    case DirectoryViewer::Tls:
      return image.dataDirectoryField(DataDirectoryIndex::Tls, false) != 0;
    case DirectoryViewer::Resource:
      return image.dataDirectoryField(DataDirectoryIndex::Resource, false) != 0;
  }
  return false;
}

}  // namespace morvane::views
