#include "cli/in_order.h"

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace morvane::cli {

namespace {

// The results between the workers and the taker. Result i waits in slot i % size until it is
// taken; a worker starts i only once result i - size is taken, so a slot is never in use twice.
class ResultWindow {
 public:
  ResultWindow(std::size_t count, std::size_t size) : count_(count), slots_(size) {}

  // The next index to make, or nothing when all are handed out or the run was stopped.
  std::optional<std::size_t> Next() {
    std::unique_lock lock(mutex_);
    room_.wait(lock, [&] { return stopped_ || next_ == count_ || next_ < taken_ + slots_.size(); });
    if (stopped_ || next_ == count_) return std::nullopt;
    return next_++;
  }
  void Put(std::size_t i, std::optional<FileDump> result, std::exception_ptr error) {
    const std::lock_guard lock(mutex_);
    Slot& slot = slots_[i % slots_.size()];
    slot.result = std::move(result);
    slot.error = std::move(error);
    slot.filled = true;
    ready_.notify_all();
  }
  // Waits for result `taken`, in order; rethrows what its make threw.
  FileDump Take() {
    std::unique_lock lock(mutex_);
    Slot& slot = slots_[taken_ % slots_.size()];
    ready_.wait(lock, [&] { return slot.filled; });
    Slot done = std::move(slot);
    slot = Slot();
    ++taken_;
    room_.notify_all();
    if (done.error) std::rethrow_exception(done.error);
    return std::move(*done.result);
  }
  void Stop() {
    const std::lock_guard lock(mutex_);
    stopped_ = true;
    room_.notify_all();
  }

 private:
  struct Slot {
    bool filled = false;
    std::optional<FileDump> result;
    std::exception_ptr error;
  };
  std::mutex mutex_;
  std::condition_variable ready_, room_;
  const std::size_t count_;
  std::vector<Slot> slots_;
  std::size_t next_ = 0, taken_ = 0;
  bool stopped_ = false;
};

}  // namespace

void ForEachInOrder(std::size_t count, unsigned jobs, const std::function<FileDump(std::size_t)>& make,
                    const std::function<void(FileDump&)>& take) {
  const std::size_t threads =
      std::min<std::size_t>(count, jobs > 0 ? jobs : std::max(1u, std::thread::hardware_concurrency()));
  if (threads <= 1) {
    for (std::size_t i = 0; i < count; ++i) {
      FileDump dump = make(i);
      take(dump);
    }
    return;
  }
  // A few results per thread may wait for their turn to be taken.
  ResultWindow window(count, threads * 4);
  std::vector<std::thread> workers;
  workers.reserve(threads);
  for (std::size_t t = 0; t < threads; ++t)
    workers.emplace_back([&] {
      while (const std::optional<std::size_t> i = window.Next()) {
        try {
          window.Put(*i, make(*i), nullptr);
        } catch (...) {
          window.Put(*i, std::nullopt, std::current_exception());
        }
      }
    });
  std::exception_ptr failed;
  try {
    for (std::size_t i = 0; i < count; ++i) {
      FileDump dump = window.Take();
      take(dump);
    }
  } catch (...) {
    failed = std::current_exception();
    window.Stop();
  }
  for (std::thread& worker : workers) worker.join();
  if (failed) std::rethrow_exception(failed);
}

}  // namespace morvane::cli
