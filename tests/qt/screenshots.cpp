// Takes the pictures of docs/: the main window, each directory viewer and each tool, on the
// sample image, driven by real events; then, given an image with the other directories (the test
// images' rich-all.dll), the debug, load configuration and delay-load import viewers on it. Runs
// offscreen or under Xvfb:
//   QT_QPA_PLATFORM=offscreen morvane_qt_screenshots OUTDIR [FILE [OTHER_DIRECTORIES_FILE]]

#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMenu>
#include <QtWidgets/QPushButton>

#include <cstdlib>
#include <filesystem>
#include <iostream>

#include "app/morvane_dlg.h"
#include "qt_test_support.h"
#include "res/resource_ids.h"
#include "ui/qt/qt_platform.h"

using namespace morvane;
using namespace morvane::test::qt;

namespace {

// Each picture follows one path: an action is registered for the next window or menu, a simulated
// user event opens it, and the action takes the picture from inside its modal loop and closes it.
// The folder is set once in main, before the first picture. The failure count grows only through
// the reporter installed there and decides the exit code, so a picture that fails does not stop
// the later ones.
std::filesystem::path outputFolder;
int failures = 0;

// Pending events are handled first, so that the picture shows the window after its queued updates
// and repaints.
void Shoot(QWidget& window, const char* name) {
  Settle();
  const auto path = outputFolder / name;
  if (SaveScreenshot(window, path))
    std::cout << path.string() << '\n';
  else
    ReportFailure("cannot write " + path.string());
}

// Compares the whole text of column 0 and returns the first match, or -1 when no row has it.
int RowOf(const QtListView& list, const std::string& text) {
  for (int row = 0; row < list.GetItemCount(); ++row)
    if (list.GetItemText(row, 0) == text) return row;
  return -1;
}

// Opens a viewer from its row in the data directory table, which must already be on show. A
// missing row is reported before anything is registered, so no action is left waiting for a window
// that will not open.
void Viewer(QtListView& table, const std::string& row, int templateId, const char* name,
            const std::function<void(QtDialogWindow&)>& prepare) {
  const int at = RowOf(table, row);
  if (at < 0) {
    ReportFailure("no row " + row);
    return;
  }
  // Registered before the double click, because the viewer's modal loop runs inside that click.
  // The references stay valid while this function waits, and closing the viewer lets the click
  // return.
  WhenWindowOpens(templateId, [&](QtDialogWindow& viewer) {
    prepare(viewer);
    Shoot(viewer, name);
    viewer.close();
  });
  DoubleClickRow(table, at);
  Settle();
}

}  // namespace

