// The output is replaced durably and without following planted names: the calls come in the order
// that makes a crash at any moment leave the old file or the new one whole, a failure at any step
// leaves the old output and no temporary file, and a taken temporary name is never opened.

#include "pe/durable_file.h"

#include <gtest/gtest.h>

#include <deque>
#include <regex>
#include <set>
#include <string>
#include <vector>

#ifndef _WIN32
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include "pe/section_appender.h"
#include "support/pe_builder.h"

namespace morvane::pe {
namespace {

namespace fs = std::filesystem;

// Records every call, passes it on to the real file system, and can make one call fail (that call
// then does nothing, except Close, which still closes) or hand out chosen names first.
class RecordingCalls final : public FileCalls {
 public:
  std::vector<std::string> calls;
  // Must match a string passed to Call exactly. UnpredictableName and Remove record themselves
  // without going through Call, so naming either of them here makes nothing fail.
  std::string failing;            // the name of the call that fails
  std::deque<std::string> names;  // handed out before the real unpredictable names
  std::vector<fs::path> created;  // every path CreateNew was asked for
  // Set before the failure check, so it holds the requested folder even when FlushFolder is the
  // call made to fail.
  fs::path flushedFolder;

  std::string UnpredictableName() override {
    calls.push_back("UnpredictableName");
    if (names.empty()) return real_.UnpredictableName();
    std::string name = names.front();
    names.pop_front();
    return name;
  }
  // The path is recorded before the outcome is known, so refused tries count in created too. The
  // forced failure is CreateFailure::Failed, which MemoryToFile answers by giving up, whereas a
  // name that is already taken makes it ask for another.
  Result<FileHandle, CreateFailure> CreateNew(const fs::path& path) override {
    created.push_back(path);
    if (!Call("CreateNew")) return CreateFailure::Failed;
    return real_.CreateNew(path);
  }
  bool Write(FileHandle file, const std::uint8_t* bytes, std::size_t size) override {
    // The && skips the real write when this call is the failing one, so the temporary file exists
    // but stays empty.
    return Call("Write") && real_.Write(file, bytes, size);
  }
  bool SetPermissions(FileHandle file, fs::perms permissions) override {
    return Call("SetPermissions") && real_.SetPermissions(file, permissions);
  }
  bool FlushFile(FileHandle file) override { return Call("FlushFile") && real_.FlushFile(file); }
  // The operands are swapped compared with the other methods: the real close runs first, so a
  // forced failure does not leak the handle. If the real close itself fails, "Close" is not
  // recorded.
  bool Close(FileHandle file) override { return real_.Close(file) && Call("Close"); }
  bool Replace(const fs::path& from, const fs::path& to) override {
    return Call("Replace") && real_.Replace(from, to);
  }
  bool FlushFolder(const fs::path& folder) override {
    flushedFolder = folder;
    return Call("FlushFolder") && real_.FlushFolder(folder);
  }
  void Remove(const fs::path& path) override {
    calls.push_back("Remove");
    real_.Remove(path);
  }

