#include "viewers/model_support.h"

#include <cinttypes>
#include <cstdio>

#include "pe/text_codec.h"

namespace morvane::viewers {

namespace {

std::string Format(const char* format, std::uint32_t value) {
  char text[16];
  std::snprintf(text, sizeof(text), format, static_cast<unsigned>(value));
  return text;
}

}  // namespace

std::string Hex8(std::uint32_t value) {
  return Format("%08X", value);
}
std::string Hex4(std::uint32_t value) {
  return Format("%04X", value);
}
std::string HexPlain(std::uint32_t value) {
  return Format("%X", value);
}

std::string Decimal(std::int64_t value) {
  char text[24];
  std::snprintf(text, sizeof(text), "%" PRId64, value);
  return text;
}

std::string FileText(pe::ByteView file, std::uint64_t offset) {
  return pe::GbkToUtf8(file.cstring(offset, kLongestFileText));
}

std::uint32_t TranslateRva(const pe::DirectoryInput& input, std::uint32_t rva) {
  return input.layout ? input.layout->RvaToFoa(rva) : 0;
}

RvaTranslator::RvaTranslator(const pe::DirectoryInput& input) {
  if (input.layout) lookup_.emplace(*input.layout);
}

std::uint64_t RecordsInFile(pe::ByteView file, std::uint64_t offset, std::uint64_t recordSize) {
  if (recordSize == 0 || offset >= file.size()) return 0;
  return (file.size() - offset) / recordSize;
}

}  // namespace morvane::viewers
