#pragma once
// Driving the Qt front end as a user does: real mouse and key events on real widgets, files
// dropped with drag-and-drop events, and actions run from inside the modal loops that windows,
// message boxes and popup menus open.

#include <QtCore/QString>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "ui/qt/qt_platform.h"
#include "ui/qt/qt_window.h"

class QAbstractButton;
class QFileDialog;
class QLineEdit;
class QMenu;
class QMessageBox;
class QPushButton;
class QWidget;

namespace morvane::test::qt {

using ui::qt::QtDialogWindow;
using ui::qt::QtListView;
using ui::qt::QtTreeView;

// Where the helpers report what went wrong (a test failure, or a message of a tool).
void SetFailureReporter(std::function<void(const std::string&)> reporter);
void ReportFailure(const std::string& what);

// Runs the event loop until the condition holds; false after the time-out.
bool WaitUntil(const std::function<bool()>& condition, int timeoutMs = 5000);
// Handles the events that are waiting, the zero timers included.
void Settle();

// Shows a dialog's window without a modal loop and waits until it is the active window.
QtDialogWindow& ShowWindow(ui::qt::QtPlatform& platform, ui::Dialog& dialog);

// The shown and active window of a template; null when there is none.
QtDialogWindow* FindWindow(int templateId);

// Runs an action from inside the loop of the next window, message box or popup menu that opens,
// once it is shown. Reports a failure when none opens in time.
void WhenWindowOpens(int templateId, std::function<void(QtDialogWindow&)> action);
void WhenMessageBoxOpens(std::function<void(QMessageBox&)> action);
void WhenMenuOpens(std::function<void(QMenu&)> action);
void WhenFileDialogOpens(std::function<void(QFileDialog&)> action);
// The number of popup menus that opened since the program started.
int MenusOpened();

// Ends every modal loop still running (message boxes, menus, windows): the way out of a test
// that went wrong, instead of waiting forever.
void CloseEverything();

// What a user does.
void ClickRow(QtListView& list, int row);
void DoubleClickRow(QtListView& list, int row);
void DoubleClickBelowRows(QtListView& list);
void RightClickRow(QtListView& list, int row);
void RightClickBelowRows(QtListView& list);
void ClickItem(QtTreeView& tree, const std::string& text);
void DoubleClickItem(QtTreeView& tree, const std::string& text);
void ClickInto(QLineEdit& edit);
// Clicks into the box, selects its text and types over it.
void TypeInto(QLineEdit& edit, const QString& text);
void ClickButton(QAbstractButton& button);
void PressKey(QWidget& widget, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
void ChooseMenuItem(QMenu& menu, const QString& text);
// Drags files over the widget and drops them there; returns whether the drop was accepted.
bool DropFiles(QWidget& widget, const std::vector<std::filesystem::path>& files);

// What the widgets show.
std::vector<std::string> Titles(const QtListView& list);
std::vector<std::vector<std::string>> Rows(const QtListView& list);
std::vector<std::string> TopLevelTexts(const QtTreeView& tree);
std::vector<std::string> ChildTexts(const QtTreeView& tree, const std::string& parentText);
std::vector<std::string> MenuTexts(const QMenu& menu);
// Every text that a window shows (caption, labels, buttons, boxes, list titles and cells, tree
// items) whose characters are not all in the font that draws it.
std::vector<std::string> TextsWithoutGlyphs(QWidget& window);
// The same for one text in one font.
bool HasGlyphs(const QFont& font, const QString& text);

// Saves a picture of the window's client area.
bool SaveScreenshot(QWidget& window, const std::filesystem::path& path);

}  // namespace morvane::test::qt
