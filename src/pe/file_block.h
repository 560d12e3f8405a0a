#pragma once
// A whole file as a block: read at the speed of reading it (filled once by the read itself, with no
// zeroing pass of our own and as few page faults as the system allows), or mapped.

#include <filesystem>

#include "pe/load_failure.h"
#include "pe/result.h"
#include "pe/shared_block.h"

namespace morvane::pe {

// The file's bytes as they were when read, in memory of our own: a file that is later changed or
// cut shorter cannot change or take away what was read (a mapping of the file could). The block, or
// OpenFailed (a folder included), AllocationFailed, or ReadFailed for an empty file, one whose size
// is unknown or above 4 GiB, or one that shrank while it was read. The file is opened for reading only.
Result<SharedBlock, LoadFailure> ReadFileBlock(const std::filesystem::path& path);

// The file mapped read-only, for a reader that is done within moments (the command line): only the
// pages looked at are ever read, so that a large file costs what is shown of it rather than its size.
// The bytes may change if the file is written meanwhile; every read stays inside the block all the
// same. If the file is cut shorter, the pages past its new end read as zeros instead of ending the
// program, and the block's cutShort() says so. The same failures as ReadFileBlock. Where no mapping
// can be made (and on Windows) the file is read as ReadFileBlock does.
Result<SharedBlock, LoadFailure> MapFileBlock(const std::filesystem::path& path);

}  // namespace morvane::pe
