/*
 * Explains a failed load by examining the evidence again: the path when opening or reading failed,
 * the bytes held by the image when the PE check failed. ExplainLoadFailure picks the helper by
 * failure code and fills in the reason, and RefusalLine joins message and reason behind the
 * escaped path. The path is examined after the failure, so the reason tells the file's present
 * state, which may differ from what the loader met.
 */
#include "cli/open_failure.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "cli/terminal_text.h"
#include "cli/utf8_path.h"
#include "pe/header_fault.h"
#include "pe/pe_format.h"
#include "table/number_text.h"

namespace morvane::cli {

namespace {

// What the system says when the file is opened for reading (the loader does not keep it).
std::error_code OpenError(const std::filesystem::path& path) {
#ifdef _WIN32
  std::FILE* file = _wfopen(path.c_str(), L"rb");
#else
  std::FILE* file = std::fopen(path.c_str(), "rb");
#endif
  // errno is taken at once, before another call can overwrite it; the generic category lets
  // WhyNotOpened compare it with std::errc values.
  if (file == nullptr) return {errno, std::generic_category()};
  std::fclose(file);
  return {};
}

std::string WhyNotOpened(const std::filesystem::path& path) {
  std::error_code ec;
  const std::filesystem::file_status status = std::filesystem::status(path, ec);
  if (status.type() == std::filesystem::file_type::not_found) return "no such file";
  // Tested before the open, whose result would mislead: fopen with "rb" can succeed on a folder
  // under Linux, and on Windows it fails with a permission error.
  if (status.type() == std::filesystem::file_type::directory) return "it is a folder";
  const std::error_code open = OpenError(path);
  if (open == std::errc::permission_denied || open == std::errc::operation_not_permitted)
    return "no permission to read it";
  if (open == std::errc::no_such_file_or_directory) return "no such file";
  // The second open's own error comes first, then that of status; the fixed text remains when this
  // time both succeed.
  return open ? open.message() : (ec ? ec.message() : "it cannot be opened");
}

std::string WhyNotRead(const std::filesystem::path& path) {
  std::error_code ec;
  const std::filesystem::file_status status = std::filesystem::status(path, ec);
  if (status.type() == std::filesystem::file_type::not_found) return "no such file";
  // Ruled out before file_size, which has a dependable meaning only for regular files.
  if (status.type() != std::filesystem::file_type::regular) return "it is not a regular file";
  const std::uintmax_t size = std::filesystem::file_size(path, ec);
  if (ec) return ec.message();
  if (size == 0) return "the file is empty";
  if (size > UINT32_MAX) return "it is larger than 4 GiB";
  // Reached by elimination: the file is there, regular, not empty and within the size limit.
  return "it changed while it was read";
}

std::string Bytes(std::uint64_t count) {
  return std::to_string(count) + (count == 1 ? " byte" : " bytes");
}

std::string WhyNotPe(const pe::ByteView block) {
  const std::string size = Bytes(block.size());
  // Built before the fault is known, so a block too short to hold the field falls back to 0; the
  // DosHeaderCut text does not quote it.
  const std::string lfanew =
      "e_lfanew 0x" + table::Hex8(block.u32(MORVANE_FIELD_OFFSET(pe::ImageDosHeader, e_lfanew)).value_or(0));
  switch (pe::FindHeaderFault(block)) {
    case pe::HeaderFault::NoDosSignature:
      return "not a PE file: it does not start with \"MZ\"";
    case pe::HeaderFault::DosHeaderCut:
      // A block of 40 bytes gives "too short to be a PE file: 40 bytes, less than the 64 of a DOS
      // header".
      return block.size() == 0 ? "the file is empty"
                               : "too short to be a PE file: " + size + ", less than the 64 of a DOS header";
    case pe::HeaderFault::NtHeadersPastEnd:
      return "too short to be a PE file: its NT headers at " + lfanew + " lie past its end (" + size + ")";
    case pe::HeaderFault::NoNtSignature:
      return "not a PE file: no \"PE\\0\\0\" signature at " + lfanew;
    case pe::HeaderFault::NtHeadersCut:
      return "too short to be a PE file: its NT headers at " + lfanew + " run past its end (" + size + ")";
    case pe::HeaderFault::SectionTableCut:
      return "too short to be a PE file: its section table runs past its end (" + size + ")";
    case pe::HeaderFault::None:
      break;
  }
  // For a block in which FindHeaderFault finds nothing although the load was refused.
  return "its headers are not those of a PE image";
}

}  // namespace

OpenRefusal ExplainLoadFailure(const std::string& path, pe::LoadFailure failure,
                               const pe::LoadedImage& image) {
  const std::filesystem::path file = PathFromUtf8(path);
  // The message is set for every failure; the reason stays empty for None.
  OpenRefusal refusal{pe::LoadFailureText(failure), {}};
  switch (failure) {
    case pe::LoadFailure::OpenFailed:
      refusal.reason = WhyNotOpened(file);
      break;
    case pe::LoadFailure::ReadFailed:
      refusal.reason = WhyNotRead(file);
      break;
    case pe::LoadFailure::AllocationFailed:
      refusal.reason = "not enough memory for the file";
      break;
    case pe::LoadFailure::NotValidPe:
      // Needs the bytes of the failed load, so call this before the image is released or used for
      // another file.
      refusal.reason = WhyNotPe(image.view());
      break;
    case pe::LoadFailure::Image64Bit:
      refusal.reason = "a PE32+ image";
      break;
    case pe::LoadFailure::None:
      break;
  }
  return refusal;
}

std::string RefusalLine(const std::string& path, const OpenRefusal& refusal) {
  return "morvane-cli: " + TerminalPath(path) + ": " + std::string(refusal.message) + ": " + refusal.reason;
}

}  // namespace morvane::cli
