#include "cli/in_order.h"

#ifdef MORVANE_HAVE_TBB
#include <tbb/global_control.h>
#include <tbb/info.h>
#include <tbb/parallel_pipeline.h>
#include <tbb/task_arena.h>
#endif

namespace morvane::cli {

#ifdef MORVANE_HAVE_TBB

void ForEachInOrder(std::size_t count, unsigned jobs, const std::function<FileDump(std::size_t)>& make,
                    const std::function<void(FileDump&)>& take) {
  const int threads = jobs > 0 ? static_cast<int>(jobs) : tbb::info::default_concurrency();
  // Allows more threads than cores when asked: --jobs is the user's to choose.
  const tbb::global_control allowed(tbb::global_control::max_allowed_parallelism,
                                    static_cast<std::size_t>(threads));
  tbb::task_arena arena(threads);
  arena.execute([&] {
    std::size_t next = 0;
    // A few results per thread may wait for their turn to be printed.
    tbb::parallel_pipeline(
        static_cast<std::size_t>(threads) * 4,
        tbb::make_filter<void, std::size_t>(tbb::filter_mode::serial_in_order,
                                            [&](tbb::flow_control& control) -> std::size_t {
                                              if (next == count) {
                                                control.stop();
                                                return 0;
                                              }
                                              return next++;
                                            }) &
            tbb::make_filter<std::size_t, FileDump>(tbb::filter_mode::parallel,
                                                    [&](std::size_t i) { return make(i); }) &
            tbb::make_filter<FileDump, void>(tbb::filter_mode::serial_in_order,
                                             [&](FileDump dump) { take(dump); }));
  });
}

#else

void ForEachInOrder(std::size_t count, unsigned, const std::function<FileDump(std::size_t)>& make,
                    const std::function<void(FileDump&)>& take) {
  for (std::size_t i = 0; i < count; ++i) {
    FileDump dump = make(i);
    take(dump);
  }
}

#endif

}  // namespace morvane::cli
