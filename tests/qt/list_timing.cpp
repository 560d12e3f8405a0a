// Measures the list view with a large table: filling it row by row as the viewers do (first cell,
// then the others), sizing the columns, the first paint, and scrolling. Prints the times; it is a
// measurement, not a test.
//   QT_QPA_PLATFORM=offscreen qt_list_timing [ROWS]

#include <QtCore/QElapsedTimer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QScrollBar>

#include <cstdio>
#include <cstdlib>

#include "qt_test_support.h"
#include "res/resource_ids.h"
#include "ui/list_view_helpers.h"
#include "ui/qt/qt_platform.h"

using namespace morvane;

namespace {

// Restarts the timer on each reading, so successive calls time adjacent stretches of work and
// every step between two calls counts towards the later one.
double Milliseconds(QElapsedTimer& timer) {
  const double elapsed = static_cast<double>(timer.nsecsElapsed()) / 1e6;
  timer.restart();
  return elapsed;
}

}  // namespace

int main(int argc, char* argv[]) {
  QApplication application(argc, argv);
  // An argument that is not a number gives 0 from atoi, and the run then measures an empty table.
  const int rows = argc > 1 ? std::atoi(argv[1]) : 100000;
  ui::qt::QtPlatform platform("Morvane");
  ui::Dialog dialog(res::IDD_RELOCATION, platform);
  auto& window = test::qt::ShowWindow(platform, dialog);
  auto& list = *window.List(res::IDC_RELOC_ENTRIES);
  ui::SetColumns(list, {"序号", "Item", "RVA", "FOA", "类型"});
  // Showing the window is finished before the timer starts, so its cost stays out of the fill
  // time.
  test::qt::Settle();

  QElapsedTimer timer;
  timer.start();
  char cells[4][16];
  for (int row = 0; row < rows; ++row) {
    const auto value = static_cast<unsigned>(row);
    std::snprintf(cells[0], sizeof cells[0], "%08X", value + 1);
    // The low twelve bits follow the row and the top digit stays 3: row 0x1234 gives 3234.
    std::snprintf(cells[1], sizeof cells[1], "%04X", 0x3000 | (value & 0xFFF));
    std::snprintf(cells[2], sizeof cells[2], "%08X", 0x1000 + value * 4);
    std::snprintf(cells[3], sizeof cells[3], "%08X", 0x400 + value * 4);
    ui::AddRow(list, row, {cells[0], cells[1], cells[2], cells[3], "HIGHLOW"});
  }
  const double fill = Milliseconds(timer);
  ui::AutosizeColumns(list);
  const double size = Milliseconds(timer);
  // repaint() draws at once, where update() would only queue the drawing; Settle() then handles
  // what is still pending, within the same measurement.
  window.repaint();
  test::qt::Settle();
  const double firstPaint = Milliseconds(timer);
  list.scrollToBottom();
  list.viewport()->repaint();
  test::qt::Settle();
  const double toBottom = Milliseconds(timer);
  QScrollBar& bar = *list.verticalScrollBar();
  constexpr int kPages = 200;
  for (int page = 0; page < kPages; ++page) {
    // Walks upwards from the bottom, page 0 being the bottom itself. setValue() clamps at the
    // minimum, so a table shorter than 200 pages repaints its top for the remaining steps and the
    // mean includes those.
    bar.setValue(bar.maximum() - page * bar.pageStep());
    list.viewport()->repaint();
  }
  const double perPage = Milliseconds(timer) / kPages;
  list.DeleteAllItems();
  test::qt::Settle();
  const double clear = Milliseconds(timer);

  // The rows are already deleted here, so the count printed is the requested one; the columns are
  // still read from the list.
  std::printf("rows %d (%d columns)\n", rows, list.GetHeaderItemCount());
  std::printf("fill, row by row:     %8.1f ms\n", fill);
  std::printf("size the columns:     %8.1f ms\n", size);
  std::printf("first paint:          %8.1f ms\n", firstPaint);
  std::printf("scroll to the bottom: %8.1f ms\n", toBottom);
  std::printf("scroll one page:      %8.2f ms (mean of %d, painted)\n", perPage, kPages);
  std::printf("delete all rows:      %8.1f ms\n", clear);
  // The window goes before the dialog and the platform, which are destroyed when main returns.
  platform.Destroy(dialog);
  return 0;
}
