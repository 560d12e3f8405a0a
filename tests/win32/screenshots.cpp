// Takes the Win32 pictures of docs/screenshots: the main window on the sample image and its
// export viewer, opened by a real drop and a real double-click, and, given a signed PE32 file, its
// certificate viewer; copied from the screen as 24-bit bitmaps (scripts/win32-screenshots.sh runs
// it under Wine and makes PNG files of them).
//   win32_screenshots.exe OUTDIR [SIGNED_FILE]

#include <cstdio>
#include <fstream>

#include "app/morvane_dlg.h"
#include "pe/text_codec.h"
#include "res/resource_ids.h"
#include "ui/win32/drop_handle.h"
#include "win32_test_support.h"

using namespace morvane;
using namespace morvane::test::win32;

namespace {

int failures = 0;

void Fail(const std::string& what) {
  std::fprintf(stderr, "%s\n", what.c_str());
  ++failures;
}

// The window with its frame, as the screen shows it, into a bottom-up 24-bit BMP file.
void Shoot(HWND window, const std::filesystem::path& file) {
  RECT rect{};
  GetWindowRect(window, &rect);
  const int width = rect.right - rect.left;
  const int height = rect.bottom - rect.top;
  HDC screen = GetDC(nullptr);
  HDC memory = CreateCompatibleDC(screen);
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(info.bmiHeader);
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 24;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ before = SelectObject(memory, bitmap);
  BitBlt(memory, 0, 0, width, height, screen, rect.left, rect.top, SRCCOPY);
  GdiFlush();
  const auto stride = static_cast<std::size_t>((width * 3 + 3) & ~3);
  const auto imageSize = stride * static_cast<std::size_t>(height);
  BITMAPFILEHEADER header{};
  header.bfType = 0x4D42;  // "BM"
  header.bfOffBits = sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER);
  header.bfSize = static_cast<DWORD>(header.bfOffBits + imageSize);
  info.bmiHeader.biSizeImage = static_cast<DWORD>(imageSize);
  std::ofstream out(file, std::ios::binary);
  out.write(reinterpret_cast<const char*>(&header), sizeof header);
  out.write(reinterpret_cast<const char*>(&info.bmiHeader), sizeof info.bmiHeader);
  out.write(static_cast<const char*>(bits), static_cast<std::streamsize>(imageSize));
  if (!out) Fail("cannot write " + file.string());
  SelectObject(memory, before);
  DeleteObject(bitmap);
  DeleteDC(memory);
  ReleaseDC(nullptr, screen);
  std::printf("%s\n", file.string().c_str());
}

int RowOf(HWND list, const std::string& text) {
  const auto cells = ListCells(list);
  for (std::size_t row = 0; row < cells.size(); ++row)
    if (!cells[row].empty() && cells[row][0] == text) return static_cast<int>(row);
  return -1;
}

}  // namespace

int wmain(int argc, wchar_t* argv[]) {
  if (argc != 2 && argc != 3) {
    std::fprintf(stderr, "usage: win32_screenshots OUTDIR [SIGNED_FILE]\n");
    return 2;
  }
  const std::filesystem::path folder(argv[1]);
  std::filesystem::create_directories(folder);
  SetFailureReporter(Fail);
  ui::win32::Win32Platform platform("Morvane");
  app::CMorvaneDlg dialog(platform);
  Win32DialogWindow& window = platform.Show(dialog);
  HWND main = window.hwnd();
  HWND tree = GetDlgItem(main, res::IDC_MAIN_TREE);
  HWND list = GetDlgItem(main, res::IDC_MAIN_LIST);

  // The caption shows the path: one with Chinese characters.
  const auto sample = folder / std::filesystem::path(u8"样本") / "sample.dll";
  std::filesystem::create_directories(sample.parent_path());
  std::filesystem::copy_file(ProgramFolder() / "sample.dll", sample,
                             std::filesystem::copy_options::overwrite_existing);
  PostMessageW(main, WM_DROPFILES, reinterpret_cast<WPARAM>(ui::win32::MakeDropHandle({sample})), 0);
  if (!WaitUntil(platform, [&] { return TreeView_GetCount(tree) == 6; })) Fail("the sample did not open");
  Pump(platform, 500);
  Shoot(main, folder / "win32-main-window.bmp");

  // Opens the viewer of a data-directory row, shoots it and closes it again.
  const auto shootViewer = [&](int templateId, const char* rowName, const char* picture) {
    DoubleClickTreeItem(platform, tree, FindTreeItem(tree, "可选头部"));
    DoubleClickTreeItem(platform, tree, FindTreeItem(tree, "数据目录"));
    WhenWindowOpens(platform, templateId, [&](Win32DialogWindow& viewer) {
      Pump(platform, 500);
      Shoot(viewer.hwnd(), folder / picture);
      PostKey(viewer.hwnd(), VK_ESCAPE);
    });
    const int row = RowOf(list, rowName);
    if (row < 0)
      Fail(std::string("no row ") + rowName);
    else
      DoubleClickListRow(platform, list, row);
    if (!WaitUntil(platform, [&] { return PendingActions() == 0 && platform.OpenWindows().size() == 1; }))
      Fail(std::string("the viewer of ") + rowName + " did not open and close");
  };
  shootViewer(res::IDD_EXPORT, "Export Directory", "win32-export-viewer.bmp");

  if (argc == 3) {
    const std::filesystem::path signed_(argv[2]);
    PostMessageW(main, WM_DROPFILES, reinterpret_cast<WPARAM>(ui::win32::MakeDropHandle({signed_})), 0);
    if (!WaitUntil(platform, [&] { return WindowText(main) == pe::Utf16ToUtf8(signed_.wstring()); }))
      Fail("the signed file did not open");
    shootViewer(res::IDD_CERTIFICATES, "Security Directory", "win32-certificate-viewer.bmp");
  }
  platform.Destroy(dialog);
  return failures == 0 ? 0 : 1;
}
