#pragma once
// What the Rich header viewer (CRichDlg) shows: the linker's record of the tools that built the
// image, hidden in the DOS stub. Each entry is XORed with a key that is also the header's checksum.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "pe/loaded_image.h"
#include "res/resource_ids.h"
#include "table/table_model.h"

namespace morvane::directories {

// Edit boxes of dialog template 161, in the order the viewer fills them.
namespace rich_box {
constexpr int kKey = res::IDC_RICH_KEY;            // the XOR key after "Rich", which is the checksum
constexpr int kStart = res::IDC_RICH_START;        // file offset of "DanS"
constexpr int kChecksum = res::IDC_RICH_CHECKSUM;  // the checksum computed from the file
constexpr int kValid = res::IDC_RICH_VALID;        // "正确" when the key equals it, else "错误"
}  // namespace rich_box

// The entry list, control 1058.
constexpr int kRichList = res::IDC_RICH_LIST;

struct RichModel {
  // The four boxes as {control id, text}; all empty when the image has no "Rich" marker, and only
  // the key when no "DanS" lies before it.
  std::vector<std::pair<int, std::string>> boxes;
  // Columns "序号", "FOA", "CompID", "ProductId", "Build", "Count": one row per decoded entry
  // between "DanS" (and its three padding words) and "Rich"; the product id is the comp id's high
  // word and the build its low word.
  table::TableModel entries;
  // Why there are no entries: a marker without "DanS" before it.
  std::vector<std::string> notes;
};

// input.directory is the file offset of "Rich" (RichInput), input.directorySize where
// the stub ends. The walk back to "DanS" goes 8 bytes at a time down to the end of the DOS header.
RichModel BuildRichModel(const pe::DirectoryInput& input);

// The checksum the linker writes as the key: the offset of "DanS", plus each byte before it (but
// e_lfanew's four) rotated left by its offset, plus each entry's comp id rotated left by its count,
// all modulo 2^32. `entries` are the decoded {comp id, count} pairs.
std::uint32_t RichChecksum(pe::ByteView file, std::uint32_t start,
                           const std::vector<std::pair<std::uint32_t, std::uint32_t>>& entries);

}  // namespace morvane::directories
