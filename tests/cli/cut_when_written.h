#pragma once
// An output that cuts a file short at the first write to it, as another program might while the
// file is being dumped: what the dump read before and after the cut shows how it copes.

#include <filesystem>
#include <sstream>
#include <utility>

namespace morvane::cli::testing {

class CutWhenWritten : public std::stringbuf {
 public:
  explicit CutWhenWritten(std::filesystem::path path) : path_(std::move(path)) {}

 protected:
  std::streamsize xsputn(const char* text, std::streamsize count) override {
    if (!cut_) std::filesystem::resize_file(path_, 4096);
    cut_ = true;
    return std::stringbuf::xsputn(text, count);
  }

 private:
  std::filesystem::path path_;
  bool cut_ = false;
};

}  // namespace morvane::cli::testing
