/*
 * Translates five views into the main window's viewer identifiers and lets views::ViewerOpens
 * decide for the image; any other view gets false without a look at the image.
 */
#include "cli/viewer_opens.h"

#include "views/directory_viewers.h"

namespace morvane::cli {

bool ViewerOpens(const pe::LoadedImage& image, View viewer) {
  switch (viewer) {
    case View::Exports:
      return views::ViewerOpens(image, views::DirectoryViewer::Export);
    case View::Imports:
      return views::ViewerOpens(image, views::DirectoryViewer::Import);
    case View::Resources:
      return views::ViewerOpens(image, views::DirectoryViewer::Resource);
    case View::Relocations:
      return views::ViewerOpens(image, views::DirectoryViewer::Relocation);
    case View::Tls:
      return views::ViewerOpens(image, views::DirectoryViewer::Tls);
    default:
      return false;
  }
}

}  // namespace morvane::cli
