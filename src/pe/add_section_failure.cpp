/*
 * Maps failure codes to fixed texts, with one function for the detailed reason, one for the short
 * outcome and one for the file writer's own errors. The returned views point at string literals,
 * so they stay valid for the whole run and callers need not copy them.
 */
#include "pe/add_section_failure.h"

namespace morvane::pe {

std::string_view AddSectionFailureText(AddSectionFailure failure) {
  switch (failure) {
    case AddSectionFailure::NoImage:
      return "新增节失败:没有已载入的PE文件!";
    case AddSectionFailure::NoRoomForHeader:
      return "新增节失败:PE头的大小不足以放下一个节表的大小!";
    case AddSectionFailure::FileTooShortForHeader:
      return "新增节失败:文件太短,放不下新的节表!";
    case AddSectionFailure::NoSectionTable:
      return "新增节失败:没有节表,无法确定新节的位置!";
    case AddSectionFailure::FileOver4GiB:
      return "新增节失败:新节太大,文件将超过4GB!";
    case AddSectionFailure::ImageOver4GiB:
      return "新增节失败:新节太大,映像将超过4GB!";
    case AddSectionFailure::AllocationFailed:
      return "新增节失败:申请空间失败!";
    case AddSectionFailure::WriteFailed:
      // "MemeryTOFile" kept as the debug output has always spelt it.
      return "新增节失败: MemeryTOFile 失败!";
    case AddSectionFailure::AlignmentNotPowerOfTwo:
      return "新增节失败:SectionAlignment或FileAlignment为0或不是2的幂,无法对齐!";
    case AddSectionFailure::FileAlignmentAboveSectionAlignment:
      return "新增节失败:FileAlignment大于SectionAlignment,无法对齐!";
    case AddSectionFailure::EmptySection:
      return "新增节失败:对齐放置的节大小不能为0!";
    case AddSectionFailure::HeaderOverOptionalHeader:
      return "新增节失败:新的节表会覆盖可选头!";
    case AddSectionFailure::HeaderOverSectionData:
      return "新增节失败:新的节表会覆盖第一个节的数据!";
    case AddSectionFailure::RawDataPastEndOfFile:
      return "新增节失败:节的数据超出了文件末尾!";
    // Listed so that the switch names each enumerator without a default, which lets a compiler
    // warn when a new one has no text.
    case AddSectionFailure::None:
      break;
  }
  // This empty view has a null data(), so test empty() before handing it to code that expects a C
  // string.
  return {};
}

// Each refusal gives the same text here: NoImage and EmptySection both yield "新增节失败", and only
// AddSectionFailureText tells them apart.
std::string_view AddSectionOutcomeText(AddSectionFailure failure) {
  return failure == AddSectionFailure::None ? "新增节成功" : "新增节失败";
}

std::string_view WriteFailureText(WriteFailure failure) {
  switch (failure) {
    case WriteFailure::NullBlock:
      return "MemoryToFile 内存缓冲区指针无效!";
    case WriteFailure::CannotOpen:
      return "MemoryToFile 打开文件失败!";
    case WriteFailure::CannotWrite:
      return "MemoryToFile 写入文件失败!";
    case WriteFailure::None:
      break;
  }
  return {};
}

}  // namespace morvane::pe
