// Loads arbitrary bytes as an image and, when they parse, builds everything a user can open on
// them: the six header tables, every directory viewer's model (each thunk list and relocation
// entry list, every resource selection) and a few address conversions.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "pe/loaded_image.h"
#include "pe/pe_format.h"
#include "pe/rva_lookup.h"
#include "tools/address_conversion.h"
#include "viewers/export_model.h"
#include "viewers/import_model.h"
#include "viewers/relocation_model.h"
#include "viewers/resource_model.h"
#include "viewers/tls_model.h"
#include "views/header_tables.h"

namespace {

using namespace morvane;

std::string HexText(std::uint32_t value) {
  char text[16];
  std::snprintf(text, sizeof text, "%X", static_cast<unsigned>(value));
  return text;
}

void BuildHeaderTables(const pe::LoadedImage& image) {
  views::BuildDosHeaderTable(image);
  views::BuildNtHeadersTable(image);
  views::BuildFileHeaderTable(image);
  views::BuildOptionalHeaderTable(image);
  views::BuildDataDirectoryTable(image);
  views::BuildSectionTable(image);
}

// A click on row k of a list is one walk, bounded by the file; a click on every row of a long list
// is the work of many clicks. The rows are clicked in order while the rows they produce (and, for
// the relocation list, the blocks walked to reach them) stay within a budget proportional to the
// file, so that a hostile file with a hundred thousand rows does not make the target itself slow;
// the last row is always clicked. Every list of a sound file is clicked whole.
class ClickBudget {
 public:
  explicit ClickBudget(std::size_t fileSize) : left_(64 * 1024 + 4 * fileSize) {}
  bool Allows(std::size_t row, std::size_t rows) const { return left_ > 0 || row + 1 == rows; }
  void Spend(std::size_t work) { left_ = work < left_ ? left_ - work : 0; }

 private:
  std::size_t left_;
};

void BuildViewerModels(const pe::LoadedImage& image) {
  // Each click reads the section table once to translate its entries.
  const std::size_t sections = image.layout.numberOfSections();
  viewers::BuildExportModel(image.exportInput());

  const pe::DirectoryInput imports = image.importInput();
  const viewers::ImportDllList dlls = viewers::BuildImportDllTable(imports);
  viewers::BuildImportThunkTable(imports, -1);
  ClickBudget importClicks(image.fileSize);
  for (std::size_t row = 0, rows = dlls.table.rows.size(); row < rows; ++row) {
    if (!importClicks.Allows(row, rows)) continue;
    importClicks.Spend(1 + sections + viewers::BuildImportThunkTable(imports, static_cast<int>(row)).rows.size());
  }

  const pe::DirectoryInput relocations = image.relocInput();
  const ui::TableModel blocks = viewers::BuildRelocationBlockTable(relocations);
  viewers::BuildRelocationEntryTable(relocations, -1);
  ClickBudget relocationClicks(image.fileSize);
  for (std::size_t row = 0, rows = blocks.rows.size(); row < rows; ++row) {
    if (!relocationClicks.Allows(row, rows)) continue;
    relocationClicks.Spend(1 + sections + row +
                           viewers::BuildRelocationEntryTable(relocations, static_cast<int>(row)).rows.size());
  }

  // The TLS and resource viewers open only for a directory whose VirtualAddress is not 0.
  if (image.dataDirectoryField(9, false) != 0) viewers::BuildTlsTable(image.tlsInput());
  if (image.dataDirectoryField(2, false) == 0) return;
  const pe::DirectoryInput resources = image.resourceInput();
  const viewers::ResourceModel tree = viewers::BuildResourceModel(resources);
  for (const viewers::ResourceNode& type : tree.tree) {
    viewers::BuildResourceSelection(resources, type.entry, !type.children.empty(), std::nullopt);
    for (const viewers::ResourceNode& name : type.children)
      viewers::BuildResourceSelection(resources, name.entry, false, type.entry);
  }
}

void ConvertAddresses(const pe::LoadedImage& image, const std::uint8_t* data, std::size_t size) {
  // The entry point, the first directory and a value taken from the input's last bytes, each
  // given as RVA, file offset and VA.
  std::vector<std::uint32_t> values = {0, image.dataDirectoryField(0, false), image.layout.sizeOfHeaders(),
                                       image.layout.imageBase() + 0x1000u};
  if (size >= 4) {
    const std::uint8_t* last = data + size - 4;
    values.push_back(static_cast<std::uint32_t>(last[0] | last[1] << 8 | last[2] << 16) |
                     static_cast<std::uint32_t>(last[3]) << 24);
  }
  for (const std::uint32_t value : values) {
    const std::string text = HexText(value);
    tools::ConvertAddress(image.layout, tools::AddressSource::Rva, text);
    tools::ConvertAddress(image.layout, tools::AddressSource::Foa, text);
    tools::ConvertAddress(image.layout, tools::AddressSource::Va, text);
  }
}

// The walks translate through RvaLookup; it must answer as RvaToFoa does, at every edge of every
// range (the first and last 64 sections' edges, so that one input stays quick).
void CompareTranslations(const pe::LoadedImage& image, const std::vector<std::uint32_t>& extra) {
  const pe::RvaLookup lookup(image.layout);
  std::vector<std::uint32_t> rvas = extra;
  const pe::ByteView block = image.view();
  const std::uint32_t count = image.layout.numberOfSections();
  for (std::uint32_t i = 0; i < count; ++i) {
    if (i == 64 && count > 128) i = count - 64;
    const std::uint64_t at = std::uint64_t{image.sectionTable} + std::uint64_t{i} * sizeof(pe::ImageSectionHeader);
    const std::uint32_t va = block.u32(at + MORVANE_FIELD_OFFSET(pe::ImageSectionHeader, VirtualAddress)).value_or(0);
    const std::uint32_t raw = block.u32(at + MORVANE_FIELD_OFFSET(pe::ImageSectionHeader, SizeOfRawData)).value_or(0);
    for (const std::uint32_t edge : {va, va + raw}) {
      rvas.push_back(edge - 1);
      rvas.push_back(edge);
      rvas.push_back(edge + 1);
    }
  }
  for (const std::uint32_t rva : rvas) {
    if (lookup.RvaToFoa(rva) != image.layout.RvaToFoa(rva)) {
      std::fprintf(stderr, "RvaLookup gives %08X for rva %08X, RvaToFoa %08X\n", lookup.RvaToFoa(rva), rva,
                   image.layout.RvaToFoa(rva));
      std::abort();
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  pe::LoadedImage image;
  image.AdoptBuffer(std::vector<std::uint8_t>(data, data + size));
  pe::LoadFailure failure;
  if (!image.ParseImage(failure)) return 0;
  image.Is64Bit();
  // The program refuses 64-bit images before it shows anything; the models are built for them
  // all the same, so that no bytes at all can make a walk misbehave.
  BuildHeaderTables(image);
  BuildViewerModels(image);
  ConvertAddresses(image, data, size);
  CompareTranslations(image, {0, image.layout.sizeOfHeaders(), image.layout.sizeOfHeaders() - 1,
                              image.dataDirectoryField(0, false), image.dataDirectoryField(1, false)});
  return 0;
}
