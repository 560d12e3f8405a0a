#pragma once
// The main window: a tree of header groups beside a table. A file dropped onto it is loaded,
// checked and shown; double-clicks switch tables and open the directory viewers; the table's
// context menu runs the address converter and the add-section command, and offers "打开…", which
// opens a file chosen in the platform's file dialog as a drop would.

#include <array>
#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

#include "directories/directory_viewers.h"
#include "header_tables/header_table_list.h"
#include "pe/loaded_image.h"
#include "res/resource_ids.h"
#include "table/byte_range.h"
#include "tools/add_sec_dlg.h"
#include "tools/calc_dlg.h"
#include "ui/dialog.h"
#include "viewers/viewer_dialog.h"

namespace morvane::app {

class CMorvaneDlg : public ui::Dialog {
 public:
  explicit CMorvaneDlg(ui::Platform& platform);

  // The open file: path, output path, block, header and directory positions, layout.
  pe::LoadedImage image;
  // Files to open as a drop once the window shows (the command line's file).
  std::vector<std::filesystem::path> startFiles;
  tools::CCalcDlg calcDlg;
  tools::CAddSecDlg addSecDlg;
  // The directory viewers' windows, in the order of directories::kDirectoryViewers; null for a viewer
  // that has no window.
  std::array<std::unique_ptr<viewers::ViewerDialog>, directories::kDirectoryViewers.size()> viewerDlgs;
  int appIcon = res::IDR_MAINFRAME;

  // True while an image is shown: after a successful open, until the next drop or close.
  bool imageShown() const { return imageShown_; }

  // The header views: each clears the table and shows one group (the DOS header's when a file opens).
  void ShowDosHeader();
  void ShowHeaderTable(header_tables::HeaderNode node);

 protected:
  bool OnInitDialog() override;
  const MessageMap& GetMessageMap() const override;

  void OnSysCommand(ui::Message& message);
  void OnPaint();
  void OnQueryDragIcon(ui::Message& message);
  void OnDblclkTree(ui::Message& message);
  void OnDropFiles(ui::Message& message);
  void OnClose();
  void OnRclickList(ui::Message& message);
  void OnAddSection();
  void OnAddressConvert();
  void OnDblclkList(ui::Message& message);
  // "在十六进制中查看": the byte view at the bytes of the table's row that holds the selection mark.
  void OnViewBytes();
  // "打开…" and Ctrl+O: a file chosen in the platform's file dialog opens as a dropped one.
  void OnOpenFile();
  // A viewer without a data-directory row, from the context menu (the Rich header, the overlay).
  void OnShowViewer(ui::Message& message);

 private:
  // The header table of the tree's selected item, or none.
  const header_tables::HeaderTableEntry* SelectedHeaderTable() const;
  void ClearTable();
  void SetFieldColumns();
  void FillHeaderTree();
  void ShowLoadFailure(pe::LoadFailure failure);
  void StoreViewerInputs();
  // Opens the byte view at the bytes of a row of the table shown; nothing for a row of no bytes.
  void ShowRowBytes(int row);

  bool imageShown_ = false;
  // The table the list shows; none while it is empty.
  std::optional<header_tables::HeaderNode> shownTable_;
  // The bytes each of its rows stands for, from the model it was filled from.
  std::vector<std::optional<table::ByteRange>> shownBytes_;
};

}  // namespace morvane::app
