#include "ui/win32/app_icon.h"

#include <cstdint>
#include <vector>

#include "res/resource_ids.h"
#include "res/resources.h"

namespace morvane::ui::win32 {

namespace {

// The icon of src/res at its own size; the system scales it where another size is asked for.
HICON IconFromPixels() {
  const auto& pixels = res::ApplicationIconPixels();
  BITMAPV5HEADER header{};
  header.bV5Size = sizeof(header);
  header.bV5Width = res::kIconSize;
  header.bV5Height = -res::kIconSize;  // rows from the top
  header.bV5Planes = 1;
  header.bV5BitCount = 32;
  header.bV5Compression = BI_BITFIELDS;
  header.bV5RedMask = 0x00FF0000;
  header.bV5GreenMask = 0x0000FF00;
  header.bV5BlueMask = 0x000000FF;
  header.bV5AlphaMask = 0xFF000000;
  void* bits = nullptr;
  HDC screen = GetDC(nullptr);
  HBITMAP color = CreateDIBSection(screen, reinterpret_cast<const BITMAPINFO*>(&header), DIB_RGB_COLORS,
                                   &bits, nullptr, 0);
  ReleaseDC(nullptr, screen);
  if (!color || !bits) return nullptr;
  // 0xAARRGGBB is the byte order B, G, R, A of a 32-bit DIB on a little-endian machine.
  auto* out = static_cast<std::uint32_t*>(bits);
  for (std::size_t i = 0; i < pixels.size(); ++i) out[i] = pixels[i];
  // With an alpha channel the mask is not looked at, but an icon needs one.
  const std::vector<std::uint8_t> maskBits(res::kIconSize * res::kIconSize / 8, 0);
  HBITMAP mask = CreateBitmap(res::kIconSize, res::kIconSize, 1, 1, maskBits.data());
  ICONINFO info{};
  info.fIcon = TRUE;
  info.hbmMask = mask;
  info.hbmColor = color;
  HICON icon = CreateIconIndirect(&info);
  DeleteObject(mask);
  DeleteObject(color);
  return icon;
}

HICON IconFromResource(bool big) {
  const int cx = GetSystemMetrics(big ? SM_CXICON : SM_CXSMICON);
  const int cy = GetSystemMetrics(big ? SM_CYICON : SM_CYSMICON);
  return static_cast<HICON>(LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(res::IDR_MAINFRAME),
                                       IMAGE_ICON, cx, cy, LR_DEFAULTCOLOR));
}

}  // namespace

AppIcons::AppIcons() {
  big_ = IconFromResource(true);
  small_ = IconFromResource(false);
  if (!big_) big_ = IconFromPixels();
  if (!small_) small_ = IconFromPixels();
}

AppIcons::~AppIcons() {
  if (big_) DestroyIcon(big_);
  if (small_ && small_ != big_) DestroyIcon(small_);
}

HICON AppIcons::Get(int iconId, bool big) const {
  if (iconId != res::IDR_MAINFRAME) return nullptr;
  return big ? big_ : small_;
}

}  // namespace morvane::ui::win32
