#pragma once
// The headless front end: windows kept in memory, every call logged, and a user that tests
// script. Modal dialogs run the scripts queued for them, in the order the dialogs open; a modal
// dialog with no script is cancelled.

#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "res/resources.h"
#include "ui/dialog.h"
#include "ui/headless/headless_widgets.h"
#include "ui/window_stack.h"

namespace morvane::ui::headless {

class HeadlessPlatform;

struct EditState {
  std::string text;
  std::uint32_t style = 0;
};

// One dialog's window: the state of its controls, and the actions of a user on it.
class HeadlessWindow : public DialogWindow {
 public:
  HeadlessWindow(HeadlessPlatform& platform, Dialog& dialog, const res::DialogTemplate& dialogTemplate);

  // DialogWindow
  ListView* GetListView(int id) override;
  TreeView* GetTreeView(int id) override;
  VirtualListView* GetVirtualListView(int id) override;
  void SetDlgItemTextUtf8(int id, const std::string& text) override;
  std::string GetDlgItemTextUtf8(int id) const override;
  void FocusControl(int id) override { Focus(id); }
  void SetButtonChecked(int id, bool checked) override;
  bool IsButtonChecked(int id) const override;
  void EnableControl(int id, bool enabled) override;
  void SetWindowTextUtf8(const std::string& text) override;
  std::string GetWindowTextUtf8() const override { return caption; }
  std::uint32_t GetStyle() const override { return style; }
  void SetStyle(std::uint32_t newStyle) override;
  void SetTopmost() override;
  void SetIcon(int iconId, bool big) override;
  bool HasSystemMenu() const override { return true; }
  void AppendSystemMenuSeparator() override;
  void AppendSystemMenuItem(int command, const std::string& text) override;
  Point ClientToScreen(int controlId, Point point) const override;
  bool IsIconic() const override { return iconic; }
  Point ClientSize() const override;
  void DrawIcon(int iconId, int x, int y) override;
  Point SystemIconSize() const override { return {32, 32}; }

  // What a user does. Each delivers the events a real control sends, in their order.
  void DropFiles(const std::vector<std::filesystem::path>& files);
  void SelectTreeItem(int treeId, TreeView::Item item);
  void DoubleClickTreeItem(int treeId, TreeView::Item item);
  void DoubleClickTreeEmptyArea(int treeId);
  // A right-click in a tree: the selection stays where it was.
  void RightClickTree(int treeId, Point point);
  void ClickListRow(int listId, int row);
  void ClickListEmptyArea(int listId);
  void DoubleClickListRow(int listId, int row);
  void DoubleClickListEmptyArea(int listId);
  void RightClickListRow(int listId, int row, Point point);
  void RightClickListEmptyArea(int listId, Point point);
  // An arrow key in a list: the selection and its mark move to row, and no click is sent.
  void SelectListRowByKeyboard(int listId, int row);
  // Shift+F10 or the Menu key in a list: a right-click at the row that holds the selection mark
  // (ListRowPoint), or at the list's corner when no row does.
  void PressContextMenuKey(int listId);
  // A moving key in a virtual list (arrows, Page Up/Down, Home, End), with or without Shift.
  void PressKey(int listId, Key key, bool shift = false);
  // A click on a row of a virtual list: the row becomes the current one.
  void ClickVirtualListRow(int listId, int row);
  // Ctrl and a letter: the command of the window's accelerator, if it has one for the letter.
  void PressCtrlKey(char letter);
  void Focus(int controlId);
  void Type(int editId, const std::string& text);
  // A click on a push button or a check box (which it checks or clears first); nothing on a
  // disabled one.
  void ClickButton(int buttonId);
  void PressEnter();
  void PressEscape();
  void ClickCloseBox();
  void SystemCommand(int command);
  void Paint();
  void SetIconic(bool minimized) { iconic = minimized; }

  // Where a row of a list lies, in the list's client coordinates: inside its first cell, below
  // a header of kHeaderHeight, rows kRowHeight high.
  static Point ListRowPoint(int row) { return {4, kHeaderHeight + row * kRowHeight + kRowHeight / 2}; }
  static constexpr int kHeaderHeight = 20;
  static constexpr int kRowHeight = 16;

  HeadlessListView& List(int id);
  HeadlessTreeView& Tree(int id);
  HeadlessVirtualListView& VirtualList(int id);
  const std::string& EditText(int id) const { return edits.at(id).text; }
  Dialog& dialog() const { return dialog_; }
  int templateId() const { return template_.id; }
  const res::DialogTemplate& dialogTemplate() const { return template_; }
  bool ended() const { return ended_; }
  int result() const { return result_; }

