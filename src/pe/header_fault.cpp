/*
 * Checks the headers in file order and stops at the first failure. Each check passed is what makes
 * the later unchecked reads valid, so the order of the tests must stay.
 */
#include "pe/header_fault.h"

#include <cstddef>

#include "pe/pe_format.h"

namespace morvane::pe {

HeaderFault FindHeaderFault(ByteView block) {
  // A block under two bytes passes here and is reported as DosHeaderCut, not as a wrong signature.
  if (block.u16(0).value_or(kDosSignature) != kDosSignature) return HeaderFault::NoDosSignature;
  if (!block.canRead(0, sizeof(ImageDosHeader))) return HeaderFault::DosHeaderCut;
  const std::uint32_t lfanew = *block.u32(MORVANE_FIELD_OFFSET(ImageDosHeader, e_lfanew));
  const std::optional<std::uint32_t> signature = block.u32(lfanew);
  if (!signature) return HeaderFault::NtHeadersPastEnd;
  if (*signature != kNtSignature) return HeaderFault::NoNtSignature;
  if (!block.canRead(lfanew, sizeof(ImageNtHeaders32))) return HeaderFault::NtHeadersCut;
  const std::uint64_t fileHeaderAt = std::uint64_t{lfanew} + offsetof(ImageNtHeaders32, FileHeader);
  const std::uint64_t optionalAt = std::uint64_t{lfanew} + offsetof(ImageNtHeaders32, OptionalHeader);
  const std::uint16_t sizeOfOptional =
      *block.u16(fileHeaderAt + MORVANE_FIELD_OFFSET(ImageFileHeader, SizeOfOptionalHeader));
  const std::uint16_t sections =
      *block.u16(fileHeaderAt + MORVANE_FIELD_OFFSET(ImageFileHeader, NumberOfSections));
  // With e_lfanew 128 and an optional header of 224, the table starts at 376; three sections need
  // it readable up to 496.
  if (!block.canRead(optionalAt + sizeOfOptional, std::uint64_t{sections} * sizeof(ImageSectionHeader)))
    return HeaderFault::SectionTableCut;
  return HeaderFault::None;
}

}  // namespace morvane::pe
