// How long the viewers take to build their content for large tables.
//   cmake --preset release && cmake --build --preset release && build/release/bench/models_bench

#include <benchmark/benchmark.h>

#include <cstdio>

#include "directories/directory_inputs.h"
#include "directories/export_model.h"
#include "directories/relocation_model.h"
#include "pe/loaded_image.h"
#include "support/pe_builder.h"

namespace {

using morvane::test::Put16;
using morvane::test::Put32;
using morvane::test::PutString;

// An export directory with `count` functions, each with its own name, in one big section at RVA
// 0x1000 (file offset 0x400).
std::vector<std::uint8_t> ExportImage(std::uint32_t count) {
  // Each array starts where the previous one ends, all as RVAs: with 1,024 functions, names is
  // 0x2100, ordinals 0x3100, texts 0x3900 and end 0x7900. A text slot is 16 bytes, enough for
  // "Function65534" and its terminating zero.
  const std::uint32_t functions = 0x1100, names = functions + 4 * count, ordinals = names + 4 * count,
                      texts = ordinals + 2 * count, end = texts + 16 * count;
  morvane::test::ImagePlan plan;
  plan.sections = {{".edata", 0x1000, end, 0x400, end}};
  plan.directories[0] = {0x1000, 0x28};
  auto b = morvane::test::BuildPe(plan);
  // Turns an RVA in this section into an index into the file's bytes, so 0x1100 becomes 0x500.
  auto at = [](std::uint32_t rva) { return std::size_t{rva} - 0x1000 + 0x400; };
  // Offsets 16, 20 and 24 of the export directory hold the ordinal base and the counts of
  // functions and names; the next line stores the three array RVAs.
  Put32(b, at(0x1000) + 16, 1), Put32(b, at(0x1000) + 20, count), Put32(b, at(0x1000) + 24, count);
  Put32(b, at(0x1000) + 28, functions), Put32(b, at(0x1000) + 32, names), Put32(b, at(0x1000) + 36, ordinals);
  for (std::uint32_t i = 0; i < count; ++i) {
    Put32(b, at(functions + 4 * i), 0x1000 + i);
    Put32(b, at(names + 4 * i), texts + 16 * i);
    // With 1,024 functions, name 0 gets index 1,023 and name 1,023 gets index 0. Indexes are 16
    // bits wide, so count must not exceed 65,536.
    Put16(b, at(ordinals + 2 * i), static_cast<std::uint16_t>(count - 1 - i));  // names in reverse order
    char name[24];
    std::snprintf(name, sizeof name, "Function%u", i);
    PutString(b, at(texts + 16 * i), name);
  }
  return b;
}

// Building and parsing the image stay outside the timed loop, which covers ExportInput and
// BuildExportModel together.
void BM_ExportModel(benchmark::State& state) {
  morvane::pe::LoadedImage image;
  image.AdoptBuffer(ExportImage(static_cast<std::uint32_t>(state.range(0))));
  image.ParseImage();
  for (auto _ : state)
    benchmark::DoNotOptimize(
        morvane::directories::BuildExportModel(morvane::directories::ExportInput(image)));
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ExportModel)->Arg(1024)->Arg(65535)->Unit(benchmark::kMillisecond);

// One relocation block of `count` entries.
void BM_RelocationEntries(benchmark::State& state) {
  const auto count = static_cast<std::uint32_t>(state.range(0));
  // The block's 8-byte header plus 2 bytes an entry: 32,000 entries give 64,008 bytes.
  const std::uint32_t size = 8 + 2 * count;
  morvane::test::ImagePlan plan;
  plan.sections = {{".reloc", 0x1000, size, 0x400, size}};
  plan.directories[5] = {0x1000, size};
  auto b = morvane::test::BuildPe(plan);
  Put32(b, 0x400, 0x1000), Put32(b, 0x404, size);
  // The high 4 bits hold type 3 (HIGHLOW) and the low 12 the offset in the page, so entry 4,096
  // wraps to offset 0.
  for (std::uint32_t i = 0; i < count; ++i)
    Put16(b, 0x408 + 2 * i, static_cast<std::uint16_t>(0x3000 | (i & 0xFFF)));
  morvane::pe::LoadedImage image;
  image.AdoptBuffer(std::move(b));
  image.ParseImage();
  for (auto _ : state)
    benchmark::DoNotOptimize(
        morvane::directories::BuildRelocationEntryTable(morvane::directories::RelocationInput(image), 0));
  // Counts entries, not blocks, so the reported rate is entries per second.
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_RelocationEntries)->Arg(32000)->Unit(benchmark::kMillisecond);

}  // namespace
