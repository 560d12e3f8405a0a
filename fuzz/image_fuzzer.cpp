// Loads arbitrary bytes as an image and, when they parse, builds everything a user can open on
// them: the six header tables, every directory viewer's model (each thunk list and relocation
// entry list, every resource selection) and a few address conversions; then prints the image as
// `dump` does, as text and as JSON, and checks that the JSON reads back and that the text holds no
// control character but the line ends.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "cli/image_dump.h"
#include "cli/json_dump.h"
#include "cli/text_dump.h"

#include "directories/authenticode.h"
#include "directories/directory_viewers.h"
#include "directories/output_budget.h"
#include "directories/viewer_contents.h"
#include "header_tables/header_table_list.h"
#include "pe/loaded_image.h"
#include "pe/pe_format.h"
#include "support/rva_scan.h"
#include "tools/address_conversion.h"

namespace {

using namespace morvane;

std::string HexText(std::uint32_t value) {
  char text[16];
  std::snprintf(text, sizeof text, "%X", static_cast<unsigned>(value));
  return text;
}

void BuildHeaderTables(const pe::LoadedImage& image) {
  for (const header_tables::HeaderTableEntry& entry : header_tables::kHeaderTables) entry.build(image);
}

// A click on row k of a list is one walk, bounded by the file; a click on every row of a long list
// is the work of many clicks. The rows are clicked in order while the rows they produce stay within
// a budget proportional to the file (descriptors that share one long thunk array would otherwise
// list it once each); the last row is always clicked. Every list of a sound file is clicked whole.
// A click costs its own rows only: nothing else (a section table read again, the blocks before a
// relocation block) is spared, so a click that does more work than its rows shows as a slow unit.
class ClickBudget {
 public:
  explicit ClickBudget(std::size_t fileSize) : left_(64 * 1024 + 4 * fileSize) {}
  bool Allows(std::size_t row, std::size_t rows) const { return left_ > 0 || row + 1 == rows; }
  void Spend(std::size_t work) { left_ = work < left_ ? left_ - work : 0; }

