#pragma once
// Reads a whole file into a new block at the speed of reading it: the block is filled once by the
// read itself, with no zeroing pass of our own and as few page faults as the system allows.

#include <filesystem>

#include "pe/load_failure.h"
#include "pe/shared_block.h"

namespace morvane::pe {

// The file's bytes as they were when read, in memory of our own: a file that is later changed or
// cut shorter cannot change or take away what was read (a mapping of the file could). None, or
// OpenFailed (a folder included), AllocationFailed, or ReadFailed for an empty file, one whose size
// is unknown or above 4 GiB, or one that shrank while it was read. The file is opened for reading only.
LoadFailure ReadFileBlock(const std::filesystem::path& path, SharedBlock& block);

}  // namespace morvane::pe
