#pragma once
// The program's resources as data: dialog templates, menus, strings and the icon. Every front
// end builds its windows from them.

#include <cstdint>
#include <string>
#include <vector>

namespace morvane::res {

enum class ControlClass { ListView, TreeView, Edit, Button, Static, Icon };

struct ControlTemplate {
  int id;
  ControlClass kind;
  std::string text;  // UTF-8
  int x, y, cx, cy;  // dialog units
  std::uint32_t style;
  std::uint32_t exStyle;
};

struct DialogTemplate {
  int id;
  std::string caption;
  int cx, cy;  // dialog units
  std::string fontName;
  int fontPoints;
  int fontWeight;
  int fontCharset;
  std::uint32_t style;
  std::uint32_t exStyle;
  std::vector<ControlTemplate> controls;  // in template (tab) order
};

struct MenuItem {
  int command;
  std::string text;
};

struct MenuTemplate {
  int id;
  std::string popupCaption;  // never shown: only the popup's items are
  std::vector<MenuItem> items;
};

// A key that a window takes with Ctrl held, wherever its focus is, as a command.
struct Accelerator {
  int dialogId;
  char ctrlKey;  // an upper-case letter
  int command;
};

// Every dialog template, the main window's first.
const std::vector<DialogTemplate>& DialogTemplates();
// The ids of every dialog template, in the same order.
std::vector<int> DialogTemplateIds();
// Null when there is no such resource.
const DialogTemplate* FindDialogTemplate(int id);
const MenuTemplate* FindMenu(int id);
// The accelerators of a dialog template's window.
std::vector<Accelerator> AcceleratorsOf(int dialogId);
// Empty when there is no such string.
std::string LoadResourceString(int id);
// The class name a Windows resource script gives a control kind.
const char* ControlClassName(ControlClass kind);
// The application icon (resource 128): 32 x 32 pixels, 0xAARRGGBB, row by row from the top.
const std::vector<std::uint32_t>& ApplicationIconPixels();
constexpr int kIconSize = 32;

}  // namespace morvane::res
