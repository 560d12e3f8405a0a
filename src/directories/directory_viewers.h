#pragma once
// Every directory viewer, once: the data-directory row that opens it (or the command of the main
// list's context menu that does), its name on the command line, its window's template, and when it
// opens.

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

#include "directories/directory_inputs.h"
#include "directories/viewer_contents.h"
#include "pe/loaded_image.h"
#include "res/resource_ids.h"

namespace morvane::directories {

enum class DirectoryViewer {
  Export,
  Import,
  Resource,
  Exception,
  Certificates,
  Relocation,
  Debug,
  Tls,
  LoadConfig,
  BoundImport,
  Iat,
  DelayImport,
  Clr,
  Rich,
  Overlay,
  Count  // how many viewers there are; no viewer
};

// What an image must have for its viewer to open.
enum class OpensWhen {
  Always,           // the viewer shows an empty list when there is nothing
  DirectoryPlaced,  // the directory can be placed in the file
  SizeNonZero,      // the directory entry's Size is not 0
  AddressNonZero,   // the directory entry's VirtualAddress is not 0
  Pe32PlusPlaced,   // a PE32+ image whose directory can be placed: never in a window, which opens
                    // PE32 images only
};

// A viewer of something that is no data directory (the Rich header, the overlay) has no row: the
// main list's context menu opens its window by a command, whenever an image is shown, and the window
// shows that there is none; `opens` then says only when the command line prints it.
struct DirectoryViewerEntry {
  DirectoryViewer viewer;
  std::optional<pe::DataDirectoryIndex> row;  // the data-directory row whose double-click opens it
  std::string_view name;                      // `dump --view NAME` and the JSON key
  int dialog;                                 // its window's template; 0 for none (the command line reads it)
  OpensWhen opens;
  pe::DirectoryInput (*input)(const pe::LoadedImage& image);  // what the window reads
  ContentsBuilder contents;                                   // what the command line prints
  int command = 0;  // the context menu's command that opens a viewer without a row; else 0
};

// In the order of the viewers' rows in the data-directory table; those without a row last.
inline constexpr std::array kDirectoryViewers = {
    DirectoryViewerEntry{DirectoryViewer::Export, pe::DataDirectoryIndex::Export, "exports", res::IDD_EXPORT,
                         OpensWhen::DirectoryPlaced, ExportInput, ExportContents},
    DirectoryViewerEntry{DirectoryViewer::Import, pe::DataDirectoryIndex::Import, "imports", res::IDD_IMPORT,
                         OpensWhen::Always, ImportInput, ImportContents},
    DirectoryViewerEntry{DirectoryViewer::Resource, pe::DataDirectoryIndex::Resource, "resources",
                         res::IDD_RESOURCE, OpensWhen::AddressNonZero, ResourceInput, ResourceContents},
    DirectoryViewerEntry{DirectoryViewer::Exception, pe::DataDirectoryIndex::Exception, "exceptions", 0,
                         OpensWhen::Pe32PlusPlaced, ExceptionInput, ExceptionContents},
    DirectoryViewerEntry{DirectoryViewer::Certificates, pe::DataDirectoryIndex::Security, "certificates",
                         res::IDD_CERTIFICATES, OpensWhen::DirectoryPlaced, CertificateInput,
                         CertificateContents},
    DirectoryViewerEntry{DirectoryViewer::Relocation, pe::DataDirectoryIndex::BaseRelocation, "relocations",
                         res::IDD_RELOCATION, OpensWhen::SizeNonZero, RelocationInput, RelocationContents},
    DirectoryViewerEntry{DirectoryViewer::Debug, pe::DataDirectoryIndex::Debug, "debug", res::IDD_DEBUG,
                         OpensWhen::DirectoryPlaced, DebugInput, DebugContents},
    DirectoryViewerEntry{DirectoryViewer::Tls, pe::DataDirectoryIndex::Tls, "tls", res::IDD_TLS,
                         OpensWhen::AddressNonZero, TlsInput, TlsContents},
    DirectoryViewerEntry{DirectoryViewer::LoadConfig, pe::DataDirectoryIndex::LoadConfig, "load-config",
                         res::IDD_LOAD_CONFIG, OpensWhen::DirectoryPlaced, LoadConfigInput,
                         LoadConfigContents},
    DirectoryViewerEntry{DirectoryViewer::BoundImport, pe::DataDirectoryIndex::BoundImport, "bound-imports",
                         res::IDD_BOUND_IMPORT, OpensWhen::DirectoryPlaced, BoundImportInput,
                         BoundImportContents},
    DirectoryViewerEntry{DirectoryViewer::Iat, pe::DataDirectoryIndex::Iat, "iat", res::IDD_IAT,
                         OpensWhen::DirectoryPlaced, IatInput, IatContents},
    DirectoryViewerEntry{DirectoryViewer::DelayImport, pe::DataDirectoryIndex::DelayImport, "delay-imports",
                         res::IDD_DELAY_IMPORT, OpensWhen::DirectoryPlaced, DelayImportInput,
                         DelayImportContents},
    DirectoryViewerEntry{DirectoryViewer::Clr, pe::DataDirectoryIndex::Clr, "clr", res::IDD_CLR,
                         OpensWhen::DirectoryPlaced, ClrInput, ClrContents},
    DirectoryViewerEntry{DirectoryViewer::Rich, std::nullopt, "rich", res::IDD_RICH,
                         OpensWhen::DirectoryPlaced, RichInput, RichContents, res::ID_SHOW_RICH},
    DirectoryViewerEntry{DirectoryViewer::Overlay, std::nullopt, "overlay", res::IDD_OVERLAY,
                         OpensWhen::DirectoryPlaced, OverlayInput, OverlayContents, res::ID_SHOW_OVERLAY},
};

// The list is in the order of the viewers, so a viewer finds its entry by its value.
constexpr bool InViewerOrder() {
  for (std::size_t k = 0; k < kDirectoryViewers.size(); ++k)
    if (static_cast<std::size_t>(kDirectoryViewers[k].viewer) != k) return false;
  return true;
}
static_assert(InViewerOrder() && kDirectoryViewers.size() == static_cast<std::size_t>(DirectoryViewer::Count),
              "one entry per viewer, in the viewers' order");

inline const DirectoryViewerEntry& EntryOf(DirectoryViewer viewer) {
  return kDirectoryViewers[static_cast<std::size_t>(viewer)];
}

// The viewer that a data-directory row opens, by the row's name (as the table shows it); none for
// the other rows.
const DirectoryViewerEntry* ViewerOfRow(std::string_view rowName);
// The viewer that a context-menu command opens; none for other commands.
const DirectoryViewerEntry* ViewerOfCommand(int command);

// Whether the viewer opens for the image: the export, debug, load configuration, bound import, IAT
// delay-load import and .NET header viewers need their directory to be placed (the Rich header its
// "Rich" marker, the overlay a byte past the sections' raw data), the certificate table a non-zero
// Size and file offset inside the file, the relocation viewer a non-zero
// DataDirectory[5].Size, the TLS and resource viewers a non-zero VirtualAddress in DataDirectory[9] and [2];
// the import viewer always opens; the exception list needs a PE32+ image whose exception directory can be
// placed.
bool ViewerOpens(const pe::LoadedImage& image, const DirectoryViewerEntry& entry);

}  // namespace morvane::directories
