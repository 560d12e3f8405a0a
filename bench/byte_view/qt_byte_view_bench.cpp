// How long the byte view takes on Qt to open on a 25 MB DLL and paint the page it shows (the
// window grabbed into a pixmap, which paints every shown row), at the start and at the end.
// Runs offscreen unless QT_QPA_PLATFORM says otherwise.
//   cmake --preset release && cmake --build --preset release --target qt_byte_view_bench &&
//   build/release/bench/qt_byte_view_bench

#include <benchmark/benchmark.h>

#include <QtWidgets/QApplication>

#include "byte_view_image.h"
#include "tools/byte_view_dlg.h"
#include "ui/qt/qt_platform.h"
#include "ui/qt/qt_window.h"

namespace {

void OpenAndPaint(morvane::ui::qt::QtPlatform& platform, const morvane::pe::LoadedImage& image,
                  std::uint64_t offset) {
  morvane::tools::CByteViewDlg dialog(platform);
  dialog.layout = image.layout();
  dialog.selection = {offset, 16};
  morvane::ui::qt::QtDialogWindow& window = platform.Show(dialog);
  benchmark::DoNotOptimize(window.grab());
  platform.Destroy(dialog);
}

void BM_QtOpenAndPaintFirstPage(benchmark::State& state) {
  const auto image = morvane::bench::LoadLargeDll();
  if (!image) return state.SkipWithError("the 25 MB image did not load");
  morvane::ui::qt::QtPlatform platform("Morvane");
  for (auto _ : state) OpenAndPaint(platform, *image, 0);
}
BENCHMARK(BM_QtOpenAndPaintFirstPage)->Unit(benchmark::kMillisecond);

void BM_QtOpenAndPaintLastPage(benchmark::State& state) {
  const auto image = morvane::bench::LoadLargeDll();
  if (!image) return state.SkipWithError("the 25 MB image did not load");
  morvane::ui::qt::QtPlatform platform("Morvane");
  for (auto _ : state) OpenAndPaint(platform, *image, image->fileSize() - 16u);
}
BENCHMARK(BM_QtOpenAndPaintLastPage)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