int main(int argc, char* argv[]) {
  QApplication application(argc, argv);
  if (argc < 2) {
    std::cerr << "usage: morvane_qt_screenshots OUTDIR [FILE [OTHER_DIRECTORIES_FILE]]\n";
    return 2;
  }
  outputFolder = argv[1];
  std::filesystem::create_directories(outputFolder);
  // Counting here turns every failure the helpers report into a failing exit code, not just those
  // of this program.
  SetFailureReporter([](const std::string& what) {
    std::cerr << "screenshots: " << what << '\n';
    ++failures;
  });
  // The add-section command writes beside its input: work on a copy.
  const auto work = std::filesystem::temp_directory_path() / "morvane-screenshots";
  std::filesystem::create_directories(work);
  const auto file = work / "sample.dll";
  // Overwriting lets a run succeed when an earlier one left its copy behind.
  std::filesystem::copy_file(argc > 2 ? argv[2] : MORVANE_SAMPLE_DLL, file,
                             std::filesystem::copy_options::overwrite_existing);

  ui::qt::QtPlatform platform("Morvane");
  app::CMorvaneDlg dialog(platform);
  QtDialogWindow& window = ShowWindow(platform, dialog);
  QtTreeView& tree = *window.Tree(res::IDC_MAIN_TREE);
  QtListView& table = *window.List(res::IDC_MAIN_LIST);
  DropFiles(*table.viewport(), {file});
  // The tree gets its items once the image is loaded; the clicks below look items up by their
  // text.
  WaitUntil([&] { return tree.topLevelItemCount() > 0; });
  Shoot(window, "main-window.png");

  DoubleClickItem(tree, "节头部");
  Shoot(window, "main-window-sections.png");
  // The data directory item lies below this one, so the parent is opened first.
  DoubleClickItem(tree, "可选头部");
  DoubleClickItem(tree, "数据目录");
  Shoot(window, "main-window-data-directory.png");

  Viewer(table, "Export Directory", res::IDD_EXPORT, "export-viewer.png", [](QtDialogWindow&) {});
  Viewer(table, "Import Directory", res::IDD_IMPORT, "import-viewer.png", [](QtDialogWindow& viewer) {
    QtListView& dlls = *viewer.List(res::IDC_IMPORT_DLLS);
    ClickRow(dlls, RowOf(dlls, "KERNEL32.dll"));
  });
  Viewer(table, "Base Relocation Table", res::IDD_RELOCATION, "relocation-viewer.png",
         [](QtDialogWindow& viewer) { ClickRow(*viewer.List(res::IDC_RELOC_BLOCKS), 0); });
  Viewer(table, "Tls Directory", res::IDD_TLS, "tls-viewer.png", [](QtDialogWindow&) {});
  Viewer(table, "Resource Directory", res::IDD_RESOURCE, "resource-viewer.png", [](QtDialogWindow& viewer) {
    QtTreeView& resources = *viewer.Tree(res::IDC_RES_TREE);
    DoubleClickItem(resources, "字符串");
    DoubleClickItem(resources, "\"MORVANE\"");
    ClickItem(resources, "\"NOTES\"");
  });

  // The converter, after converting an RVA.
  WhenMenuOpens([&](QMenu& menu) {
    // Registered from inside the menu's action, before the item is chosen: the menu has to be open
    // to choose from, and the window's action has to be waiting when the command opens it.
    WhenWindowOpens(res::IDD_CALC, [&](QtDialogWindow& calc) {
      TypeInto(*calc.Edit(res::IDC_CALC_RVA), "7010");
      ClickButton(*calc.Button(res::IDC_CALC_CONVERT));
      Shoot(calc, "address-converter.png");
      calc.close();
    });
    ChooseMenuItem(menu, "地址转换");
  });
  RightClickRow(table, 0);
  Settle();

  // The add-section dialog with its defaults.
  ClickItem(tree, "节头部");
  WhenMenuOpens([&](QMenu& menu) {
    WhenWindowOpens(res::IDD_ADDSECTION, [&](QtDialogWindow& add) {
      Shoot(add, "add-section.png");
      // Closed without confirming, so the picture shows the defaults and no section is added.
      add.close();
    });
    ChooseMenuItem(menu, "添加区段");
  });
  RightClickRow(table, 0);
  Settle();

  // The byte view at e_lfanew, the DOS header's last field.
  DoubleClickItem(tree, "Dos 头部");
  WhenMenuOpens([&](QMenu& menu) {
    WhenWindowOpens(res::IDD_BYTE_VIEW, [&](QtDialogWindow& bytes) {
      Shoot(bytes, "byte-view.png");
      bytes.close();
    });
    ChooseMenuItem(menu, "在十六进制中查看");
  });
  // Rows count from 0 and the DOS header has 19 fields, with each reserved array as one, so
  // e_lfanew is row 18.
  RightClickRow(table, 18);
  Settle();

  WhenWindowOpens(res::IDD_ABOUTBOX, [&](QtDialogWindow& about) {
    Shoot(about, "about.png");
    about.close();
  });
  PressKey(tree, Qt::Key_F1);
  Settle();

  if (argc > 3) {
    const auto other = work / "directories.dll";
    std::filesystem::copy_file(argv[3], other, std::filesystem::copy_options::overwrite_existing);
    if (!DropFiles(*table.viewport(), {other})) ReportFailure("the second image was not dropped");
    Settle();
    // The viewers find their rows by name in the table, so it must show the new image's data
    // directory first.
    DoubleClickItem(tree, "可选头部");
    DoubleClickItem(tree, "数据目录");
    Viewer(table, "Debug Directory", res::IDD_DEBUG, "debug-viewer.png", [](QtDialogWindow&) {});
    Viewer(table, "Load Configuration Directory", res::IDD_LOAD_CONFIG, "load-config-viewer.png",
           [](QtDialogWindow&) {});
    Viewer(table, "Delay Load Import Descriptors", res::IDD_DELAY_IMPORT, "delay-import-viewer.png",
           [](QtDialogWindow& viewer) { ClickRow(*viewer.List(res::IDC_DELAY_DLLS), 0); });
  }

  // Modal loops still running after a failed step are ended before the dialog they may belong to
  // is destroyed.
  CloseEverything();
  platform.Destroy(dialog);
  std::filesystem::remove_all(work);
  return failures == 0 ? EXIT_SUCCESS : EXIT_FAILURE;
}
