#pragma once
// What the overlay viewer (COverlayDlg) shows: the data appended past the end of the last
// section's raw data (an installer's archive, a signature...), whether it is the certificate table,
// and its first bytes.

#include <string>
#include <utility>
#include <vector>

#include "pe/loaded_image.h"
#include "res/resource_ids.h"
#include "table/table_model.h"

namespace morvane::directories {

// Edit boxes of dialog template 163, in the order the viewer fills them.
namespace overlay_box {
constexpr int kStart = res::IDC_OVERLAY_START;  // file offset where the overlay starts
constexpr int kSize = res::IDC_OVERLAY_SIZE;    // bytes from there to the end of the file
constexpr int kKind = res::IDC_OVERLAY_KIND;    // whether it is the certificate table
}  // namespace overlay_box

// The list of the first bytes, control 1066.
constexpr int kOverlayBytesList = res::IDC_OVERLAY_BYTES;

// How many of the overlay's first bytes the list shows.
constexpr std::size_t kOverlayBytesShown = 64;

struct OverlayModel {
  // The three boxes as {control id, text}. The kind is "证书表" when the overlay is exactly the
  // certificate table (DataDirectory[4], whose VirtualAddress is a file offset), "证书表及其他数据"
  // when it holds the table and more, "其他数据" otherwise; "无附加数据" (and no other box) when the
  // file ends with the last section's raw data.
  std::vector<std::pair<int, std::string>> boxes;
  // Columns "FOA", "十六进制", "文本": the first kOverlayBytesShown bytes, 16 a row.
  table::TableModel bytes;
};

// input is OverlayInput(image): where the overlay starts and its size. The certificate
// table is read through the input's layout.
OverlayModel BuildOverlayModel(const pe::DirectoryInput& input);

}  // namespace morvane::directories
