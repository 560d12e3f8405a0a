#include "table/number_text.h"

#include <cinttypes>
#include <cstdio>

namespace morvane::table {

namespace {

std::string Format(const char* format, std::uint32_t value) {
  char text[16];
  std::snprintf(text, sizeof(text), format, static_cast<unsigned>(value));
  return text;
}

}  // namespace

std::string Hex2(std::uint32_t value) {
  return Format("%02X", value);
}
std::string Hex4(std::uint32_t value) {
  return Format("%04X", value);
}
std::string Hex8(std::uint32_t value) {
  return Format("%08X", value);
}
std::string HexPlain(std::uint32_t value) {
  return Format("%X", value);
}

std::string Decimal(std::int64_t value) {
  char text[24];
  std::snprintf(text, sizeof(text), "%" PRId64, value);
  return text;
}

}  // namespace morvane::table
