/*
 * Maps a load outcome to its message and, separately, to the box that shows it.
 */
#include "pe/load_failure.h"

namespace morvane::pe {

std::string_view LoadFailureText(LoadFailure failure) {
  switch (failure) {
    case LoadFailure::OpenFailed:
      return "打开PE文件失败";
    case LoadFailure::AllocationFailed:
      return "申请空间失败";
    case LoadFailure::ReadFailed:
      return "读取文件失败";
    case LoadFailure::NotValidPe:
      return "不是有效的PE文件";
    case LoadFailure::Image64Bit:
      return "此为64位PE文件,本工具仅支持32位PE文件解析";
    case LoadFailure::None:
      break;
  }
  // None ends here with an empty text; the other texts are literals, so the view never dangles.
  return {};
}

LoadMessageBox LoadFailureBox(LoadFailure failure) {
  switch (failure) {
    case LoadFailure::NotValidPe:
      return LoadMessageBox::FrameworkExclamation;
    case LoadFailure::Image64Bit:
      return LoadMessageBox::OwnedVek;
    // None lands here too, so callers must test for failure first.
    default:
      return LoadMessageBox::PlainVek;
  }
}

}  // namespace morvane::pe
