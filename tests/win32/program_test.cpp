// morvane.exe as a whole: a path on its command line, with Chinese characters and a space, opens
// as a drop does; the main window's close box ends the program.

#include "pe/text_codec.h"
#include "res/resource_ids.h"
#include "support/pe_builder.h"
#include "win32_fixture.h"

namespace morvane::test::win32 {

namespace {

struct Search {
  DWORD process;
  std::string caption;
  HWND found = nullptr;
};

HWND FindProcessWindow(DWORD process, const std::string& caption) {
  Search search{process, caption};
  EnumWindows(
      [](HWND hwnd, LPARAM data) {
        auto& s = *reinterpret_cast<Search*>(data);
        DWORD owner = 0;
        GetWindowThreadProcessId(hwnd, &owner);
        if (owner == s.process && IsWindowVisible(hwnd) && WindowText(hwnd) == s.caption) {
          s.found = hwnd;
          return FALSE;
        }
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// morvane.exe started with these arguments; ended by the destructor if still running.
class RunningProgram {
 public:
  explicit RunningProgram(const std::vector<std::wstring>& arguments) {
    const std::wstring program = (ProgramFolder() / "morvane.exe").wstring();
    std::wstring commandLine = L"\"" + program + L"\"";
    for (const auto& argument : arguments) commandLine += L" \"" + argument + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    started_ = CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                              nullptr, &startup, &process_) != FALSE;
  }
  ~RunningProgram() {
    if (!started_) return;
    if (WaitForSingleObject(process_.hProcess, 0) == WAIT_TIMEOUT) TerminateProcess(process_.hProcess, 1);
    CloseHandle(process_.hThread);
    CloseHandle(process_.hProcess);
  }
  RunningProgram(const RunningProgram&) = delete;
  RunningProgram& operator=(const RunningProgram&) = delete;

  bool started() const { return started_; }
  const PROCESS_INFORMATION& process() const { return process_; }
  // Its visible window with this caption, waited for; null when none came.
  HWND WaitForWindow(const std::string& caption) const {
    HWND found = nullptr;
    for (int attempt = 0; attempt < 300 && !found; ++attempt) {
      Sleep(50);
      found = FindProcessWindow(process_.dwProcessId, caption);
    }
    return found;
  }
  // Closes the main window and answers the exit code (or -1 when the program did not end).
  long CloseAndWait(HWND main) const {
    PostMessageW(main, WM_CLOSE, 0, 0);
    if (WaitForSingleObject(process_.hProcess, 20000) != WAIT_OBJECT_0) return -1;
    DWORD exitCode = 1;
    GetExitCodeProcess(process_.hProcess, &exitCode);
    return static_cast<long>(exitCode);
  }

 private:
  PROCESS_INFORMATION process_{};
  bool started_ = false;
};

}  // namespace

using ProgramTest = Win32FrontEndTest;

// The main window asks to stay above the other windows as it starts, before the dialog manager
// shows it; the first instance's window stays on top as a second one's does.
TEST_F(ProgramTest, TheMainWindowOfEachInstanceStaysOnTop) {
  RunningProgram first({});
  ASSERT_TRUE(first.started());
  HWND firstMain = first.WaitForWindow("PE解析");
  ASSERT_NE(firstMain, nullptr);
  RunningProgram second({});
  ASSERT_TRUE(second.started());
  HWND secondMain = second.WaitForWindow("PE解析");
  ASSERT_NE(secondMain, nullptr);
  for (HWND main : {firstMain, secondMain}) {
    const auto exStyle = static_cast<DWORD>(GetWindowLongW(main, GWL_EXSTYLE));
    EXPECT_TRUE(exStyle & WS_EX_TOPMOST) << std::hex << exStyle << (main == firstMain ? " first" : " second");
  }
  EXPECT_EQ(second.CloseAndWait(secondMain), 0);
  EXPECT_EQ(first.CloseAndWait(firstMain), 0);
}

TEST_F(ProgramTest, AFileOnTheCommandLineOpensAsADropDoes) {
  TempDir dir;
  const auto folder = dir.path() / std::filesystem::path(u8"命令行 样本");
  std::filesystem::create_directories(folder);
  const auto sample = folder / "sample.dll";
  std::filesystem::copy_file(ProgramFolder() / "sample.dll", sample);

  RunningProgram program({sample.wstring()});
  ASSERT_TRUE(program.started());
  const std::string caption = pe::Utf16ToUtf8(sample.wstring());
  HWND main = program.WaitForWindow(caption);
  ASSERT_NE(main, nullptr) << "no main window showing " << caption;
  // The tree of the opened image is there.
  HWND tree = GetDlgItem(main, res::IDC_MAIN_TREE);
  EXPECT_EQ(SendMessageW(tree, TVM_GETCOUNT, 0, 0), 6);
  EXPECT_EQ(program.CloseAndWait(main), 0);
}

}  // namespace morvane::test::win32
