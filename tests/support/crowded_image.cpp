#include "support/crowded_image.h"

#include <cstdio>
#include <string>

#include "support/pe_builder.h"

namespace morvane::test {

namespace {

// Room for a table of 65,535 section headers after the headers before it, whatever the count, so
// that the lists lie at the same file offsets in every image.
constexpr std::uint32_t kDataFoa = 0x280400;
// Above the last of 65,535 sections of one page each.
constexpr std::uint32_t kDataRva = 0x10000000;

}  // namespace

std::vector<std::uint8_t> BuildCrowdedImage(const CrowdedPlan& plan) {
  const std::uint32_t n = plan.entries;
  // The lists one after another, each at an RVA in the data section.
  const std::uint32_t imports = kDataRva;                         // n + 1 descriptors
  const std::uint32_t lookups = imports + 20 * (n + 1);           // 3 words per descriptor
  const std::uint32_t iat = lookups + 12 * n;                     // 3 words per descriptor
  const std::uint32_t names = iat + 12 * n;                       // 16 bytes per DLL name
  const std::uint32_t hintName = names + 16 * n;                  // one shared hint/name entry
  const std::uint32_t relocations = hintName + 16;                // n blocks of 12 bytes
  const std::uint32_t loadConfig = relocations + 12 * n;          // 0x48 bytes
  const std::uint32_t handlers = loadConfig + 0x48;               // n handlers of 4 bytes
  const std::uint32_t debug = handlers + 4 * n;                   // 28 bytes per entry
  const std::uint32_t codeView = debug + 28 * plan.debugEntries;  // one shared RSDS record
  const std::uint32_t end = codeView + 0x40;
  const std::uint32_t dataSize = (end - kDataRva + 0xFFF) & ~0xFFFu;

  ImagePlan image;
  const std::uint32_t sectionTable = image.e_lfanew + 24 + image.sizeOfOptionalHeader;
  image.sizeOfHeaders = (sectionTable + 40 * plan.sections + 0x1FF) & ~0x1FFu;
  // Every other section is one page mapped onto the first bytes of the data.
  for (std::uint32_t k = 0; k + 1 < plan.sections; ++k)
    image.sections.push_back({".s", 0x1000 * (k + 1), 0x1000, kDataFoa, 0x200, 0x40000040});
  image.sections.push_back({".data", kDataRva, dataSize, kDataFoa, dataSize, 0x40000040});
  image.directories[1] = {imports, 20 * (n + 1)};
  image.directories[5] = {relocations, 12 * n};
  image.directories[6] = {debug, 28 * plan.debugEntries};
  image.directories[10] = {loadConfig, 0x48};
  image.directories[12] = {iat, 12 * n};
  std::vector<std::uint8_t> b = BuildPe(image);
  const auto at = [](std::uint32_t rva) { return std::size_t{rva} - kDataRva + kDataFoa; };

  Put16(b, at(hintName), 7);
  PutString(b, at(hintName) + 2, "Crowded");
  for (std::uint32_t k = 0; k < n; ++k) {
    const std::size_t d = at(imports + 20 * k);
    Put32(b, d, lookups + 12 * k);
    Put32(b, d + 12, names + 16 * k);
    Put32(b, d + 16, iat + 12 * k);
    for (const std::uint32_t array : {lookups, iat}) {
      Put32(b, at(array + 12 * k), hintName);
      Put32(b, at(array + 12 * k) + 4, 0x80000000u | (k & 0xFFFF));
    }
    char name[16];
    std::snprintf(name, sizeof name, "m%05u.dll", k);
    PutString(b, at(names + 16 * k), name);

    // A block of two HIGHLOW entries in the data section, and one SafeSEH handler there.
    Put32(b, at(relocations + 12 * k), kDataRva + 0x1000 * (k % 16));
    Put32(b, at(relocations + 12 * k) + 4, 12);
    Put16(b, at(relocations + 12 * k) + 8, static_cast<std::uint16_t>(0x3000 | (k & 0xFFF)));
    Put16(b, at(relocations + 12 * k) + 10, 0x3004);
    Put32(b, at(handlers + 4 * k), kDataRva + 4 * k);
  }
  Put32(b, at(loadConfig), 0x48);
  Put32(b, at(loadConfig) + 0x40, image.imageBase + handlers);
  Put32(b, at(loadConfig) + 0x44, n);
  for (std::uint32_t k = 0; k < plan.debugEntries; ++k) {
    const std::size_t e = at(debug + 28 * k);
    Put32(b, e + 12, 2);         // CODEVIEW
    Put32(b, e + 16, 0x30);      // SizeOfData
    Put32(b, e + 20, codeView);  // AddressOfRawData; PointerToRawData stays 0
  }
  Put32(b, at(codeView), 0x53445352);  // "RSDS"
  Put32(b, at(codeView) + 20, 1);
  PutString(b, at(codeView) + 24, "crowded.pdb");
  return b;
}

}  // namespace morvane::test
