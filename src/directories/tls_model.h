#pragma once
// What the TLS directory viewer (CTlsDlg) shows: five fields of IMAGE_TLS_DIRECTORY32 with their
// file offsets, their values and the file offsets that the values designate.

#include "pe/loaded_image.h"
#include "res/resource_ids.h"
#include "table/table_model.h"

namespace morvane::directories {

// The list, control 1001.
constexpr int kTlsList = res::IDC_TLS_LIST;

// Columns "成员", "FOA", "值", "值对应的FOA" and always five rows: StartAddressOfRawData,
// EndAddressOfRawData, AddressOfIndex, AddressOfCallBacks, Characteristics (SizeOfZeroFill is not
// shown). The fields are read at input.directory, or at offset 0 when it is none: the viewer is
// opened whenever DataDirectory[9].VirtualAddress is not 0. Column 3 translates value - ImageBase when the
// value is at least ImageBase, else the RVA 0. A field beyond the end of the file leaves its value and its
// value's offset empty, and a note says where the directory leaves the file.
table::TableModel BuildTlsTable(const pe::DirectoryInput& input);

}  // namespace morvane::directories
