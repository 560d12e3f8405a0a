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

}  // namespace

using ProgramTest = Win32FrontEndTest;

TEST_F(ProgramTest, AFileOnTheCommandLineOpensAsADropDoes) {
  TempDir dir;
  const auto folder = dir.path() / std::filesystem::path(u8"命令行 样本");
  std::filesystem::create_directories(folder);
  const auto sample = folder / "sample.dll";
  std::filesystem::copy_file(ProgramFolder() / "sample.dll", sample);

  const std::wstring program = (ProgramFolder() / "morvane.exe").wstring();
  std::wstring commandLine = L"\"" + program + L"\" \"" + sample.wstring() + L"\"";
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION process{};
  ASSERT_TRUE(CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                             nullptr, &startup, &process));
  HWND main = nullptr;
  const std::string caption = pe::Utf16ToUtf8(sample.wstring());
  for (int attempt = 0; attempt < 300 && !main; ++attempt) {
    Sleep(50);
    main = FindProcessWindow(process.dwProcessId, caption);
  }
  ASSERT_NE(main, nullptr) << "no main window showing " << caption;
  // The tree of the opened image is there.
  HWND tree = GetDlgItem(main, res::IDC_MAIN_TREE);
  EXPECT_EQ(SendMessageW(tree, TVM_GETCOUNT, 0, 0), 6);
  PostMessageW(main, WM_CLOSE, 0, 0);
  EXPECT_EQ(WaitForSingleObject(process.hProcess, 20000), WAIT_OBJECT_0);
  DWORD exitCode = 1;
  GetExitCodeProcess(process.hProcess, &exitCode);
  EXPECT_EQ(exitCode, 0u);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
}

}  // namespace morvane::test::win32
