/*
 * Serialises a dialog description into a byte buffer, field by field, and hands it back as 32-bit
 * words. BuildDialogTemplate writes the header, the font if the style asks for one, then one
 * record per control, all through one TemplateWriter that holds the bytes. The dialog manager
 * finds the fields by position, so the order and width of the writes are the format itself.
 */
#include "ui/win32/dialog_template_builder.h"

#include <cstring>
#include <string>

#include "pe/text_codec.h"
#include "ui/win32/win32_api.h"

namespace morvane::ui::win32 {

namespace {

// Appends the little-endian fields of the template, keeping the alignments it needs.
class TemplateWriter {
 public:
  void Word(std::uint16_t value) {
    bytes_.push_back(static_cast<std::uint8_t>(value & 0xFF));
    bytes_.push_back(static_cast<std::uint8_t>(value >> 8));
  }
  void Dword(std::uint32_t value) {
    Word(static_cast<std::uint16_t>(value & 0xFFFF));
    Word(static_cast<std::uint16_t>(value >> 16));
  }
  // A negative value keeps its two's complement bits: -1 is written as FF FF.
  void Short(int value) { Word(static_cast<std::uint16_t>(static_cast<std::int16_t>(value))); }
  void Byte(std::uint8_t value) { bytes_.push_back(value); }
  // A zero-ended UTF-16 text.
  void Text(const std::string& utf8) {
    for (wchar_t c : pe::Utf8ToUtf16(utf8)) Word(static_cast<std::uint16_t>(c));
    Word(0);
  }
  // Counts from the start of the buffer: 46 bytes grow to 48, and 48 stay as they are.
  void AlignToDword() {
    while (bytes_.size() % 4 != 0) Byte(0);
  }
  // Rounds up to whole words, with zeros in the spare bytes: 50 bytes give 13 words.
  std::vector<std::uint32_t> Words() const {
    std::vector<std::uint32_t> words((bytes_.size() + 3) / 4, 0);
    std::memcpy(words.data(), bytes_.data(), bytes_.size());
    return words;
  }

 private:
  std::vector<std::uint8_t> bytes_;
};

}  // namespace

std::uint32_t CreatedControlStyle(const res::ControlTemplate& control) {
  if (control.kind == res::ControlClass::ListView) return control.style | LVS_OWNERDATA;
  return control.style;
}

std::vector<std::uint32_t> BuildDialogTemplate(const res::DialogTemplate& dialogTemplate) {
  TemplateWriter out;
  out.Word(1);       // dlgVer
  out.Word(0xFFFF);  // signature: the extended template
  out.Dword(0);      // helpID
  out.Dword(dialogTemplate.exStyle);
  out.Dword(dialogTemplate.style);
  // Must equal the number of records the loop below writes.
  out.Word(static_cast<std::uint16_t>(dialogTemplate.controls.size()));
  out.Short(0);  // x, y: the front end centres the window once it exists
  out.Short(0);
  out.Short(dialogTemplate.cx);
  out.Short(dialogTemplate.cy);
  out.Word(0);  // no menu
  out.Word(0);  // the dialog class
  out.Text(dialogTemplate.caption);
  // The font fields may be present only with DS_SETFONT; otherwise they would be read as the start
  // of the controls.
  if (dialogTemplate.style & DS_SETFONT) {
    out.Word(static_cast<std::uint16_t>(dialogTemplate.fontPoints));
    out.Word(static_cast<std::uint16_t>(dialogTemplate.fontWeight));
    out.Byte(0);  // not italic
    out.Byte(static_cast<std::uint8_t>(dialogTemplate.fontCharset));
    out.Text(dialogTemplate.fontName);
  }
  for (const auto& control : dialogTemplate.controls) {
    // Each record must start on a DWORD boundary, and the texts before it can end off one.
    out.AlignToDword();
    out.Dword(0);  // helpID
    out.Dword(control.exStyle);
    out.Dword(CreatedControlStyle(control));
    out.Short(control.x);
    out.Short(control.y);
    out.Short(control.cx);
    out.Short(control.cy);
    out.Dword(static_cast<std::uint32_t>(control.id));
    out.Text(res::ControlClassName(control.kind));
    out.Text(control.kind == res::ControlClass::Icon ? std::string() : control.text);
    out.Word(0);  // no creation data
  }
  return out.Words();
}

}  // namespace morvane::ui::win32