 private:
  std::size_t left_;
};

// Every viewer that opens for the image, as its window shows it: the contents built with a budget
// of its own, and each lower list clicked row by row while the click budget lasts.
void BuildViewerModels(const pe::LoadedImage& image) {
  for (const directories::DirectoryViewerEntry& entry : directories::kDirectoryViewers) {
    if (!directories::ViewerOpens(image, entry)) continue;
    auto tally = std::make_shared<directories::DumpTally>();
    tally->budget = directories::OutputBudget::ForFile(image.fileSize());
    const directories::ViewerContents contents = entry.contents(image, tally);
    for (const directories::ViewerPart& part : contents.parts) {
      const auto* lower = std::get_if<directories::LowerLists>(&part.value);
      if (lower == nullptr) continue;
      ClickBudget clicks(image.fileSize());
      for (std::size_t row = 0, rows = lower->size(); row < rows; ++row)
        if (clicks.Allows(row, rows)) clicks.Spend(1 + lower->Build(row).rows.size());
    }
  }
}

void ConvertAddresses(const pe::LoadedImage& image, const std::uint8_t* data, std::size_t size) {
  // The entry point, the first directory and a value taken from the input's last bytes, each
  // given as RVA, file offset and VA.
  std::vector<std::uint32_t> values = {0, image.dataDirectoryField(pe::DataDirectoryIndex::Export, false),
                                       image.layout().sizeOfHeaders(), image.layout().imageBase() + 0x1000u};
  if (size >= 4) {
    const std::uint8_t* last = data + size - 4;
    values.push_back(static_cast<std::uint32_t>(last[0] | last[1] << 8 | last[2] << 16) |
                     static_cast<std::uint32_t>(last[3]) << 24);
  }
  // A PE32+ image's VAs are 64 bits: its base plus an RVA, and the base alone.
  const std::uint64_t base = image.layout().wideImageBase();
  for (const std::uint64_t va : {base + 0x1000u, base}) {
    char text[24];
    std::snprintf(text, sizeof text, "%llX", static_cast<unsigned long long>(va));
    tools::ConvertAddress(image.layout(), tools::AddressSource::Va, text);
  }
  for (const std::uint32_t value : values) {
    const std::string text = HexText(value);
    tools::ConvertAddress(image.layout(), tools::AddressSource::Rva, text);
    tools::ConvertAddress(image.layout(), tools::AddressSource::Foa, text);
    tools::ConvertAddress(image.layout(), tools::AddressSource::Va, text);
  }
}

// The layout translates through a lookup made once; it must answer as the scan of the section
// table does, at every edge of every range. Each scan reads the whole table, so a table of more
// than 128 sections is checked at the first and last 4 sections' edges only, so that one input
// stays quick.
void CompareTranslations(const pe::LoadedImage& image, const std::vector<std::uint32_t>& extra) {
  std::vector<std::uint32_t> rvas = extra;
  const pe::ByteView block = image.view();
  const std::uint32_t count = image.layout().numberOfSections();
  for (std::uint32_t i = 0; i < count; ++i) {
    if (i == 4 && count > 128) i = count - 4;
    const std::uint64_t at =
        std::uint64_t{image.sectionTable()} + std::uint64_t{i} * sizeof(pe::ImageSectionHeader);
    const std::uint32_t va =
        block.u32(at + MORVANE_FIELD_OFFSET(pe::ImageSectionHeader, VirtualAddress)).value_or(0);
    const std::uint32_t raw =
        block.u32(at + MORVANE_FIELD_OFFSET(pe::ImageSectionHeader, SizeOfRawData)).value_or(0);
    for (const std::uint32_t edge : {va, va + raw}) {
      rvas.push_back(edge - 1);
      rvas.push_back(edge);
      rvas.push_back(edge + 1);
    }
  }
  for (const std::uint32_t rva : rvas) {
    const std::optional<std::uint32_t> scanned = test::ScanPlaceRva(image.layout(), rva);
    const std::optional<std::uint32_t> placed = image.layout().PlaceRva(rva);
    if (placed != scanned) {
      std::fprintf(stderr, "PlaceRva gives %s%08X for rva %08X, the scan %s%08X\n", placed ? "" : "none ",
                   placed.value_or(0), rva, scanned ? "" : "none ", scanned.value_or(0));
      std::abort();
    }
  }
}

// The whole dump is built for inputs up to this size (every seed of the image builder and most
// mutations); a larger input gets its header tables and TLS list printed only, since the writers
// do the same for every size and a dump of every list of a 1 MiB image would hold it for seconds.
constexpr std::size_t kWholeDumpLimit = 256 * 1024;
// Rows of each list (and resource items of each level) that are printed: what the writers do to a
// row does not depend on how many there are, and a mutated image easily has thousands.
constexpr std::size_t kPrintedRows = 128;

void Trim(table::TableModel& table) {
  if (table.rows.size() > kPrintedRows) table.rows.resize(kPrintedRows);
}
void Trim(std::vector<directories::TreeNode>& nodes) {
  if (nodes.size() > kPrintedRows) nodes.resize(kPrintedRows);
  for (directories::TreeNode& node : nodes) Trim(node.children);
}

// Only the printed rows' lower lists are built, each trimmed as it is.
directories::LowerLists Trimmed(const directories::LowerLists& lists) {
  return directories::LowerLists(std::min(kPrintedRows, lists.size()), [lists](std::size_t row) {
    table::TableModel list = lists.Build(row);
    Trim(list);
    return list;
  });
}

cli::ImageDump PrintableDump(const pe::LoadedImage& image, std::size_t size) {
  cli::ViewSet views;
  for (const cli::View view : cli::kAllViews)
    if (size <= kWholeDumpLimit || cli::IsHeaderTable(view) ||
        view == cli::View(directories::DirectoryViewer::Tls))
      cli::Add(views, view);
  cli::ImageDump dump = cli::BuildImageDump(image, views);
  for (auto& [node, table] : dump.headerTables) Trim(table);
  for (auto& [viewer, contents] : dump.viewers) {
    if (!contents) continue;
    for (directories::ViewerPart& part : contents->parts) {
      if (auto* table = std::get_if<table::TableModel>(&part.value)) Trim(*table);
      if (auto* lower = std::get_if<directories::LowerLists>(&part.value)) *lower = Trimmed(*lower);
      if (auto* tree = std::get_if<directories::Tree>(&part.value)) Trim(tree->nodes);
    }
  }
  return dump;
}

[[noreturn]] void Fail(const char* what, std::size_t at) {
  std::fprintf(stderr, "%s (at byte %zu)\n", what, at);
  std::abort();
}

void DumpBothWays(const pe::LoadedImage& image, std::size_t size) {
  const cli::ImageDump dump = PrintableDump(image, size);
  const std::string text = cli::TextDump(dump);
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<std::uint8_t>(text[i]);
    if ((byte < 0x20 && byte != '\n') || byte == 0x7F) Fail("a control character in the text dump", i);
    if (byte == 0xC2 && i + 1 < text.size() && static_cast<std::uint8_t>(text[i + 1]) < 0xA0)
      Fail("a C1 control character in the text dump", i);
    if (byte >= 0x80 && byte <= 0xBF && (i == 0 || static_cast<std::uint8_t>(text[i - 1]) < 0x80))
      Fail("a byte outside UTF-8 in the text dump", i);
  }

