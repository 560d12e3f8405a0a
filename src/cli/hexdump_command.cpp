/*
 * Prints a byte range of one file as text lines or as one JSON object. CLI11 fills the command's
 * options while it parses, and Run hands them to RunHexdump, which maps the file, turns the start
 * into a file offset, clips the range and writes it through WritePieces with a formatter for
 * either form. The order matters: an RVA or VA can be converted only once the load has given the
 * image's layout, and WritePieces checks no bounds itself, so the range must be clipped before it
 * runs.
 */
#include "cli/hexdump_command.h"

#include <algorithm>
#include <filesystem>
#include <functional>
#include <system_error>

#include <CLI/CLI.hpp>

#include "cli/command_list.h"
#include "cli/convert_command.h"
#include "cli/exit_codes.h"
#include "cli/hex_option.h"
#include "cli/open_failure.h"
#include "cli/terminal_text.h"
#include "cli/utf8_path.h"
#include "pe/loaded_image.h"
#include "table/hex_rows.h"
#include "table/number_text.h"
#include "tools/hex_text.h"

namespace morvane::cli {

namespace {

// "hh hh ... hh" for a whole row.
constexpr std::size_t kHexColumnWidth = table::kHexRowBytes * 3 - 1;
// The file's bytes are formatted and written in pieces of this many (whole lines): one write per
// piece, and a file cut shorter while mapped is noticed before its zeros are written.
constexpr std::size_t kBytesPerWrite = std::size_t{1} << 16;
// A piece that ended inside a row would put a short line in the middle of the text dump.
static_assert(kBytesPerWrite % table::kHexRowBytes == 0);

std::string NoteAbout(const std::string& path) {
  return "morvane-cli: " + TerminalPath(path) + ": ";
}

// A value that fits 32 bits takes the short form; the cast would drop the upper half of a larger
// one.
std::string HexNumber(std::uint64_t value) {
  return value > UINT32_MAX ? table::Hex16(value) : table::Hex8(static_cast<std::uint32_t>(value));
}

// Used only in the message about an address without a file offset, which just an RVA or a VA can
// reach.
const char* SourceName(tools::AddressSource source) {
  return source == tools::AddressSource::Rva ? "RVA" : source == tools::AddressSource::Va ? "VA" : "FOA";
}

// An empty file is no block (MapFileBlock refuses it), but xxd dumps it as nothing at all.
bool IsEmptyFile(const std::filesystem::path& path) {
  std::error_code ec;
  // file_size has its own say in ec, so ec is tested last; on failure it returns the largest
  // value, not 0, and the file does not count as empty.
  return std::filesystem::is_regular_file(path, ec) && std::filesystem::file_size(path, ec) == 0 && !ec;
}

// The pieces of [start, start + count) of `bytes`, each handed to `append` and then written,
// unless the mapped file was cut shorter meanwhile (then false and nothing more is written).
template <typename Append>
bool WritePieces(const pe::LoadedImage& image, std::uint64_t start, std::uint64_t count, std::ostream& out,
                 Append append) {
  // The pointer is into the mapping, so the image must outlive the call, and the caller must have
  // clipped start and count to the view.
  const std::uint8_t* data = image.view().data();
  std::string buffer;
  for (std::uint64_t done = 0; done < count;) {
    // A count of 0x18000 makes two pieces, 0x10000 bytes and then 0x8000. A count of 0 makes none,
    // and the result is still true.
    const auto piece = static_cast<std::size_t>(std::min<std::uint64_t>(kBytesPerWrite, count - done));
    buffer.clear();
    append(buffer, start + done, std::span<const std::uint8_t>(data + start + done, piece));
    // Tested after the bytes were read and before they are written: tested earlier, a cut during
    // the formatting would let zeros through as if they were the file's.
    if (image.block().cutShort()) return false;
    out.write(buffer.data(), static_cast<std::streamsize>(buffer.size()));
    done += piece;
  }
  return true;
}

constexpr const char* kRangeNote =
    "A range that runs past the file's end is cut there, and a line on standard error says so. An RVA or "
    "VA that the converter gives no file offset for (an empty FOA box) is an error: its message and the "
    "converter's three boxes on standard error, exit status 1. --rva and --va need a PE image (PE32 or "
    "PE32+); a file offset reads any file.";

// Add binds the command line to options_, and Run reads them afterwards. The callbacks hold
// `this`, so the object must stay in place and alive until parsing is done.
class HexdumpCommand final : public Command {
 public:
  const char* Name() const override { return "hexdump"; }
  const char* Help() const override {
    return "Print the bytes of a range of a file as `xxd -g 1` prints them: offset, bytes, text.";
  }

