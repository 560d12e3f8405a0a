#pragma once
// Texts cross into Win32 as UTF-16 and come back as UTF-8.

#include <string>
#include <string_view>

namespace morvane::ui::win32 {

std::wstring Widen(std::string_view utf8);
std::string Narrow(std::wstring_view utf16);

}  // namespace morvane::ui::win32
