#include "qt_test_support.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDeadlineTimer>
#include <QtCore/QFile>
#include <QtCore/QMimeData>
#include <QtCore/QTimer>
#include <QtCore/QUrl>
#include <QtGui/QDragEnterEvent>
#include <QtGui/QDropEvent>
#include <QtGui/QFontMetrics>
#include <QtGui/QWindow>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollBar>

#include <algorithm>
#include <iostream>
#include <utility>

namespace morvane::test::qt {

namespace {

std::function<void(const std::string&)>& Reporter() {
  static std::function<void(const std::string&)> reporter = [](const std::string& what) {
    std::cerr << what << '\n';
  };
  return reporter;
}

int menusOpened = 0;

// Counts the popup menus as they are shown.
class MenuSpy : public QObject {
 public:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Show && qobject_cast<QMenu*>(watched)) ++menusOpened;
    return false;
  }
};

void EnsureMenuSpy() {
  static MenuSpy* spy = nullptr;
  if (spy) return;
  spy = new MenuSpy;
  QCoreApplication::instance()->installEventFilter(spy);
}

// Polls for a widget from inside whatever loop is running, and runs the action on it once.
void WhenFound(const std::function<QWidget*()>& find, const std::function<void(QWidget&)>& action,
               const std::string& what) {
  EnsureMenuSpy();
  auto* timer = new QTimer;
  auto deadline = std::make_shared<QDeadlineTimer>(10000);
  QObject::connect(timer, &QTimer::timeout, [timer, find, action, what, deadline] {
    QWidget* widget = find();
    if (!widget) {
      if (deadline->hasExpired()) {
        timer->stop();
        timer->deleteLater();
        ReportFailure(what + " did not open");
      }
      return;
    }
    timer->stop();
    timer->deleteLater();
    action(*widget);
  });
  timer->start(10);
}

QPoint RowPoint(QtListView& list, int row) {
  list.scrollTo(list.model().index(row, 0));
  Settle();
  const QRect rect = list.RowRect(row);
  return QPoint(std::max(rect.left(), 0) + 4, rect.center().y());
}

QPoint BelowRowsPoint(QtListView& list) {
  const int rows = list.GetItemCount();
  int y = list.viewport()->height() - 4;
  if (rows > 0) {
    list.scrollToBottom();
    Settle();
    const QRect last = list.RowRect(rows - 1);
    if (last.bottom() + 4 >= y) ReportFailure("the list has no empty area below its rows");
  }
  return QPoint(8, y);
}

QPoint ItemPoint(QtTreeView& tree, const std::string& text) {
  QTreeWidgetItem* item = tree.Find(text);
  if (!item) {
    ReportFailure("no tree item " + text);
    return {};
  }
  tree.scrollToItem(item);
  Settle();
  const QRect rect = tree.ItemRect(item);
  if (!rect.isValid()) ReportFailure("tree item " + text + " is not shown");
  return QPoint(rect.left() + 8, rect.center().y());
}

void CollectTexts(const QFont& font, const QString& text, std::vector<std::string>& missing) {
  if (!text.isEmpty() && !HasGlyphs(font, text)) missing.push_back(ui::qt::ToUtf8(text));
}

}  // namespace

void SetFailureReporter(std::function<void(const std::string&)> reporter) {
  Reporter() = std::move(reporter);
}
void ReportFailure(const std::string& what) {
  Reporter()(what);
}

bool WaitUntil(const std::function<bool()>& condition, int timeoutMs) {
  QDeadlineTimer deadline(timeoutMs);
  while (!condition()) {
    if (deadline.hasExpired()) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QTest::qWait(5);
  }
  return true;
}

void Settle() {
  for (int i = 0; i < 3; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents);
}

QtDialogWindow& ShowWindow(ui::qt::QtPlatform& platform, ui::Dialog& dialog) {
  QtDialogWindow& window = platform.Show(dialog);
  if (!QTest::qWaitForWindowActive(&window)) ReportFailure("the window did not become active");
  Settle();
  return window;
}

QtDialogWindow* FindWindow(int templateId) {
  for (QWidget* widget : QApplication::topLevelWidgets())
    if (auto* window = dynamic_cast<QtDialogWindow*>(widget))
      if (window->templateId() == templateId && window->isVisible() && window->isActiveWindow() &&
          !window->ended())
        return window;
  return nullptr;
}

