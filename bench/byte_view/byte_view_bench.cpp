// How long the byte view takes to open on a 25 MB DLL and give the texts of the page it shows,
// in the headless front end, at the start of the file and at its end.
//   cmake --preset release && cmake --build --preset release --target byte_view_bench &&
//   build/release/bench/byte_view_bench

#include <benchmark/benchmark.h>

#include "byte_view_image.h"
#include "tools/byte_view_dlg.h"
#include "ui/headless/headless_platform.h"

namespace {

using morvane::res::IDC_BYTES_LIST;

// Opens the view at offset and reads every cell and highlight of the rows it shows.
void OpenAndReadPage(const morvane::pe::LoadedImage& image, std::uint64_t offset) {
  morvane::ui::headless::HeadlessPlatform platform;
  morvane::tools::CByteViewDlg dialog(platform);
  dialog.layout = image.layout();
  dialog.selection = {offset, 16};
  auto& list = platform.Show(dialog).VirtualList(IDC_BYTES_LIST);
  for (int row = list.topRow; row < list.topRow + list.RowsPerPage(); ++row)
    for (int column = 0; column < 3; ++column) {
      benchmark::DoNotOptimize(list.Cell(row, column));
      benchmark::DoNotOptimize(list.Highlight(row, column));
    }
  platform.Destroy(dialog);
}

void BM_HeadlessOpenFirstPage(benchmark::State& state) {
  const auto image = morvane::bench::LoadLargeDll();
  if (!image) return state.SkipWithError("the 25 MB image did not load");
  for (auto _ : state) OpenAndReadPage(*image, 0);
}
BENCHMARK(BM_HeadlessOpenFirstPage)->Unit(benchmark::kMicrosecond);

void BM_HeadlessOpenLastPage(benchmark::State& state) {
  const auto image = morvane::bench::LoadLargeDll();
  if (!image) return state.SkipWithError("the 25 MB image did not load");
  for (auto _ : state) OpenAndReadPage(*image, image->fileSize() - 16u);
}
BENCHMARK(BM_HeadlessOpenLastPage)->Unit(benchmark::kMicrosecond);

// For comparison: the main window's own reading of the file, done once before any byte view opens.
void BM_LoadTheFile(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(morvane::bench::LoadLargeDll());
}
BENCHMARK(BM_LoadTheFile)->Unit(benchmark::kMillisecond);

}  // namespace
