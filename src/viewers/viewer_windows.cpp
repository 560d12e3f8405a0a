#include "viewers/viewer_windows.h"

#include "viewers/bound_import_model.h"
#include "viewers/certificate_dlg.h"
#include "viewers/clr_dlg.h"
#include "viewers/debug_model.h"
#include "viewers/delay_import_dlg.h"
#include "viewers/export_table_dlg.h"
#include "viewers/iat_model.h"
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
std::unique_ptr<ViewerDialog> MakeViewerWindow(DirectoryViewer viewer, ui::Platform& platform) {
  switch (viewer) {
    case DirectoryViewer::Export:
      return std::make_unique<CExportTableDlg>(platform);
    case DirectoryViewer::Import:
      return std::make_unique<CImportTableDlg>(platform);
    case DirectoryViewer::Resource:
      return std::make_unique<CResTableDlg>(platform);
    case DirectoryViewer::Exception:
      return nullptr;  // no window: the windows never hold the PE32+ image it opens for
    case DirectoryViewer::Certificates:
      return std::make_unique<CCertificateDlg>(platform);
    case DirectoryViewer::Relocation:
      return std::make_unique<CRelocationDlg>(platform);
    case DirectoryViewer::Debug:
      return std::make_unique<ListViewerDlg>(
          platform, res::IDD_DEBUG, kDebugList,
          [](const pe::DirectoryInput& input) { return BuildDebugTable(input); }, 28);
    case DirectoryViewer::Tls:
      return std::make_unique<CTlsDlg>(platform);
    case DirectoryViewer::LoadConfig:
      return std::make_unique<CLoadConfigDlg>(platform);
    case DirectoryViewer::BoundImport:
      return std::make_unique<ListViewerDlg>(
          platform, res::IDD_BOUND_IMPORT, kBoundImportList,
          [](const pe::DirectoryInput& input) { return BuildBoundImportTable(input); }, 8);
    case DirectoryViewer::Iat:
      return std::make_unique<ListViewerDlg>(
          platform, res::IDD_IAT, kIatList,
          [](const pe::DirectoryInput& input) { return BuildIatTable(input); }, 4);
    case DirectoryViewer::DelayImport:
      return std::make_unique<CDelayImportDlg>(platform);
    case DirectoryViewer::Clr:
      return std::make_unique<CClrDlg>(platform);
    case DirectoryViewer::Rich:
      return std::make_unique<CRichDlg>(platform);
    case DirectoryViewer::Overlay:
      return std::make_unique<COverlayDlg>(platform);
  }
  return nullptr;
}

}  // namespace morvane::viewers