  std::ostringstream json;
  cli::WriteDumpJson(json, "fuzz.exe", dump);
  const nlohmann::ordered_json parsed = nlohmann::ordered_json::parse(json.str(), nullptr, false);
  if (parsed.is_discarded()) Fail("the JSON dump does not parse", 0);
  for (const auto& [view, table] : dump.headerTables) {
    const auto tables = parsed.find("views");
    if (tables == parsed.end() || !tables->contains(cli::ViewName(view)) ||
        (*tables)[std::string(cli::ViewName(view))]["rows"].size() != table.rows.size())
      Fail("a header table's rows differ in the JSON dump", static_cast<std::size_t>(view));
    // Each row names every cell by its column's key.
    const nlohmann::ordered_json& written = (*tables)[std::string(cli::ViewName(view))];
    for (const nlohmann::ordered_json& row : written["rows"])
      if (!row.is_object() || row.size() != table.columns.size() || written["keys"].size() != row.size())
        Fail("a header table's row without a key for each cell in the JSON dump",
             static_cast<std::size_t>(view));
  }
  if (parsed.value("schema", 0) != cli::kJsonSchema) Fail("the JSON dump does not give its schema", 0);
  // Every viewer's boxes under the keys of the fields they show: as many keys as boxes, so none came
  // twice.
  const auto viewers = parsed.find("viewers");
  for (const auto& [viewer, contents] : dump.viewers) {
    if (!contents) continue;
    const std::string key(cli::ViewName(viewer));
    if (viewers == parsed.end() || !viewers->contains(key)) Fail("a viewer is missing from the JSON dump", 0);
    for (const directories::ViewerPart& part : contents->parts) {
      const auto* boxes = std::get_if<directories::Boxes>(&part.value);
      if (boxes == nullptr) continue;
      const nlohmann::ordered_json& object = (*viewers)[key];
      if (!object.contains(part.key) || object[part.key].size() != boxes->size())
        Fail("a viewer's boxes differ in the JSON dump", 0);
      for (const directories::Box& box : *boxes)
        if (box.key.empty() || !object[part.key].contains(std::string(box.key)))
          Fail("a box without its key in the JSON dump", static_cast<std::size_t>(box.id));
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The bytes as a signature too: the DER reader and the signature's decoding see every input, not
  // only those that reach a certificate table.
  directories::DecodeSignatures(pe::ByteView(data, size));
  pe::LoadedImage image;
  image.AdoptBuffer(std::vector<std::uint8_t>(data, data + size));
  if (image.ParseImage() != pe::LoadFailure::None) return 0;
  // The windows refuse PE32+ images and the command line reads them: every model is built for both.
  BuildHeaderTables(image);
  BuildViewerModels(image);
  ConvertAddresses(image, data, size);
  CompareTranslations(image, {0, image.layout().sizeOfHeaders(), image.layout().sizeOfHeaders() - 1,
                              image.dataDirectoryField(pe::DataDirectoryIndex::Export, false),
                              image.dataDirectoryField(pe::DataDirectoryIndex::Import, false)});
  DumpBothWays(image, size);
  return 0;
}
