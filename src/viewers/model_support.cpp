/*
 * Helpers for reading texts, translating addresses and counting records.
 */
#include "viewers/model_support.h"

#include "pe/text_codec.h"

namespace morvane::viewers {

std::string FileText(pe::ByteView file, std::uint64_t offset) {
  return pe::GbkToUtf8(file.cstring(offset, kLongestFileText));
}

std::uint32_t TranslateRva(const pe::DirectoryInput& input, std::uint32_t rva) {
  return input.layout.RvaToFoa(rva);
}

RvaTranslator::RvaTranslator(const pe::DirectoryInput& input) {
  if (input.layout.isValid()) lookup_.emplace(input.layout);
}

std::uint64_t RecordsInFile(pe::ByteView file, std::uint64_t offset, std::uint64_t recordSize) {
  // Returning early keeps the subtraction from wrapping and the division from a zero divisor. From
  // offset 90 of 100 bytes, 4-byte records give 2.
  if (recordSize == 0 || offset >= file.size()) return 0;
  return (file.size() - offset) / recordSize;
}

}  // namespace morvane::viewers
