#pragma once
// How much the lists built from one file may still hold: rows of lower lists and bytes of texts
// read from the file. Without it, many entries that all name one long text, or many import
// descriptors that all share one long thunk array, would make the work grow with the square of
// the file. The windows build each list with a budget of its own (one list per click); the command
// line spends one budget on the whole dump, so that its work and output stay linear in the file.

#include <algorithm>
#include <cstdint>
#include <limits>

namespace morvane::directories {

class OutputBudget {
 public:
  // Counts nothing and never cuts.
  static OutputBudget Unlimited() { return OutputBudget(kNoLimit, kNoLimit); }
  // What a file of this size could hold if no list and no text shared bytes with another: a thunk
  // entry takes kFileBytesPerRow bytes, so one row for each; a text takes its own bytes, so
  // fileSize bytes of texts. The floors of rows and of text bytes cover small files. Linkers write
  // each thunk array twice (lookup and address table) and the list shows one, so a real file stays
  // below half of either; a file that reaches them uses its bytes many times over.
  static OutputBudget ForFile(std::uint64_t fileSize) {
    return OutputBudget(std::max<std::uint64_t>(kRowFloor, fileSize / kFileBytesPerRow),
                        std::max<std::uint64_t>(kTextFloor, fileSize));
  }

  OutputBudget(std::uint64_t rows, std::uint64_t textBytes) : rows_(rows), textBytes_(textBytes) {}

  // Takes one row of a lower list; false (and spent() from then on) when none is left.
  bool TakeRow() {
    if (rows_ == 0) {
      spent_ = true;
      return false;
    }
    if (rows_ != kNoLimit) --rows_;
    return true;
  }
  // Bytes that a text may still take.
  std::uint64_t textRoom() const { return textBytes_; }
  // Counts a text's bytes; `refused` says that the text needed more than was left.
  void SpendText(std::uint64_t bytes, bool refused) {
    if (textBytes_ != kNoLimit) textBytes_ -= std::min(bytes, textBytes_);
    if (refused) spent_ = true;
  }
  // Some row or text was refused for want of budget.
  bool spent() const { return spent_; }

  // The numbers of ForFile; the command line's help and docs/cli.md state them.
  static constexpr std::uint64_t kFileBytesPerRow = 4;  // a 32-bit thunk entry
  static constexpr std::uint64_t kRowFloor = 64 * 1024;
  static constexpr std::uint64_t kTextFloor = 1024 * 1024;

 private:
  static constexpr std::uint64_t kNoLimit = std::numeric_limits<std::uint64_t>::max();
  std::uint64_t rows_;
  std::uint64_t textBytes_;
  bool spent_ = false;
};

}  // namespace morvane::directories
