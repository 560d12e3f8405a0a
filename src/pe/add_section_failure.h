#pragma once
// Why the section appender or its writer refused: each refusal has the one text the debugger
// output gets.

#include <string_view>

namespace morvane::pe {

enum class AddSectionFailure {
  None,                    // the new image was written and is the loaded image
  NoImage,                 // nothing is loaded
  NoRoomForHeader,         // the section table ends less than 40 bytes before SizeOfHeaders
  FileTooShortForHeader,   // the new header's place is past the end of the file
  NoSectionTable,          // no last header for the new one's addresses to continue
  FileOver4GiB,            // the new file would be larger than a 32-bit size
  ImageOver4GiB,           // the new SizeOfImage would be larger than a 32-bit size
  AllocationFailed,        // no block of the new file's size can be had
  WriteFailed,             // the output file was not written whole (MemoryToFile reported how)
  AlignmentNotPowerOfTwo,  // SectionAlignment or FileAlignment is 0 or not a power of two
  FileAlignmentAboveSectionAlignment,
  EmptySection,              // an aligned section of 0 bytes: the loader would see no section
  HeaderOverOptionalHeader,  // the new header would lie over the data directories
  HeaderOverSectionData,     // the new header would lie over the first section's raw data
  RawDataPastEndOfFile,      // a section's raw data ends past the end of the file
};

// The line the appender writes to the debugger output for a refusal; empty for None.
std::string_view AddSectionFailureText(AddSectionFailure failure);

// What the user is told once the appender returns: "新增节成功" or "新增节失败".
std::string_view AddSectionOutcomeText(AddSectionFailure failure);

// Why MemoryToFile wrote nothing; the output then holds what it held before.
enum class WriteFailure {
  None,         // the whole block is in the file
  NullBlock,    // no block was given
  CannotOpen,   // the new file could not be created
  CannotWrite,  // the block, its flush or its rename failed
};

// MemoryToFile's debugger line for a failure; empty for None.
std::string_view WriteFailureText(WriteFailure failure);

}  // namespace morvane::pe
