/*
 * Maps a directory viewer to a newly made window, which the caller owns. Viewers with a class of
 * their own need only the platform; the debug, bound import and IAT viewers share ListViewerDlg.
 * The window is only constructed here, with no input: the caller stores that with SetInput before
 * showing it. Null comes back for the exception viewer, for Count and for a value outside the
 * enumeration, so the result has to be tested before use.
 */
#include "viewers/viewer_windows.h"

#include "directories/bound_import_model.h"
#include "directories/debug_model.h"
#include "directories/iat_model.h"
#include "viewers/certificate_dlg.h"
#include "viewers/clr_dlg.h"
#include "viewers/delay_import_dlg.h"
#include "viewers/export_table_dlg.h"
#include "viewers/import_table_dlg.h"
#include "viewers/list_viewer_dlg.h"
#include "viewers/load_config_dlg.h"
#include "viewers/overlay_dlg.h"
#include "viewers/relocation_dlg.h"
#include "viewers/res_table_dlg.h"
#include "viewers/rich_dlg.h"
#include "viewers/tls_dlg.h"

namespace morvane::viewers {

// No default: a viewer added to the list without a window is a compiler warning here.
std::unique_ptr<ViewerDialog> MakeViewerWindow(directories::DirectoryViewer viewer, ui::Platform& platform) {
  switch (viewer) {
    case directories::DirectoryViewer::Export:
      return std::make_unique<CExportTableDlg>(platform);
    case directories::DirectoryViewer::Import:
      return std::make_unique<CImportTableDlg>(platform);
    case directories::DirectoryViewer::Resource:
      return std::make_unique<CResTableDlg>(platform);
    case directories::DirectoryViewer::Exception:
      return nullptr;  // no window: the windows never hold the PE32+ image it opens for
    case directories::DirectoryViewer::Certificates:
      return std::make_unique<CCertificateDlg>(platform);
    case directories::DirectoryViewer::Relocation:
      return std::make_unique<CRelocationDlg>(platform);
    case directories::DirectoryViewer::Debug:
      // The three ListViewerDlg windows differ in template, list and builder alone. The lambda
      // captures nothing and gets the input as its argument, so it depends on no state that exists
      // when the window is made.
      return std::make_unique<ListViewerDlg>(
          platform, res::IDD_DEBUG, directories::kDebugList,
          [](const pe::DirectoryInput& input) { return directories::BuildDebugTable(input); });
    case directories::DirectoryViewer::Tls:
      return std::make_unique<CTlsDlg>(platform);
    case directories::DirectoryViewer::LoadConfig:
      return std::make_unique<CLoadConfigDlg>(platform);
    case directories::DirectoryViewer::BoundImport:
      return std::make_unique<ListViewerDlg>(
          platform, res::IDD_BOUND_IMPORT, directories::kBoundImportList,
          [](const pe::DirectoryInput& input) { return directories::BuildBoundImportTable(input); });
    case directories::DirectoryViewer::Iat:
      return std::make_unique<ListViewerDlg>(
          platform, res::IDD_IAT, directories::kIatList,
          [](const pe::DirectoryInput& input) { return directories::BuildIatTable(input); });
    case directories::DirectoryViewer::DelayImport:
      return std::make_unique<CDelayImportDlg>(platform);
    case directories::DirectoryViewer::Clr:
      return std::make_unique<CClrDlg>(platform);
    case directories::DirectoryViewer::Rich:
      return std::make_unique<CRichDlg>(platform);
    case directories::DirectoryViewer::Overlay:
      return std::make_unique<COverlayDlg>(platform);
    // Count is named so that the switch covers the enumeration without a default; it ends in the
    // same null as an unknown value.
    case directories::DirectoryViewer::Count:
      break;
  }
  return nullptr;
}

}  // namespace morvane::viewers
