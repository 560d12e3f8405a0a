#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <mutex>

#include "pe/bus_error_guard.h"

namespace morvane::pe {

namespace {

// One slot per mapping open at once: a dump holds one file per thread.
struct Slot {
  std::atomic<bool> taken{false};
  std::atomic<std::uintptr_t> begin{0};
  std::atomic<std::uintptr_t> end{0};
  std::atomic<std::atomic<bool>*> cutShort{nullptr};
};
constexpr std::size_t kSlots = 256;
std::array<Slot, kSlots> slots;

std::uintptr_t pageSize = 0;  // read once, before the handler is installed
struct sigaction previous {};

// Runs in the thread whose read faulted. mmap is a plain system call here, safe in a handler.
void OnBusError(int signal, siginfo_t* info, void* /*context*/) {
  const auto at = reinterpret_cast<std::uintptr_t>(info->si_addr);
  for (Slot& slot : slots) {
    // The end is set last and cleared first, so that a slot being taken or released matches nothing.
    const std::uintptr_t end = slot.end.load(std::memory_order_acquire);
    if (at >= end || at < slot.begin.load(std::memory_order_acquire)) continue;
    void* page = static_cast<char*>(info->si_addr) - (at & (pageSize - 1));
    if (::mmap(page, pageSize, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0) == MAP_FAILED)
      break;
    if (std::atomic<bool>* flag = slot.cutShort.load(std::memory_order_acquire))
      flag->store(true, std::memory_order_relaxed);
    return;  // the read runs again, on zeros
  }
  // Not ours: hand it back. A fault repeats when the read runs again; a sent signal is sent again.
  ::sigaction(signal, &previous, nullptr);
  if (info->si_code <= 0) ::raise(signal);
}

void InstallHandler() {
  pageSize = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
  struct sigaction action {};
  action.sa_sigaction = OnBusError;
  action.sa_flags = SA_SIGINFO;
  sigemptyset(&action.sa_mask);
  ::sigaction(SIGBUS, &action, &previous);
}

}  // namespace

int GuardMappedRange(const void* begin, std::size_t size, std::atomic<bool>* cutShort) {
  static std::once_flag installed;
  std::call_once(installed, InstallHandler);
  for (std::size_t k = 0; k < kSlots; ++k) {
    bool expected = false;
    if (!slots[k].taken.compare_exchange_strong(expected, true)) continue;
    const auto at = reinterpret_cast<std::uintptr_t>(begin);
    slots[k].cutShort.store(cutShort, std::memory_order_release);
    slots[k].begin.store(at, std::memory_order_release);
    slots[k].end.store(at + size, std::memory_order_release);
    return static_cast<int>(k);
  }
  return -1;
}

void ReleaseGuardedRange(int slot) {
  if (slot < 0 || static_cast<std::size_t>(slot) >= kSlots) return;
  Slot& released = slots[static_cast<std::size_t>(slot)];
  released.end.store(0, std::memory_order_release);
  released.begin.store(0, std::memory_order_release);
  released.cutShort.store(nullptr, std::memory_order_release);
  released.taken.store(false, std::memory_order_release);
}

}  // namespace morvane::pe
