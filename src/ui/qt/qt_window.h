#pragma once
// A dialog's window on Qt: a QDialog built from the dialog's template, whose real events
// (mouse, keys, focus, the close box, dropped files) reach the dialog's message map.

#include <QtWidgets/QDialog>

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "res/resources.h"
#include "ui/dialog.h"
#include "ui/qt/qt_list_view.h"
#include "ui/qt/qt_support.h"
#include "ui/qt/qt_tree_view.h"
#include "ui/qt/qt_virtual_list_view.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;

namespace morvane::ui::qt {

class QtDialogWindow : public QDialog, public DialogWindow, public EventTarget {
 public:
  QtDialogWindow(Dialog& dialog, const res::DialogTemplate& dialogTemplate, QWidget* parent);
  ~QtDialogWindow() override;

  // DialogWindow
  ListView* GetListView(int id) override { return List(id); }
  TreeView* GetTreeView(int id) override { return Tree(id); }
  VirtualListView* GetVirtualListView(int id) override { return VirtualList(id); }
  void SetDlgItemTextUtf8(int id, const std::string& text) override;
  std::string GetDlgItemTextUtf8(int id) const override;
  void FocusControl(int id) override;
  void SetButtonChecked(int id, bool checked) override;
  bool IsButtonChecked(int id) const override;
  void EnableControl(int id, bool enabled) override;
  void SetWindowTextUtf8(const std::string& text) override;
  std::string GetWindowTextUtf8() const override { return caption_; }
  std::uint32_t GetStyle() const override { return style_; }
  void SetStyle(std::uint32_t style) override;
  void SetTopmost() override;
  void SetIcon(int iconId, bool big) override;
  bool HasSystemMenu() const override { return (style_ & res::WS::SYSMENU) != 0; }
  void AppendSystemMenuSeparator() override;
  void AppendSystemMenuItem(int command, const std::string& text) override;
  Point ClientToScreen(int controlId, Point point) const override;
  bool IsIconic() const override { return isMinimized(); }
  Point ClientSize() const override { return {width(), height()}; }
  void DrawIcon(int iconId, int x, int y) override;
  Point SystemIconSize() const override;

  // EventTarget
  Message Send(Message message) override;

  // Files dropped onto the window, delivered once the drop itself has ended.
  void DropFiles(const std::vector<std::filesystem::path>& files);
  // Pops up the window's menu (the items appended to the system menu) at its top-left corner.
  void ShowWindowMenu();

  Dialog& dialog() const { return dialog_; }
  int templateId() const { return template_.id; }
  const res::DialogTemplate& dialogTemplate() const { return template_; }
  const DialogUnits& units() const { return units_; }
  bool topmost() const { return topmost_; }
  bool ended() const { return ended_; }
  int endResult() const { return result_; }
  // Ends the window with a result, as the modal loop's end.
  void End(int result);

  QtListView* List(int id) const;
  QtTreeView* Tree(int id) const;
  QtVirtualListView* VirtualList(int id) const;
  QLineEdit* Edit(int id) const;
  QPushButton* Button(int id) const;
  QCheckBox* CheckBox(int id) const;
  // The control with this id (the first, as the framework finds it); null when there is none.
  QWidget* Control(int id) const;
  // The controls in template order.
  const std::vector<std::pair<const res::ControlTemplate*, QWidget*>>& controls() const { return controls_; }
  // The items appended to the system menu: command and text; command 0 is a separator.
  const std::vector<std::pair<int, std::string>>& systemMenuItems() const { return systemMenu_; }

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void reject() override;
  void accept() override;

 private:
  void CreateControl(const res::ControlTemplate& control);
  void ButtonClicked(int id);
  void ApplyWindowFlags();

  Dialog& dialog_;
  const res::DialogTemplate& template_;
  DialogUnits units_;
  std::string caption_;
  std::uint32_t style_;
  bool topmost_ = false;
  bool acceptsFiles_ = false;
  bool ended_ = false;
  int result_ = res::ID::CANCEL;
  bool painting_ = false;
  std::vector<std::pair<int, QPoint>> iconsToDraw_;
  std::vector<std::pair<int, std::string>> systemMenu_;
  bool windowMenuKeys_ = false;
  std::vector<std::pair<const res::ControlTemplate*, QWidget*>> controls_;
  std::map<int, QtListView*> lists_;
  std::map<int, QtTreeView*> trees_;
  std::map<int, QtVirtualListView*> virtualLists_;
  std::map<int, QLineEdit*> edits_;
  std::map<int, QPushButton*> buttons_;
  std::map<int, QCheckBox*> checkBoxes_;
};

}  // namespace morvane::ui::qt