  void Add(CLI::App& command) override {
    command.add_option("FILE", options_.file, "The file (any file with --foa or no start)")->required();
    CLI::Option_group* start =
        command.add_option_group("start", "Where the range starts (default: the file's start), one of:");
    start->add_option_function<std::string>("--foa", StartAt(tools::AddressSource::Foa), "A file offset")
        ->check(HexOptionCheck(32));
    start
        ->add_option_function<std::string>("--rva", StartAt(tools::AddressSource::Rva),
                                           "A relative virtual address, converted as the converter does")
        ->check(HexOptionCheck(32));
    // The check allows 64 bits because the image's format is not known while the options are
    // parsed; RunHexdump holds the address against the loaded image with VaWidthError.
    start
        ->add_option_function<std::string>(
            "--va", StartAt(tools::AddressSource::Va),
            "A virtual address (ImageBase + RVA), converted as the converter does")
        ->check(HexOptionCheck(64));
    // At most one of the three: each writes the same source and address, so a second would replace
    // the first.
    start->require_option(0, 1);
    // Set through a callback so that size stays absent when the option is not given; RunHexdump
    // reads absent as up to the file's end, which differs from a size of 0.
    command
        .add_option_function<std::string>(
            "--size", [this](const std::string& text) { options_.size = text; },
            "Bytes to print, hexadecimal (default: to the file's end)")
        ->check(HexOptionCheck(64));
    command.add_flag("--json", options_.json,
                     "One JSON object instead: {\"offset\": N, \"size\": N, \"hex\": \"4d5a...\"}, the "
                     "numbers in decimal, the bytes in lower-case hex without blanks");
    command.footer(std::string(kHexOptionNote) + "\n\n" + kRangeNote);
  }

  int Run(std::ostream& out, std::ostream& err) override { return RunHexdump(options_, out, err); }

 private:
  // The option given names where the range starts and holds the address.
  std::function<void(const std::string&)> StartAt(tools::AddressSource origin) {
    return [this, origin](const std::string& text) {
      options_.source = origin;
      options_.address = text;
    };
  }

