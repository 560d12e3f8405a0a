#pragma once
// A progress line on standard error while many files are dumped: files done, files per second and
// the time left. Drawn only on a terminal, so that a log or a pipe gets no control characters.

#include <chrono>
#include <cstddef>
#include <ostream>

namespace morvane::cli {

// Whether the process's standard error is a terminal.
bool StandardErrorIsTerminal();

class ProgressBar {
 public:
  // Draws nothing unless `shown`.
  ProgressBar(std::ostream& err, std::size_t total, bool shown);
  // `done` files are finished; redraws at most ten times a second, and at the last file.
  void Update(std::size_t done);
  // Takes the line away, so that a message can be written on a clean line.
  void Clear();

 private:
  using Clock = std::chrono::steady_clock;
  std::ostream& err_;
  std::size_t total_;
  bool shown_;
  bool drawn_ = false;
  Clock::time_point start_ = Clock::now();
  Clock::time_point lastDraw_{};
};

}  // namespace morvane::cli
