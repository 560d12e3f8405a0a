/*
 * Checks that ForEachInOrder calls a worker for each file index, possibly on several threads, and
 * passes the resulting FileDump objects to a second callback in index order. The first test's
 * workers count themselves with atomics because they may overlap. The second callbacks append to
 * plain vectors without a lock, so the tests rely on those calls not overlapping.
 */
#include "cli/in_order.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace morvane::cli {
namespace {

// Later files finish first (each sleeps less than the one before): the results must still arrive
// in the order of the files, whatever the number of threads.
TEST(InOrderTest, ResultsArriveInTheOrderOfTheFilesWhicheverFinishesFirst) {
  constexpr std::size_t kCount = 40;
  for (const unsigned jobs : {1u, 2u, 3u, 8u, 0u}) {
    std::vector<std::string> taken;
    std::atomic<int> running{0}, mostAtOnce{0};
    ForEachInOrder(
        kCount, jobs,
        [&](std::size_t i) {
          const int now = ++running;
          // Raises the maximum without a lock. A failed exchange reloads seen, and the loop ends
          // once another thread has stored a value at least as large.
          for (int seen = mostAtOnce; now > seen && !mostAtOnce.compare_exchange_weak(seen, now);) {
          }
          // The modulo applies to the whole product: file 0 sleeps 8000 % 1700 = 1200
          // microseconds, file 6 not at all and file 7 1500.
          std::this_thread::sleep_for(std::chrono::microseconds(200 * (kCount - i) % 1700));
          --running;
          FileDump dump;
          dump.out = std::to_string(i);
          return dump;
        },
        [&](FileDump& dump) { taken.push_back(dump.out); });
    ASSERT_EQ(taken.size(), kCount) << "jobs " << jobs;
    for (std::size_t i = 0; i < kCount; ++i) EXPECT_EQ(taken[i], std::to_string(i)) << "jobs " << jobs;
    if (jobs == 1) {
      EXPECT_EQ(mostAtOnce, 1);
    }
    if (jobs == 3) {
      EXPECT_LE(mostAtOnce, 3);
    }
  }
}

TEST(InOrderTest, WhatAFileThrowsReachesTheCallerAfterTheFilesBeforeIt) {
  for (const unsigned jobs : {1u, 4u}) {
    std::vector<std::size_t> taken;
    auto run = [&] {
      ForEachInOrder(
          100, jobs,
          [](std::size_t i) {
            if (i == 7) throw std::runtime_error("file 7");
            return FileDump{};
          },
          [&](FileDump&) { taken.push_back(taken.size()); });
    };
    EXPECT_THROW(run(), std::runtime_error) << "jobs " << jobs;
    // Files 0 to 6 are handed over; later ones are not, even if their work is already done.
    EXPECT_EQ(taken.size(), 7u) << "jobs " << jobs;
  }
}

TEST(InOrderTest, NoFilesIsNoWork) {
  bool called = false;
  ForEachInOrder(
      0, 4,
      [&](std::size_t) {
        called = true;
        return FileDump{};
      },
      [&](FileDump&) { called = true; });
  EXPECT_FALSE(called);
}

}  // namespace
}  // namespace morvane::cli
