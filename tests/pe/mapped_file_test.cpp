// The mapped way to a file's bytes: what it gives, and a file cut shorter while it is mapped.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <vector>

#include "pe/loaded_image.h"
#include "support/pe_builder.h"

#ifndef _WIN32
#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace morvane::pe {
namespace {

using test::BuildPe;

std::vector<std::uint8_t> PatternedImage(std::size_t size) {
  std::vector<std::uint8_t> bytes = BuildPe(test::TwoSectionPlan());
  bytes.resize(size);
  for (std::size_t i = 0x1000; i < size; ++i) bytes[i] = static_cast<std::uint8_t>(i * 131 + (i >> 12) + 1);
  return bytes;
}

TEST(MappedFileTest, GivesWhatACopyGives) {
  test::TempDir dir;
  const auto bytes = PatternedImage(3 * 1024 * 1024 + 7);
  const auto image = dir.Write("large.exe", bytes);
  const auto small = dir.Write("small.exe", BuildPe(test::TwoSectionPlan()));
  struct Case {
    const char* what;
    std::filesystem::path path;
  };
  const Case cases[] = {{"a large image", image},
                        {"a small image", small},
                        {"a missing file", dir.path() / "missing.exe"},
                        {"a folder", dir.path()},
                        {"an empty file", dir.Write("empty.exe", {})},
                        {"a text file", dir.Write("text.exe", {'h', 'i', '\n'})}};
  for (const Case& c : cases) {
    LoadedImage copied, mapped;
    EXPECT_EQ(mapped.Load(c.path, FileAccess::Map), copied.Load(c.path, FileAccess::Copy)) << c.what;
    ASSERT_EQ(mapped.fileSize(), copied.fileSize()) << c.what;
    EXPECT_TRUE(
        std::equal(copied.view().data(), copied.view().data() + copied.fileSize(), mapped.view().data()))
        << c.what;
    EXPECT_EQ(mapped.exportDirectory(), copied.exportDirectory()) << c.what;
    EXPECT_FALSE(mapped.block().cutShort()) << c.what;
  }
}

#ifndef _WIN32

// Another process may cut the file shorter while we read it: the pages past its new end must read
// as zeros (the system would otherwise end the program with SIGBUS), and the block says so.
TEST(MappedFileTest, AFileCutShorterReadsAsZerosPastItsNewEndAndSaysSo) {
  test::TempDir dir;
  const auto bytes = PatternedImage(1024 * 1024);
  const auto path = dir.Write("image.exe", bytes);
  LoadedImage image, copy;
  ASSERT_EQ(image.Load(path, FileAccess::Map), LoadFailure::None);
  ASSERT_EQ(copy.Load(path, FileAccess::Copy), LoadFailure::None);
  const SharedBlock kept = image.block();  // a block outlives the image it came from
  image.Release();

  constexpr std::size_t kKept = 64 * 1024;
  std::filesystem::resize_file(path, kKept);
  const ByteView view = kept.view();
  ASSERT_EQ(view.size(), bytes.size());
  EXPECT_TRUE(std::equal(bytes.begin(), bytes.begin() + kKept, view.data())) << "the bytes still in the file";
  EXPECT_TRUE(std::all_of(view.data() + kKept, view.data() + view.size(), [](std::uint8_t b) {
    return b == 0;
  })) << "the bytes cut away";
  EXPECT_TRUE(kept.cutShort());
  EXPECT_EQ(view.cstring(view.size() - 5), "") << "a text at the end of the block";
  EXPECT_FALSE(copy.block().cutShort()) << "a copy is not the file";
  EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), copy.view().data()));
}

// Killed by SIGBUS, or, in a build with AddressSanitizer (whose handler was installed before the
// guard's and gets the signal back), its report and exit code 1. The child's own exit codes are 0
// (a read of a zero page) and 3 to 5.
bool DiedOfBusError(int status) {
  if (WIFSIGNALED(status)) return WTERMSIG(status) == SIGBUS;
  return WIFEXITED(status) && WEXITSTATUS(status) == 1;
}

// The guard takes only faults in the mappings it guards: any other SIGBUS goes where it would
// without it.
TEST(MappedFileDeathTest, AnyOtherBusErrorStillEndsTheProgram) {
  test::TempDir dir;
  const auto path = dir.Write("image.exe", PatternedImage(256 * 1024));
  const auto other = dir.Write("other.bin", std::vector<std::uint8_t>(64 * 1024, 7));
  auto mapThenReadOther = [&] {
    LoadedImage image;
    if (image.Load(path, FileAccess::Map) != LoadFailure::None) std::_Exit(3);
    const int fd = ::open(other.c_str(), O_RDONLY);
    auto* bytes =
        static_cast<volatile std::uint8_t*>(::mmap(nullptr, 64 * 1024, PROT_READ, MAP_PRIVATE, fd, 0));
    if (::truncate(other.c_str(), 0) != 0) std::_Exit(4);
    std::_Exit(bytes[32 * 1024]);  // past the end of a file nobody guards
  };
  EXPECT_EXIT(mapThenReadOther(), DiedOfBusError, "");
  auto mapThenRaise = [&] {
    LoadedImage image;
    if (image.Load(path, FileAccess::Map) != LoadFailure::None) std::_Exit(3);
    ::raise(SIGBUS);
    std::_Exit(5);
  };
  EXPECT_EXIT(mapThenRaise(), DiedOfBusError, "");
}

#endif

}  // namespace
}  // namespace morvane::pe