  HexdumpOptions options_;
};

}  // namespace

std::unique_ptr<Command> MakeHexdumpCommand() {
  return std::make_unique<HexdumpCommand>();
}

void AppendHexdumpLine(std::string& out, std::uint64_t offset, std::span<const std::uint8_t> bytes) {
  // Bytes past one row are dropped, so the padding below cannot become negative; callers split
  // longer data themselves.
  bytes = bytes.first(std::min(bytes.size(), table::kHexRowBytes));
  char digits[16];
  std::size_t count = 0;
  // Digits come out lowest first and are then pushed in reverse. Offset 0x1A gives "0000001a";
  // from 0x100000000 on, the line simply has more than 8 digits.
  do {
    digits[count++] = "0123456789abcdef"[offset & 0xF];
    offset >>= 4;
  } while (offset != 0 || count < 8);
  while (count > 0) out.push_back(digits[--count]);
  out += ": ";
  table::AppendHexBytes(out, bytes, table::HexCase::Lower);
  // Three bytes take 3 * 3 - 1 = 8 characters, so 47 - 8 + 2 = 41 blanks follow and the text
  // column stays aligned. No bytes need their own case, as 0 * 3 - 1 would wrap around.
  const std::size_t written = bytes.empty() ? 0 : bytes.size() * 3 - 1;
  out.append(kHexColumnWidth - written + 2, ' ');
  table::AppendByteText(out, bytes);
  out.push_back('\n');
}

int RunHexdump(const HexdumpOptions& options, std::ostream& out, std::ostream& err) {
  const std::filesystem::path path = PathFromUtf8(options.file);
  // Only an RVA or a VA needs the headers; a file offset reads any file. Mapped: a dump of part
  // of a large file reads only that part.
  const bool needsImage =
      options.source == tools::AddressSource::Rva || options.source == tools::AddressSource::Va;
  pe::LoadedImage image;
  pe::LoadFailure failure = needsImage
                                ? image.Load(path, pe::FileAccess::Map, pe::ImageWidths::Pe32AndPe32Plus)
                                : image.ReadFileToBuffer(path, pe::FileAccess::Map);
  // An empty file fails to map, yet it is a valid input by file offset and gives an empty dump;
  // with --rva or --va it is reported as no PE image instead of as a read failure.
  if (failure == pe::LoadFailure::ReadFailed && IsEmptyFile(path))
    failure = needsImage ? pe::LoadFailure::NotValidPe : pe::LoadFailure::None;
  if (failure != pe::LoadFailure::None) {
    err << RefusalLine(options.file, ExplainLoadFailure(options.file, failure, image));
    if (needsImage && failure == pe::LoadFailure::NotValidPe)
      err << " (--" << (options.source == tools::AddressSource::Rva ? "rva" : "va")
          << " needs a PE image; --foa reads any file)";
    err << '\n';
    return kExitFailure;
  }

  // An address too wide for the image is a mistake in the command line and returns kExitUsage; one
  // that merely has no file offset returns kExitFailure further down.
  if (const std::string tooWide = VaWidthError(options.file, image.layout(), options.source, options.address);
      !tooWide.empty()) {
    err << tooWide << '\n';
    return kExitUsage;
  }

  std::uint64_t offset = 0;
  // With no start option neither branch runs and the offset stays 0.
  if (options.source == tools::AddressSource::Foa) {
    offset = tools::ParseHex(options.address);
  } else if (needsImage) {
    // The converter's own arithmetic: an address it gives no file offset for is not dumped.
    const tools::ConvertedAddress boxes =
        tools::ConvertAddress(image.layout(), options.source, options.address);
    if (boxes.foa.empty()) {
      err << NoteAbout(options.file) << SourceName(options.source) << ' ' << options.address
          << " has no file offset; the converter gives:\n"
          << ConverterBoxesText(boxes);
      return kExitFailure;
    }
    offset = tools::ParseHex(boxes.foa);
  }

  const std::uint64_t fileSize = image.view().size();
  // The start is clipped first, so the subtraction below cannot wrap around. The size is then
  // compared with what is left, never added to the offset, so even a size of FFFFFFFFFFFFFFFF
  // cannot overflow.
  const std::uint64_t start = std::min(offset, fileSize);
  const std::uint64_t available = fileSize - start;
  const std::uint64_t wanted = options.size ? tools::ParseHex64(*options.size) : available;
  const std::uint64_t count = std::min(wanted, available);
  // In a file of 0x100 bytes, offset 0xF0 with size 0x20 leaves 0x10 bytes and gets the second
  // note; offset 0x120 gets the first. Either way the run goes on with the clipped count, and the
  // exit status stays kExitSuccess. An offset exactly at the end with no size gets no note.
  if (offset > fileSize)
    err << NoteAbout(options.file) << "offset " << HexNumber(offset) << " is past the end of the file ("
        << HexNumber(fileSize) << " bytes): nothing to dump\n";
  else if (wanted > available)
    err << NoteAbout(options.file) << "the range of " << HexNumber(wanted) << " bytes from "
        << HexNumber(offset) << " runs past the end of the file at " << HexNumber(fileSize) << ": cut to "
        << HexNumber(count) << " bytes\n";

  bool whole = true;
  if (options.json) {
    // These are the values after clipping, so "offset" is the file's size when the start lies past
    // the end.
    out << "{\"offset\":" << start << ",\"size\":" << count << ",\"hex\":\"";
    whole = WritePieces(image, start, count, out,
                        [](std::string& buffer, std::uint64_t, std::span<const std::uint8_t> bytes) {
                          buffer.reserve(bytes.size() * 2);
                          // One byte at a time: two digits with no blank between bytes.
                          for (std::size_t k = 0; k < bytes.size(); ++k)
                            table::AppendHexBytes(buffer, bytes.subspan(k, 1), table::HexCase::Lower);
                        });
    // The object is closed only when each piece was written; after a cut it stays open, and the
    // exit status tells of it.
    if (whole) out << "\"}\n";
  } else {
    whole =
        WritePieces(image, start, count, out,
                    [](std::string& buffer, std::uint64_t at, std::span<const std::uint8_t> bytes) {
                      // 8 digits, ": ", 47, 2, 16 and a line feed.
                      buffer.reserve(bytes.size() / table::kHexRowBytes * 76 + 76);
                      // Rows count from the range's start, not from multiples of 16: a start of
                      // 0x5 gives lines at 0x5 and 0x15. Only the last line of the range can be
                      // short.
                      for (std::size_t k = 0; k < bytes.size(); k += table::kHexRowBytes)
                        AppendHexdumpLine(buffer, at + k,
                                          bytes.subspan(k, std::min(table::kHexRowBytes, bytes.size() - k)));
                    });
  }
  // Flushed before the note below, which speaks of "the output above".
  out.flush();
  if (!whole) {
    err << NoteAbout(options.file) << pe::LoadFailureText(pe::LoadFailure::ReadFailed)
        << ": the file was cut shorter while it was dumped, so the output above is not all of the range\n";
    return kExitFailure;
  }
  return kExitSuccess;
}

}  // namespace morvane::cli
