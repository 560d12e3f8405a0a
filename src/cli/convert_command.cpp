/*
 * Converts one address of a PE file between its three forms and prints all of them. The parse
 * records which of the three options was given and its text; RunConvert then loads the image,
 * checks the address against the image's width and hands it to the converter shared with the
 * window. The width check has to follow the load, because only the layout tells a PE32 image from
 * a PE32+ one.
 */
#include "cli/convert_command.h"

#include <functional>

#include <CLI/CLI.hpp>

#include "cli/command_list.h"
#include "cli/exit_codes.h"
#include "cli/hex_option.h"
#include "cli/open_failure.h"
#include "cli/terminal_text.h"
#include "cli/utf8_path.h"
#include "pe/loaded_image.h"

namespace morvane::cli {

namespace {

class ConvertCommand final : public Command {
 public:
  const char* Name() const override { return "convert"; }
  const char* Help() const override { return "Convert one address between RVA, file offset (FOA) and VA."; }

  void Add(CLI::App& command) override {
    command.add_option("FILE", options_.file, "The PE file")->required();
    // The three options share a group so that require_option(1) can demand exactly one of them:
    // none, or two together, is a usage error.
    CLI::Option_group* source = command.add_option_group("source", "The address to convert, one of:");
    source
        ->add_option_function<std::string>("--rva", From(tools::AddressSource::Rva),
                                           "A relative virtual address")
        ->check(HexOptionCheck(32));
    source->add_option_function<std::string>("--foa", From(tools::AddressSource::Foa), "A file offset")
        ->check(HexOptionCheck(32));
    source
        ->add_option_function<std::string>("--va", From(tools::AddressSource::Va),
                                           "A virtual address (ImageBase + RVA)")
        ->check(HexOptionCheck(64));
    source->require_option(1);
    command.footer(kHexOptionNote);
  }

  int Run(std::ostream& out, std::ostream& err) override { return RunConvert(options_, out, err); }

 private:
  // The option given names the source box and holds its text.
  std::function<void(const std::string&)> From(tools::AddressSource box) {
    // The function runs during the parse and writes through `this`. That pointer stays good
    // because a Command can be neither copied nor moved.
    return [this, box](const std::string& text) {
      options_.source = box;
      options_.text = text;
    };
  }

  ConvertOptions options_;
};

}  // namespace

std::unique_ptr<Command> MakeConvertCommand() {
  return std::make_unique<ConvertCommand>();
}

int RunConvert(const ConvertOptions& options, std::ostream& out, std::ostream& err) {
  pe::LoadedImage image;
  const pe::LoadFailure failure =
      image.Load(PathFromUtf8(options.file), pe::FileAccess::Copy, pe::ImageWidths::Pe32AndPe32Plus);
  if (failure != pe::LoadFailure::None) {
    err << RefusalLine(options.file, ExplainLoadFailure(options.file, failure, image)) << '\n';
    return kExitFailure;
  }
  // This is a usage error and not a failure of the file: the file opened, but the option's value
  // does not fit it.
  if (const std::string tooWide = VaWidthError(options.file, image.layout(), options.source, options.text);
      !tooWide.empty()) {
    err << tooWide << '\n';
    return kExitUsage;
  }
  out << ConverterBoxesText(tools::ConvertAddress(image.layout(), options.source, options.text));
  return kExitSuccess;
}

std::string VaWidthError(const std::string& file, const pe::PeLayout& layout, tools::AddressSource source,
                         std::string_view text) {
  // For a PE32 image, 140001000 needs 33 bits, so parsing it at 32 gives no value and the refusal
  // below is built; 401000 fits and yields the empty string that means accepted. An RVA or FOA is
  // not looked at here, as its option was already checked at 32 bits.
  if (source != tools::AddressSource::Va || layout.pe32Plus() || ParseHexOption(text, 32)) return {};
  return "morvane-cli: " + TerminalPath(file) + ": --va: " + HexOptionError(text, 32) +
         ", the width of a PE32 image's VA";
}

std::string ConverterBoxesText(const tools::ConvertedAddress& boxes) {
  std::string text;
  auto line = [&text](const char* label, const std::string& box) {
    text += label;
    if (!box.empty()) text += ' ' + box;
    text += '\n';
  };
  line("RVA:", boxes.rva);
  line("FOA:", boxes.foa);
  line("VA:", boxes.va);
  return text;
}

}  // namespace morvane::cli