void WhenWindowOpens(int templateId, std::function<void(QtDialogWindow&)> action) {
  WhenFound([templateId]() -> QWidget* { return FindWindow(templateId); },
            [action = std::move(action)](QWidget& widget) { action(static_cast<QtDialogWindow&>(widget)); },
            "window " + std::to_string(templateId));
}

void WhenMessageBoxOpens(std::function<void(QMessageBox&)> action) {
  WhenFound(
      []() -> QWidget* {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        return box && box->isVisible() && box->isActiveWindow() ? box : nullptr;
      },
      [action = std::move(action)](QWidget& widget) { action(static_cast<QMessageBox&>(widget)); },
      "a message box");
}

void WhenMenuOpens(std::function<void(QMenu&)> action) {
  WhenFound(
      []() -> QWidget* {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        return menu && menu->isVisible() ? menu : nullptr;
      },
      [action = std::move(action)](QWidget& widget) { action(static_cast<QMenu&>(widget)); }, "a popup menu");
}

void WhenFileDialogOpens(std::function<void(QFileDialog&)> action) {
  WhenFound(
      []() -> QWidget* {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        return dialog && dialog->isVisible() ? dialog : nullptr;
      },
      [action = std::move(action)](QWidget& widget) { action(static_cast<QFileDialog&>(widget)); },
      "a file dialog");
}

int MenusOpened() {
  EnsureMenuSpy();
  return menusOpened;
}

void CloseEverything() {
  for (int round = 0; round < 10; ++round) {
    bool any = false;
    if (QWidget* popup = QApplication::activePopupWidget()) {
      popup->close();
      any = true;
    }
    if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
      box->done(0);
      any = true;
    }
    for (QWidget* widget : QApplication::topLevelWidgets())
      if (auto* window = dynamic_cast<QtDialogWindow*>(widget);
          window && window->isVisible() && !window->ended()) {
        window->End(res::ID::CANCEL);
        any = true;
      }
    if (!any) return;
    Settle();
  }
}

void ClickRow(QtListView& list, int row) {
  QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, RowPoint(list, row));
}

void DoubleClickRow(QtListView& list, int row) {
  // A real double-click: the first click, then the second press that makes it double.
  const QPoint at = RowPoint(list, row);
  QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, at);
  QTest::mouseDClick(list.viewport(), Qt::LeftButton, {}, at);
}

void DoubleClickBelowRows(QtListView& list) {
  const QPoint at = BelowRowsPoint(list);
  QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, at);
  QTest::mouseDClick(list.viewport(), Qt::LeftButton, {}, at);
}

void RightClickRow(QtListView& list, int row) {
  QTest::mouseClick(list.viewport(), Qt::RightButton, {}, RowPoint(list, row));
}

void RightClickBelowRows(QtListView& list) {
  QTest::mouseClick(list.viewport(), Qt::RightButton, {}, BelowRowsPoint(list));
}

void ClickItem(QtTreeView& tree, const std::string& text) {
  QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, ItemPoint(tree, text));
}

void DoubleClickItem(QtTreeView& tree, const std::string& text) {
  const QPoint at = ItemPoint(tree, text);
  QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, at);
  QTest::mouseDClick(tree.viewport(), Qt::LeftButton, {}, at);
}

void ClickInto(QLineEdit& edit) {
  QTest::mouseClick(&edit, Qt::LeftButton, {}, edit.rect().center());
}

void TypeInto(QLineEdit& edit, const QString& text) {
  ClickInto(edit);
  QTest::keyClick(&edit, Qt::Key_A, Qt::ControlModifier);
  if (text.isEmpty())
    QTest::keyClick(&edit, Qt::Key_Delete);
  else
    QTest::keyClicks(&edit, text);
}

void ClickButton(QAbstractButton& button) {
  QTest::mouseClick(&button, Qt::LeftButton, {}, button.rect().center());
}

void PressKey(QWidget& widget, int key, Qt::KeyboardModifiers modifiers) {
  QTest::keyClick(&widget, static_cast<Qt::Key>(key), modifiers);
}

void ChooseMenuItem(QMenu& menu, const QString& text) {
  for (QAction* action : menu.actions())
    if (action->text() == text) {
      QTest::mouseClick(&menu, Qt::LeftButton, {}, menu.actionGeometry(action).center());
      return;
    }
  ReportFailure("no menu item " + ui::qt::ToUtf8(text));
  menu.close();
}

