/*
 * Gives the viewer models their common ways to read text, place RVAs, word flags and count
 * records. Text helpers charge the shared budget for what they return and report cuts, while the
 * counting helpers limit a declared number of entries to what the file holds, so that callers can
 * walk them without running past its end.
 */
#include "directories/model_support.h"

#include <algorithm>
#include <utility>

#include "pe/text_codec.h"

namespace morvane::directories {

FileText ReadFileText(pe::ByteView file, std::uint64_t offset, OutputBudget& budget, TextEncoding encoding) {
  const std::uint64_t room = std::min<std::uint64_t>(kLongestFileText, budget.textRoom());
  // One byte more than may be kept tells whether the text goes on.
  std::string bytes = file.cstring(offset, static_cast<std::size_t>(room) + 1);
  // With room for 4096 bytes, a text of exactly 4096 is whole; a 4097th byte proves that it goes
  // on.
  const bool cut = bytes.size() > room;
  if (cut) bytes.resize(static_cast<std::size_t>(room));
  // The budget is marked spent only if its own room caused the cut, not the general length limit.
  // The bytes charged are those in the file, before decoding.
  budget.SpendText(bytes.size(), cut && room < kLongestFileText);
  if (encoding == TextEncoding::Utf8) return {std::move(bytes), cut};
  return {pe::GbkToUtf8(bytes), cut};
}

FileText CopyText(const std::string& text, OutputBudget& budget) {
  const bool fits = text.size() <= budget.textRoom();
  // A copy is charged whole or not at all: 20 bytes with 12 left cost nothing, but mark the budget
  // spent.
  budget.SpendText(fits ? text.size() : 0, !fits);
  if (!fits) return {{}, true};
  return {text, false};
}

std::optional<std::uint32_t> TranslateRva(const pe::DirectoryInput& input, std::uint32_t rva) {
  return RvaTranslator(input)(rva);
}

std::optional<std::uint32_t> TranslateRvaField(const pe::DirectoryInput& input, std::uint32_t rva) {
  return RvaTranslator(input).Field(rva);
}

std::string FlagsText(std::uint32_t flags, std::span<const FlagName> names, const std::string& rest) {
  std::string text;
  const auto add = [&text](std::string_view part) {
    if (!text.empty()) text += " | ";
    text += part;
  };
  // The test matches any shared bit, so each entry should hold a single bit.
  for (const FlagName& flag : names)
    if (flags & flag.bit) add(flag.name);
  if (!rest.empty()) add(rest);
  return text;
}

std::uint32_t UnnamedBits(std::uint32_t flags, std::span<const FlagName> names) {
  for (const FlagName& flag : names) flags &= ~flag.bit;
  return flags;
}

std::string HexNote(std::uint64_t value) {
  // The low half keeps its leading zeros because higher digits may precede it.
  const std::string low = Hex8(static_cast<std::uint32_t>(value));
  if (value >> 32 == 0) return "0x" + low;
  return "0x" + HexPlain(static_cast<std::uint32_t>(value >> 32)) + low;
}

std::uint64_t RecordsInFile(pe::ByteView file, std::uint64_t offset, std::uint64_t recordSize) {
  // Guards the division, and the subtraction from wrapping when the offset lies past the end.
  if (recordSize == 0 || offset >= file.size()) return 0;
  return (file.size() - offset) / recordSize;
}

}  // namespace morvane::directories

namespace morvane::directories {

std::uint64_t DirectoryEntries(const pe::DirectoryInput& input, std::uint64_t entrySize,
                               std::string_view name, std::string_view entries,
                               std::vector<std::string>& notes) {
  if (!input.directory) return 0;
  // entrySize must not be 0. A Size of 100 with entries of 20 declares 5; if 70 bytes remain in
  // the file, 3 are returned and noted.
  const std::uint64_t declared = input.directorySize / entrySize;
  const std::uint64_t count = std::min(declared, RecordsInFile(input.base, *input.directory, entrySize));
  if (count < declared)
    notes.push_back("the " + std::string(name) + " at " + HexNote(*input.directory) + " declares " +
                    std::to_string(declared) + " " + std::string(entries) + "; the file holds " +
                    std::to_string(count));
  return count;
}

}  // namespace morvane::directories
