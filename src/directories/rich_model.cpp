/*
 * Decodes the Rich header by XOR with the key stored after its marker, then checks that key
 * against a checksum of the file. BuildRichModel reads the key, walks back to the start, decodes
 * the entries forward and passes them to RichChecksum, so each step needs the one before it. A
 * missing key or start ends the work early with what has been filled so far.
 */
#include "directories/rich_model.h"

#include <bit>

#include "directories/model_support.h"
#include "pe/pe_format.h"

namespace morvane::directories {

namespace {

constexpr std::uint32_t kDans = 0x536E6144;  // "DanS"
constexpr std::uint32_t kDansBlock = 16;     // "DanS" and three words that decode to 0
constexpr std::uint32_t kLfanew = MORVANE_FIELD_OFFSET(pe::ImageDosHeader, e_lfanew);

}  // namespace

std::uint32_t RichChecksum(pe::ByteView file, std::uint32_t start,
                           const std::vector<std::pair<std::uint32_t, std::uint32_t>>& entries) {
  // Unsigned addition supplies the modulo 2^32 wrap.
  std::uint32_t sum = start;
  for (std::uint32_t at = 0; at < start; ++at) {
    if (at >= kLfanew && at < kLfanew + 4) continue;
    sum += std::rotl(static_cast<std::uint32_t>(file.u8(at).value_or(0)), static_cast<int>(at % 32));
  }
  // The count is reduced before the cast so that a large one cannot turn negative; a count of 33
  // rotates by 1.
  for (const auto& [compId, count] : entries) sum += std::rotl(compId, static_cast<int>(count % 32));
  return sum;
}

// An entry's number and file offset, its comp id and the product id and build it holds, and its count.
constexpr table::Column kEntryColumns[] = {
    {"Index", "序号"},          {"Foa", "FOA"},     {"CompID", "CompID"},
    {"ProductId", "ProductId"}, {"Build", "Build"}, {"Count", "Count"},
};

RichModel BuildRichModel(const pe::DirectoryInput& input) {
  RichModel model;
  model.entries.SetColumns(kEntryColumns);
  const pe::ByteView file = input.base;
  const auto key = input.directory ? file.u32(std::uint64_t{*input.directory} + 4) : std::nullopt;
  if (!key) return model;
  model.boxes.emplace_back(rich_box::kKey, Hex8(*key));

  const std::uint32_t rich = *input.directory;
  // "DanS" and its padding start a whole number of 8-byte entries before "Rich".
  std::uint32_t start = 0;
  // The offset is signed so that a marker below 16 gives a negative start and no iterations, where
  // an unsigned one would wrap.
  for (std::int64_t at = std::int64_t{rich} - kDansBlock; at >= std::int64_t{sizeof(pe::ImageDosHeader)};
       at -= 8)
    if ((file.u32(static_cast<std::uint64_t>(at)).value_or(0) ^ *key) == kDans) {
      start = static_cast<std::uint32_t>(at);
      break;
    }
  // 0 can mean "not found" because a match is never below the DOS header's size.
  if (start == 0) {
    model.notes.push_back("no \"DanS\" lies between the DOS header and the \"Rich\" marker at " +
                          HexNote(rich));
    return model;
  }

  std::vector<std::pair<std::uint32_t, std::uint32_t>> entries;
  // The walk back moved in steps of 8, so entries end exactly at the marker: start 0x80 and marker
  // 0xA8 give entries at 0x90, 0x98 and 0xA0. These reads have values because the key, further on,
  // was already read.
  for (std::uint32_t at = start + kDansBlock; at + 8 <= rich; at += 8) {
    const std::uint32_t compId = *file.u32(at) ^ *key;
    const std::uint32_t count = *file.u32(at + 4) ^ *key;
    entries.emplace_back(compId, count);
    // A comp id of 0x01047809 shows as product 0104 and build 30729.
    model.entries.AddRow(
        {Hex8(static_cast<std::uint32_t>(entries.size())), Hex8(at), Hex8(compId),
         Hex4(static_cast<std::uint16_t>(compId >> 16)), Decimal(compId & 0xFFFF), Decimal(count)},
        table::ByteRange{at, 8});
  }
  const std::uint32_t checksum = RichChecksum(file, start, entries);
  model.boxes.emplace_back(rich_box::kStart, Hex8(start));
  model.boxes.emplace_back(rich_box::kChecksum, Hex8(checksum));
  model.boxes.emplace_back(rich_box::kValid, checksum == *key ? "正确" : "错误");
  return model;
}

}  // namespace morvane::directories