bool DropFiles(QWidget& widget, const std::vector<std::filesystem::path>& files) {
  QList<QUrl> urls;
  for (const auto& file : files)
    urls.append(QUrl::fromLocalFile(QFile::decodeName(QByteArray::fromStdString(file.string()))));
  QMimeData mime;
  mime.setUrls(urls);
  // Through the window, as the platform delivers a drag from a file manager: the window finds
  // the widget under the pointer that accepts drops.
  QWidget* top = widget.window();
  QWindow* handle = top->windowHandle();
  if (!handle) return false;
  const QPoint at = widget.mapTo(top, widget.rect().center());
  QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(handle, &enter);
  if (!enter.isAccepted()) {
    QDragLeaveEvent leave;
    QCoreApplication::sendEvent(handle, &leave);
    return false;
  }
  QDropEvent drop(QPointF(at), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(handle, &drop);
  return drop.isAccepted();
}

std::vector<std::string> Titles(const QtListView& list) {
  std::vector<std::string> titles;
  const QAbstractItemModel* model = list.QTreeView::model();
  for (int column = 0; column < model->columnCount(); ++column)
    titles.push_back(ui::qt::ToUtf8(model->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString()));
  return titles;
}

std::vector<std::vector<std::string>> Rows(const QtListView& list) {
  std::vector<std::vector<std::string>> rows;
  const QAbstractItemModel* model = list.QTreeView::model();
  for (int row = 0; row < model->rowCount(); ++row) {
    std::vector<std::string> cells;
    for (int column = 0; column < model->columnCount(); ++column)
      cells.push_back(ui::qt::ToUtf8(model->data(model->index(row, column), Qt::DisplayRole).toString()));
    rows.push_back(std::move(cells));
  }
  return rows;
}

std::vector<std::string> TopLevelTexts(const QtTreeView& tree) {
  std::vector<std::string> texts;
  texts.reserve(static_cast<std::size_t>(tree.topLevelItemCount()));
  for (int i = 0; i < tree.topLevelItemCount(); ++i)
    texts.push_back(ui::qt::ToUtf8(tree.topLevelItem(i)->text(0)));
  return texts;
}

std::vector<std::string> ChildTexts(const QtTreeView& tree, const std::string& parentText) {
  std::vector<std::string> texts;
  if (const QTreeWidgetItem* parent = tree.Find(parentText))
    for (int i = 0; i < parent->childCount(); ++i) texts.push_back(ui::qt::ToUtf8(parent->child(i)->text(0)));
  return texts;
}

std::vector<std::string> MenuTexts(const QMenu& menu) {
  std::vector<std::string> texts;
  for (const QAction* action : menu.actions())
    if (!action->isSeparator()) texts.push_back(ui::qt::ToUtf8(action->text()));
  return texts;
}

bool HasGlyphs(const QFont& font, const QString& text) {
  const QFontMetrics metrics(font);
  for (const char32_t code : text.toUcs4())
    if (!metrics.inFontUcs4(code)) return false;
  return true;
}

std::vector<std::string> TextsWithoutGlyphs(QWidget& window) {
  std::vector<std::string> missing;
  CollectTexts(window.font(), window.windowTitle(), missing);
  for (QLabel* label : window.findChildren<QLabel*>()) CollectTexts(label->font(), label->text(), missing);
  for (QAbstractButton* button : window.findChildren<QAbstractButton*>())
    CollectTexts(button->font(), button->text(), missing);
  for (QLineEdit* edit : window.findChildren<QLineEdit*>()) CollectTexts(edit->font(), edit->text(), missing);
  for (QtListView* list : window.findChildren<QtListView*>()) {
    for (const auto& title : Titles(*list))
      CollectTexts(list->header()->font(), ui::qt::ToQString(title), missing);
    for (const auto& row : Rows(*list))
      for (const auto& cell : row) CollectTexts(list->font(), ui::qt::ToQString(cell), missing);
  }
  for (ui::qt::QtVirtualListView* list : window.findChildren<ui::qt::QtVirtualListView*>())
    for (const auto& title : list->model().source().columns)
      CollectTexts(list->horizontalHeader()->font(), ui::qt::ToQString(title), missing);
  for (QtTreeView* tree : window.findChildren<QtTreeView*>())
    for (QTreeWidgetItemIterator it(tree); *it; ++it) CollectTexts(tree->font(), (*it)->text(0), missing);
  return missing;
}

bool SaveScreenshot(QWidget& window, const std::filesystem::path& path) {
  return window.grab().save(QFile::decodeName(QByteArray::fromStdString(path.string())), "PNG");
}

}  // namespace morvane::test::qt
