/*
 * Runs the main window: it loads a PE file into the image, lists the header tables in the tree and
 * shows one table at a time in the list. A file named at start, one chosen in the open dialog and
 * one dropped on the window all arrive as a DropFiles message, so OnDropFiles is the single place
 * that loads. Handlers that show a table or open a viewer first check imageShown_, which stays
 * false from the start of a drop until its first table is on show. shownTable_ and shownBytes_
 * describe the table in the list and have to change together with it. After a load or an added
 * section, StoreViewerInputs must run before a viewer opens.
 */
#include "app/morvane_dlg.h"

#include <optional>
#include <string>
#include <utility>

#include "app/about_dlg.h"
#include "header_tables/field_table.h"
#include "header_tables/header_table_list.h"
#include "header_tables/show_table.h"
#include "pe/section_appender.h"
#include "res/resources.h"
#include "tools/byte_view_dlg.h"
#include "ui/list_view_helpers.h"
#include "viewers/viewer_windows.h"

namespace morvane::app {

namespace {

// OnRclickList compares the window's current caption with this text; a successful load replaces
// the caption with the file's path.
constexpr const char* kInitialCaption = "PE解析";
using header_tables::HeaderNode;
constexpr const char* kVek = "Vek";

// Copies the UTF-8 code units unchanged into a plain string, so the result doesn't depend on the
// system code page.
std::string PathText(const std::filesystem::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

}  // namespace

CMorvaneDlg::CMorvaneDlg(ui::Platform& platform)
    : Dialog(res::IDD_MORVANE_DIALOG, platform), calcDlg(platform), addSecDlg(platform) {
  // The viewer's enum value is its slot in viewerDlgs, and later lookups use the same index. The
  // windows are made once here and reused, which is why their input has to be renewed when the
  // image changes.
  for (const directories::DirectoryViewerEntry& entry : directories::kDirectoryViewers)
    viewerDlgs[static_cast<std::size_t>(entry.viewer)] = viewers::MakeViewerWindow(entry.viewer, platform);
}

const ui::Dialog::MessageMap& CMorvaneDlg::GetMessageMap() const {
  using ui::Event;
  // Built on the first call and then shared by all instances. The second argument is the control
  // or command id, 0 for events of the window itself. Both show commands lead to OnShowViewer,
  // which tells them apart by the message id.
  static const MessageMap map = {
      On(Event::SysCommand, 0, &CMorvaneDlg::OnSysCommand),
      On(Event::Paint, 0, &CMorvaneDlg::OnPaint),
      On(Event::QueryDragIcon, 0, &CMorvaneDlg::OnQueryDragIcon),
      On(Event::DblClk, res::IDC_MAIN_TREE, &CMorvaneDlg::OnDblclkTree),
      On(Event::DropFiles, 0, &CMorvaneDlg::OnDropFiles),
      On(Event::Close, 0, &CMorvaneDlg::OnClose),
      On(Event::RClick, res::IDC_MAIN_LIST, &CMorvaneDlg::OnRclickList),
      On(Event::Command, res::ID_ADD_SECTION, &CMorvaneDlg::OnAddSection),
      On(Event::Command, res::ID_ADDRESS_CONVERT, &CMorvaneDlg::OnAddressConvert),
      On(Event::DblClk, res::IDC_MAIN_LIST, &CMorvaneDlg::OnDblclkList),
      On(Event::Command, res::ID_OPEN_FILE, &CMorvaneDlg::OnOpenFile),
      On(Event::Command, res::ID_VIEW_BYTES, &CMorvaneDlg::OnViewBytes),
      On(Event::Command, res::ID_SHOW_RICH, &CMorvaneDlg::OnShowViewer),
      On(Event::Command, res::ID_SHOW_OVERLAY, &CMorvaneDlg::OnShowViewer),
  };
  return map;
}

bool CMorvaneDlg::OnInitDialog() {
  ui::DialogWindow& w = *window();
  if (w.HasSystemMenu()) {
    const std::string about = res::LoadResourceString(res::IDS_ABOUTBOX);
    // If the string can't be found, neither the separator nor the item is added, so no lone
    // separator is left in the menu.
    if (!about.empty()) {
      w.AppendSystemMenuSeparator();
      w.AppendSystemMenuItem(res::IDM_ABOUTBOX, about);
    }
  }
  w.SetIcon(appIcon, true);
  w.SetIcon(appIcon, false);
  image.Release();
  imageShown_ = false;
  // Replaced, not combined: a title bar, a system menu and a minimize box; no sizing border.
  w.SetStyle(res::WS::CAPTION | res::WS::SYSMENU | res::WS::MINIMIZEBOX);
  w.SetTopmost();
  // Posted rather than loaded here, so that the file takes the same path as a real drop, with the
  // window already set up.
  if (!startFiles.empty()) platform().PostDropFiles(*this, startFiles);
  return true;
}

void CMorvaneDlg::OnSysCommand(ui::Message& message) {
  // Windows uses the low four bits of a system command internally, so they are masked off before
  // the comparison: 0xF012 becomes 0xF010. The About id must therefore have those bits clear, or
  // it would not match.
  if ((message.id & 0xFFF0) == res::IDM_ABOUTBOX) {
    CAboutDlg about(platform());
    about.DoModal();
  }
}

void CMorvaneDlg::OnPaint() {
  ui::DialogWindow& w = *window();
  if (!w.IsIconic()) return;
  // The icon centred in the client area, divided toward zero.
  const ui::Point client = w.ClientSize();
  const ui::Point icon = w.SystemIconSize();
  // With a client width of 36 and an icon width of 32, x is (36 - 32 + 1) / 2 = 2. A client one
  // pixel narrower than the icon gives 0, and one two pixels narrower gives -1 / 2, which also
  // truncates to 0.
  w.DrawIcon(appIcon, (client.x - icon.x + 1) / 2, (client.y - icon.y + 1) / 2);
}

void CMorvaneDlg::OnQueryDragIcon(ui::Message& message) {
  message.result = appIcon;
}

void CMorvaneDlg::OnDropFiles(ui::Message& message) {
  if (message.files.empty()) return;
  // The old contents go before the load is tried, so a failed drop leaves an empty tree and table
  // while the caption stays as it was. FillHeaderTree merely inserts, so without this the items
  // would pile up.
  Tree(res::IDC_MAIN_TREE).DeleteAllItems();
  ClearTable();
  imageShown_ = false;

  // Only the first dropped file is taken.
  if (const pe::LoadFailure failure = image.Load(message.files.front()); failure != pe::LoadFailure::None) {
    ShowLoadFailure(failure);
    return;
  }
  StoreViewerInputs();
  window()->SetWindowTextUtf8(PathText(image.filePath()));
  FillHeaderTree();
  SetFieldColumns();
  ShowDosHeader();
  // Set last, once the viewers, tree and first table all belong to the new image.
  imageShown_ = true;
}

// The kind of failure selects the text and, separately, the box: whether it has an owner, which
// caption it bears and whether it shows an icon.
void CMorvaneDlg::ShowLoadFailure(pe::LoadFailure failure) {
  const std::string text(pe::LoadFailureText(failure));
  switch (pe::LoadFailureBox(failure)) {
    case pe::LoadMessageBox::PlainVek:
      platform().MessageBoxUtf8(nullptr, text, kVek, res::MB::OK);
      break;
    case pe::LoadMessageBox::OwnedVek:
      platform().MessageBoxUtf8(this, text, kVek, res::MB::OK);
      break;
    case pe::LoadMessageBox::FrameworkExclamation:
      platform().MessageBoxUtf8(this, text, platform().ApplicationTitle(),
                                res::MB::OK | res::MB::ICONEXCLAMATION);
      break;
  }
}

// Hands the viewers and the converter what they need from the current image. They don't fetch it
// on opening, so a change to the image without this call would leave them with the previous input.
void CMorvaneDlg::StoreViewerInputs() {
  for (const directories::DirectoryViewerEntry& entry : directories::kDirectoryViewers)
    if (const auto& dlg = viewerDlgs[static_cast<std::size_t>(entry.viewer)])
      dlg->SetInput(entry.input(image));
  calcDlg.layout = image.layout();
}

void CMorvaneDlg::FillHeaderTree() {
  ui::TreeView& tree = Tree(res::IDC_MAIN_TREE);
  tree.SetStyle(tree.GetStyle() | res::TVS::HASBUTTONS | res::TVS::HASLINES | res::TVS::LINESATROOT |
                res::TVS::SHOWSELALWAYS);
  // Each item holds its node, so that a double-click finds the table by the node, not by the text.
  std::array<ui::TreeView::Item, header_tables::kHeaderTables.size()> items{};
  // A parent has to come before its children in kHeaderTables: its item is read from the array
  // here, and the slot is filled only when the parent itself has been inserted.
  for (const header_tables::HeaderTableEntry& entry : header_tables::kHeaderTables) {
    const ui::TreeView::Item parent =
        entry.parent ? items[static_cast<std::size_t>(*entry.parent)] : ui::TreeView::kRoot;
    const ui::TreeView::Item item = tree.InsertItem(entry.treeText, parent);
    tree.SetItemData(item, header_tables::ItemDataOf(entry.node));
    items[static_cast<std::size_t>(entry.node)] = item;
  }
}

// The byte ranges are matched to the list by row number, so they are dropped along with the rows.
void CMorvaneDlg::ClearTable() {
  ui::ClearTable(List(res::IDC_MAIN_LIST));
  shownTable_.reset();
  shownBytes_.clear();
}

void CMorvaneDlg::SetFieldColumns() {
  ui::SetColumns(List(res::IDC_MAIN_LIST), header_tables::FieldColumns());
}

void CMorvaneDlg::ShowHeaderTable(HeaderNode node) {
  table::TableModel table = header_tables::EntryOf(node).build(image);
  header_tables::ShowTable(List(res::IDC_MAIN_LIST), table);
  shownTable_ = node;
  // Moved out after ShowTable has read the table. Entry n holds the bytes of list row n, which
  // ShowRowBytes relies on.
  shownBytes_ = std::move(table.rowBytes);
}
void CMorvaneDlg::ShowDosHeader() {
  ShowHeaderTable(HeaderNode::Dos);
}

// Returns null when nothing is selected, so callers test the result before using it.
const header_tables::HeaderTableEntry* CMorvaneDlg::SelectedHeaderTable() const {
  const ui::TreeView& tree = Tree(res::IDC_MAIN_TREE);
  const ui::TreeView::Item selected = tree.GetSelection();
  if (selected == ui::TreeView::kNoItem) return nullptr;
  return header_tables::EntryOfItemData(tree.GetItemData(selected));
}

void CMorvaneDlg::OnDblclkTree(ui::Message& message) {
  message.result = 0;
  const header_tables::HeaderTableEntry* table = SelectedHeaderTable();
  if (!imageShown_ || table == nullptr) return;
  ShowHeaderTable(table->node);
}

void CMorvaneDlg::OnRclickList(ui::Message& message) {
  message.result = 0;
  const ui::Point screen = window()->ClientToScreen(res::IDC_MAIN_LIST, message.point);
  const std::string caption = window()->GetWindowTextUtf8();
  const header_tables::HeaderTableEntry* selected = SelectedHeaderTable();
  int menu = 0;
  // The menu goes by the tree's selection, not by the table on show: selecting the sections node
  // while the DOS header is still listed already brings up the section menu.
  if (selected != nullptr && selected->node == HeaderNode::Sections) menu = res::IDR_MENU_SECTIONS;
  // The converter is offered only while an image is shown: after a failed drop the caption
  // still names the last file, but there is no image to translate through.
  else if (caption != kInitialCaption && imageShown_)
    menu = res::IDR_MENU_TABLE;
  // With no image the table offers no menu, as it always has (Ctrl+O opens a file there);
  // otherwise "打开…" follows what the table offers.
  if (menu == 0) return;
  std::vector<int> menus = {menu, res::IDR_MENU_BYTES};
  // The viewers that no data-directory row opens, while there is an image to show.
  if (imageShown_) menus.push_back(res::IDR_MENU_VIEWS);
  menus.push_back(res::IDR_MENU_OPEN);
  const int command = platform().TrackPopupMenu(menus, screen, *this);
  if (command != 0) {
    // 0 means the menu was dismissed. A chosen command goes through the message map, so it needs
    // no second switch here.
    ui::Message chosen{ui::Event::Command, command};
    Dispatch(chosen);
  }
}

void CMorvaneDlg::OnDblclkList(ui::Message& message) {
  message.result = 0;
  const ui::ListView& list = List(res::IDC_MAIN_LIST);
  const int row = list.GetSelectionMark();
  const std::string text = row >= 0 ? list.GetItemText(row, 0) : std::string();
  if (!imageShown_) return;
  // The viewer is found by the text in the first column, whichever table is on show. If it doesn't
  // open for this image, control falls through to the byte view check below.
  const directories::DirectoryViewerEntry* viewer = directories::ViewerOfRow(text);
  if (viewer != nullptr && directories::ViewerOpens(image, *viewer))
    if (const auto& dlg = viewerDlgs[static_cast<std::size_t>(viewer->viewer)]) {
      dlg->DoModal();
      return;
    }
  // The directories that no viewer shows open in the byte view at their bytes.
  using pe::DataDirectoryIndex;
  // Here the row number itself is taken as the directory index, which holds only for the
  // directories table with its rows in index order; hence the test of shownTable_.
  if (shownTable_ == HeaderNode::Directories && (row == static_cast<int>(DataDirectoryIndex::Exception) ||
                                                 row == static_cast<int>(DataDirectoryIndex::Architecture) ||
                                                 row == static_cast<int>(DataDirectoryIndex::GlobalPtr)))
    ShowRowBytes(row);
}

void CMorvaneDlg::OnViewBytes() {
  if (!imageShown_) return;
  ShowRowBytes(List(res::IDC_MAIN_LIST).GetSelectionMark());
}

void CMorvaneDlg::ShowRowBytes(int row) {
  // The selection mark is -1 when no row is marked. A valid row may still have no byte range, and
  // then nothing opens either.
  if (row < 0 || static_cast<std::size_t>(row) >= shownBytes_.size()) return;
  const std::optional<table::ByteRange> bytes = shownBytes_[static_cast<std::size_t>(row)];
  if (!bytes) return;
  tools::ShowBytes(platform(), image.layout(), bytes->offset, bytes->size);
}

// Unlike a double-click on a row, this path doesn't ask ViewerOpens first; the viewer opens
// whenever an image is shown.
void CMorvaneDlg::OnShowViewer(ui::Message& message) {
  const directories::DirectoryViewerEntry* viewer = directories::ViewerOfCommand(message.id);
  if (!imageShown_ || viewer == nullptr) return;
  if (const auto& dlg = viewerDlgs[static_cast<std::size_t>(viewer->viewer)]) dlg->DoModal();
}

void CMorvaneDlg::OnOpenFile() {
  std::optional<std::filesystem::path> chosen = platform().ChooseFileToOpen(*this);
  // Cancelling returns before the drop is dispatched, so the current image and table stay.
  if (!chosen) return;
  // The chosen file goes the way of a dropped one.
  ui::Message drop{ui::Event::DropFiles, 0};
  drop.files.push_back(std::move(*chosen));
  Dispatch(drop);
}

void CMorvaneDlg::OnClose() {
  image.Release();
  // Lowered together with the release, so that a handler running during the close finds no image
  // to read.
  imageShown_ = false;
  DefaultOnClose();
}

void CMorvaneDlg::OnAddressConvert() {
  if (!imageShown_) return;
  calcDlg.DoModal();
}

void CMorvaneDlg::OnAddSection() {
  if (!imageShown_) return;
  // The unaligned placement is the one 32-bit images have always had: a PE32+ image takes the aligned one.
  addSecDlg.alignedOnly = image.layout().pe32Plus();
  // Leaving the dialog any other way than by OK returns before the image is touched.
  if (addSecDlg.DoModal() != res::ID::OK) return;
  // Both functions take the same arguments, so the placement merely selects which one the call
  // below uses.
  const auto add =
      addSecDlg.placement == tools::SectionPlacement::Aligned ? pe::AddAlignedSection : pe::AddSection;
  const pe::AddSectionFailure failure =
      add(image, addSecDlg.sectionName, addSecDlg.sectionSize, addSecDlg.fillByte,
          addSecDlg.sectionCharacteristics,
          [this](std::string_view text) { platform().OutputDebugStringUtf8(text); });
  // The written image is now the loaded one: the viewers and the table on show read its block.
  if (failure == pe::AddSectionFailure::None) {
    StoreViewerInputs();
    // Rebuilds the table that was on show, whichever it is, since its cells and byte ranges were
    // taken from the image before the section was added.
    if (shownTable_) ShowHeaderTable(*shownTable_);
  }
  // Success and failure are both reported here, after the window has been refreshed, so the new
  // values are already in the list behind the box.
  platform().MessageBoxUtf8(this, tools::AddSectionMessage(failure, addSecDlg.placement), kVek, res::MB::OK);
}

}  // namespace morvane::app
