// How long the import, relocation, load configuration and debug viewers take to open on the crowded
// image of 65,535 sections (20,000 import descriptors, relocation blocks and SafeSEH handlers,
// 2,000 debug entries), on the headless front end: each run double-clicks the data-directory row,
// and in the two viewers with a lower list clicks the last row of the upper list.
//   cmake --preset release && cmake --build --preset release --target crowded_viewers_bench
//   build/release/bench/crowded_viewers_bench

#include <benchmark/benchmark.h>

#include <string>

#include "app/morvane_dlg.h"
#include "res/resource_ids.h"
#include "support/crowded_image.h"
#include "support/pe_builder.h"
#include "ui/headless/headless_platform.h"

namespace {

using morvane::ui::headless::HeadlessPlatform;
using morvane::ui::headless::HeadlessWindow;

void OpenViewer(benchmark::State& state, const std::string& row, int upperList) {
  morvane::test::CrowdedPlan plan;
  plan.sections = static_cast<std::uint32_t>(state.range(0));
  plan.entries = 20000;
  plan.debugEntries = 2000;
  const morvane::test::TempDir dir;
  const auto file = dir.Write("crowded.exe", morvane::test::BuildCrowdedImage(plan));
  HeadlessPlatform platform;
  morvane::app::CMorvaneDlg main(platform);
  HeadlessWindow& window = platform.Show(main);
  window.DropFiles({file});
  window.DoubleClickTreeItem(morvane::res::IDC_MAIN_TREE,
                             window.Tree(morvane::res::IDC_MAIN_TREE).Find("数据目录"));
  auto& list = window.List(morvane::res::IDC_MAIN_LIST);
  int at = -1;
  for (int i = 0; i < list.GetItemCount(); ++i)
    if (list.GetItemText(i, 0) == row) at = i;
  if (at < 0) {
    state.SkipWithError("no such data-directory row");
    return;
  }
  std::size_t rows = 0;
  for (auto _ : state) {
    HeadlessPlatform::Script script;
    if (upperList != 0)
      script.push_back([&](HeadlessWindow& viewer) {
        rows = static_cast<std::size_t>(viewer.List(upperList).GetItemCount());
        viewer.ClickListRow(upperList, static_cast<int>(rows) - 1);
      });
    platform.QueueModal(std::move(script));
    window.DoubleClickListRow(morvane::res::IDC_MAIN_LIST, at);
  }
  state.counters["upper rows"] = static_cast<double>(rows);
}

void BM_OpenImports(benchmark::State& state) {
  OpenViewer(state, "Import Directory", morvane::res::IDC_IMPORT_DLLS);
}
void BM_OpenRelocations(benchmark::State& state) {
  OpenViewer(state, "Base Relocation Table", morvane::res::IDC_RELOC_BLOCKS);
}
void BM_OpenLoadConfiguration(benchmark::State& state) {
  OpenViewer(state, "Load Configuration Directory", 0);
}
void BM_OpenDebug(benchmark::State& state) {
  OpenViewer(state, "Debug Directory", 0);
}
// 96 sections or 65,535: the same lists at the same file offsets.
BENCHMARK(BM_OpenImports)->Arg(96)->Arg(65535)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenRelocations)->Arg(96)->Arg(65535)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenLoadConfiguration)->Arg(96)->Arg(65535)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenDebug)->Arg(96)->Arg(65535)->Unit(benchmark::kMillisecond);

}  // namespace
