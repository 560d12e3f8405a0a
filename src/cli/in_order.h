#pragma once
// Work on many files at once with the results taken in the order of the files.

#include <cstddef>
#include <functional>

#include "cli/file_dump.h"

namespace morvane::cli {

// Runs make(i) for every i below count on up to `jobs` threads (0: one per core) and gives each
// result to take, one at a time and in the order of i. Only a few results wait at once, so memory
// stays that of a few files. What make or take throws reaches the caller once every thread has stopped.
void ForEachInOrder(std::size_t count, unsigned jobs, const std::function<FileDump(std::size_t)>& make,
                    const std::function<void(FileDump&)>& take);

}  // namespace morvane::cli
