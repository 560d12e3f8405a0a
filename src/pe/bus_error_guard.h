#pragma once
// A read of a file mapping past the end of its file raises SIGBUS, which ends the program: another
// process may cut a file shorter while we have it mapped. Inside a guarded range, the page that
// faulted is replaced by a page of zeros, the range's flag is raised, and the read goes on. A
// SIGBUS anywhere else goes to whatever handled it before, as if no guard were installed.

#include <atomic>
#include <cstddef>

namespace morvane::pe {

// Guards the `size` bytes at `begin` until ReleaseGuardedRange; `cutShort` must outlive the guard.
// The slot to release, or -1 when every slot is in use (the caller then does not map the file).
int GuardMappedRange(const void* begin, std::size_t size, std::atomic<bool>* cutShort);
void ReleaseGuardedRange(int slot);

}  // namespace morvane::pe
