#include "pe/text_codec.h"

#include <cerrno>

#ifdef _WIN32
#include <windows.h>
#else
#include <iconv.h>
#endif

namespace morvane::pe {

namespace {

bool IsAscii(std::string_view text) {
  for (char c : text)
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  return true;
}

#ifdef _WIN32
std::string Convert(std::string_view text, unsigned fromPage, unsigned toPage, const char* replacement) {
  if (text.empty()) return {};
  const int length = static_cast<int>(text.size());
  int wideLength = MultiByteToWideChar(fromPage, 0, text.data(), length, nullptr, 0);
  std::wstring wide(static_cast<size_t>(wideLength), L'\0');
  MultiByteToWideChar(fromPage, 0, text.data(), length, wide.data(), wideLength);
  int outLength = WideCharToMultiByte(toPage, 0, wide.data(), wideLength, nullptr, 0, toPage == CP_UTF8 ? nullptr : replacement, nullptr);
  std::string out(static_cast<size_t>(outLength), '\0');
  WideCharToMultiByte(toPage, 0, wide.data(), wideLength, out.data(), outLength, toPage == CP_UTF8 ? nullptr : replacement, nullptr);
  return out;
}
#else
// iconv with a substitute for what cannot be converted; the conversion goes on after it.
std::string Convert(std::string_view text, const char* from, const char* to, std::string_view substitute) {
  iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) return std::string(text);
  std::string out;
  out.reserve(text.size() * 2);
  const bool fromUtf8 = std::string_view(from) == "UTF-8";
  char* in = const_cast<char*>(text.data());
  size_t inLeft = text.size();
  char chunk[256];
  while (inLeft > 0) {
    char* outPtr = chunk;
    size_t outLeft = sizeof(chunk);
    size_t result = iconv(cd, &in, &inLeft, &outPtr, &outLeft);
    out.append(chunk, sizeof(chunk) - outLeft);
    if (result == static_cast<size_t>(-1)) {
      if (errno == E2BIG) continue;
      // EILSEQ or EINVAL (a cut sequence at the end): substitute one byte and go on.
      out.append(substitute);
      ++in;
      --inLeft;
      // From UTF-8, one unconvertible character is one substitute: skip its continuation bytes.
      while (fromUtf8 && inLeft > 0 && (static_cast<unsigned char>(*in) & 0xC0) == 0x80) {
        ++in;
        --inLeft;
      }
      iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
  }
  iconv_close(cd);
  return out;
}
#endif

}  // namespace

std::string GbkToUtf8(std::string_view gbk) {
  if (IsAscii(gbk)) return std::string(gbk);
#ifdef _WIN32
  return Convert(gbk, 936, CP_UTF8, nullptr);
#else
  return Convert(gbk, "GBK", "UTF-8", "\xEF\xBF\xBD");
#endif
}

std::string Utf8ToGbk(std::string_view utf8) {
  if (IsAscii(utf8)) return std::string(utf8);
#ifdef _WIN32
  return Convert(utf8, CP_UTF8, 936, "?");
#else
  return Convert(utf8, "UTF-8", "GBK", "?");
#endif
}

}  // namespace morvane::pe
