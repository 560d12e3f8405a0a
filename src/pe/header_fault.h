#pragma once
// Why a block holds no PE image whose headers can be placed: the checks of ParseImage, one
// answer each, so that a reader can say which one failed.

#include "pe/byte_view.h"

namespace morvane::pe {

enum class HeaderFault {
  None,              // the headers are there: the DOS header, the NT headers and the section table
  NoDosSignature,    // the block does not start with "MZ"
  DosHeaderCut,      // fewer bytes than the 64 of the DOS header
  NtHeadersPastEnd,  // e_lfanew points where the block cannot hold the PE signature
  NoNtSignature,     // no "PE\0\0" at e_lfanew
  NtHeadersCut,      // the NT headers (signature, file header, 32-bit optional header) run past the end
  SectionTableCut,   // the section table runs past the end
};

// The first check that the block fails, in the order of the headers ("MZ" before the DOS header's
// length, so that a short file of another kind is told as such).
HeaderFault FindHeaderFault(ByteView block);

}  // namespace morvane::pe
