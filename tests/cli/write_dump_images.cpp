// Writes the images on which the Windows build's morvane-cli must print exactly what the Linux
// build prints (scripts/compare-windows-dump.sh): write_dump_images FOLDER
// They cover every viewer, names in GBK (also broken ones), a cut file, the refusals and every
// "truncated" mark, and notes of walks that stop early (tests/cli/validate_dump_json.py checks their
// JSON against docs/dump.schema.json).

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "rich_image.h"
#include "support/pe_builder.h"
#if MORVANE_TEST_SIGNING
#include "support/signed_image.h"
#endif

namespace {

using morvane::test::BuildPe;
using morvane::test::ImagePlan;
using Bytes = std::vector<std::uint8_t>;
namespace testing = morvane::cli::testing;

Bytes GbkSectionNames() {
  ImagePlan plan = morvane::test::TwoSectionPlan();
  plan.sections[0].name = "\xBD\xDA\xCD\xB7";  // "节头" in GBK
  plan.sections[1].name = "d\xFF\x81";         // a byte that starts nothing, then a cut lead byte
  return BuildPe(plan);
}

// A section for each byte sequence that code pages and iconv have been known to read differently:
// a lone 0x80 (the euro sign), 0xFF, a lead byte at the end, a lead byte before a byte that is no
// trail byte, the user-defined pairs 0xA1 0x40 and 0xFE 0xFE, and valid two-byte characters.
Bytes TrickySectionNames() {
  ImagePlan plan;
  const char* names[] = {"\x80text", "\x80\x40", "a\xFF_b",  "a\x81",
                         "\x81 x",   "\xA1\x40", "\xFE\xFE", "\xD6\xD0\xCE\xC4"};
  std::uint32_t k = 0;
  for (const char* name : names) {
    plan.sections.push_back({name, 0x1000 * (k + 1), 0x200, 0x400 + 0x200 * k, 0x200, 0x40000040});
    ++k;
  }
  return BuildPe(plan);
}

Bytes CutRichImage() {
  Bytes image = testing::BuildRichImage();
  image.resize(0xC00);  // the directories now lie past the end of the file
  return image;
}

Bytes SixtyFourBit() {
  ImagePlan plan = morvane::test::TwoSectionPlan();
  plan.machine = 0x8664;
  plan.magic = 0x020B;
  plan.sizeOfOptionalHeader = 0xF0;
  return BuildPe(plan);
}

// A certificate table at the end of the two-section image (0xC00 bytes): WIN_CERTIFICATE entries
// of `lengths` (type X509, revision 0x0200, each at the 8-byte aligned end of the one before),
// the Security entry's Size `size`, or the table's length when 0.
Bytes Certificates(const std::vector<std::uint32_t>& lengths, std::uint32_t size = 0) {
  Bytes image = BuildPe(morvane::test::TwoSectionPlan());
  image.resize(0xC00);
  for (const std::uint32_t length : lengths) {
    const std::size_t at = image.size();
    morvane::test::Put32(image, at, length);
    morvane::test::Put16(image, at + 4, 0x0200);
    morvane::test::Put16(image, at + 6, 1);
    image.resize(at + ((std::max<std::uint32_t>(length, 8) + 7) & ~7u), 0x5A);
  }
  // The Security entry of the PE32 optional header at 0x98.
  morvane::test::Put32(image, 0x98 + 96 + 32, 0xC00);
  morvane::test::Put32(image, 0x98 + 96 + 36,
                       size != 0 ? size : static_cast<std::uint32_t>(image.size() - 0xC00));
  return image;
}

void Write(const std::filesystem::path& file, const Bytes& bytes) {
  std::filesystem::create_directories(file.parent_path());
  std::ofstream out(file, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (!out) std::fprintf(stderr, "cannot write %s\n", file.string().c_str());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: write_dump_images FOLDER\n");
    return 2;
  }
  const std::filesystem::path folder = argv[1];
  Write(folder / "rich.dll", testing::BuildRichImage());
  Write(folder / "rich-all.dll", testing::BuildRichImageWithEveryDirectory());
  Write(folder / "plain.exe", BuildPe(testing::PlainPlan()));
  Write(folder / "two-sections.exe", BuildPe(morvane::test::TwoSectionPlan()));
  Write(folder / "gbk-names.exe", GbkSectionNames());
  Write(folder / "tricky-names.exe", TrickySectionNames());
  Write(folder / "cut.dll", CutRichImage());
  Write(folder / "pe64.exe", SixtyFourBit());
  Write(folder / "rich64.dll", testing::BuildRich64Image());
  // A Rich header, a .NET header and an overlay that holds the certificate table and more.
  Write(folder / "dotnet.exe", testing::BuildDotNetImage());
  // A function name and the DLL name past 4,096 bytes: a cut cell and a cut box.
  Write(folder / "long-names.dll", testing::LongExportNameImage(5000, 5000));
  // Lists that the budget cuts: 64 lists of about 32,000 rows, 65,536 rows in all.
  Write(folder / "shared-thunks.dll", testing::SharedThunksImage(128 * 1024, 64));
  Write(folder / "certificates.exe", Certificates({0x20, 0x0D, 0x08}));
  // A walk stopped by a dwLength of 0, and a Size past the end of the file.
  Write(folder / "bad-certificates.exe", Certificates({0x10, 0}, 0x7FFFFFF0));
#if MORVANE_TEST_SIGNING
  // Signed images (signed here with OpenSSL, read back by each platform's own cryptography).
  Write(folder / "signed" / "signed.exe", morvane::test::SignImage(testing::BuildRichImage()).bytes);
  morvane::test::SigningPlan sha1;
  sha1.digest = "SHA1";
  sha1.signingTime = false;
  Write(folder / "signed" / "signed64.dll",
        morvane::test::SignImage(testing::BuildRich64Image(), sha1).bytes);
  // RSA keys, two signers and a countersignature's time and authority.
  morvane::test::SigningPlan countersigned;
  countersigned.rsa = true;
  countersigned.signers = 2;
  countersigned.countersignature = true;
  Write(folder / "signed" / "countersigned.exe",
        morvane::test::SignImage(testing::BuildRichImage(), countersigned).bytes);
  // Signatures nested in the signer's attributes, SHA384 outside.
  morvane::test::SigningPlan nested;
  nested.digest = "SHA384";
  nested.nested = 2;
  Write(folder / "signed" / "nested64.dll",
        morvane::test::SignImage(testing::BuildRich64Image(), nested).bytes);
#endif
  Write(folder / "not-pe.bin", Bytes{'n', 'o', 't', ' ', 'P', 'E'});
  Write(folder / "empty.bin", Bytes{});
  // A folder and a file named in Chinese with spaces: the Windows program reads its arguments wide.
  Write(folder / std::filesystem::path(u8"样本 文件夹") / std::filesystem::path(u8"富 映像.dll"),
        testing::BuildRichImage());
  return 0;
}
