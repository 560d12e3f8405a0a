#include "directories/relocation_model.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>

#include "directories/model_support.h"
#include "pe/pe_format.h"

namespace morvane::directories {

namespace {

using pe::ImageBaseRelocation;

constexpr std::uint32_t kBlockHeaderSize = sizeof(ImageBaseRelocation);

struct Block {
  std::uint32_t virtualAddress, sizeOfBlock;
};

// The header of the block at `at`, or none when its 8 bytes are not all in the file.
std::optional<Block> ReadBlock(pe::ByteView file, std::uint64_t at) {
  if (!file.canRead(at, kBlockHeaderSize)) return std::nullopt;
  return Block{*file.u32(at + MORVANE_FIELD_OFFSET(ImageBaseRelocation, VirtualAddress)),
               *file.u32(at + MORVANE_FIELD_OFFSET(ImageBaseRelocation, SizeOfBlock))};
}

// (SizeOfBlock - 8) / 2: the entries the block declares. A block below 8 bytes has none.
std::uint32_t DeclaredEntries(const Block& block) {
  return block.sizeOfBlock < kBlockHeaderSize ? 0 : (block.sizeOfBlock - kBlockHeaderSize) / 2;
}

// The declared entries, cut to those that lie in the file.
std::uint32_t EntryCount(pe::ByteView file, std::uint64_t at, const Block& block) {
  return static_cast<std::uint32_t>(
      std::min<std::uint64_t>(DeclaredEntries(block), RecordsInFile(file, at + kBlockHeaderSize, 2)));
}

// A PE32+ image also names DIR64, the 8-byte fix-up its pointers take; a PE32 image's list names
// the two types it has always named.
const char* TypeText(std::uint16_t entry, bool pe32Plus) {
  switch (entry >> 12) {
    case 0:
      return "ABSOLUTE";  // IMAGE_REL_BASED_ABSOLUTE
    case 3:
      return "HIGHLOW";  // IMAGE_REL_BASED_HIGHLOW
    case 10:
      return pe32Plus ? "DIR64" : "";  // IMAGE_REL_BASED_DIR64
    default:
      return "";
  }
}

}  // namespace

RelocationBlockList BuildRelocationBlockList(const pe::DirectoryInput& input) {
  OutputBudget budget = OutputBudget::ForFile(input.base.size());
  return BuildRelocationBlockList(input, budget);
}

// A block's number, IMAGE_BASE_RELOCATION's two fields, its count of entries and its file offset.
constexpr table::Column kBlockColumns[] = {
    {"Index", "序号"},  {"VirtualAddress", "RVA"}, {"SizeOfBlock", "块大小"},
    {"Items", "Items"}, {"Foa", "表项FOA"},
};
// An entry's number, its word as stored, the RVA and file offset it fixes, and its type's name.
constexpr table::Column kEntryColumns[] = {
    {"Index", "序号"}, {"Item", "Item"}, {"Rva", "RVA"}, {"Foa", "FOA"}, {"Type", "类型"},
};

RelocationBlockList BuildRelocationBlockList(const pe::DirectoryInput& input, OutputBudget& budget) {
  RelocationBlockList list;
  table::TableModel& table = list.table;
  table.SetColumns(kBlockColumns);
  if (input.directorySize == 0 || !input.directory) return list;

  const pe::ByteView file = input.base;
  std::uint64_t at = *input.directory;
  std::uint32_t total = 0;  // the running total is a 32-bit value, as the size it is compared with
  // Each step moves at least 8 bytes on (a smaller block ends the walk), and the file bounds it.
  for (std::uint32_t number = 1;; ++number) {
    const auto name = [&] { return "relocation block " + std::to_string(number) + " at " + HexNote(at); };
    const std::optional<Block> block = ReadBlock(file, at);
    if (!block) {
      table.notes.push_back(name() + " runs past the end of the file; the list ends here");
      break;
    }
    if (!budget.TakeRow()) {
      table.rowsCut = true;
      break;
    }
    const auto blockOffset = static_cast<std::uint32_t>(at);  // inside the file, so below 4 GiB
    const std::uint32_t items = EntryCount(file, at, *block);
    // A row stands for the block's SizeOfBlock bytes, its header and entries.
    table.AddRow({Hex4(number), Hex8(block->virtualAddress), Hex8(block->sizeOfBlock), Decimal(items),
                  Hex8(blockOffset)},
                 table::ByteRange{blockOffset, block->sizeOfBlock});
    list.blockOffsets.push_back(blockOffset);
    if (items < DeclaredEntries(*block))
      table.notes.push_back(name() + ": its entries run past the end of the file after " +
                            std::to_string(items) + " of " + std::to_string(DeclaredEntries(*block)));
    if (block->sizeOfBlock < kBlockHeaderSize) {
      table.notes.push_back(name() + ": SizeOfBlock " + HexNote(block->sizeOfBlock) +
                            " is below 8; the list ends here");
      break;
    }
    total += block->sizeOfBlock;
    at += block->sizeOfBlock;
    if (total >= input.directorySize) break;
  }
  return list;
}

table::TableModel BuildRelocationBlockTable(const pe::DirectoryInput& input) {
  return BuildRelocationBlockList(input).table;
}

table::TableModel BuildRelocationEntryTable(const pe::DirectoryInput& input, int selectionMark) {
  OutputBudget budget = OutputBudget::ForFile(input.base.size());
  return BuildRelocationEntryTable(input, selectionMark, budget);
}

table::TableModel BuildRelocationEntryTable(const pe::DirectoryInput& input, int selectionMark,
                                            OutputBudget& budget) {
  table::TableModel table;
  table.SetColumns(kEntryColumns);
  if (!input.directory) return table;

  const pe::ByteView file = input.base;
  std::uint64_t at = *input.directory;
  std::optional<Block> block = ReadBlock(file, at);
  if (!block) return table;
  for (int moved = 0; moved < selectionMark; ++moved) {
    // A block below 8 bytes ends the list of blocks: there is nothing after it to select.
    if (block->sizeOfBlock < kBlockHeaderSize) return table;
    at += block->sizeOfBlock;
    block = ReadBlock(file, at);
    if (!block) return table;
  }

  const std::uint32_t count = EntryCount(file, at, *block);
  const bool pe32Plus = input.layout.pe32Plus();
  for (std::uint32_t n = 0; n < count; ++n) {
    if (!budget.TakeRow()) {
      table.rowsCut = true;
      break;
    }
    const std::uint16_t entry = *file.u16(at + kBlockHeaderSize + 2 * std::uint64_t{n});
    const std::uint32_t target = block->virtualAddress + (entry & 0x0FFFu);
    table.rows.push_back({Hex8(n + 1), Hex4(entry), Hex8(target),
                          Hex8(TranslateRva(input, target).value_or(0)), TypeText(entry, pe32Plus)});
  }
  return table;
}

}  // namespace morvane::directories
