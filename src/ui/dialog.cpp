#include "ui/dialog.h"

#include <stdexcept>

namespace morvane::ui {

const Dialog::MessageMap& Dialog::GetMessageMap() const {
  static const MessageMap empty;
  return empty;
}

namespace {

// Messages to the window itself: one map entry (with id 0) takes them whatever their id.
bool IsWindowMessage(Event event) {
  return event == Event::SysCommand || event == Event::Paint || event == Event::QueryDragIcon ||
         event == Event::DropFiles || event == Event::Close;
}

}  // namespace

bool Dialog::Dispatch(Message& message) {
  for (const auto& entry : GetMessageMap()) {
    if (entry.event == message.event &&
        (entry.id == message.id || (entry.id == 0 && IsWindowMessage(entry.event)))) {
      entry.handler(*this, message);
      return true;
    }
  }
  // The framework's defaults: Enter is res::ID::OK, Esc is res::ID::CANCEL, the close box cancels.
  // A push button with a standard id sends that command.
  const bool commandLike = message.event == Event::Command || message.event == Event::ButtonClicked;
  if (commandLike && message.id == res::ID::OK) {
    OnOK();
    return true;
  }
  if (commandLike && message.id == res::ID::CANCEL) {
    OnCancel();
    return true;
  }
  if (message.event == Event::Close) {
    DefaultOnClose();
    return true;
  }
  return false;
}

ListView& Dialog::List(int id) const {
  ListView* list = window_ ? window_->GetListView(id) : nullptr;
  if (!list)
    throw std::logic_error("no list view " + std::to_string(id) + " in dialog " +
                           std::to_string(templateId_));
  return *list;
}

TreeView& Dialog::Tree(int id) const {
  TreeView* tree = window_ ? window_->GetTreeView(id) : nullptr;
  if (!tree)
    throw std::logic_error("no tree view " + std::to_string(id) + " in dialog " +
                           std::to_string(templateId_));
  return *tree;
}

VirtualListView& Dialog::VirtualList(int id) const {
  VirtualListView* list = window_ ? window_->GetVirtualListView(id) : nullptr;
  if (!list)
    throw std::logic_error("no virtual list view " + std::to_string(id) + " in dialog " +
                           std::to_string(templateId_));
  return *list;
}

}  // namespace morvane::ui
