#include "directories/resource_model.h"

#include <algorithm>

#include "directories/model_support.h"
#include "pe/pe_format.h"
#include "pe/text_codec.h"

namespace morvane::directories {

namespace {

using pe::ImageResourceDataEntry;
using pe::ImageResourceDirectory;
using pe::ImageResourceDirectoryEntry;

constexpr std::uint32_t kOffsetMask = 0x7FFFFFFF;
constexpr std::uint64_t kDirectorySize = sizeof(ImageResourceDirectory);
constexpr std::uint64_t kEntrySize = sizeof(ImageResourceDirectoryEntry);
// The name is converted in a 255-byte buffer and then quoted into another: with the quotes and
// the zero byte, 252 characters fit.
constexpr std::uint64_t kLongestName = 252;

// Labels of the predefined type IDs 1 to 16 (resourceTypeNames). 13 and 15 name no type; "zz" and
// "xx" are kept as the window has always shown them.
constexpr const char* kResourceTypeNames[] = {
    "光标",   "位图",       "图标",   "菜单",   "对话框", "字符串", "字体目录", "字体",
    "加速键", "非格式资源", "消息表", "光标组", "zz",     "图标组", "xx",       "版本信息",
};

struct Counts {
  std::uint16_t named, ids;
};

// NumberOfNamedEntries and NumberOfIdEntries of the directory at `at`, or nothing when they lie
// beyond the end of the file.
std::optional<Counts> ReadCounts(pe::ByteView file, std::uint64_t at) {
  const auto named = file.u16(at + MORVANE_FIELD_OFFSET(ImageResourceDirectory, NumberOfNamedEntries));
  const auto ids = file.u16(at + MORVANE_FIELD_OFFSET(ImageResourceDirectory, NumberOfIdEntries));
  if (!named || !ids) return std::nullopt;
  return Counts{*named, *ids};
}

// The root directory's offset. The viewer opens on a non-zero VirtualAddress alone: a directory that
// cannot be placed is read at offset 0, as the window has always read it.
std::uint64_t RootOf(const pe::DirectoryInput& input) {
  return input.directory.value_or(0);
}

// How many of the directory's entries lie in the file.
std::uint64_t EntriesInFile(pe::ByteView file, std::uint64_t at, const Counts& counts) {
  return std::min<std::uint64_t>(std::uint64_t{counts.named} + counts.ids,
                                 RecordsInFile(file, at + kDirectorySize, kEntrySize));
}

std::uint32_t EntryName(pe::ByteView file, std::uint64_t entry) {
  return file.u32(entry + MORVANE_FIELD_OFFSET(ImageResourceDirectoryEntry, Name)).value_or(0);
}

std::optional<std::uint32_t> EntryOffsetToData(pe::ByteView file, std::uint64_t entry) {
  return file.u32(entry + MORVANE_FIELD_OFFSET(ImageResourceDirectoryEntry, OffsetToData));
}

// The IMAGE_RESOURCE_DIR_STRING_U as 8-bit text: the low byte of each UTF-16 unit, with no
// code-page conversion, written over a buffer that starts out as "0". So a name of length 0 shows
// as 0, and a unit whose low byte is 0 ends the text.
std::string NameLabel(pe::ByteView file, std::uint64_t directory, std::uint32_t name) {
  const std::uint64_t at = directory + (name & kOffsetMask);
  const std::uint64_t units =
      std::min<std::uint64_t>({file.u16(at).value_or(0), kLongestName, RecordsInFile(file, at + 2, 2)});
  std::string text = "0";
  if (units > 0) {
    text.clear();
    for (std::uint64_t u = 0; u < units; ++u) {
      const auto low = static_cast<char>(*file.u8(at + 2 + 2 * u));
      if (low == '\0') break;
      text.push_back(low);
    }
  }
  std::string label(1, '"');
  label += pe::GbkToUtf8(text);
  label += '"';
  return label;
}

std::string TypeLabel(pe::ByteView file, std::uint64_t directory, std::uint32_t name) {
  if (name & pe::kResourceHighBit) return NameLabel(file, directory, name);
  const std::uint16_t id = static_cast<std::uint16_t>(name);
  if (id >= 1 && id <= 16) return kResourceTypeNames[id - 1];
  return Decimal(id);
}

std::string IdLabel(pe::ByteView file, std::uint64_t directory, std::uint32_t name) {
  if (name & pe::kResourceHighBit) return NameLabel(file, directory, name);
  return Decimal(static_cast<std::uint16_t>(name));
}

// A note when a directory declares more entries than the file holds after it.
void NoteEntriesPastTheEnd(std::vector<std::string>& notes, const std::string& directory,
                           const Counts& counts, std::uint64_t inFile) {
  const std::uint64_t declared = std::uint64_t{counts.named} + counts.ids;
  if (inFile < declared)
    notes.push_back(directory + " runs past the end of the file after " + std::to_string(inFile) + " of " +
                    std::to_string(declared) + " entries; the list ends there");
}

}  // namespace

ResourceModel BuildResourceModel(const pe::DirectoryInput& input) {
  ResourceModel model;
  const pe::ByteView file = input.base;
  const std::uint64_t root = RootOf(input);
  const auto rootCounts = ReadCounts(file, root);
  if (!rootCounts) {
    model.notes.push_back("the resource root directory at " + HexNote(root) +
                          " runs past the end of the file; no entries");
    return model;
  }
  model.namedEntries = Hex4(rootCounts->named);
  model.idEntries = Hex4(rootCounts->ids);

  // In a sound file every entry has 8 bytes of its own; entries beyond that many can only be
  // subdirectories shared by several types, shown again and again.
  std::uint64_t childBudget = file.size() / kEntrySize;
  bool secondLevelFull = false;
  const std::uint64_t types = EntriesInFile(file, root, *rootCounts);
  NoteEntriesPastTheEnd(model.notes, "the resource root directory at " + HexNote(root), *rootCounts, types);
  model.tree.reserve(static_cast<std::size_t>(types));
  for (std::uint64_t k = 0; k < types; ++k) {
    const std::uint64_t entry = root + kDirectorySize + kEntrySize * k;
    ResourceNode& type = model.tree.emplace_back();
    type.label = TypeLabel(file, root, EntryName(file, entry));
    type.entry = static_cast<std::uint32_t>(entry);  // inside the file, which is below 4 GiB

    const std::uint32_t offsetToData = EntryOffsetToData(file, entry).value_or(0);
    if (!(offsetToData & pe::kResourceHighBit)) continue;  // a data entry: no names below it
    const std::uint64_t names = root + (offsetToData & kOffsetMask);
    const auto directory = [&] {
      return "the directory at " + HexNote(names) + " of resource type entry " + std::to_string(k + 1);
    };
    const auto counts = ReadCounts(file, names);
    if (!counts) {
      model.notes.push_back(directory() + " runs past the end of the file; no entries");
      continue;
    }
    const std::uint64_t inFile = EntriesInFile(file, names, *counts);
    if (inFile < std::uint64_t{counts->named} + counts->ids)
      NoteEntriesPastTheEnd(model.notes, directory(), *counts, inFile);
    const std::uint64_t shown = std::min(inFile, childBudget);
    if (shown < inFile && !secondLevelFull)  // once: the types after it list none
      model.notes.push_back("the second level ends in resource type entry " + std::to_string(k + 1) +
                            " after " + std::to_string(shown) +
                            " of its entries: it holds as many entries as the file has room for, "
                            "which only directories shared by several types exceed; later types list none");
    secondLevelFull = secondLevelFull || shown < inFile;
    childBudget -= shown;
    type.children.reserve(static_cast<std::size_t>(shown));
    for (std::uint64_t c = 0; c < shown; ++c) {
      const std::uint64_t child = names + kDirectorySize + kEntrySize * c;
      type.children.push_back(
          {IdLabel(file, root, EntryName(file, child)), static_cast<std::uint32_t>(child), {}});
    }
  }
  return model;
}

ResourceSelection BuildResourceSelection(const pe::DirectoryInput& input, std::uint32_t selectedEntry,
                                         bool selectedHasChild, std::optional<std::uint32_t> parentEntry) {
  ResourceSelection selection;
  selection.boxes = {{resource_box::kSelectedNamedEntries, ""},
                     {resource_box::kSelectedIdEntries, ""},
                     {resource_box::kItemRva, ""},
                     {resource_box::kItemFoa, ""},
                     {resource_box::kItemSize, ""}};
  ResourceSelection nothing = selection;  // not const: each return moves it out
  const pe::ByteView file = input.base;
  const std::uint64_t root = RootOf(input);

  std::uint32_t entryInHand = selectedEntry;
  if (!selectedHasChild) {
    // A resource: the first entry of its subdirectory (its first language) leads to its data.
    const auto offsetToData = EntryOffsetToData(file, selectedEntry);
    if (!offsetToData) return nothing;
    if (*offsetToData & pe::kResourceHighBit) {
      const std::uint64_t languages = root + (*offsetToData & kOffsetMask);
      const auto counts = ReadCounts(file, languages);
      if (!counts || EntriesInFile(file, languages, *counts) == 0) return nothing;
      const auto first = EntryOffsetToData(file, languages + kDirectorySize);
      if (!(*first & pe::kResourceHighBit)) {
        const std::uint64_t data = root + *first;
        const auto rva = file.u32(data + MORVANE_FIELD_OFFSET(ImageResourceDataEntry, OffsetToData));
        const auto size = file.u32(data + MORVANE_FIELD_OFFSET(ImageResourceDataEntry, Size));
        if (!rva || !size) return nothing;
        const std::optional<std::uint32_t> foa = TranslateRvaField(input, *rva);
        if (!foa) return nothing;
        selection.boxes[2].second = Hex8(*rva);
        selection.boxes[3].second = Hex8(*foa);
        selection.boxes[4].second = Hex8(*size);
        selection.bytes = table::ByteRange{*foa, *size};
      }
    }
    // The counts come from the directory that lists the resource, through its parent's entry.
    if (!parentEntry) return nothing;
    entryInHand = *parentEntry;
  }

  const std::uint32_t offsetToData = EntryOffsetToData(file, entryInHand).value_or(0);
  if (offsetToData & pe::kResourceHighBit) {
    if (const auto counts = ReadCounts(file, root + (offsetToData & kOffsetMask))) {
      selection.boxes[0].second = Hex4(counts->named);
      selection.boxes[1].second = Hex4(counts->ids);
    }
  }
  return selection;
}

}  // namespace morvane::directories
