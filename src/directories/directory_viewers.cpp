/*
 * Finds entries of the constant kDirectoryViewers table by row name or menu command, and applies
 * an entry's `opens` rule to an image. The lookups return pointers into that table, so they stay
 * valid for the whole run and are null when nothing matches.
 */
#include "directories/directory_viewers.h"

#include "header_tables/header_tables.h"

namespace morvane::directories {

const DirectoryViewerEntry* ViewerOfRow(std::string_view rowName) {
  for (const DirectoryViewerEntry& entry : kDirectoryViewers)
    if (entry.row && rowName == header_tables::DataDirectoryName(*entry.row)) return &entry;
  return nullptr;
}

const DirectoryViewerEntry* ViewerOfCommand(int command) {
  // Viewers opened by a row have command 0, so 0 must match nothing; without that test it would
  // return the first such entry.
  for (const DirectoryViewerEntry& entry : kDirectoryViewers)
    if (command != 0 && entry.command == command) return &entry;
  return nullptr;
}

bool ViewerOpens(const pe::LoadedImage& image, const DirectoryViewerEntry& entry) {
  switch (entry.opens) {
    case OpensWhen::Always:
      return true;
    case OpensWhen::DirectoryPlaced:
      return entry.input(image).directory.has_value();
    case OpensWhen::SizeNonZero:
      return entry.row && image.dataDirectoryField(*entry.row, true) != 0;
    case OpensWhen::AddressNonZero:
      return entry.row && image.dataDirectoryField(*entry.row, false) != 0;
    case OpensWhen::Pe32PlusPlaced:
      return image.layout().pe32Plus() && entry.input(image).directory.has_value();
  }
  return false;
}

}  // namespace morvane::directories
