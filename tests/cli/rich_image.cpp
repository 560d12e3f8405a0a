/*
 * Builds small PE images in memory for the tests to read. A builder sets the directory slots of an
 * ImagePlan, has test::BuildPe lay out the bytes, and then lets the Put helpers write each
 * directory's contents into that buffer. The helpers share one hand-made map of .rdata, so an
 * address picked in one must stay clear of the others. The last builders use a single section and
 * sizes given by the caller, for images with long names or many overlapping thunk walks.
 */
#include "rich_image.h"

namespace morvane::cli::testing {

namespace {

using Bytes = std::vector<std::uint8_t>;
using test::Put16;
using test::Put32;
using test::PutString;

// The ordinal table holds indexes into the function table, not ordinals: Gamma's 2 picks the third
// slot, 0x1030, and adding the base 1 makes it ordinal 3. Names stay in alphabetical order because
// loaders search them by bisection.
void PutExports(Bytes& b) {
  test::PutExportDirectory(b, RdataFoa(kExportRva),
                           {.name = 0x2100,
                            .base = 1,
                            .numberOfFunctions = 3,
                            .numberOfNames = 2,
                            .addressOfFunctions = 0x2040,
                            .addressOfNames = 0x2060,
                            .addressOfNameOrdinals = 0x2070});
  PutString(b, RdataFoa(0x2100), "rich.dll");
  Put32(b, RdataFoa(0x2040), 0x1010);
  Put32(b, RdataFoa(0x2044), 0);
  Put32(b, RdataFoa(0x2048), 0x1030);
  Put32(b, RdataFoa(0x2060), 0x2110);
  Put32(b, RdataFoa(0x2064), 0x2118);
  Put16(b, RdataFoa(0x2070), 0);
  Put16(b, RdataFoa(0x2072), 2);
  PutString(b, RdataFoa(0x2110), "Alpha");
  PutString(b, RdataFoa(0x2118), "Gamma");
}

// Descriptors are 20 bytes, so the second starts at d + 20. A thunk table ends at its first zero
// slot, here 0x2288, 0x2298 and 0x22B4, so those must stay unwritten. An entry with the top bit
// set is an ordinal, otherwise it is the RVA of a hint and name.
void PutImports(Bytes& b) {
  const std::size_t d = RdataFoa(kImportRva);
  // KERNEL32.dll: lookup table 0x2280, address table 0x2290.
  Put32(b, d + 0, 0x2280);
  Put32(b, d + 12, 0x2300);
  Put32(b, d + 16, 0x2290);
  // USER32.dll: no lookup table, so a click walks its address table 0x22B0.
  Put32(b, d + 20 + 12, 0x2310);
  Put32(b, d + 20 + 16, 0x22B0);
  // The third descriptor is all zero and ends the list.
  Put32(b, RdataFoa(0x2280), 0x2320);
  Put32(b, RdataFoa(0x2284), 0x80000010);
  Put32(b, RdataFoa(0x2290), 0x2320);
  Put32(b, RdataFoa(0x2294), 0x80000010);
  Put32(b, RdataFoa(0x22B0), 0x2340);
  PutString(b, RdataFoa(0x2300), "KERNEL32.dll");
  PutString(b, RdataFoa(0x2310), "USER32.dll");
  Put16(b, RdataFoa(0x2320), 0x0248);
  PutString(b, RdataFoa(0x2322), "ExitProcess");
  Put16(b, RdataFoa(0x2340), 0x0001);
  PutString(b, RdataFoa(0x2342), "MessageBoxA");
}

// A block is an 8-byte header (page RVA, total size) and 2-byte entries with the type in the top 4
// bits: 0x3123 is type 3 at 0x1000 + 0x123 = 0x1123. The sizes are 8 + 4 * 2 = 0x10 and 8 + 2 * 2
// = 0x0C, and a new entry changes its block's size and kRelocationSize too.
void PutRelocations(Bytes& b) {
  const std::size_t d = RdataFoa(kRelocationRva);
  Put32(b, d, 0x1000);
  Put32(b, d + 4, 0x10);
  const std::uint16_t first[] = {0x3123, 0x0000, 0x3010, 0x3204};
  for (std::size_t n = 0; n < 4; ++n) Put16(b, d + 8 + 2 * n, first[n]);
  Put32(b, d + 0x10, 0x2000);
  Put32(b, d + 0x14, 0x0C);
  Put16(b, d + 0x18, 0x3004);
  Put16(b, d + 0x1A, 0x3008);
}

// These are virtual addresses, not RVAs: 0x00402600 is RVA 0x2600 in an image based at 0x00400000,
// so another base would need other values.
void PutTls(Bytes& b) {
  const std::size_t d = RdataFoa(kTlsRva);
  Put32(b, d + 0, 0x00402600);   // StartAddressOfRawData
  Put32(b, d + 4, 0x00402610);   // EndAddressOfRawData
  Put32(b, d + 8, 0x00402620);   // AddressOfIndex
  Put32(b, d + 12, 0x00402630);  // AddressOfCallBacks
}

// Root: two ID entries, type 3 and type 24. Type 3 holds name ID 1, whose language entry leads to
// data at kIconDataRva; type 24 holds the name "MAN", whose data RVA lies in no section.
void PutResources(Bytes& b) {
  // Offsets in the tree count from r, but a data entry's first field is an RVA. Entries follow a
  // directory's 16-byte header, so the directory at r + 0x30 has its entry at r + 0x40.
  const std::size_t r = RdataFoa(kResourceRva);
  auto directory = [&](std::size_t at, std::uint16_t named, std::uint16_t ids) {
    Put16(b, at + 12, named);
    Put16(b, at + 14, ids);
  };
  auto entry = [&](std::size_t at, std::uint32_t name, std::uint32_t offsetToData) {
    Put32(b, at, name);
    Put32(b, at + 4, offsetToData);
  };
  // In an entry's second field the high bit marks a subdirectory instead of a data entry; in the
  // first field it marks an offset to a name string instead of an ID.
  constexpr std::uint32_t kSub = 0x80000000;
  directory(r, 0, 2);
  entry(r + 0x10, 3, kSub | 0x30);
  entry(r + 0x18, 24, kSub | 0x60);
  directory(r + 0x30, 0, 1);
  entry(r + 0x40, 1, kSub | 0x90);
  directory(r + 0x60, 1, 0);
  entry(r + 0x70, kSub | 0x100, kSub | 0xB0);
  directory(r + 0x90, 0, 1);
  entry(r + 0xA0, 0x0804, 0xE0);
  directory(r + 0xB0, 0, 1);
  entry(r + 0xC0, 0x0409, 0xF0);
  Put32(b, r + 0xE0, kIconDataRva);
  Put32(b, r + 0xE4, 0x20);
  Put32(b, r + 0xF0, 0x9000);
  Put32(b, r + 0xF4, 0x10);
  // The string is a 16-bit length and that many UTF-16 units, with no terminator. It also lies at
  // kIconDataRva, so changing it changes the icon's first bytes.
  Put16(b, r + 0x100, 3);
  Put16(b, r + 0x102, 'M');
  Put16(b, r + 0x104, 'A');
  Put16(b, r + 0x106, 'N');
}

// The PE32+ form of the imports: the same descriptors, thunk entries of 8 bytes.
void PutImports64(Bytes& b) {
  // With 8-byte slots the lookup table's zero entry falls on 0x2290, the address FirstThunk gives.
  // That slot has to stay zero, or a walk of the lookup table would run on past its two entries.
  const std::size_t d = RdataFoa(kImportRva);
  Put32(b, d + 0, 0x2280);
  Put32(b, d + 12, 0x2300);
  Put32(b, d + 16, 0x2290);
  Put32(b, d + 20 + 12, 0x2310);
  Put32(b, d + 20 + 16, 0x22B0);
  test::Put64(b, RdataFoa(0x2280), 0x2320);
  test::Put64(b, RdataFoa(0x2288), 0x8000000000000010);
  test::Put64(b, RdataFoa(0x22B0), 0x2340);
  PutString(b, RdataFoa(0x2300), "KERNEL32.dll");
  PutString(b, RdataFoa(0x2310), "USER32.dll");
  Put16(b, RdataFoa(0x2320), 0x0248);
  PutString(b, RdataFoa(0x2322), "ExitProcess");
  Put16(b, RdataFoa(0x2340), 0x0001);
  PutString(b, RdataFoa(0x2342), "MessageBoxA");
}

// The type 0 entry relocates nothing; it pads the block from 10 bytes to 12, a multiple of 4.
void PutRelocations64(Bytes& b) {
  const std::size_t d = RdataFoa(kRelocationRva);
  Put32(b, d, 0x2000);
  Put32(b, d + 4, 0x0C);
  Put16(b, d + 8, 0xA008);
  Put16(b, d + 10, 0x0000);
}

void PutTls64(Bytes& b) {
  const std::size_t d = RdataFoa(kTlsRva);
  test::Put64(b, d + 0, 0x0000000140002600);
  test::Put64(b, d + 8, 0x0000000140002610);
  test::Put64(b, d + 16, 0x0000000140002620);
  test::Put64(b, d + 24, 0x0000000140002630);
}

void PutExceptions(Bytes& b) {
  const std::size_t d = RdataFoa(kExceptionRva);
  // The ranges must ascend, because a function's entry is looked up by bisection on its address.
  const std::uint32_t entries[][3] = {{0x1000, 0x1010, 0x2700 + 0x30}, {0x1010, 0x1040, 0x2700 + 0x38}};
  for (std::size_t k = 0; k < 2; ++k)
    for (std::size_t f = 0; f < 3; ++f) Put32(b, d + 12 * k + 4 * f, entries[k][f]);
  // Each UNWIND_INFO: version 1, no prologue, no codes.
  test::Put8(b, RdataFoa(0x2730), 0x01);
  test::Put8(b, RdataFoa(0x2738), 0x01);
}

// One CodeView entry whose RSDS record (GUID bytes 0x40 to 0x4F, age 2) names `pdb` (10 letters).
void PutDebug(Bytes& b, const char* pdb) {
  const std::size_t d = RdataFoa(kDebugRva);
  Put32(b, d + 4, 0x5F000000);
  Put32(b, d + 12, 2);
  // 24 is the signature, GUID and age (4 + 16 + 4), and 11 the ten letters of the name with a
  // terminating zero.
  Put32(b, d + 16, 24 + 11);
  Put32(b, d + 20, kDebugRva + 0x40);
  Put32(b, d + 24, RdataFoa(kDebugRva + 0x40));
  PutString(b, RdataFoa(kDebugRva + 0x40), "RSDS");
  for (std::uint8_t k = 0; k < 16; ++k)
    test::Put8(b, RdataFoa(kDebugRva + 0x44) + k, static_cast<std::uint8_t>(0x40 + k));
  Put32(b, RdataFoa(kDebugRva + 0x54), 2);
  PutString(b, RdataFoa(kDebugRva + 0x58), pdb);
}

// dbghelp.dll loaded late (the RVA form): its name table names MiniDumpWriteDump, then ordinal 3,
// in entries of 8 bytes in a PE32+ image (`wide`) and of 4 in a 32-bit one.
void PutDelayImports(Bytes& b, bool wide) {
  // A descriptor is 32 bytes, so the directory size of 0x40 takes in a second one, which stays
  // zero and ends the list.
  const std::size_t d = RdataFoa(kDelayImportRva);
  Put32(b, d, 1);
  Put32(b, d + 4, kDelayImportRva + 0x40);
  Put32(b, d + 12, kDelayImportRva + 0x50);
  Put32(b, d + 16, kDelayImportRva + 0x60);
  PutString(b, RdataFoa(kDelayImportRva + 0x40), "dbghelp.dll");
  if (wide) {
    test::Put64(b, RdataFoa(kDelayImportRva + 0x60), kDelayImportRva + 0x80);
    test::Put64(b, RdataFoa(kDelayImportRva + 0x68), 0x8000000000000003);
  } else {
    Put32(b, RdataFoa(kDelayImportRva + 0x60), kDelayImportRva + 0x80);
    Put32(b, RdataFoa(kDelayImportRva + 0x64), 0x80000003);
  }
  Put16(b, RdataFoa(kDelayImportRva + 0x80), 7);
  PutString(b, RdataFoa(kDelayImportRva + 0x82), "MiniDumpWriteDump");
}

// In the headers: KERNEL32.dll bound, forwarding to NTDLL.DLL, then the zero descriptor.
void PutBoundImports(Bytes& b) {
  // RdataFoa is not needed here, since an RVA in the headers equals the file offset. The name
  // offsets 0x20 and 0x30 count from the first descriptor, which puts the names at 0x320 and
  // 0x330.
  const std::size_t d = kBoundImportOffset;
  Put32(b, d, 0x11111111);
  Put16(b, d + 4, 0x20);
  Put16(b, d + 6, 1);
  Put32(b, d + 8, 0x22222222);
  Put16(b, d + 12, 0x30);
  PutString(b, d + 0x20, "KERNEL32.dll");
  PutString(b, d + 0x30, "NTDLL.DLL");
}

// The x64 load configuration up to GuardFlags: a security cookie and CF instrumented.
void PutLoadConfig64(Bytes& b) {
  const std::size_t d = RdataFoa(kLoadConfigRva);
  Put32(b, d, 0x94);
  test::Put64(b, d + 0x58, 0x00002B992DDFA232);
  Put32(b, d + 0x90, 0x00000100);
}

// The x86 load configuration up to GuardFlags: a security cookie, a SafeSEH table of two handlers
// (at RVA kLoadConfigRva + 0x100) and CF instrumented.
void PutLoadConfig32(Bytes& b) {
  const std::size_t d = RdataFoa(kLoadConfigRva);
  Put32(b, d, 0x5C);
  Put32(b, d + 0x3C, 0x0040304C);                           // SecurityCookie
  // The table is given by virtual address (0x00402D00), but its entries are RVAs, in ascending
  // order.
  Put32(b, d + 0x40, 0x00400000 + kLoadConfigRva + 0x100);  // SEHandlerTable
  Put32(b, d + 0x44, 2);                                    // SEHandlerCount
  Put32(b, d + 0x58, 0x00000100);                           // GuardFlags
  Put32(b, RdataFoa(kLoadConfigRva + 0x100), 0x1000);
  Put32(b, RdataFoa(kLoadConfigRva + 0x104), 0x1010);
}

}  // namespace

// The slots are set before BuildRichImage, which keeps those it does not fill itself, and the
// contents are written after it, because it creates the buffer. Slot 12 covers KERNEL32.dll's two
// 4-byte address slots.
std::vector<std::uint8_t> BuildRichImageWithEveryDirectory() {
  test::ImagePlan plan = PlainPlan();
  plan.directories[6] = {kDebugRva, 28};
  plan.directories[10] = {kLoadConfigRva, 0x5C};
  plan.directories[11] = {kBoundImportOffset, 0x18};
  plan.directories[12] = {0x2290, 8};
  plan.directories[13] = {kDelayImportRva, 0x40};
  Bytes b = BuildRichImage(plan);
  PutDebug(b, "rich32.pdb");
  PutLoadConfig32(b);
  PutBoundImports(b);
  PutDelayImports(b, false);
  return b;
}

// BuildRichImage is not used here because its imports, relocations and TLS directory have the
// 32-bit layout. Exports and resources are laid out alike in both formats.
std::vector<std::uint8_t> BuildRich64Image() {
  test::ImagePlan plan = test::Pe32PlusPlan(PlainPlan());
  plan.directories[0] = {kExportRva, 0x80};
  plan.directories[1] = {kImportRva, 0x3C};
  plan.directories[2] = {kResourceRva, 0x110};
  plan.directories[3] = {kExceptionRva, 0x18};
  plan.directories[5] = {kRelocationRva, 0x0C};
  plan.directories[6] = {kDebugRva, 28};
  plan.directories[9] = {kTlsRva, 0x28};
  plan.directories[10] = {kLoadConfigRva, 0x94};
  plan.directories[11] = {kBoundImportOffset, 0x18};
  plan.directories[13] = {kDelayImportRva, 0x40};
  Bytes b = test::BuildPe(plan);
  PutBoundImports(b);
  PutLoadConfig64(b);
  PutExports(b);
  PutImports64(b);
  PutDelayImports(b, true);
  PutExceptions(b);
  PutRelocations64(b);
  PutTls64(b);
  PutDebug(b, "rich64.pdb");
  PutResources(b);
  return b;
}

std::vector<std::uint8_t> BuildDotNetImage() {
  test::ImagePlan plan = PlainPlan();
  // Leaves 0x80 to 0xFF free for the Rich header. SetDirectory does not fit this image, as it
  // counts on 0x80.
  plan.e_lfanew = 0x100;
  // The certificate table is located by file offset, not RVA: 0x1A00 is where the bytes of .rdata
  // end.
  plan.directories[4] = {0x1A00, 0x20};
  plan.directories[14] = {0x2000, 0x48};
  Bytes b = test::BuildPe(plan);
  test::PutRichHeader(b, 0x80, {{0x01035E3B, 19}, {0x00010000, 173}, {0x00FF5E92, 1}});
  test::ClrPlan clr;
  clr.metadataRva = 0x2050;
  clr.flags = 0x00020003;  // ILONLY | 32BITREQUIRED | 32BITPREFERRED
  test::PutClrHeader(b, RdataFoa(0x2000), RdataFoa(0x2050), clr);
  Put32(b, 0x1A00, 0x20);    // WIN_CERTIFICATE.dwLength
  Put16(b, 0x1A04, 0x0200);  // wRevision
  // wCertificateType X.509: no signature to decode, so that the builds without OpenSSL (Windows)
  // print the same dump.
  Put16(b, 0x1A06, 0x0001);
  PutString(b, 0x1A20, "appended data");
  b.resize(0x1A30);
  return b;
}

// RdataFoa and the RVA constants are tied to these numbers, so moving .rdata means changing them
// too. In .text, RVAs 0x1600 to 0x17FF have no bytes in the file, as its raw size is below its
// virtual size.
test::ImagePlan PlainPlan() {
  test::ImagePlan plan;
  plan.sections = {
      {".text", 0x1000, 0x800, 0x400, 0x600, 0x60000020},
      {".rdata", 0x2000, 0x1000, 0xA00, 0x1000, 0x40000040},
  };
  return plan;
}

// Slots 0, 1, 2, 5 and 9 are overwritten whatever the plan holds. The plan must keep PlainPlan's
// .rdata, because the helpers write at offsets fixed to it.
std::vector<std::uint8_t> BuildRichImage(test::ImagePlan plan) {
  plan.directories[0] = {kExportRva, 0x80};
  plan.directories[1] = {kImportRva, 0x3C};
  plan.directories[2] = {kResourceRva, 0x110};
  plan.directories[5] = {kRelocationRva, kRelocationSize};
  plan.directories[9] = {kTlsRva, 0x18};
  Bytes b = test::BuildPe(plan);
  PutExports(b);
  PutImports(b);
  PutRelocations(b);
  PutTls(b);
  PutResources(b);
  return b;
}

void SetDirectory(std::vector<std::uint8_t>& image, std::size_t index, std::uint32_t rva,
                  std::uint32_t size) {
  // 24 is the PE signature and file header (4 + 20), and 96 is where the directories start in a
  // PE32 optional header. PE32+ has them at 112, so this is for 32-bit images: slot 1 is at 0xF8 +
  // 8 = 0x100.
  constexpr std::size_t kDataDirectory = 0x80 + 24 + 96;
  Put32(image, kDataDirectory + 8 * index, rva);
  Put32(image, kDataDirectory + 8 * index + 4, size);
}

test::ImagePlan OneSectionPlan(std::uint32_t fileSize) {
  test::ImagePlan plan;
  // fileSize must be at least 0x400, or the unsigned subtraction wraps. 0x4000 gives 0x3C00 bytes,
  // up to RVA 0x4C00.
  const std::uint32_t raw = fileSize - 0x400;
  plan.sections = {{".text", 0x1000, raw, 0x400, raw, 0x60000020}};
  plan.fileSize = fileSize;
  return plan;
}

Bytes SharedThunksImage(std::uint32_t fileSize, std::uint32_t descriptors) {
  constexpr auto Foa = OneSectionFoa;
  test::ImagePlan plan = OneSectionPlan(fileSize);
  plan.directories[1] = {0x1000, 20 * (descriptors + 1)};
  Bytes b = test::BuildPe(plan);
  // The rest moves with the number of descriptors: 100 take 20 * 101 = 0x7E4 bytes, so the DLL
  // name is at 0x17E4, the hint and name at 0x17F4 and the thunks at 0x19F4. fileSize must have
  // room for all of them.
  const std::uint32_t dllName = 0x1000 + 20 * (descriptors + 1);  // after the zero descriptor
  const std::uint32_t byName = dllName + 0x10;
  const std::uint32_t thunks = byName + 0x200;
  PutString(b, Foa(dllName), "crafted.dll");
  Put16(b, Foa(byName), 7);
  PutString(b, Foa(byName) + 2, std::string(300, 'N'));
  // No zero slot ends the array, so a walk goes on to the end of the section's data.
  for (std::uint32_t at = Foa(thunks); at + 4 <= fileSize; at += 4) Put32(b, at, byName);
  for (std::uint32_t k = 0; k < descriptors; ++k) {
    const std::uint32_t at = Foa(0x1000) + 20 * k;
    // The modulo keeps the starts in the array's first 0x4000 bytes: descriptor 4095 starts 0x3FFC
    // in, and 4096 at the beginning again.
    Put32(b, at, thunks + 4 * (k % 4096));       // OriginalFirstThunk
    Put32(b, at + 12, dllName);                  // Name
    Put32(b, at + 16, thunks + 4 * (k % 4096));  // FirstThunk
  }
  return b;
}

namespace {

std::string Letters(std::size_t length) {
  std::string text;
  for (std::size_t i = 0; i < length; ++i) text += static_cast<char>('a' + i % 26);
  return text;
}

}  // namespace

Bytes LongExportNameImage(std::size_t length, std::size_t dllNameLength) {
  constexpr auto Foa = OneSectionFoa;
  test::ImagePlan plan = OneSectionPlan(0x4000);
  plan.directories[0] = {0x1000, 0x40};
  Bytes b = test::BuildPe(plan);
  // The function name at 0x1200 may run to 0x2600, the DLL name there to 0x3A00 of 0x4C00.
  const std::uint32_t dllName = dllNameLength == 0 ? 0x1100 : 0x2600;
  test::PutExportDirectory(b, Foa(0x1000),
                           {.name = dllName,
                            .base = 1,
                            .numberOfFunctions = 1,
                            .numberOfNames = 1,
                            .addressOfFunctions = 0x1040,
                            .addressOfNames = 0x1050,
                            .addressOfNameOrdinals = 0x1060});
  Put32(b, Foa(0x1040), 0x1010);
  Put32(b, Foa(0x1050), 0x1200);
  Put16(b, Foa(0x1060), 0);
  // The function name is written last, so with a long DLL name at 0x2600 it may have at most
  // 0x13FF letters and a terminating zero before it overwrites that name. The short name lies
  // below 0x1200, out of its way.
  PutString(b, Foa(dllName), dllNameLength == 0 ? std::string("long.dll") : Letters(dllNameLength));
  PutString(b, Foa(0x1200), Letters(length));
  return b;
}

}  // namespace morvane::cli::testing