 private:
  // Records before comparing, so a failing step still shows up in calls, ahead of the cleanup that
  // follows it.
  bool Call(const std::string& name) {
    calls.push_back(name);
    return name != failing;
  }
  FileCalls& real_ = SystemFileCalls();
};

// Directory iteration has no fixed order, so a set makes the comparison stable. Names starting
// with a dot are included, which is what lets the tests notice a leftover temporary file.
std::set<std::string> FolderNames(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
  return names;
}

// The two images differ in both size and fill byte, so an output that is cut short or only partly
// overwritten equals neither.
const std::vector<std::uint8_t> kNewImage(0x3000, 0x5A);
const std::vector<std::uint8_t> kOldOutput(0x100, 0x11);

TEST(DurableFileTest, TemporaryNameIsHiddenMarkedAndBesideTheOutput) {
  const fs::path output = fs::path("some") / "folder" / "app_New.exe";
  EXPECT_EQ(TemporaryPathFor(output, "Ab12cd34Ef56"),
            fs::path("some") / "folder" / ".app_New.exe.morvane-Ab12cd34Ef56");
  // A bare file name has no parent folder, and the result must stay a bare relative name.
  EXPECT_EQ(TemporaryPathFor("app_New.exe", "x"), fs::path(".app_New.exe.morvane-x"));
}

TEST(DurableFileTest, UnpredictableNamesDiffer) {
  std::set<std::string> seen;
  for (int i = 0; i < 100; ++i) {
    const std::string name = SystemFileCalls().UnpredictableName();
    EXPECT_GE(name.size(), 12u);
    // Letters and digits alone keep the name a single path component, with no separator that could
    // move the file to another folder.
    EXPECT_TRUE(std::regex_match(name, std::regex("[A-Za-z0-9]+"))) << name;
    seen.insert(name);
  }
  EXPECT_EQ(seen.size(), 100u);
}

TEST(DurableFileTest, WritesFlushesRenamesThenFlushesTheFolder) {
  const test::TempDir dir;
  const fs::path output = dir.Write("app_New.exe", kOldOutput);
  RecordingCalls calls;
  std::vector<std::string> debug;
  ASSERT_EQ(MemoryToFile(
                kNewImage.data(), static_cast<std::uint32_t>(kNewImage.size()), output,
                [&](std::string_view t) { debug.emplace_back(t); }, fs::perms(0644), calls),
            WriteFailure::None);
  // The permissions are set before FlushFile so that the flush comes after every change to the
  // file. Replace must wait for that flush, or the output's name could point at data not yet on
  // disk. The folder is flushed last because the rename is a change to the folder.
  EXPECT_EQ(calls.calls,
            (std::vector<std::string>{"UnpredictableName", "CreateNew", "Write", "SetPermissions",
                                      "FlushFile", "Close", "Replace", "FlushFolder"}));
  EXPECT_EQ(calls.flushedFolder, dir.path());
  ASSERT_EQ(calls.created.size(), 1u);
  // A rename is only atomic within one file system, so the temporary file has to be created in the
  // output's own folder.
  EXPECT_EQ(calls.created[0].parent_path(), dir.path());
  EXPECT_TRUE(debug.empty());
  EXPECT_EQ(test::ReadAll(output), kNewImage);
  EXPECT_EQ(FolderNames(dir.path()), std::set<std::string>{"app_New.exe"})
      << "the temporary file became the output";
}

TEST(DurableFileTest, AFailureAtAnyStepKeepsTheOldOutputAndRemovesTheTemporaryFile) {
  // Each row gives the exact calls expected. When CreateNew fails there is no handle or file, so
  // neither Close nor Remove follows. The FlushFile and Close rows have equal lists for different
  // reasons: in the first, Close is cleanup; in the second, it is the failing step and is not
  // tried again.
  const struct {
    std::string failing;
    WriteFailure failure;
    std::string message;
    std::vector<std::string> calls;
  } cases[] = {
      {"CreateNew",
       WriteFailure::CannotOpen,
       "MemoryToFile 打开文件失败!",
       {"UnpredictableName", "CreateNew"}},
      {"Write",
       WriteFailure::CannotWrite,
       "MemoryToFile 写入文件失败!",
       {"UnpredictableName", "CreateNew", "Write", "Close", "Remove"}},
      {"SetPermissions",
       WriteFailure::CannotWrite,
       "MemoryToFile 写入文件失败!",
       {"UnpredictableName", "CreateNew", "Write", "SetPermissions", "Close", "Remove"}},
      {"FlushFile",
       WriteFailure::CannotWrite,
       "MemoryToFile 写入文件失败!",
       {"UnpredictableName", "CreateNew", "Write", "SetPermissions", "FlushFile", "Close", "Remove"}},
      {"Close",
       WriteFailure::CannotWrite,
       "MemoryToFile 写入文件失败!",
       {"UnpredictableName", "CreateNew", "Write", "SetPermissions", "FlushFile", "Close", "Remove"}},
      {"Replace",
       WriteFailure::CannotWrite,
       "MemoryToFile 写入文件失败!",
       {"UnpredictableName", "CreateNew", "Write", "SetPermissions", "FlushFile", "Close", "Replace",
        "Remove"}},
  };
  for (const auto& c : cases) {
    const test::TempDir dir;
    const fs::path output = dir.Write("app_New.exe", kOldOutput);
    RecordingCalls calls;
    calls.failing = c.failing;
    std::vector<std::string> debug;
    EXPECT_EQ(MemoryToFile(
                  kNewImage.data(), static_cast<std::uint32_t>(kNewImage.size()), output,
                  [&](std::string_view t) { debug.emplace_back(t); }, fs::perms(0644), calls),
              c.failure)
        << c.failing;
    EXPECT_EQ(debug, std::vector<std::string>{c.message}) << c.failing;
    EXPECT_EQ(calls.calls, c.calls) << c.failing;
    EXPECT_EQ(test::ReadAll(output), kOldOutput) << c.failing;
    EXPECT_EQ(FolderNames(dir.path()), std::set<std::string>{"app_New.exe"})
        << c.failing << ": nothing left behind";
  }
}

TEST(DurableFileTest, AFailedFolderFlushIsReportedAfterTheRename) {
  const test::TempDir dir;
  const fs::path output = dir.Write("app_New.exe", kOldOutput);
  RecordingCalls calls;
  calls.failing = "FlushFolder";
  std::vector<std::string> debug;
  EXPECT_EQ(MemoryToFile(
                kNewImage.data(), static_cast<std::uint32_t>(kNewImage.size()), output,
                [&](std::string_view t) { debug.emplace_back(t); }, std::nullopt, calls),
            WriteFailure::CannotWrite);
  EXPECT_EQ(debug, std::vector<std::string>{"MemoryToFile 写入文件失败!"});
  // The rename has already happened when the folder flush fails, so CannotWrite does not imply
  // that the old output is still there.
  EXPECT_EQ(test::ReadAll(output), kNewImage)
      << "the output is whole; only its rename may not survive a crash";
}

TEST(DurableFileTest, ATakenTemporaryNameIsNeverOpened) {
  const test::TempDir dir;
  // Only the path is formed here; no old output exists, so this test also covers writing an output
  // for the first time.
  const fs::path output = dir.path() / "app_New.exe";
  const std::vector<std::uint8_t> planted(0x20, 0x77);
  dir.Write(TemporaryPathFor(output, "taken").filename().string(), planted);
  RecordingCalls calls;
  calls.names = {"taken"};
#ifndef _WIN32
  // A link to a file, and a dangling link whose target would be created if it were followed.
  const fs::path victim = dir.Write("victim.txt", {'k', 'e', 'e', 'p'});
  fs::create_symlink(victim, TemporaryPathFor(output, "linked"));
  fs::create_symlink(dir.path() / "created-through-link", TemporaryPathFor(output, "dangling"));
  calls.names.push_back("linked");
  calls.names.push_back("dangling");
#endif
  // Must be read before MemoryToFile runs, because UnpredictableName removes each name it hands
  // out. With the links there are 3 taken names and so 4 CreateNew calls; on Windows it is 1 and
  // 2.
  const std::size_t taken = calls.names.size();
  ASSERT_EQ(MemoryToFile(kNewImage.data(), static_cast<std::uint32_t>(kNewImage.size()), output, {},
                         std::nullopt, calls),
            WriteFailure::None);
  EXPECT_EQ(calls.created.size(), taken + 1) << "one try per taken name, then a fresh one";
  EXPECT_EQ(test::ReadAll(output), kNewImage);
  EXPECT_EQ(test::ReadAll(TemporaryPathFor(output, "taken")), planted);
#ifndef _WIN32
  EXPECT_EQ(test::ReadAll(victim), (std::vector<std::uint8_t>{'k', 'e', 'e', 'p'}));
  // The dangling link's target is still absent, so creating the temporary file did not go through
  // the link.
  EXPECT_FALSE(fs::exists(dir.path() / "created-through-link"));
  // is_symlink looks at the link itself, so this shows that it was not swapped for a regular file.
  EXPECT_TRUE(fs::is_symlink(TemporaryPathFor(output, "linked")));
#endif
}

#ifndef _WIN32
// Writes the first half of the block, tells the parent process so, and waits to be killed.
class StopsHalfWay final : public FileCalls {
 public:
  explicit StopsHalfWay(int tell) : tell_(tell) {}
  std::string UnpredictableName() override { return real_.UnpredictableName(); }
  Result<FileHandle, CreateFailure> CreateNew(const fs::path& path) override { return real_.CreateNew(path); }
  // Never returns, so MemoryToFile gets no further than this call in the child. The byte is sent
  // only after the half block is written, which tells the parent that the data is in place. pause
  // sits in a loop because it returns after a handled signal.
  bool Write(FileHandle file, const std::uint8_t* bytes, std::size_t size) override {
    real_.Write(file, bytes, size / 2);
    const char byte = 'w';
    if (::write(tell_, &byte, 1) != 1) _exit(2);
    for (;;) pause();
  }
  bool SetPermissions(FileHandle file, fs::perms permissions) override {
    return real_.SetPermissions(file, permissions);
  }
  bool FlushFile(FileHandle file) override { return real_.FlushFile(file); }
  bool Close(FileHandle file) override { return real_.Close(file); }
  bool Replace(const fs::path& from, const fs::path& to) override { return real_.Replace(from, to); }
  bool FlushFolder(const fs::path& folder) override { return real_.FlushFolder(folder); }
  void Remove(const fs::path& path) override { real_.Remove(path); }

