/*
 * Runs the dialogs' logic without a screen, so that a caller can play the user and inspect what
 * happened. A window is filled from its dialog template, keeps control state in maps keyed by id,
 * and turns simulated clicks and keys into messages for Dialog::Dispatch. RunModal creates and
 * initialises a window, delivers posted drops, plays one queued script and keeps the closed window
 * for LastClosed. Message boxes, menus and file choices return at once, the last two with answers
 * queued beforehand. Windows and platform write to one shared log, which preserves the order of
 * calls across dialogs.
 */
#include "ui/headless/headless_platform.h"

#include <algorithm>
#include <stdexcept>

#include "res/resource_ids.h"
#include "res/resources.h"

namespace morvane::ui::headless {

namespace {

// Dialog units to pixels with the metrics of an 8-point dialog font (6 x 13 pixels a character).
int HorizontalPixels(int units) {
  // Multiplying first keeps the fraction until the end: 7 units give 42 / 4 = 10 pixels, where 7 /
  // 4 * 6 would give 6.
  return units * 6 / 4;
}
int VerticalPixels(int units) {
  return units * 13 / 8;
}

// Every window sits at the same screen position, which makes the results of ClientToScreen
// predictable.
constexpr Point kWindowOrigin{100, 100};

}  // namespace

HeadlessWindow::HeadlessWindow(HeadlessPlatform& platform, Dialog& dialog,
                               const res::DialogTemplate& dialogTemplate)
    : caption(dialogTemplate.caption),
      style(dialogTemplate.style),
      platform_(platform),
      dialog_(dialog),
      template_(dialogTemplate) {
  for (const auto& control : dialogTemplate.controls) {
    switch (control.kind) {
      case res::ControlClass::ListView:
        // Virtual lists go into a map of their own, so GetListView returns null for them. Their
        // page size is the number of rows that fit below the header, at least 1 even for a very
        // low control.
        if (control.style & res::LVS::OWNERDATA)
          virtualLists.try_emplace(control.id, control.id, platform.log,
                                   std::max(1, (VerticalPixels(control.cy) - kHeaderHeight) / kRowHeight));
        else
          lists.try_emplace(control.id, control.id, platform.log);
        break;
      case res::ControlClass::TreeView:
        trees.try_emplace(control.id, control.id, platform.log);
        break;
      case res::ControlClass::Edit:
        edits[control.id] = EditState{control.text, control.style};
        break;
      case res::ControlClass::Button:
        buttons[control.id] = control.text;
        // The button type is a value within the masked bits, not a single flag, hence the
        // comparison. A check box is in both maps: buttons holds its text and makes it clickable,
        // checkBoxes holds its state.
        if ((control.style & res::BS::TYPEMASK) == res::BS::AUTOCHECKBOX) checkBoxes[control.id] = false;
        break;
      case res::ControlClass::Static:
        // Labels with the shared IDC_STATIC id cannot be told apart, so their text is not kept.
        if (control.id != res::IDC_STATIC) texts[control.id] = control.text;
        break;
      case res::ControlClass::Icon:
        break;
    }
  }
}

void HeadlessWindow::Log(const std::string& call) {
  platform_.log.push_back("dialog " + std::to_string(template_.id) + ": " + call);
}

// Null for an unknown id, which Dialog::List turns into a logic_error; the List method below
// throws std::out_of_range instead.
ListView* HeadlessWindow::GetListView(int id) {
  auto it = lists.find(id);
  return it == lists.end() ? nullptr : &it->second;
}

TreeView* HeadlessWindow::GetTreeView(int id) {
  auto it = trees.find(id);
  return it == trees.end() ? nullptr : &it->second;
}

VirtualListView* HeadlessWindow::GetVirtualListView(int id) {
  auto it = virtualLists.find(id);
  return it == virtualLists.end() ? nullptr : &it->second;
}

HeadlessVirtualListView& HeadlessWindow::VirtualList(int id) {
  return virtualLists.at(id);
}

HeadlessListView& HeadlessWindow::List(int id) {
  return lists.at(id);
}
HeadlessTreeView& HeadlessWindow::Tree(int id) {
  return trees.at(id);
}

// The call is logged even when no control has this id. Setting text sends no event to the dialog.
void HeadlessWindow::SetDlgItemTextUtf8(int id, const std::string& text) {
  Log("SetDlgItemTextUtf8 " + std::to_string(id) + " " + text);
  if (auto it = edits.find(id); it != edits.end()) it->second.text = text;
  if (auto it = buttons.find(id); it != buttons.end()) it->second = text;
  if (auto it = texts.find(id); it != texts.end()) it->second = text;
}

std::string HeadlessWindow::GetDlgItemTextUtf8(int id) const {
  if (auto it = edits.find(id); it != edits.end()) return it->second.text;
  if (auto it = buttons.find(id); it != buttons.end()) return it->second;
  if (auto it = texts.find(id); it != texts.end()) return it->second;
  return {};
}

// Changes the state without sending ButtonClicked, unlike ClickButton.
void HeadlessWindow::SetButtonChecked(int id, bool checked) {
  Log("SetButtonChecked " + std::to_string(id) + (checked ? " 1" : " 0"));
  if (auto it = checkBoxes.find(id); it != checkBoxes.end()) it->second = checked;
}

bool HeadlessWindow::IsButtonChecked(int id) const {
  auto it = checkBoxes.find(id);
  return it != checkBoxes.end() && it->second;
}

void HeadlessWindow::EnableControl(int id, bool enabled) {
  Log("EnableControl " + std::to_string(id) + (enabled ? " 1" : " 0"));
  if (enabled)
    disabled.erase(id);
  else
    disabled.insert(id);
}

void HeadlessWindow::SetWindowTextUtf8(const std::string& text) {
  Log("SetWindowTextUtf8 " + text);
  caption = text;
}

void HeadlessWindow::SetStyle(std::uint32_t newStyle) {
  Log("SetStyle " + std::to_string(newStyle));
  style = newStyle;
}

void HeadlessWindow::SetTopmost() {
  Log("SetTopmost");
  topmost = true;
}

void HeadlessWindow::SetIcon(int iconId, bool big) {
  Log(std::string("SetIcon ") + (big ? "big " : "small ") + std::to_string(iconId));
  // The bool is the key: false is the small icon's slot, true the big one's.
  icons[big] = iconId;
}

void HeadlessWindow::AppendSystemMenuSeparator() {
  systemMenu.push_back("-");
}

void HeadlessWindow::AppendSystemMenuItem(int command, const std::string& text) {
  systemMenu.push_back(std::to_string(command) + " " + text);
}

// Adds the window origin, the control's position in pixels and the point. A control at 10,10 units
// with point 5,5 gives x = 100 + 15 + 5 = 120 and y = 100 + 16 + 5 = 121. An unknown id counts
// from the window origin.
Point HeadlessWindow::ClientToScreen(int controlId, Point point) const {
  for (const auto& control : template_.controls)
    if (control.id == controlId)
      return {kWindowOrigin.x + HorizontalPixels(control.x) + point.x,
              kWindowOrigin.y + VerticalPixels(control.y) + point.y};
  return {kWindowOrigin.x + point.x, kWindowOrigin.y + point.y};
}

Point HeadlessWindow::ClientSize() const {
  return {HorizontalPixels(template_.cx), VerticalPixels(template_.cy)};
}

void HeadlessWindow::DrawIcon(int iconId, int x, int y) {
  drawnIcons.push_back(std::to_string(iconId) + " at " + std::to_string(x) + "," + std::to_string(y));
}

// Takes a copy and hands it back after dispatch, so the caller can read the result a handler
// stored. A message that nobody handles is not an error.
Message HeadlessWindow::Send(Message message) {
  dialog_.Dispatch(message);
  return message;
}

void HeadlessWindow::DropFiles(const std::vector<std::filesystem::path>& files) {
  Message m;
  m.event = Event::DropFiles;
  m.files = files;
  Send(std::move(m));
}

void HeadlessWindow::SelectTreeItem(int treeId, TreeView::Item item) {
  auto& tree = Tree(treeId);
  if (!tree.nodes.count(item)) throw std::logic_error("no such tree item");
  // Selecting the current item again sends nothing. Otherwise the selection is set before the
  // event, so the handler already sees the new item.
  if (tree.selection == item) return;
  tree.selection = item;
  Send({Event::SelChanged, treeId});
}

void HeadlessWindow::DoubleClickTreeItem(int treeId, TreeView::Item item) {
  SelectTreeItem(treeId, item);  // the first click of a double-click selects
  const Message m = Send({Event::DblClk, treeId});
  // Unless the handler asked otherwise, the tree expands or collapses a node with children.
  auto& node = Tree(treeId).nodes.at(item);
  // -1 means no handler touched the result and 0 asks for the default; any other value keeps the
  // node as it is. The node is looked up after the dispatch because the handler may have changed
  // the tree.
  if (m.result == 0 || m.result == -1)
    if (!node.children.empty()) node.expanded = !node.expanded;
}

void HeadlessWindow::DoubleClickTreeEmptyArea(int treeId) {
  Send({Event::DblClk, treeId});
}

void HeadlessWindow::RightClickTree(int treeId, Point point) {
  Message m{Event::RClick, treeId};
  m.point = point;
  Send(std::move(m));
}

void HeadlessWindow::SelectListRow(int listId, int row) {
  auto& list = List(listId);
  if (row < 0 || row >= list.GetItemCount()) throw std::logic_error("no such list row");
  if (list.selectionMark == row) return;
  list.selectionMark = row;
  Message m{Event::ItemChanged, listId};
  m.item = row;
  Send(std::move(m));
}

// Sends ItemChanged if the row is new, then Click in either case. Click carries no row, so a
// handler has to read the selection mark.
void HeadlessWindow::ClickListRow(int listId, int row) {
  SelectListRow(listId, row);
  Send({Event::Click, listId});
}

void HeadlessWindow::SelectListRowByKeyboard(int listId, int row) {
  SelectListRow(listId, row);
}

void HeadlessWindow::PressContextMenuKey(int listId) {
  const int mark = List(listId).selectionMark;
  Message m{Event::RClick, listId};
  // With no row marked, the point keeps its default value.
  if (mark >= 0) m.point = ListRowPoint(mark);
  Send(std::move(m));
}

// Moves no row itself; that is up to the KeyDown handler.
void HeadlessWindow::PressKey(int listId, Key key, bool shift) {
  if (!virtualLists.count(listId)) throw std::logic_error("no such virtual list");
  focus = listId;
  Message m{Event::KeyDown, listId};
  m.key = key;
  m.shift = shift;
  Send(std::move(m));
}

// Sends ItemChanged even when the row is already current, unlike SelectListRow.
void HeadlessWindow::ClickVirtualListRow(int listId, int row) {
  auto& list = VirtualList(listId);
  if (row < 0 || row >= list.RowCount()) throw std::logic_error("no such list row");
  focus = listId;
  list.SetCurrentRow(row);
  Message m{Event::ItemChanged, listId};
  m.item = row;
  Send(std::move(m));
}

void HeadlessWindow::PressCtrlKey(char letter) {
  for (const res::Accelerator& accelerator : res::AcceleratorsOf(template_.id))
    if (accelerator.ctrlKey == letter) {
      Send({Event::Command, accelerator.command});
      return;
    }
}

// The selection mark is left alone, so a handler still finds the earlier row there.
void HeadlessWindow::ClickListEmptyArea(int listId) {
  Send({Event::Click, listId});
}

void HeadlessWindow::DoubleClickListRow(int listId, int row) {
  ClickListRow(listId, row);
  Send({Event::DblClk, listId});
}

void HeadlessWindow::DoubleClickListEmptyArea(int listId) {
  ClickListEmptyArea(listId);
  Send({Event::DblClk, listId});
}

// Selects before sending RClick, so a context menu handler finds the clicked row marked.
void HeadlessWindow::RightClickListRow(int listId, int row, Point point) {
  SelectListRow(listId, row);
  Message m{Event::RClick, listId};
  m.point = point;
  Send(std::move(m));
}

void HeadlessWindow::RightClickListEmptyArea(int listId, Point point) {
  Message m{Event::RClick, listId};
  m.point = point;
  Send(std::move(m));
}

// The focus is recorded for any control, but only edit boxes send SetFocus, and not when they
// already have it.
void HeadlessWindow::Focus(int controlId) {
  if (focus == controlId) return;
  focus = controlId;
  if (edits.count(controlId)) Send({Event::SetFocus, controlId});
}

void HeadlessWindow::Type(int editId, const std::string& text) {
  if (!edits.count(editId)) throw std::logic_error("no such edit box");
  // The focus handler runs before the text is replaced, so text it puts into this box is
  // overwritten.
  Focus(editId);
  edits[editId].text = text;
}

void HeadlessWindow::ClickButton(int buttonId) {
  if (!buttons.count(buttonId)) throw std::logic_error("no such button");
  if (disabled.count(buttonId)) return;
  focus = buttonId;
  // The check box flips before the event, so the handler reads the new state through
  // IsButtonChecked.
  if (auto it = checkBoxes.find(buttonId); it != checkBoxes.end()) it->second = !it->second;
  Send({Event::ButtonClicked, buttonId});
}

void HeadlessWindow::PressEnter() {
  Send({Event::Command, res::ID::OK});
}
void HeadlessWindow::PressEscape() {
  Send({Event::Command, res::ID::CANCEL});
}
// Ends in OnCancel unless the dialog's message map takes Close itself.
void HeadlessWindow::ClickCloseBox() {
  Send({Event::Close, 0});
}
void HeadlessWindow::SystemCommand(int command) {
  Send({Event::SysCommand, command});
}
void HeadlessWindow::Paint() {
  Send({Event::Paint, 0});
}

std::unique_ptr<HeadlessWindow> HeadlessPlatform::Create(Dialog& dialog) {
  const res::DialogTemplate* dialogTemplate = res::FindDialogTemplate(dialog.templateId());
  if (!dialogTemplate) throw std::logic_error("no dialog template " + std::to_string(dialog.templateId()));
  log.push_back("dialog " + std::to_string(dialog.templateId()) + ": Create");
  return std::make_unique<HeadlessWindow>(*this, dialog, *dialogTemplate);
}

// The focus goes to a tab stop only if initialisation returns true. When that control is an edit
// box, the dialog gets a SetFocus event before any script action runs.
void HeadlessPlatform::Initialise(HeadlessWindow& window) {
  if (!windows_.OpenAndInitialise(window)) return;
  FocusFirstTabStop(window.dialogTemplate(), [&](std::size_t, const res::ControlTemplate& control) {
    window.Focus(control.id);
    return true;
  });
}

void HeadlessPlatform::PostDropFiles(Dialog& dialog, std::vector<std::filesystem::path> files) {
  log.push_back("dialog " + std::to_string(dialog.templateId()) + ": PostDropFiles");
  postedDrops_.emplace_back(&dialog, std::move(files));
}

void HeadlessPlatform::DeliverPostedDrops(HeadlessWindow& window) {
  std::vector<std::pair<const Dialog*, std::vector<std::filesystem::path>>> posted;
  // Emptying the queue first means a drop posted by a handler during this loop waits for a later
  // delivery. Drops for other dialogs go back into the queue; those for a window that has ended
  // are discarded.
  posted.swap(postedDrops_);
  for (auto& post : posted) {
    if (post.first != &window.dialog())
      postedDrops_.push_back(std::move(post));
    else if (!window.ended())
      window.DropFiles(post.second);
  }
}

// Unlike RunModal, plays no script and returns with the window still open, until Destroy closes
// it.
HeadlessWindow& HeadlessPlatform::Show(Dialog& dialog) {
  HeadlessWindow& window = windows_.Keep(Create(dialog));
  Initialise(window);
  DeliverPostedDrops(window);
  return window;
}

void HeadlessPlatform::Destroy(Dialog& dialog) {
  if (HeadlessWindow* window = WindowOf(dialog)) windows_.Close(*window);
}

HeadlessWindow* HeadlessPlatform::WindowOf(const Dialog& dialog) {
  return windows_.Find(dialog);
}

int HeadlessPlatform::RunModal(Dialog& dialog) {
  auto owned = Create(dialog);
  HeadlessWindow& window = *owned;
  Initialise(window);
  DeliverPostedDrops(window);
  Script script;
  // The script leaves the queue before it runs, so a dialog opened by one of its actions takes the
  // next script. With none queued, the dialog goes straight to Esc.
  if (!scripts_.empty()) {
    script = std::move(scripts_.front());
    scripts_.pop_front();
  }
  for (auto& action : script) {
    // Checked before each action: once the dialog has ended, even during initialisation, the rest
    // of the script is dropped.
    if (window.ended_) break;
    action(window);
  }
  if (!window.ended_) window.PressEscape();
  if (!window.ended_) EndModal(dialog, res::ID::CANCEL);  // a dialog that refuses Esc still ends here
  windows_.Close(window);
  log.push_back("dialog " + std::to_string(dialog.templateId()) + ": Destroy");
  const int result = window.result_;
  // Moving the pointer leaves the window object where it is, and keeping it lets LastClosed show
  // its final state.
  closed_.push_back(std::move(owned));
  return result;
}

// Only marks the window as ended; the current action runs to its end, and a later call would
// replace the result. Does nothing for a dialog without a window.
void HeadlessPlatform::EndModal(Dialog& dialog, int result) {
  if (HeadlessWindow* window = WindowOf(dialog)) {
    window->ended_ = true;
    window->result_ = result;
    log.push_back("dialog " + std::to_string(dialog.templateId()) + ": EndDialog " + std::to_string(result));
  }
}

// Answers OK whatever buttons the flags offer. The record has no owner id when owner is null.
int HeadlessPlatform::MessageBoxUtf8(const Dialog* owner, const std::string& text, const std::string& caption,
                                     unsigned flags) {
  MessageBoxRecord record{std::nullopt, text, caption, flags};
  if (owner) record.ownerTemplateId = owner->templateId();
  log.push_back("MessageBoxUtf8 " + caption + ": " + text);
  messageBoxes.push_back(std::move(record));
  return res::ID::OK;
}

int HeadlessPlatform::TrackPopupMenu(const std::vector<int>& menuIds, Point screen, const Dialog& owner) {
  MenuRecord record{menuIds, screen, owner.templateId(), {}};
  std::string call = "TrackPopupMenu";
  for (const int menuId : menuIds) {
    call += ' ';
    call += std::to_string(menuId);
    // An unknown menu id is still logged and recorded, but adds no item texts.
    if (const res::MenuTemplate* menu = res::FindMenu(menuId))
      for (const auto& item : menu->items) record.items.push_back(item.text);
  }
  log.push_back(call);
  menus.push_back(std::move(record));
  int choice = 0;
  // Uses up one queued choice per popup, without checking it against the items; an empty queue
  // means nothing was chosen.
  if (!menuChoices_.empty()) {
    choice = menuChoices_.front();
    menuChoices_.pop_front();
  }
  return choice;
}

std::optional<std::filesystem::path> HeadlessPlatform::ChooseFileToOpen(const Dialog& owner) {
  log.push_back("ChooseFileToOpen");
  fileDialogOwners.push_back(owner.templateId());
  std::optional<std::filesystem::path> choice;
  // An empty queue acts as a user who cancels.
  if (!fileChoices_.empty()) {
    choice = std::move(fileChoices_.front());
    fileChoices_.pop_front();
  }
  return choice;
}

void HeadlessPlatform::SetClipboardText(const std::string& text) {
  log.push_back("SetClipboardText " + text);
  clipboard.push_back(text);
}

// Searches from the newest, so the latest of several runs of a dialog is found; null if none has
// closed.
const HeadlessWindow* HeadlessPlatform::LastClosed(int templateId) const {
  for (auto it = closed_.rbegin(); it != closed_.rend(); ++it)
    if ((*it)->templateId() == templateId) return it->get();
  return nullptr;
}

}  // namespace morvane::ui::headless
