// morvane.exe: the Windows program. `morvane.exe [FILE]` opens the main window, on FILE when
// given, through a real WM_DROPFILES, as when the file is dropped onto the window.

#include <cwchar>
#include <filesystem>
#include <string>
#include <system_error>

#include "app/morvane_app.h"
#include "ui/win32/wide_text.h"
#include "ui/win32/win32_platform.h"

namespace {

bool AsksForHelp(const wchar_t* argument) {
  return std::wcscmp(argument, L"/?") == 0 || std::wcscmp(argument, L"-h") == 0 || std::wcscmp(argument, L"--help") == 0;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  int count = 0;
  LPWSTR* arguments = CommandLineToArgvW(GetCommandLineW(), &count);
  morvane::ui::win32::Win32Platform platform;
  if (count > 2 || (count == 2 && AsksForHelp(arguments[1]))) {
    // A program without a console answers in a message box.
    platform.MessageBoxUtf8(nullptr,
                        "usage: morvane [FILE]\n"
                        "Opens the main window; with FILE, opens FILE as if it had been dropped onto it.",
                        platform.ApplicationTitle(), MB_OK | MB_ICONINFORMATION);
    LocalFree(arguments);
    return count == 2 ? 0 : 2;
  }
  if (count == 2) {
    // A dropped file comes with its full path; so does a file named on the command line.
    std::error_code error;
    const std::filesystem::path given(arguments[1]);
    const std::filesystem::path file = std::filesystem::absolute(given, error);
    platform.DropOnStart({error ? given : file});
  }
  LocalFree(arguments);
  morvane::app::CMorvaneApp(platform).InitInstance();
  return 0;
}
