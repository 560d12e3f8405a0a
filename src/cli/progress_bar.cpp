/*
 * Redraws one terminal line in place: Update returns to the line's start, writes over it and
 * erases the leftover tail, and Clear wipes it before other output. The rate is the average since
 * construction, not a recent speed.
 */
#include "cli/progress_bar.h"

#include <cmath>
#include <cstdio>
#include <string>

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

namespace morvane::cli {

bool StandardErrorIsTerminal() {
#ifdef _WIN32
  return _isatty(_fileno(stderr)) != 0;
#else
  return ::isatty(STDERR_FILENO) != 0;
#endif
}

// An empty total turns the bar off, which also keeps Update from dividing by zero.
ProgressBar::ProgressBar(std::ostream& err, std::size_t total, bool shown)
    : err_(err), total_(total), shown_(shown && total > 0) {}

void ProgressBar::Update(std::size_t done) {
  if (!shown_) return;
  const Clock::time_point now = Clock::now();
  if (done < total_ && now - lastDraw_ < std::chrono::milliseconds(100)) return;
  lastDraw_ = now;
  const double seconds = std::chrono::duration<double>(now - start_).count();
  const double rate = seconds > 0 ? static_cast<double>(done) / seconds : 0.0;
  constexpr std::size_t kWidth = 30;
  // With 50 of 200 done, 50 * 30 / 200 gives 7 marks and 23 dots. `done` must not exceed the
  // total, or the unsigned subtractions below wrap.
  const std::size_t filled = done * kWidth / total_;
  char numbers[128];
  if (rate > 0) {
    // 150 files left at 2 files/s are 75 seconds, shown as 1:15.
    const auto left = std::lround(static_cast<double>(total_ - done) / rate);
    std::snprintf(numbers, sizeof numbers, " %zu/%zu files  %.1f files/s  %ld:%02ld left", done, total_, rate,
                  left / 60, left % 60);
  } else {
    std::snprintf(numbers, sizeof numbers, " %zu/%zu files", done, total_);
  }
  err_ << "\r[" << std::string(filled, '#') << std::string(kWidth - filled, '.') << ']' << numbers << "\x1b[K"
       << std::flush;
  drawn_ = true;
}

void ProgressBar::Clear() {
  if (!drawn_) return;
  err_ << "\r\x1b[K" << std::flush;
  drawn_ = false;
}

}  // namespace morvane::cli
