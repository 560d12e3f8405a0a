#pragma once
// What the .NET header viewer (CClrDlg) shows: the COR20 header at data directory 14, the metadata
// root it points to (signature "BSJB", version string) and the root's stream headers.

#include <cstdint>
#include <string>

#include "directories/output_budget.h"
#include "pe/loaded_image.h"
#include "res/resource_ids.h"
#include "table/table_model.h"

namespace morvane::directories {

constexpr int kClrHeaderList = res::IDC_CLR_HEADER;
constexpr int kClrMetadataList = res::IDC_CLR_METADATA;
constexpr int kClrStreamList = res::IDC_CLR_STREAMS;

struct ClrModel {
  // Columns "成员", "偏移量", "大小", "值", "说明": every field of IMAGE_COR20_HEADER (a field beyond
  // the end of the file shows no value). "说明" decodes Flags (the COMIMAGE_FLAGS_ names of its
  // bits), the entry point (a token's table and row; with NATIVE_ENTRYPOINT the field is
  // EntryPointRVA and gives its file offset) and the file offset of each directory's
  // VirtualAddress.
  table::TableModel header;
  // The same columns for the metadata root at MetaData.VirtualAddress: Signature, MajorVersion,
  // MinorVersion, Reserved, Length, Version (the string, its Length rounded up to 4 bytes), Flags
  // and Streams, as far as the file holds them. Empty when the signature is not "BSJB" after its
  // own row.
  table::TableModel metadata;
  // Columns "序号", "名称", "Offset", "Size", "FOA": each stream header (Offset from the metadata
  // root, Size, and a name of at most 32 bytes padded to 4), up to Streams or the end of the file.
  table::TableModel streams;
};

ClrModel BuildClrModel(const pe::DirectoryInput& input, OutputBudget& budget);
ClrModel BuildClrModel(const pe::DirectoryInput& input);

// The COMIMAGE_FLAGS_ names of the COR20 Flags' bits, joined by " | ", and any other bits in hex.
std::string ClrFlagsText(std::uint32_t flags);

}  // namespace morvane::directories