  std::string caption;
  std::uint32_t style = 0;
  bool topmost = false;
  bool iconic = false;
  std::vector<std::string> systemMenu;  // "-" for a separator, else "<command> <text>"
  std::map<bool, int> icons;            // big/small -> icon id
  std::vector<std::string> drawnIcons;  // "<icon> at <x>,<y>"
  std::optional<int> focus;             // control with the keyboard focus
  std::map<int, HeadlessListView> lists;
  std::map<int, HeadlessTreeView> trees;
  std::map<int, HeadlessVirtualListView> virtualLists;
  std::map<int, EditState> edits;
  std::map<int, std::string> buttons;
  std::map<int, bool> checkBoxes;    // the buttons that are check boxes: checked or not
  std::map<int, std::string> texts;  // static texts that have an id of their own
  std::set<int> disabled;            // controls greyed by EnableControl

 private:
  friend class HeadlessPlatform;
  Message Send(Message message);
  // A list's selection and mark move to row; a row newly selected notifies its dialog.
  void SelectListRow(int listId, int row);
  void Log(const std::string& call);

  HeadlessPlatform& platform_;
  Dialog& dialog_;
  const res::DialogTemplate& template_;
  bool ended_ = false;
  int result_ = 0;
};

struct MessageBoxRecord {
  std::optional<int> ownerTemplateId;  // none: no owner window
  std::string text;
  std::string caption;
  unsigned flags = 0;
};

struct MenuRecord {
  std::vector<int> menuIds;  // the menus whose popups were shown as one
  Point screen{};
  int ownerTemplateId = 0;
  std::vector<std::string> items;  // the popup's item texts
};

class HeadlessPlatform : public Platform {
 public:
  using Script = std::vector<std::function<void(HeadlessWindow&)>>;

  explicit HeadlessPlatform(std::string applicationTitle = "Morvane") : title_(std::move(applicationTitle)) {}

  // Platform
  int RunModal(Dialog& dialog) override;
  void EndModal(Dialog& dialog, int result) override;
  int MessageBoxUtf8(const Dialog* owner, const std::string& text, const std::string& caption,
                     unsigned flags) override;
  int TrackPopupMenu(const std::vector<int>& menuIds, Point screen, const Dialog& owner) override;
  std::optional<std::filesystem::path> ChooseFileToOpen(const Dialog& owner) override;
  void PostDropFiles(Dialog& dialog, std::vector<std::filesystem::path> files) override;
  void OutputDebugStringUtf8(std::string_view text) override { debugOutput.emplace_back(text); }
  std::string ApplicationTitle() const override { return title_; }
  void SetClipboardText(const std::string& text) override;

  // Opens dialog's window without a modal loop, so a test can act on it step by step.
  HeadlessWindow& Show(Dialog& dialog);
  // Destroys a window opened with Show.
  void Destroy(Dialog& dialog);
  // The open window of a dialog; null when it has none.
  HeadlessWindow* WindowOf(const Dialog& dialog);

  // The user's actions in the next modal dialog that opens.
  void QueueModal(Script script) { scripts_.push_back(std::move(script)); }
  // The item the user picks in the next popup menu (0: dismissed).
  void QueueMenuChoice(int command) { menuChoices_.push_back(command); }
  // The file the user chooses in the next file dialog (none: cancelled). With nothing queued, the
  // dialog is cancelled.
  void QueueFileChoice(std::optional<std::filesystem::path> file) { fileChoices_.push_back(std::move(file)); }
  // Windows of modal dialogs after they closed, in closing order, as they were at the end.
  const std::vector<std::unique_ptr<HeadlessWindow>>& ClosedWindows() const { return closed_; }
  // The last closed window of a template; null when none.
  const HeadlessWindow* LastClosed(int templateId) const;

  CallLog log;
  std::vector<MessageBoxRecord> messageBoxes;
  std::vector<MenuRecord> menus;
  std::vector<int> fileDialogOwners;  // the template of each file dialog's owner, in order
  std::vector<std::string> debugOutput;
  std::vector<std::string> clipboard;  // every text put on the clipboard, in order

 private:
  std::unique_ptr<HeadlessWindow> Create(Dialog& dialog);
  void Initialise(HeadlessWindow& window);
  // Posted drops arrive once the window is initialised, before the user acts.
  void DeliverPostedDrops(HeadlessWindow& window);

  std::string title_;
  WindowStack<HeadlessWindow> windows_;
  std::vector<std::pair<const Dialog*, std::vector<std::filesystem::path>>> postedDrops_;
  std::vector<std::unique_ptr<HeadlessWindow>> closed_;
  std::deque<Script> scripts_;
  std::deque<int> menuChoices_;
  std::deque<std::optional<std::filesystem::path>> fileChoices_;
};

}  // namespace morvane::ui::headless
