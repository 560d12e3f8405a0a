#pragma once
// 8-bit texts of the file are in the GBK code page (936); inside the program every text is UTF-8.

#include <string>
#include <string_view>

namespace morvane::pe {

// Decodes GBK bytes to UTF-8. A byte sequence that is not GBK becomes U+FFFD.
std::string GbkToUtf8(std::string_view gbk);
// Encodes UTF-8 text to GBK bytes. A character that GBK lacks becomes '?'.
std::string Utf8ToGbk(std::string_view utf8);

}  // namespace morvane::pe
