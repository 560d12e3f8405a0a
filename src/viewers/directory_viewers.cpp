/*
 * Finds the viewer entry for a data directory row by its name and decides from the entry's own
 * condition whether that viewer opens.
 */
#include "viewers/directory_viewers.h"

#include "header_tables/header_tables.h"

namespace morvane::viewers {

const DirectoryViewerEntry* ViewerOfRow(std::string_view rowName) {
  for (const DirectoryViewerEntry& entry : kDirectoryViewers)
    if (rowName == header_tables::DataDirectoryName(entry.row)) return &entry;
  return nullptr;
}

bool ViewerOpens(const pe::LoadedImage& image, const DirectoryViewerEntry& entry) {
  switch (entry.opens) {
    case OpensWhen::Always:
      return true;
    case OpensWhen::DirectoryPlaced:
      // entry.input is a pointer to a member function of the image; a directory of 0 in its result
      // means not placed.
      return (image.*entry.input)().directory != 0;
    case OpensWhen::SizeNonZero:
      // The flag picks the directory's Size when true and its address when false.
      return image.dataDirectoryField(entry.row, true) != 0;
    case OpensWhen::AddressNonZero:
      return image.dataDirectoryField(entry.row, false) != 0;
    case OpensWhen::Pe32PlusPlaced:
      return image.layout().pe32Plus() && (image.*entry.input)().directory != 0;
  }
  return false;
}

}  // namespace morvane::viewers