 private:
  int tell_;
  FileCalls& real_ = SystemFileCalls();
};

TEST(DurableFileTest, AProcessKilledWhileWritingLeavesTheOldOutputAndAMarkedTemporaryFile) {
  const test::TempDir dir;
  const fs::path output = dir.Write("app_New.exe", kOldOutput);
  // 64u << 20 is 67,108,864 bytes, so the child stops after 33,554,432 of them.
  const std::vector<std::uint8_t> large(64u << 20, 0xA5);
  int pipe[2];
  ASSERT_EQ(::pipe(pipe), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    StopsHalfWay calls(pipe[1]);
    MemoryToFile(large.data(), static_cast<std::uint32_t>(large.size()), output, {}, std::nullopt, calls);
    // Reached only if MemoryToFile returns; the parent then sees a normal exit instead of a
    // signal. _exit also keeps the child from running the rest of the test and its destructors on
    // the shared folder.
    _exit(3);
  }
  ::close(pipe[1]);
  char byte = 0;
  // The parent has closed its own copy of the write end, so if the child dies early this read
  // returns 0 instead of blocking forever.
  ASSERT_EQ(::read(pipe[0], &byte, 1), 1) << "the child reached the middle of its write";
  ::close(pipe[0]);
  // SIGKILL cannot be caught, so the child gets no chance to clean up, much like a sudden crash of
  // the process.
  kill(child, SIGKILL);
  int status = 0;
  // Waiting for the child ensures it is gone before the folder is examined, and leaves no zombie
  // behind.
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status));

  EXPECT_EQ(test::ReadAll(output), kOldOutput);
  std::set<std::string> names = FolderNames(dir.path());
  ASSERT_EQ(names.size(), 2u);
  names.erase("app_New.exe");
  // With exactly two names present and the output's erased, the one remaining is the temporary
  // file.
  const std::string leftover = *names.begin();
  EXPECT_TRUE(std::regex_match(leftover, std::regex(R"(\.app_New\.exe\.morvane-[A-Za-z0-9]{12})")))
      << leftover;
  // Bytes already handed to the system outlive the killed process, so exactly half the image
  // remains even though FlushFile was never reached.
  EXPECT_EQ(fs::file_size(dir.path() / leftover), large.size() / 2);
  // The child stopped before any SetPermissions call, so these are the permissions that CreateNew
  // gave the file.
  EXPECT_EQ(fs::status(dir.path() / leftover).permissions() & fs::perms::all, fs::perms(0600))
      << "a half-written file is its owner's only";
}
#endif

}  // namespace
}  // namespace morvane::pe
