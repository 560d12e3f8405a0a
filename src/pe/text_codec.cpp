#include "pe/text_codec.h"

#include <cerrno>
#include <cstdint>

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
// Code page 936 one character at a time, so that what cannot be converted gives the same substitutes
// as the iconv branch: U+FFFD for each byte that starts no GBK character, '?' for each character GBK lacks.
std::string DecodeGbk(std::string_view gbk) {
  std::string out;
  out.reserve(gbk.size() * 2);
  size_t i = 0;
  while (i < gbk.size()) {
    const auto lead = static_cast<unsigned char>(gbk[i]);
    if (lead < 0x80) {
      out += static_cast<char>(lead);
      ++i;
      continue;
    }
    // Two bytes that make one character, else the byte alone: 0x80 is a character of its own
    // (the euro sign), as in iconv's GBK, not a lead byte.
    wchar_t wide = 0;
    int used = 2;
    if (i + 1 >= gbk.size() ||
        MultiByteToWideChar(936, MB_ERR_INVALID_CHARS, gbk.data() + i, 2, &wide, 1) != 1) {
      used = 1;
      if (MultiByteToWideChar(936, MB_ERR_INVALID_CHARS, gbk.data() + i, 1, &wide, 1) != 1) wide = 0xFFFD;
    }
    // Windows gives its user-defined areas private-use characters; GBK as iconv knows it has none.
    if (wide == 0xFFFD || (wide >= 0xE000 && wide <= 0xF8FF)) {
      out += "\xEF\xBF\xBD";
      ++i;
      continue;
    }
    out += Utf16ToUtf8(std::wstring_view(&wide, 1));
    i += static_cast<size_t>(used);
  }
  return out;
}

// Length of the well-formed UTF-8 sequence at the start of text, 0 when it is not one.
size_t Utf8SequenceLength(std::string_view text) {
  const auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char lead = byte(0);
  size_t length = 0;
  unsigned char low = 0x80, high = 0xBF;  // the range of the second byte
  if (lead >= 0xC2 && lead <= 0xDF)
    length = 2;
  else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;  // no surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;  // nothing above U+10FFFF
  } else {
    return 0;
  }
  if (text.size() < length || byte(1) < low || byte(1) > high) return 0;
  for (size_t k = 2; k < length; ++k)
    if ((byte(k) & 0xC0) != 0x80) return 0;
  return length;
}

std::string EncodeGbk(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  size_t i = 0;
  while (i < utf8.size()) {
    const auto lead = static_cast<unsigned char>(utf8[i]);
    if (lead < 0x80) {
      out += static_cast<char>(lead);
      ++i;
      continue;
    }
    const size_t length = Utf8SequenceLength(utf8.substr(i));
    if (length == 0) {
      // One substitute for a broken sequence: skip its continuation bytes.
      out += '?';
      ++i;
      while (i < utf8.size() && (static_cast<unsigned char>(utf8[i]) & 0xC0) == 0x80) ++i;
      continue;
    }
    const std::wstring wide = Utf8ToUtf16(utf8.substr(i, length));
    char gbk[4];
    BOOL substituted = FALSE;
    const int written =
        WideCharToMultiByte(936, WC_NO_BEST_FIT_CHARS, wide.data(), static_cast<int>(wide.size()), gbk,
                            sizeof(gbk), nullptr, &substituted);
    if (written <= 0 || substituted)
      out += '?';
    else
      out.append(gbk, static_cast<size_t>(written));
    i += length;
  }
  return out;
}
#else
// iconv with a substitute for what cannot be converted; the conversion goes on after it.
std::string Convert(std::string_view text, const char* from, const char* to, std::string_view substitute) {
  iconv_t cd = iconv_open(to, from);
  // It fails with (iconv_t)-1: compared as a number rather than by making a pointer of -1.
  if (reinterpret_cast<std::intptr_t>(cd) == -1) return std::string(text);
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
  return DecodeGbk(gbk);
#else
  return Convert(gbk, "GBK", "UTF-8", "\xEF\xBF\xBD");
#endif
}

std::string Utf8ToGbk(std::string_view utf8) {
  if (IsAscii(utf8)) return std::string(utf8);
#ifdef _WIN32
  return EncodeGbk(utf8);
#else
  return Convert(utf8, "UTF-8", "GBK", "?");
#endif
}

#ifdef _WIN32
std::wstring Utf8ToUtf16(std::string_view utf8) {
  if (utf8.empty()) return {};
  const int size = static_cast<int>(utf8.size());
  const int length = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, nullptr, 0);
  if (length <= 0) return {};
  std::wstring text(static_cast<std::size_t>(length), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, text.data(), length);
  return text;
}

std::string Utf16ToUtf8(std::wstring_view utf16) {
  if (utf16.empty()) return {};
  const int size = static_cast<int>(utf16.size());
  const int length = WideCharToMultiByte(CP_UTF8, 0, utf16.data(), size, nullptr, 0, nullptr, nullptr);
  if (length <= 0) return {};
  std::string text(static_cast<std::size_t>(length), '\0');
  WideCharToMultiByte(CP_UTF8, 0, utf16.data(), size, text.data(), length, nullptr, nullptr);
  return text;
}
#endif

}  // namespace morvane::pe
