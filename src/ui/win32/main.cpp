// morvane.exe: the Windows program. `morvane.exe [FILE]` opens the main window, on FILE when
// given, through a real WM_DROPFILES, as when the file is dropped onto the window.

#include <cwchar>
#include <filesystem>
#include <optional>
#include <string>

#include "app/morvane_app.h"
#include "res/version.h"
#include "ui/program_usage.h"
#include "ui/win32/win32_platform.h"

namespace {

// Shown in a message box: no line end after the last line.
std::string Usage() {
  return morvane::ui::ProgramUsage(
      "  /?, -h, --help   show this help\n"
      "  --version        show the version");
}

bool Is(const wchar_t* argument, const wchar_t* option) {
  return std::wcscmp(argument, option) == 0;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  int count = 0;
  LPWSTR* arguments = CommandLineToArgvW(GetCommandLineW(), &count);
  morvane::ui::win32::Win32Platform platform;
  // A program without a console answers in a message box.
  const bool help =
      count == 2 && (Is(arguments[1], L"/?") || Is(arguments[1], L"-h") || Is(arguments[1], L"--help"));
  if (count > 2 || help) {
    platform.MessageBoxUtf8(nullptr, Usage(), platform.ApplicationTitle(), MB_OK | MB_ICONINFORMATION);
    LocalFree(arguments);
    return help ? 0 : 2;
  }
  if (count == 2 && Is(arguments[1], L"--version")) {
    platform.MessageBoxUtf8(nullptr, std::string("morvane ") + morvane::res::kVersion,
                            platform.ApplicationTitle(), MB_OK | MB_ICONINFORMATION);
    LocalFree(arguments);
    return 0;
  }
  std::optional<std::filesystem::path> file;
  if (count == 2) file = std::filesystem::path(arguments[1]);
  LocalFree(arguments);
  morvane::app::CMorvaneApp(platform, file).InitInstance();
  return 0;
}
