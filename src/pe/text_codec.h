#pragma once
// 8-bit texts of the file are in the GBK code page (936); inside the program every text is UTF-8.
// On Windows, texts cross into the system's wide calls as UTF-16 and come back as UTF-8.

#include <string>
#include <string_view>

namespace morvane::pe {

// Decodes GBK bytes to UTF-8. A byte sequence that is not GBK becomes U+FFFD.
std::string GbkToUtf8(std::string_view gbk);
// Encodes UTF-8 text to GBK bytes. A character that GBK lacks becomes '?'.
std::string Utf8ToGbk(std::string_view utf8);

#ifdef _WIN32
// UTF-8 to UTF-16 and back with the system's conversion (a broken sequence becomes U+FFFD).
std::wstring Utf8ToUtf16(std::string_view utf8);
std::string Utf16ToUtf8(std::wstring_view utf16);
#endif

}  // namespace morvane::pe
