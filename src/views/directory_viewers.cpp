#include "views/directory_viewers.h"

#include "views/header_tables.h"

namespace morvane::views {

namespace {

constexpr int kExportEntry = 0;
constexpr int kImportEntry = 1;
constexpr int kResourceEntry = 2;
constexpr int kRelocationEntry = 5;
constexpr int kTlsEntry = 9;

}  // namespace

std::optional<DirectoryViewer> ViewerOfRow(std::string_view rowName) {
  if (rowName == DataDirectoryName(kImportEntry)) return DirectoryViewer::Import;
  if (rowName == DataDirectoryName(kExportEntry)) return DirectoryViewer::Export;
  if (rowName == DataDirectoryName(kRelocationEntry)) return DirectoryViewer::Relocation;
  if (rowName == DataDirectoryName(kTlsEntry)) return DirectoryViewer::Tls;
  if (rowName == DataDirectoryName(kResourceEntry)) return DirectoryViewer::Resource;
  return std::nullopt;
}

bool ViewerOpens(const pe::LoadedImage& image, DirectoryViewer viewer) {
  switch (viewer) {
    case DirectoryViewer::Import: return true;
    case DirectoryViewer::Export: return image.exportDirectory != 0;
    case DirectoryViewer::Relocation: return image.dataDirectoryField(kRelocationEntry, true) != 0;
    case DirectoryViewer::Tls: return image.dataDirectoryField(kTlsEntry, false) != 0;
    case DirectoryViewer::Resource: return image.dataDirectoryField(kResourceEntry, false) != 0;
  }
  return false;
}

}  // namespace morvane::views
