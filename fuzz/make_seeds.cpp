// Writes the seed corpus of the fuzz targets: small valid 32-bit images laid out by the tests'
// image builder, with an export, import, resource, base relocation and TLS directory, and a few
// variants of them, and a crowded image of 65,535 sections. Usage: morvane_fuzz_seeds FOLDER

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "rich_image.h"
#include "support/crowded_image.h"
#include "support/pe_builder.h"
#if MORVANE_TEST_SIGNING
#include "support/signed_image.h"
#endif

namespace {

using morvane::test::BuildPe;
using morvane::test::ImagePlan;
using morvane::test::Put16;
using morvane::test::Put32;
using morvane::test::PutExportDirectory;
using morvane::test::PutString;
using morvane::test::SectionPlan;

// .text at RVA 0x1000 (file 0x400), .rdata at 0x2000 (file 0x1400), .rsrc at 0x3000 (file 0x2400).
constexpr std::uint32_t kRdataFoa = 0x1400, kRsrcFoa = 0x2400;
constexpr std::uint32_t Rdata(std::uint32_t rva) {
  return rva - 0x2000 + kRdataFoa;
}

ImagePlan FullPlan() {
  ImagePlan plan;
  plan.sections = {
      {".text", 0x1000, 0x1000, 0x400, 0x1000, 0x60000020},
      {".rdata", 0x2000, 0x1000, kRdataFoa, 0x1000, 0x40000040},
      {".rsrc", 0x3000, 0x400, kRsrcFoa, 0x400, 0x40000040},
  };
  plan.directories[0] = {0x2000, 0x100};
  plan.directories[1] = {0x2200, 0x3C};
  plan.directories[2] = {0x3000, 0x400};
  plan.directories[5] = {0x2800, 28};
  plan.directories[9] = {0x2500, 0x18};
  plan.directories[12] = {0x2340, 0x30};
  return plan;
}

void PutExports(std::vector<std::uint8_t>& b) {
  PutExportDirectory(b, Rdata(0x2000),
                     {.name = 0x2100,
                      .base = 1,
                      .numberOfFunctions = 3,
                      .numberOfNames = 2,
                      .addressOfFunctions = 0x2040,
                      .addressOfNames = 0x2060,
                      .addressOfNameOrdinals = 0x2080});
  PutString(b, Rdata(0x2100), "seed.dll");
  Put32(b, Rdata(0x2040), 0x1000);
  Put32(b, Rdata(0x2044), 0);  // an empty slot
  Put32(b, Rdata(0x2048), 0x1010);
  Put32(b, Rdata(0x2060), 0x2110);
  Put32(b, Rdata(0x2064), 0x2120);
  Put16(b, Rdata(0x2080), 0);
  Put16(b, Rdata(0x2082), 2);
  PutString(b, Rdata(0x2110), "Alpha");
  PutString(b, Rdata(0x2120), "Gamma");
}

void PutImports(std::vector<std::uint8_t>& b) {
  const std::pair<std::uint32_t, std::uint32_t> thunks[] = {{0x2300, 0x2340}, {0x2320, 0x2360}};
  const std::uint32_t names[] = {0x2280, 0x2290};
  for (std::uint32_t k = 0; k < 2; ++k) {
    const std::uint32_t at = Rdata(0x2200 + 20 * k);
    Put32(b, at + 0, thunks[k].first);
    Put32(b, at + 4, 0);
    Put32(b, at + 8, 0);
    Put32(b, at + 12, names[k]);
    Put32(b, at + 16, thunks[k].second);
  }
  PutString(b, Rdata(0x2280), "KERNEL32.dll");
  PutString(b, Rdata(0x2290), "USER32.dll");
  const std::uint32_t lookup0[] = {0x2400, 0x2410, 0};
  const std::uint32_t lookup1[] = {0x80000010, 0x2420, 0};
  for (std::uint32_t i = 0; i < 3; ++i) {
    Put32(b, Rdata(0x2300 + 4 * i), lookup0[i]);
    Put32(b, Rdata(0x2340 + 4 * i), lookup0[i]);
    Put32(b, Rdata(0x2320 + 4 * i), lookup1[i]);
    Put32(b, Rdata(0x2360 + 4 * i), lookup1[i]);
  }
  Put16(b, Rdata(0x2400), 0x0248);
  PutString(b, Rdata(0x2402), "ExitProcess");
  Put16(b, Rdata(0x2410), 0x0001);
  PutString(b, Rdata(0x2412), "GetTickCount");
  Put16(b, Rdata(0x2420), 0x0002);
  PutString(b, Rdata(0x2422), "MessageBoxA");
}

void PutTls(std::vector<std::uint8_t>& b) {
  const std::uint32_t fields[] = {0x402600, 0x402610, 0x402620, 0x402630, 0, 0};
  for (std::uint32_t i = 0; i < 6; ++i) Put32(b, Rdata(0x2500 + 4 * i), fields[i]);
  Put32(b, Rdata(0x2630), 0x401000);
}

void PutRelocations(std::vector<std::uint8_t>& b) {
  Put32(b, Rdata(0x2800), 0x1000);
  Put32(b, Rdata(0x2804), 16);
  const std::uint16_t first[] = {0x3000, 0x3004, 0x3010, 0x0000};
  for (std::uint32_t i = 0; i < 4; ++i) Put16(b, Rdata(0x2808 + 2 * i), first[i]);
  Put32(b, Rdata(0x2810), 0x2000);
  Put32(b, Rdata(0x2814), 12);
  Put16(b, Rdata(0x2818), 0x3630);
  Put16(b, Rdata(0x281A), 0x0000);
}

// A root with one named type and the types 3 and 16; each resource has one language whose data
// entry points into the same section.
void PutResources(std::vector<std::uint8_t>& b) {
  const std::uint32_t r = kRsrcFoa;
  auto directory = [&](std::uint32_t at, std::uint16_t named, std::uint16_t ids) {
    Put16(b, r + at + 12, named);
    Put16(b, r + at + 14, ids);
  };
  auto entry = [&](std::uint32_t directoryAt, std::uint32_t index, std::uint32_t name, std::uint32_t data) {
    Put32(b, r + directoryAt + 16 + 8 * index, name);
    Put32(b, r + directoryAt + 20 + 8 * index, data);
  };
  auto text = [&](std::uint32_t at, const std::string& s) {
    Put16(b, r + at, static_cast<std::uint16_t>(s.size()));
    for (std::size_t i = 0; i < s.size(); ++i)
      Put16(b, r + at + 2 + 2 * static_cast<std::uint32_t>(i), static_cast<std::uint8_t>(s[i]));
  };
  constexpr std::uint32_t kHigh = 0x80000000;
  directory(0, 1, 2);
  entry(0, 0, kHigh | 0x300, kHigh | 0x40);
  entry(0, 1, 3, kHigh | 0x80);
  entry(0, 2, 16, kHigh | 0xC0);
  directory(0x40, 1, 1);
  entry(0x40, 0, kHigh | 0x320, kHigh | 0x100);
  entry(0x40, 1, 1, kHigh | 0x140);
  directory(0x80, 0, 1);
  entry(0x80, 0, 1, kHigh | 0x180);
  directory(0xC0, 0, 1);
  entry(0xC0, 0, 1, kHigh | 0x1C0);
  for (std::uint32_t k = 0; k < 4; ++k) {
    directory(0x100 + 0x40 * k, 0, 1);
    entry(0x100 + 0x40 * k, 0, 0x804, 0x200 + 0x10 * k);
    Put32(b, r + 0x200 + 0x10 * k, 0x3380 + 0x10 * k);
    Put32(b, r + 0x204 + 0x10 * k, 0x10);
  }
  text(0x300, "MYTYPE");
  text(0x320, "FIRST");
}

std::vector<std::uint8_t> Full(const ImagePlan& plan) {
  std::vector<std::uint8_t> b = BuildPe(plan);
  PutExports(b);
  PutImports(b);
  PutTls(b);
  PutRelocations(b);
  PutResources(b);
  if (plan.fileSize) b.resize(*plan.fileSize);  // the directories were written past a cut; cut again
  return b;
}

void Write(const std::filesystem::path& folder, const std::string& name,
           const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(folder / name, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
    return 2;
  }
  const std::filesystem::path folder = argv[1];
  std::filesystem::create_directories(folder);

  Write(folder, "full.exe", Full(FullPlan()));
  Write(folder, "two-sections.exe", BuildPe(morvane::test::TwoSectionPlan()));

  // The section table fills the header area: the appender has no room for a header.
  ImagePlan full = FullPlan();
  full.sizeOfHeaders = 0x80 + 24 + 0xE0 + 3 * 40;
  Write(folder, "no-header-room.exe", Full(full));

  // Exactly 40 free bytes after the table, and the file cut inside the last section's raw data.
  full = FullPlan();
  full.sizeOfHeaders = 0x80 + 24 + 0xE0 + 4 * 40;
  full.fileSize = kRsrcFoa + 0x100;
  Write(folder, "cut-resources.exe", Full(full));

  // The sections in falling address order, and no section at all.
  full = FullPlan();
  std::swap(full.sections.front(), full.sections.back());
  Write(folder, "sections-reversed.exe", Full(full));
  ImagePlan bare;
  Write(folder, "no-sections.exe", BuildPe(bare));

  // A 64-bit Magic over the 32-bit layout, the same directories in the PE32+ layout (its thunks and
  // TLS fields read 8 bytes at a time over these 4-byte ones, with an exception directory over the
  // import entries), and a short optional header.
  full = FullPlan();
  full.magic = 0x020B;
  Write(folder, "magic-64.exe", Full(full));
  full = morvane::test::Pe32PlusPlan(FullPlan());
  full.directories[3] = full.directories[1];
  Write(folder, "pe32plus.exe", Full(full));
  // Every directory a viewer decodes: the 32-bit one, and the PE32+ one with debug, load
  // configuration, bound, delay-load and exception directories besides.
  Write(folder, "rich.dll", morvane::cli::testing::BuildRichImage());
  Write(folder, "rich64.dll", morvane::cli::testing::BuildRich64Image());
  Write(folder, "dotnet.exe", morvane::cli::testing::BuildDotNetImage());
#if MORVANE_TEST_SIGNING
  // Authenticode signatures (PKCS#7 SignedData in the certificate table), SHA-256 and SHA-1.
  Write(folder, "signed.exe", morvane::test::SignImage(Full(FullPlan())).bytes);
  morvane::test::SigningPlan sha1;
  sha1.digest = "SHA1";
  Write(folder, "signed64.exe",
        morvane::test::SignImage(Full(morvane::test::Pe32PlusPlan(FullPlan())), sha1).bytes);
  // Two signers, a countersignature and a nested signature.
  morvane::test::SigningPlan dual;
  dual.signers = 2;
  dual.countersignature = true;
  dual.nested = 1;
  Write(folder, "dual-signed.exe", morvane::test::SignImage(Full(FullPlan()), dual).bytes);
#endif
  full = FullPlan();
  full.sizeOfOptionalHeader = 0x60;
  Write(folder, "short-optional-header.exe", Full(full));

  // 65,535 sections with every list in the last: each row's translation must not read the table
  // again, nor a click on a relocation block walk the blocks before it.
  morvane::test::CrowdedPlan crowded;
  crowded.sections = 65535;
  crowded.entries = 4000;
  Write(folder, "crowded-sections.exe", morvane::test::BuildCrowdedImage(crowded));
  return 0;
}
