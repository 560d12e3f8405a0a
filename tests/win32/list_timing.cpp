// Measures the Win32 list view with a large table: filling it row by row as the viewers do
// (first cell, then the others), sizing the columns, the first paint, and scrolling. Prints the
// times; it is a measurement, not a test.
//   wine win32_list_timing.exe [ROWS]

#include <cstdio>
#include <cwchar>

#include "res/resource_ids.h"
#include "ui/list_view_helpers.h"
#include "win32_test_support.h"

using namespace morvane;

namespace {

LARGE_INTEGER frequency;

// Returns the milliseconds since the given mark and moves the mark to now, so successive calls
// time adjoining phases and work placed between two calls counts towards the later one. The global
// frequency must be set first, as it is the divisor.
double Milliseconds(LARGE_INTEGER& since) {
  LARGE_INTEGER now;
  QueryPerformanceCounter(&now);
  const double elapsed =
      static_cast<double>(now.QuadPart - since.QuadPart) * 1000.0 / static_cast<double>(frequency.QuadPart);
  since = now;
  return elapsed;
}

}  // namespace

int wmain(int argc, wchar_t* argv[]) {
  QueryPerformanceFrequency(&frequency);
  const int rows = argc > 1 ? std::wcstol(argv[1], nullptr, 10) : 100000;
  ui::win32::Win32Platform platform("Morvane");
  ui::Dialog dialog(res::IDD_RELOCATION, platform);
  auto& window = platform.Show(dialog);
  auto& list = *window.List(res::IDC_RELOC_ENTRIES);
  HWND hwnd = list.hwnd();
  ui::SetColumns(list, {"序号", "Item", "RVA", "FOA", "类型"});
  // The window settles before the timer starts, which keeps the cost of opening it out of the fill
  // time.
  test::win32::Pump(platform, 200);

  LARGE_INTEGER timer;
  QueryPerformanceCounter(&timer);
  char cells[4][16];
  for (int row = 0; row < rows; ++row) {
    const auto value = static_cast<unsigned>(row);
    std::snprintf(cells[0], sizeof cells[0], "%08X", value + 1);
    // A relocation item holds its type in the top four bits, 3 for HIGHLOW, and an offset in the
    // low twelve: row 0x1234 gives 3234.
    std::snprintf(cells[1], sizeof cells[1], "%04X", 0x3000 | (value & 0xFFF));
    std::snprintf(cells[2], sizeof cells[2], "%08X", 0x1000 + value * 4);
    std::snprintf(cells[3], sizeof cells[3], "%08X", 0x400 + value * 4);
    ui::AddRow(list, row, {cells[0], cells[1], cells[2], cells[3], "HIGHLOW"});
  }
  const double fill = Milliseconds(timer);
  ui::AutosizeColumns(list);
  const double size = Milliseconds(timer);
  // RDW_UPDATENOW paints before the call returns, so the time includes the drawing, and
  // RDW_ALLCHILDREN extends it to the list.
  RedrawWindow(window.hwnd(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
  const double firstPaint = Milliseconds(timer);
  SendMessageW(hwnd, LVM_ENSUREVISIBLE, static_cast<WPARAM>(rows - 1), FALSE);
  // Without this the repaint would wait for a message loop, and none runs during the timed phases.
  UpdateWindow(hwnd);
  const double toBottom = Milliseconds(timer);
  constexpr int kPages = 200;
  // Paging starts from the bottom. A table shorter than 200 pages reaches its top early, and the
  // remaining steps then lower the mean.
  for (int page = 0; page < kPages; ++page) {
    SendMessageW(hwnd, WM_VSCROLL, SB_PAGEUP, 0);
    UpdateWindow(hwnd);
  }
  const double perPage = Milliseconds(timer) / kPages;
  // The count is read before the rows are deleted, to compare with the number requested.
  const int count = static_cast<int>(SendMessageW(hwnd, LVM_GETITEMCOUNT, 0, 0));
  list.DeleteAllItems();
  UpdateWindow(hwnd);
  const double clear = Milliseconds(timer);

  // Printing waits until the last phase is timed, so console output adds to none of the figures.
  std::printf("rows %d (%d columns, the control counts %d)\n", rows, list.GetHeaderItemCount(), count);
  std::printf("fill, row by row:     %8.1f ms\n", fill);
  std::printf("size the columns:     %8.1f ms\n", size);
  std::printf("first paint:          %8.1f ms\n", firstPaint);
  std::printf("scroll to the bottom: %8.1f ms\n", toBottom);
  std::printf("scroll one page:      %8.2f ms (mean of %d, painted)\n", perPage, kPages);
  std::printf("delete all rows:      %8.1f ms\n", clear);
  platform.Destroy(dialog);
  return 0;
}
